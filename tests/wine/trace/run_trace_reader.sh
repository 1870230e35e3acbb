#!/usr/bin/env bash
# The trace reader on the terminal: tamrisk-trace.exe under Wine reads the trace that the
# Tamrisk.dll of the same build wrote (today's C:\<Day>.log, found by itself), and must print
# exactly what the Linux reader prints for that file.
#
# Usage: run_trace_reader.sh --build DIR --arch i686|x86_64 --ecfsim PATH --reader PATH --work DIR
#   --reader: the Linux build's tamrisk-trace
# Exit 0: passed; 1: failed; 77: cannot run here (ctest shows a skip).
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../wine_run.sh"
wine_args "ecfsim reader" "$@"
wine_need build arch ecfsim reader work
wine_use_arch "$arch" "$build"
wine_require "$build/Tamrisk.dll" "$build/tamrisk_wine_e2e.exe" "$build/tamrisk-trace.exe"
need_linux "$ecfsim" "$reader"

on_exit() { stop_pid sim_pid; }
wine_run_folder
fail() { echo "FAIL: $*"; exit 1; }

wine_start "$run" || exit 1
app=$run/app
mkdir "$app" && cp "$build/Tamrisk.dll" "$build/tamrisk_wine_e2e.exe" "$build/tamrisk-trace.exe" \
  "$here/receipt.script" "$app/" || exit 1
sim_on_com "$run" COM7 || fail "no simulated printer"

day=$(LC_ALL=C date +%a)
(cd "$app" && timeout 120 "$WINE" ./tamrisk_wine_e2e.exe receipt.script COM7 >"$run/program.out" 2>&1)
rc=$?
tr -d '\r' <"$run/program.out" | sed 's/^/    /'
((rc == 0)) || fail "the receipt failed (exit code $rc)"
wine_check_arch "$run/program.out" || fail "the receipt did not run on the $arch DLL"
# Across midnight the reader would look for another day's file.
[[ $(LC_ALL=C date +%a) == "$day" ]] || skip "the day changed during the run"
trace=$WINEPREFIX/drive_c/$day.log
[[ -f $trace ]] || fail "no trace C:\\$day.log"

(cd "$app" && timeout 60 "$WINE" ./tamrisk-trace.exe >"$run/windows.txt" 2>"$run/windows.err")
rc=$?
((rc == 0)) || fail "tamrisk-trace.exe ended with exit code $rc: $(head -c 300 "$run/windows.err")"
"$reader" "$trace" >"$run/linux.txt" || fail "the Linux reader failed on $trace"
tr -d '\r' <"$run/windows.txt" | sed 's/^/    /'
grep -q 'ecf_VendaItem' "$run/linux.txt" || fail "the trace holds no ecf_VendaItem event"
if ! diff -u "$run/linux.txt" <(tr -d '\r' <"$run/windows.txt"); then
  fail "tamrisk-trace.exe reads the trace otherwise than the Linux reader"
fi
echo "PASS: $(wc -l <"$run/linux.txt") event line(s), as the Linux reader shows them"
