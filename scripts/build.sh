#!/usr/bin/env bash
# Builds the three configurations: linux (library, simulator, tests), win32 (the product DLL) and
# win64 (the same sources, run under Wine by the tests). Pass preset names to build fewer.
set -euo pipefail
cd "$(dirname "$0")/.."
# With ccache, sources already compiled (in this clone or another, paths taken from its root) are
# not compiled again; a setting of the caller's own wins.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
fi
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux win32 win64)
for preset in "${presets[@]}"; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
