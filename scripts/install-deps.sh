#!/usr/bin/env bash
# Installs what the build, the demo and the tests need (Debian packages; run as root).
set -euo pipefail

packages=(
  cmake ninja-build g++ libgtest-dev libgmock-dev googletest
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 perl procps util-linux
  # The bindings' tests (Python, Free Pascal, Mono) and the packages (pkg-config, dpkg-shlibdeps).
  python3 fp-compiler mono-mcs mono-runtime pkgconf dpkg-dev
  # The console's window test: a virtual X server, typing and clicking, screenshots.
  xvfb xdotool x11-apps netpbm
  # The network link's tests: a serial device server in front of the simulated printer.
  ser2net
  # Fuzzing with libFuzzer (scripts/fuzz.sh).
  clang libclang-rt-dev
)
# Extra packages named on the command line (scripts/bench.sh asks for its own).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
