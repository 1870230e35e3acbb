#!/usr/bin/env bash
# Runs tamrisk_two_threads.exe of a Windows build under Wine against the simulated printer on a
# pseudo-terminal that Wine sees as COM7: two threads, 300 sales and 300 status calls, each of
# which must give 33; the printer must have recorded exactly those 600 frames, each whole.
#
# Usage: run_two_threads.sh --build DIR [--arch i686|x86_64] --ecfsim PATH --work DIR
#   DIR: the build tree of the win64 preset (or of win32, where 32-bit Wine runs)
# Exit 0: passed; 1: failed; 77: cannot run here (ctest shows a skip).
set -u

build= arch=x86_64 ecfsim= work=
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --ecfsim) ecfsim=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -n $build && -n $ecfsim && -n $work ]] || { sed -n '6p' "$0" >&2; exit 2; }

source "$(dirname "$0")/../wine_prefix.sh"
wine_use_arch "$arch" "$build"
wine_require "$build/Tamrisk.dll" "$build/tamrisk_two_threads.exe"
[[ -x $ecfsim ]] || skip "$ecfsim is missing: cmake --build --preset linux"

mkdir -p "$work" || exit 1
run=$(mktemp -d "$work/run.XXXXXX") || exit 1
sim_pid=
cleanup() {
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  wine_stop
  rm -rf "$run"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

wine_start "$run" || exit 1
mkdir "$run/program" && cp "$build/Tamrisk.dll" "$build/tamrisk_two_threads.exe" "$run/program/" || exit 1

"$ecfsim" --record "$run/frames.hex" >"$run/sim.out" 2>"$run/sim.err" &
sim_pid=$!
pty=
for _ in $(seq 100); do
  pty=$(head -n1 "$run/sim.out" 2>/dev/null)
  [[ -n $pty ]] && break
  sleep 0.1
done
[[ -n $pty ]] || { echo "FAIL: ecfsim printed no device path"; cat "$run/sim.err"; exit 1; }
ln -sfn "$pty" "$WINEPREFIX/dosdevices/com7"

(cd "$run/program" && timeout 300 "$WINE" ./tamrisk_two_threads.exe COM7) | tr -d '\r' | tee "$run/out.txt"
status=${PIPESTATUS[0]}
kill "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null
sim_pid=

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
