#!/usr/bin/env bash
# The trace reader on the terminal: tamrisk-trace.exe under Wine reads the trace that the
# Tamrisk.dll of the same build wrote (today's C:\<Day>.log, found by itself), and must print
# exactly what the Linux reader prints for that file.
#
# Usage: run_trace_reader.sh --build DIR --arch i686|x86_64 --ecfsim PATH --reader PATH --work DIR
#   --reader: the Linux build's tamrisk-trace
# Exit 0: passed; 1: failed; 77: cannot run here (ctest shows a skip).
set -u

build= arch= ecfsim= reader= work=
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --ecfsim) ecfsim=$2; shift 2 ;;
    --reader) reader=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -n $build && -n $arch && -n $ecfsim && -n $reader && -n $work ]] || { sed -n '6,7p' "$0" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../wine_prefix.sh"
wine_use_arch "$arch" "$build"
wine_require "$build/Tamrisk.dll" "$build/tamrisk_wine_e2e.exe" "$build/tamrisk-trace.exe"
[[ -x $ecfsim ]] || skip "$ecfsim is missing: cmake --build --preset linux"
[[ -x $reader ]] || skip "$reader is missing: cmake --build --preset linux"

mkdir -p "$work" || exit 1
run=$(mktemp -d "$work/run.XXXXXX") || exit 1
sim_pid=
failed=1
cleanup() {
  [[ -n $sim_pid ]] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }
  wine_stop
  rm -rf "$WINEPREFIX"
  ((failed)) && echo "files in $run" || rm -rf "$run"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() { echo "FAIL: $*"; exit 1; }

wine_start "$run" || exit 1
app=$run/app
mkdir "$app" && cp "$build/Tamrisk.dll" "$build/tamrisk_wine_e2e.exe" "$build/tamrisk-trace.exe" \
  "$here/receipt.script" "$app/" || exit 1

"$ecfsim" >"$run/sim.out" 2>"$run/sim.err" &
sim_pid=$!
pty=
for ((i = 0; i < 200; i++)); do
  [[ -s $run/sim.out ]] && IFS= read -r pty <"$run/sim.out" && [[ -n $pty ]] && break
  sleep 0.05
done
[[ -n $pty ]] || fail "ecfsim printed no device path"
ln -sfn "$pty" "$WINEPREFIX/dosdevices/com7"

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
failed=0
echo "PASS: $(wc -l <"$run/linux.txt") event line(s), as the Linux reader shows them"
