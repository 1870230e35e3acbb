#!/usr/bin/env bash
# Runs tamrisk_two_threads.exe of a Windows build under Wine against the simulated printer on a
# pseudo-terminal that Wine sees as COM7: two threads, 300 sales and 300 status calls, each of
# which must give 33; the printer must have recorded exactly those 600 frames, each whole.
#
# Usage: run_two_threads.sh --build DIR [--arch i686|x86_64] --ecfsim PATH --work DIR
#   DIR: the build tree of the win64 preset (or of win32, where 32-bit Wine runs)
# Exit 0: passed; 1: failed; 77: cannot run here (ctest shows a skip).
set -u

source "$(dirname "$0")/../wine_run.sh"
arch=x86_64
wine_args "ecfsim" "$@"
wine_need build ecfsim work
wine_use_arch "$arch" "$build"
wine_require "$build/Tamrisk.dll" "$build/tamrisk_two_threads.exe"
need_linux "$ecfsim"

on_exit() { stop_pid sim_pid; }
wine_run_folder
wine_start "$run" || exit 1
mkdir "$run/program" && cp "$build/Tamrisk.dll" "$build/tamrisk_two_threads.exe" "$run/program/" || exit 1
sim_on_com "$run" COM7 --record "$run/frames.hex" || { echo "FAIL: no simulated printer"; exit 1; }

(cd "$run/program" && timeout 300 "$WINE" ./tamrisk_two_threads.exe COM7) | tr -d '\r' | tee "$run/out.txt"
status=${PIPESTATUS[0]}
stop_pid sim_pid

# Every frame is the sale's or the status command's, whole: two kinds, 300 of each.
tr -d ' \r' <"$run/frames.hex" | sed '/^$/d' | sort | uniq -c >"$run/kinds.txt"
status_frame=1b663030
kinds=$(wc -l <"$run/kinds.txt")
polls=$(awk -v f=$status_frame '$2 == f { print $1 }' "$run/kinds.txt")
sales=$(awk -v f=$status_frame '$2 != f { print $1 }' "$run/kinds.txt")
if [[ $kinds != 2 || $polls != 300 || $sales != 300 ]]; then
  echo "FAIL: the printer did not get 300 whole frames of each command:"
  cat "$run/kinds.txt"
  status=1
else
  echo "PASS: 300 sale frames and 300 status frames, each whole"
fi
exit "$status"
