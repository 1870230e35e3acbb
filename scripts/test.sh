#!/usr/bin/env bash
# Installs what it needs, builds every configuration and runs every test (unit, simulator,
# end-to-end on Linux, the Windows DLL's exports, and end-to-end under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build/linux --output-on-failure --timeout 600 "$@"
