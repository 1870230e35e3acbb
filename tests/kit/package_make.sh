#!/usr/bin/env bash
# Makes every ecosystem's package (packages/make.sh all) from the three builds into OUT_DIR, for
# the package tests. Exit 77 when a Windows build is missing (outside CI).
# Usage: package_make.sh LINUX_BUILD WIN32_BUILD WIN64_BUILD OUT_DIR
set -u
linux=$1 win32=$2 win64=$3 out=$4
for dll in "$win32/Tamrisk.dll" "$win64/Tamrisk.dll"; do
  if [[ ! -f $dll ]]; then
    [[ ${CI:-} == true ]] && { echo "FAIL: $dll is missing"; exit 1; }
    echo "SKIP: $dll is missing (scripts/build.sh win32 win64)"; exit 77
  fi
done
rm -rf "$out"
"$(dirname "$0")/../../packages/make.sh" --linux "$linux" --win32 "$win32" --win64 "$win64" \
  --out "$out" all || { echo "FAIL: packages/make.sh"; exit 1; }
ls -l "$out"
