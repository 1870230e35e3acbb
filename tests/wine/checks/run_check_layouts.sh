#!/usr/bin/env bash
# Runs tamrisk_check_layouts.exe (of the win32 or win64 build) under Wine in a Wine prefix of its
# own: the check layout cases through the Windows profile reader, with C:\quorst.ini as the
# working copy. The Linux build runs the same cases through the POSIX reader.
#
# Usage: run_check_layouts.sh --build DIR --arch i686|x86_64 --work DIR
# Exit 0: all cases passed; 1: a case failed; 77: cannot run here (ctest shows a skip).
set -u

source "$(dirname "$0")/../wine_run.sh"
wine_args "" "$@"
wine_need build arch work
wine_use_arch "$arch" "$build"
program=$build/tamrisk_check_layouts.exe
wine_require "$program"

wine_run_folder
wine_start "$run" || exit 1

mkdir "$run/cases" && cp "$program" "$run/cases/" || exit 1
(cd "$run/cases" && timeout 120 "$WINE" ./tamrisk_check_layouts.exe) | tr -d '\r' | tee "$run/out.txt"
status=${PIPESTATUS[0]}
wine_check_arch "$run/out.txt" || status=1
if ! grep -qxF 'working copy: C:\quorst.ini' "$run/out.txt"; then
  echo "FAIL: the working copy is not C:\\quorst.ini"
  status=1
fi
exit "$status"
