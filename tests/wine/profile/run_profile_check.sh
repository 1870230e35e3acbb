#!/usr/bin/env bash
# Runs tamrisk_profile_check.exe (of the win32 or win64 build) under Wine in a Wine prefix of its
# own: the driver's Win32 profile reader against the table of cases the POSIX reader is tested on.
#
# Usage: run_profile_check.sh --build DIR --arch i686|x86_64 --work DIR [--print]
#   --print: the table's rows as Wine's reader answers them, to paste into profile_cases.h.
# Exit 0: all cases passed; 1: a case failed; 77: cannot run here (ctest shows a skip).
set -u

source "$(dirname "$0")/../wine_run.sh"
wine_args "print?" "$@"
wine_need build arch work
args=()
[[ -n $print ]] && args+=(--print)
wine_use_arch "$arch" "$build"
program=$build/tamrisk_profile_check.exe
wine_require "$program"

wine_run_folder
wine_start "$run" || exit 1

mkdir "$run/cases" && cp "$program" "$run/cases/" || exit 1
(cd "$run/cases" && timeout 120 "$WINE" ./tamrisk_profile_check.exe "${args[@]}") | tr -d '\r' |
  tee "$run/out.txt"
status=${PIPESTATUS[0]}
if ((${#args[@]} == 0)) && ! wine_check_arch "$run/out.txt"; then
  status=1
fi
exit "$status"
