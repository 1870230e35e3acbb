#!/usr/bin/env bash
# The 32-bit probe against the real Wine of this machine, with nothing remembered: where the
# machine runs 32-bit programs (natively or through the emulator scripts/install-deps.sh
# registers), the probe must answer "ok", since every i686 test rests on that answer; elsewhere the
# test skips with the probe's reason (and fails in CI, where 32-bit Wine must run).
# Usage: wine32_probe_test.sh --build WIN32_BUILD --work DIR
set -u
source "$(dirname "$0")/wine_run.sh"
wine_args "" "$@"
wine_use_arch i686 "$build"
rm -rf "$work" && mkdir -p "$work" || exit 1
[[ -x $WINE32 ]] || skip "32-bit Wine cannot run on this machine: $WINE32 is missing (scripts/install-deps.sh installs wine32:i386)"
[[ -f $build/tamrisk_wine_probe.exe ]] || skip "$build/tamrisk_wine_probe.exe is missing: cmake --build --preset win32"

# Whether the kernel (or a binfmt_misc emulator) runs a 32-bit program at all: the loader's own
# version query needs no prefix.
if ! version=$(timeout 60 "$WINE32" --version 2>&1); then
  skip "32-bit Wine cannot run on this machine: $WINE32 --version failed: $version"
fi
echo "32-bit loader: $version"
if [[ -e /proc/sys/fs/binfmt_misc/tamrisk-i386 ]]; then
  echo "32-bit programs run through $(sed -n 's/^interpreter //p' /proc/sys/fs/binfmt_misc/tamrisk-i386)"
fi

export TAMRISK_WINE32_PROBE_CACHE=$work/cache TMPDIR=$work
if answer=$(wine32_probe); then
  echo "probe: ok"
  [[ $(sed -n 2p "$work/cache") == ok ]] || { echo "FAIL: the probe did not remember its answer"; exit 1; }
  echo PASS
  exit 0
fi
echo "FAIL: 32-bit Wine runs programs here ($version), but the probe says: $answer"
exit 1
