#!/usr/bin/env bash
# Runs tamrisk_stdcall_esp.exe (the i686 build) under 32-bit Wine beside the i686 Tamrisk.dll:
# every export called through the header's pointer type must leave the stack pointer in place.
#
# Usage: run_esp_check.sh --build DIR --work DIR
# Exit 0: passed; 1: failed; 77: cannot run here (ctest shows a skip).
set -u

source "$(dirname "$0")/../wine_run.sh"
wine_args "" "$@"
wine_need build work
wine_use_arch i686 "$build"
wine_require "$build/Tamrisk.dll" "$build/tamrisk_stdcall_esp.exe"

wine_run_folder
wine_start "$run" || exit 1
mkdir "$run/app" && cp "$build/Tamrisk.dll" "$build/tamrisk_stdcall_esp.exe" "$run/app/" || exit 1
(cd "$run/app" && timeout 120 "$WINE" ./tamrisk_stdcall_esp.exe) | tr -d '\r' | tee "$run/out.txt"
status=${PIPESTATUS[0]}
wine_check_arch "$run/out.txt" || status=1
grep -qx 'PASS: 55 export(s) called, 0 failure(s)' "$run/out.txt" || status=1
exit "$status"
