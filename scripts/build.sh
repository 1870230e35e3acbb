#!/usr/bin/env bash
# Builds the three configurations: linux (library, simulator, tests), win32 (the product DLL) and
# win64 (the same sources, run under Wine by the tests). Pass preset names to build fewer.
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux win32 win64)
for preset in "${presets[@]}"; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
