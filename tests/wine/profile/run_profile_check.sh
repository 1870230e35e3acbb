#!/usr/bin/env bash
# Runs tamrisk_profile_check.exe (the x86_64 Windows build) under wine64 in a Wine prefix of its
# own: the driver's Win32 profile reader against the table of cases the POSIX reader is tested on.
#
# Usage: run_profile_check.sh --win64 DIR --work DIR [--print]
#   --print: the table's rows as Wine's reader answers them, to paste into profile_cases.h.
# Exit 0: all cases passed; 1: a case failed; 77: cannot run here (ctest shows a skip).
set -u

win64= work= args=()
while (($#)); do
  case $1 in
    --win64) win64=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --print) args+=(--print); shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -n $win64 && -n $work ]] || { sed -n '5,7p' "$0" >&2; exit 2; }

WINE=${TAMRISK_WINE64:-/usr/lib/wine/wine64}
WINESERVER=${TAMRISK_WINESERVER:-/usr/lib/wine/wineserver}
program=$win64/tamrisk_profile_check.exe
skip() { echo "SKIP: $*"; exit 77; }
[[ -x $WINE && -x $WINESERVER ]] || skip "wine64 is not installed (apt-get install wine64)"
[[ -f $program ]] || skip "$program is missing: cmake --preset win64 && cmake --build --preset win64"

mkdir -p "$work" || exit 1
run=$(mktemp -d "$work/run.XXXXXX") || exit 1
export WINEPREFIX=$run/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() { "$WINESERVER" -k >/dev/null 2>&1; rm -rf "$run"; }
trap cleanup EXIT
trap 'exit 1' INT TERM

# As in run_scenarios.sh: the first start creates the prefix, and now and then needs a second go.
"$WINESERVER" -p >/dev/null 2>&1
for attempt in 1 2 3; do
  timeout 120 "$WINE" wineboot -i >"$run/wineboot.log" 2>&1 && break
  ((attempt < 3)) || { cat "$run/wineboot.log"; echo "FAIL: the Wine prefix could not be created"; exit 1; }
done

mkdir "$run/cases" && cp "$program" "$run/cases/" || exit 1
(cd "$run/cases" && timeout 120 "$WINE" ./tamrisk_profile_check.exe "${args[@]}") | tr -d '\r'
exit "${PIPESTATUS[0]}"
