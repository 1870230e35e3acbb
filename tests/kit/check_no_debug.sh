#!/usr/bin/env bash
# Checks that a shipped Windows file carries no debug sections (they belong in its .debug file).
# Usage: check_no_debug.sh OBJDUMP FILE    Exit 77 when FILE was not built.
set -u
objdump=$1 file=$2
[[ -f $file ]] || { echo "SKIP: $file not built"; exit 77; }
command -v "$objdump" >/dev/null || { echo "SKIP: $objdump not installed"; exit 77; }
sections=$("$objdump" -h "$file" | awk '$2 ~ /^\.(debug|zdebug)/ {print $2}')
if [[ -n $sections ]]; then
  echo "FAIL: $file carries debug sections:" $sections
  exit 1
fi
[[ -f $file.debug ]] || { echo "FAIL: no $file.debug beside it"; exit 1; }
echo "PASS: $file has no debug sections; they are in $(basename "$file").debug"
