#!/usr/bin/env bash
# The benchmark: installs what it needs, builds the linux, win32 and win64 configurations, prepares
# a Wine prefix (with its 32-bit side where 32-bit Wine runs here), and runs every measurement against the simulated printer in one run, printing one
# table (figure, baseline, ratio, goal). Not part of the test suite.
#
# Usage: scripts/bench.sh [--rounds R] [--exchanges N] [--skip-report-wait]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh python3-serial strace
scripts/build.sh linux win32 win64 >/dev/null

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
# The i686 DLL is measured where 32-bit Wine runs programs (the same probe as the tests'); its
# line says why not otherwise. The prefix then has its 32-bit side, and serves both lines.
have32=0
wine_use_arch i686 build/win32
if [[ ! -x $WINE32 ]]; then
  wine_args+=(--wine32-missing "32-bit Wine is not installed")
elif ! why=$(wine32_probe); then
  wine_args+=(--wine32-missing "32-bit Wine cannot run here")
  echo "The i686 Wine line is not measured: $why" >&2
else
  have32=1
  mkdir -p "$run/win32"
  cp build/win32/Tamrisk.dll build/win32/tamrisk_bench_win.exe "$run/win32/"
fi
((have32)) || wine_use_arch x86_64 build/win64
if [[ -x $WINE64 && -x $WINESERVER && -f build/win64/Tamrisk.dll ]]; then
  mkdir -p "$run/win"
  cp build/win64/Tamrisk.dll build/win64/tamrisk_bench_win.exe "$run/win/"
  if wine_start "$run" >/dev/null; then
    if ((have32)); then
      wine_args+=(--wine32 "$WINE32" --wine32-dir "$run/win32" --wine "$WINE64" --wine-dir "$run/win")
      # Where the kernel runs no 32-bit code, scripts/install-deps.sh registered an emulator.
      if [[ -e /proc/sys/fs/binfmt_misc/tamrisk-i386 ]]; then
        wine_args+=(--wine32-emulator "$(basename "$(sed -n 's/^interpreter //p' /proc/sys/fs/binfmt_misc/tamrisk-i386)")")
      fi
    else
      wine_args+=(--wine "$WINE" --wine-dir "$run/win")  # the prefix's own 64-bit loader
    fi
  else
    echo "Wine prefix could not be made: the Wine figures are skipped" >&2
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
