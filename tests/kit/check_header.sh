#!/usr/bin/env bash
# Compiles a C99 program and a C++17 program against the public header with every warning an
# error, for Linux and for both Windows targets, and links the C program against each library
# (libtamrisk.so, and the mingw import library of each Tamrisk.dll).
# Usage: check_header.sh INCLUDE_DIR PROGRAMS_DIR LINUX_LIB_DIR WIN32_BUILD WIN64_BUILD WORK_DIR
# A Windows target whose build or compiler is missing is reported and skipped.
set -u
include=$1 programs=$2 linux_lib=$3 win32=$4 win64=$5 work=$6
mkdir -p "$work"
failures=0 done_targets=0
flags=(-Wall -Wextra -Werror -I"$include")

build_target() {  # name c_compiler cxx_compiler lib_dir lib_flag
  local name=$1 cc=$2 cxx=$3 libdir=$4 lib=$5
  if ! command -v "$cc" >/dev/null || ! command -v "$cxx" >/dev/null; then
    echo "skipped $name: $cc or $cxx not installed"
    return
  fi
  if [[ ! -d $libdir ]] || ! compgen -G "$libdir/*amrisk*" >/dev/null; then
    echo "skipped $name: no library built in $libdir"
    return
  fi
  done_targets=$((done_targets + 1))
  if "$cc" -std=c99 -pedantic "${flags[@]}" "$programs/receipt.c" -L"$libdir" "$lib" \
      -o "$work/receipt-$name"; then
    echo "ok $name: C99 program compiled and linked"
  else
    echo "FAIL $name: C99 program"; failures=$((failures + 1))
  fi
  if "$cxx" -std=c++17 "${flags[@]}" -c "$programs/header_check.cpp" -o "$work/header-$name.o"; then
    echo "ok $name: C++ program compiled"
  else
    echo "FAIL $name: C++ program"; failures=$((failures + 1))
  fi
}

build_target linux gcc g++ "$linux_lib" -ltamrisk
build_target win32 i686-w64-mingw32-gcc i686-w64-mingw32-g++ "$win32" -lTamrisk
build_target win64 x86_64-w64-mingw32-gcc x86_64-w64-mingw32-g++ "$win64" -lTamrisk

if ((failures)); then exit 1; fi
echo "PASS: the header builds for $done_targets target(s)"
