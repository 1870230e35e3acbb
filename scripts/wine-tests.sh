#!/usr/bin/env bash
# Builds the three presets and runs the Windows checks from the Linux build: the export table of
# the i686 Tamrisk.dll and the Wine scenarios of the x86_64 one.
#   scripts/wine-tests.sh [SCENARIO...]   (no names: every scenario)
# TAMRISK_WINE_KEEP=1 keeps the Wine prefix and the per-scenario folders under
# build/linux/tests/wine/work/.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in linux win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
if (($#)); then
  export TAMRISK_WINE_SCENARIOS="$*"
fi
ctest --test-dir build/linux -L windows --output-on-failure
