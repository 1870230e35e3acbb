#!/usr/bin/env bash
# Checks the export table, the imports and the version resource of the shipped Tamrisk.dll.
# Usage: check_exports.sh DLL HEADER [OBJDUMP]   (OBJDUMP of the DLL's architecture)
# Exit 0: all good; 1: a check failed; 77: the DLL was not built (ctest reports a skip).
set -u

dll=$1
header=$2
objdump=${3:-i686-w64-mingw32-objdump}

if [[ ! -f $dll ]]; then
  echo "SKIP: $dll not built (cmake --preset win32 && cmake --build --preset win32)"
  exit 77
fi
if ! command -v "$objdump" >/dev/null; then
  echo "SKIP: $objdump not installed (binutils-mingw-w64-i686)"
  exit 77
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

dump=$("$objdump" -p "$dll") || { echo "FAIL: $objdump cannot read $dll"; exit 1; }

# The public names, from the header's declarations.
mapfile -t wanted < <(grep -oE '\becf_[A-Za-z0-9_]+[[:space:]]*\(' "$header" | tr -d '( \t' | sort -u)
[[ ${#wanted[@]} -eq 55 ]] || fail "the header declares ${#wanted[@]} ecf_ functions, not 55"

# "[Ordinal/Name Pointer] Table" lists each exported name as "[   n] name".
mapfile -t exported < <(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
  sed -nE 's/^[[:space:]]*\[[[:space:]]*[0-9]+\][[:space:]]+(.*)$/\1/p' | sort)
[[ ${#exported[@]} -gt 0 ]] || fail "no export table"

for name in "${exported[@]}"; do
  [[ $name == *@* || $name == _* ]] && fail "decorated export: $name"
done
while read -r name; do
  [[ -n $name ]] && fail "exported but not in the header: $name"
done < <(comm -23 <(printf '%s\n' "${exported[@]}" | sort -u) <(printf '%s\n' "${wanted[@]}"))
while read -r name; do
  [[ -n $name ]] && fail "missing export: $name"
done < <(comm -13 <(printf '%s\n' "${exported[@]}" | sort -u) <(printf '%s\n' "${wanted[@]}"))
dups=$(printf '%s\n' "${exported[@]}" | uniq -d)
[[ -z $dups ]] || fail "exported twice: $dups"

# Only Windows system DLLs may be imported: the compiler runtime is linked in statically.
while read -r import; do
  case ${import,,} in
    kernel32.dll | user32.dll | advapi32.dll | msvcrt.dll | ws2_32.dll | api-ms-win-*) ;;
    *) fail "imports a non-system DLL: $import" ;;
  esac
done < <(sed -nE 's/^[[:space:]]*DLL Name:[[:space:]]*(.*)$/\1/p' <<<"$dump")

# The version resource: its strings are UTF-16 in .rsrc.
resource_strings=$(strings -el "$dll")
for text in 041604E4 "Ferrolux I" Tamrisk 4.0.0.0 "Ferrolux 32 bits" Tamrisk.dll VarFileInfo; do
  grep -qxF -- "$text" <<<"$resource_strings" || fail "version resource lacks \"$text\""
done
for pair in "FileDescription=Ferrolux I" "InternalName=Tamrisk" "FileVersion=4.0.0.0" \
            "ProductVersion=4.0.0.0" "ProductName=Ferrolux 32 bits" \
            "OriginalFilename=Tamrisk.dll"; do
  key=${pair%%=*} value=${pair#*=}
  grep -A1 -xF -- "$key" <<<"$resource_strings" | tail -n1 | grep -qxF -- "$value" ||
    fail "version resource: $key is not \"$value\""
done
# Binary parts: VS_FIXEDFILEINFO (signature, structure version 1.0, file version 4.0.0.0 and
# product version 4.0.0.0) and the translation 0x0416, code page 1252.
hex=$(od -An -v -tx1 "$dll" | tr -d ' \n')
fixed="bd04effe""00000100""00000400""00000000""00000400""00000000"
[[ $hex == *"${fixed}"* ]] || fail "fixed version info is not 4.0.0.0/4.0.0.0"
[[ $hex == *"1604e404"* ]] || fail "no translation 0x0416/1252"

if ((failures)); then
  echo "$failures check(s) failed for $dll"
  exit 1
fi
echo "PASS: $dll exports the ${#wanted[@]} names undecorated, imports only system DLLs, carries the version resource"
