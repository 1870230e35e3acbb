#!/usr/bin/env bash
# Checks that every export of the i686 build uses the standard calling convention with the
# argument size its declaration implies: the compiled objects must define _ecf_Name@N with N = 4
# bytes per parameter (every parameter is a pointer or a 32-bit integer). A function compiled with
# another convention would still be exported under its plain name and corrupt the caller's stack.
# Usage: check_stdcall.sh OBJECT_DIR HEADER [NM]
# Exit 0: all good; 1: a check failed; 77: the i686 objects were not built.
set -u
objdir=$1
header=$2
nm=${3:-i686-w64-mingw32-nm}

mapfile -t objects < <(find "$objdir" -name '*.obj' 2>/dev/null)
if [[ ${#objects[@]} -eq 0 ]] || ! command -v "$nm" >/dev/null; then
  echo "SKIP: no i686 objects in $objdir, or no $nm"
  exit 77
fi

# Expected: name@bytes from the header's declarations (joined onto one line each).
expected=$(tr '\n' ' ' <"$header" | grep -oE 'TAMRISK_CALL +ecf_[A-Za-z0-9_]+\([^)]*\)' |
  sed -E 's/TAMRISK_CALL +//' | while IFS= read -r decl; do
    name=${decl%%(*}
    params=${decl#*(}
    params=${params%)}
    if [[ $params =~ ^[[:space:]]*void[[:space:]]*$ ]]; then
      n=0
    else
      n=$(($(tr -cd ',' <<<"$params" | wc -c) + 1))
    fi
    echo "$name@$((n * 4))"
  done | sort)

defined=$("$nm" "${objects[@]}" 2>/dev/null | awk '$2 == "T" && $3 ~ /^_ecf_/ {print substr($3, 2)}' | sort -u)

if [[ "$expected" != "$defined" ]]; then
  echo "FAIL: stdcall symbols differ from the header (< expected, > compiled):"
  diff <(echo "$expected") <(echo "$defined")
  exit 1
fi
echo "PASS: $(echo "$defined" | wc -l) exports compiled as stdcall with the right argument sizes"
