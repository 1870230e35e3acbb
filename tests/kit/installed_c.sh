#!/usr/bin/env bash
# Builds the C receipt program from the installed files only, once with pkg-config and once as a
# CMake project with find_package(Tamrisk), and runs each against the simulated printer (the
# first on the fiscal one, whose paper roll must show the receipt closed).
# Usage: installed_c.sh PREFIX PROGRAMS_DIR WORK_DIR
set -u
prefix=$1 programs=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
here=$(cd "$(dirname "$0")" && pwd)
libdir=$(dirname "$(find "$prefix" -name 'libtamrisk.so.4' | head -n1)")
failures=0

# pkg-config: the flags come from tamrisk.pc alone.
export PKG_CONFIG_PATH=$libdir/pkgconfig
if cc -std=c99 -Wall -Werror "$programs/receipt.c" $(pkg-config --cflags --libs tamrisk) \
    -o "$work/receipt-pkgconfig"; then
  LD_LIBRARY_PATH=$libdir "$here/binding_receipt.sh" "$prefix/bin/ecfsim" "$work/fiscal" -- \
    "$work/receipt-pkgconfig" @DEVICE@ || { echo "FAIL: receipt built with pkg-config"; failures=1; }
else
  echo "FAIL: build with pkg-config"; failures=1
fi

# CMake: find_package(Tamrisk) and the imported target.
mkdir -p "$work/cmake-src"
cp "$programs/receipt.c" "$work/cmake-src/"
cat >"$work/cmake-src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(receipt C)
find_package(Tamrisk 4 REQUIRED)
add_executable(receipt receipt.c)
target_link_libraries(receipt PRIVATE Tamrisk::tamrisk)
CMAKE
if cmake -S "$work/cmake-src" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null &&
    cmake --build "$work/cmake-build" >/dev/null; then
  "$here/with_sim.sh" "$prefix/bin/ecfsim" -- "$work/cmake-build/receipt" @DEVICE@ ||
    { echo "FAIL: receipt built with find_package"; failures=1; }
else
  echo "FAIL: build with find_package(Tamrisk)"; failures=1
fi
exit $failures
