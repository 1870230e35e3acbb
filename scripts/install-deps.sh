#!/usr/bin/env bash
# Installs what the build, the demo and the tests need (Debian packages; run as root).
set -euo pipefail

packages=(
  cmake ninja-build g++ libgtest-dev libgmock-dev googletest
  # A compiler cache: the next build of the same sources, in any clone, compiles nothing again.
  ccache
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 perl procps util-linux
  # The bindings' tests (Python, Free Pascal, Mono) and the packages (pkg-config, dpkg-shlibdeps).
  python3 fp-compiler mono-mcs mono-runtime pkgconf dpkg-dev
  # Debian's package checker for the .deb.
  lintian
  # The console's window test: a virtual X server, typing and clicking, screenshots.
  xvfb xdotool x11-apps netpbm
  # The network link's tests: a serial device server in front of the simulated printer.
  ser2net
  # The simulated printer's page: Boost.Beast and Asio (header-only), and the browser its tests
  # drive (puppeteer-core, installed by npm ci, runs this Chromium and downloads none).
  libboost-dev chromium
  # Fuzzing with libFuzzer (scripts/fuzz.sh).
  clang libclang-rt-dev
  # The Java binding (JNA on OpenJDK) and the Node.js one (koffi, installed by npm ci).
  openjdk-17-jdk-headless libjna-java nodejs
  # 32-bit Wine for the i686 build (the product) beside wine64; the import library for Microsoft
  # tools and its test caller (llvm-dlltool, clang-cl, lld-link).
  wine32:i386 llvm clang-tools lld
)
# Extra packages named on the command line (scripts/bench.sh asks for its own).
packages+=("$@")
# The packages of each ecosystem (packages/make.sh, scripts/release.sh) and their tests, installed
# without the packages these merely recommend (a whole IDE and its GUI libraries for lazbuild):
# Debian's Python packaging front end and virtual environments, nuget (Mono), wixl and msibuild
# for the Windows installer, lazbuild with the Lazarus sources it needs to build a package.
lean_packages=(python3-build python3-venv nuget wixl msitools lcl-utils-2.2 lazarus-src-2.2)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# wine32 comes from the i386 architecture: added once, before the package lists are read.
i386_added=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  i386_added=1
fi

not_installed() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(not_installed "${packages[@]}")
mapfile -t missing_lean < <(not_installed "${lean_packages[@]}")

if [ ${#missing[@]} -gt 0 ] || [ ${#missing_lean[@]} -gt 0 ] || [ "$i386_added" -eq 1 ]; then
  echo "Installing: ${missing[*]} ${missing_lean[*]}"
  $SUDO apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
  if [ ${#missing_lean[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
      "${missing_lean[@]}" >/dev/null
  fi
fi

# npm comes with some builds of nodejs and as a package of its own with Debian's.
if ! command -v npm >/dev/null; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq npm >/dev/null
fi

# The i686 product runs under 32-bit Wine: where this kernel refuses 32-bit programs, an emulator
# is registered for them (nothing is added where they run natively).
"$(dirname "$0")/install-i386-emulator.sh"
