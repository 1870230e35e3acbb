#!/usr/bin/env bash
# Runs tamrisk_profile_check.exe (of the win32 or win64 build) under Wine in a Wine prefix of its
# own: the driver's Win32 profile reader against the table of cases the POSIX reader is tested on.
#
# Usage: run_profile_check.sh --build DIR --arch i686|x86_64 --work DIR [--print]
#   --print: the table's rows as Wine's reader answers them, to paste into profile_cases.h.
# Exit 0: all cases passed; 1: a case failed; 77: cannot run here (ctest shows a skip).
set -u

build= arch= work= args=()
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --win64) build=$2; arch=x86_64; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --print) args+=(--print); shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -n $build && -n $arch && -n $work ]] || { sed -n '5,7p' "$0" >&2; exit 2; }

source "$(dirname "$0")/../wine_prefix.sh"
wine_use_arch "$arch" "$build"
program=$build/tamrisk_profile_check.exe
wine_require "$program"

mkdir -p "$work" || exit 1
run=$(mktemp -d "$work/run.XXXXXX") || exit 1
cleanup() { wine_stop; rm -rf "$run"; }
trap cleanup EXIT
trap 'exit 1' INT TERM

wine_start "$run" || exit 1

mkdir "$run/cases" && cp "$program" "$run/cases/" || exit 1
(cd "$run/cases" && timeout 120 "$WINE" ./tamrisk_profile_check.exe "${args[@]}") | tr -d '\r' |
  tee "$run/out.txt"
status=${PIPESTATUS[0]}
if ((${#args[@]} == 0)) && ! wine_check_arch "$run/out.txt"; then
  status=1
fi
exit "$status"
