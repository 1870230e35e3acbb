#!/usr/bin/env bash
# Installs what it needs, builds every configuration and runs every test (unit, simulator,
# end-to-end on Linux, the Windows DLL's exports, and end-to-end under Wine); then the Linux suite
# again built with AddressSanitizer and UndefinedBehaviorSanitizer, the two-thread test and the unit
# tests built with ThreadSanitizer, and every fuzz target for a bounded time (scripts/fuzz.sh). Arguments go to the first ctest run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
status=0
ctest --test-dir build/linux --output-on-failure --timeout 600 "$@" || status=1

echo "== the Linux suite under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh linux-asan
ctest --preset linux-asan --timeout 600 || status=1

echo "== two threads sharing the driver, the reliability test and the unit tests, under ThreadSanitizer"
scripts/build.sh linux-tsan
ctest --preset linux-tsan --timeout 600 || status=1

echo "== fuzz targets"
scripts/fuzz.sh || status=1
exit $status
