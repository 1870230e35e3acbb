#!/usr/bin/env bash
# The benchmark: installs what it needs, builds the linux and win64 configurations, prepares a
# Wine prefix, and runs every measurement against the simulated printer in one run, printing one
# table (figure, baseline, ratio, goal). Not part of the test suite.
#
# Usage: scripts/bench.sh [--rounds R] [--exchanges N] [--skip-report-wait]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh python3-serial strace
scripts/build.sh linux win64 >/dev/null

# Debian's python3, which has python3-serial, whatever python3 comes first on the PATH.
python=/usr/bin/python3
[[ -x $python ]] || python=$(command -v python3)

run=$(mktemp -d "${TMPDIR:-/tmp}/tamrisk-bench-run.XXXXXX")
source tests/wine/wine_prefix.sh
wine_args=()
cleanup() {
  [[ -n ${WINEPREFIX:-} ]] && wine_stop
  rm -rf "$run"
}
trap cleanup EXIT
if [[ -x $WINE && -x $WINESERVER && -f build/win64/Tamrisk.dll ]]; then
  mkdir -p "$run/win"
  cp build/win64/Tamrisk.dll build/win64/tamrisk_bench_win.exe "$run/win/"
  if wine_start "$run" >/dev/null; then
    wine_args=(--wine "$WINE" --wine-dir "$run/win")
  else
    echo "Wine prefix could not be made: the Wine figure is skipped" >&2
  fi
fi

echo "Machine: $(nproc) processors, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), Linux $(uname -r)"
echo "Command: scripts/bench.sh $*"
build/linux/bench/tamrisk_bench \
  --peer "$root/build/linux/bench/tamrisk_bench_peer" \
  --library "$root/build/linux/driver/libtamrisk.so" \
  --python "$python" --pyserial "$root/bench/pyserial_exchange.py" \
  --strace "$(command -v strace || true)" \
  "${wine_args[@]}" "$@"
