#!/usr/bin/env bash
# Checks that Windows programs and DLLs load on Windows XP SP3: their headers ask for no newer
# system than XP (5.1), every imported DLL is one that XP ships, and no imported function is one
# that XP's system DLLs lack (list in xp_missing_imports.txt).
# Usage: check_xp_imports.sh OBJDUMP LIST FILE...   (files that were not built are skipped)
# Exit 0: all good; 1: a check failed; 77: none of the files was built (ctest reports a skip).
set -u
objdump=$1
list=$2
shift 2

if ! command -v "$objdump" >/dev/null; then
  echo "SKIP: $objdump not installed"
  exit 77
fi
mapfile -t missing < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | grep -v '^$')
[[ ${#missing[@]} -gt 0 ]] || { echo "FAIL: empty list $list"; exit 1; }

failures=0
checked=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for file in "$@"; do
  [[ -f $file ]] || { echo "not built, skipped: $file"; continue; }
  checked=$((checked + 1))
  dump=$("$objdump" -p "$file") || { fail "$objdump cannot read $file"; continue; }
  # Import tables: "DLL Name: X.dll", then one "  hint  name" line per imported function.
  imports=$(awk '
    /^[[:space:]]*DLL Name:/ { dll = tolower($3); print "DLL " dll; next }
    /^[[:space:]]*vma:/ { next }
    dll != "" && NF == 0 { dll = ""; next }
    dll != "" && NF == 3 && $1 ~ /^[0-9a-fA-F]+$/ && $2 ~ /^[0-9]+$/ { print "FN " dll " " $3 }
  ' <<<"$dump")
  while read -r kind dll name; do
    if [[ $kind == DLL ]]; then
      case $dll in
        kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | msvcrt.dll | comctl32.dll | \
          comdlg32.dll | shell32.dll | ole32.dll | oleaut32.dll | ws2_32.dll | winmm.dll | \
          version.dll | shlwapi.dll | imm32.dll) ;;
        *) fail "$file imports $dll, which Windows XP does not ship" ;;
      esac
    else
      for newer in "${missing[@]}"; do
        [[ $name == "$newer" ]] && fail "$file imports $name from $dll, which Windows XP lacks"
      done
    fi
  done <<<"$imports"
  # The loader of Windows XP refuses a file that asks for a newer subsystem or system version
  # (some linkers default to 6.0, Vista).
  for field in Subsystem OSystem; do
    major=$(awk -v f="Major${field}Version" '$1 == f {print $2}' <<<"$dump")
    minor=$(awk -v f="Minor${field}Version" '$1 == f {print $2}' <<<"$dump")
    if [[ -z $major || -z $minor ]]; then
      fail "$file: no ${field} version in its header"
    elif ((major * 100 + minor > 501)); then
      fail "$file asks for ${field} version $major.$minor; Windows XP is 5.1"
    fi
  done
  count=$(grep -c '^FN ' <<<"$imports")
  echo "$file: $count imported functions checked"
done

if ((checked == 0)); then
  echo "SKIP: none of the files was built"
  exit 77
fi
if ((failures)); then
  echo "$failures problem(s) would keep a file from loading on Windows XP"
  exit 1
fi
echo "PASS: $checked file(s) import only what Windows XP SP3 provides"
