#!/usr/bin/env bash
# Compiles a C99 program and a C++17 program against the public header with every warning an
# error, for Linux and for both Windows targets, and links the C program against each library
# (libtamrisk.so, and the mingw import library of each Tamrisk.dll). The text helper's header
# (tamrisk_cp1252.h) compiles as C89, C99, C++98 and C++17 for each target, and its table test
# runs on Linux.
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
  printf '#include <tamrisk.h>\n#include <tamrisk_cp1252.h>\nint main(void) { return 0; }\n' \
    >"$work/text-only.c"
  cp "$work/text-only.c" "$work/text-only.cpp"
  if "$cc" -std=c89 -pedantic "${flags[@]}" -c "$work/text-only.c" -o "$work/text89-$name.o" &&
      "$cxx" -std=c++98 -pedantic "${flags[@]}" -c "$work/text-only.cpp" -o "$work/text98-$name.o" &&
      "$cc" -std=c99 -pedantic "${flags[@]}" "$programs/cp1252_text_test.c" \
        -o "$work/cp1252_text_test-$name" &&
      "$cxx" -x c++ -std=c++17 "${flags[@]}" -c "$programs/cp1252_text_test.c" \
        -o "$work/cp1252_text_test-$name.o"; then
    echo "ok $name: the text helper compiled"
  else
    echo "FAIL $name: the text helper"; failures=$((failures + 1))
  fi
}

build_target linux gcc g++ "$linux_lib" -ltamrisk
build_target win32 i686-w64-mingw32-gcc i686-w64-mingw32-g++ "$win32" -lTamrisk
build_target win64 x86_64-w64-mingw32-gcc x86_64-w64-mingw32-g++ "$win64" -lTamrisk

"$work/cp1252_text_test-linux" "$(dirname "$0")/cp1252_table.txt" ||
  { echo "FAIL: the text helper's table"; failures=$((failures + 1)); }

if ((failures)); then exit 1; fi
echo "PASS: the header builds for $done_targets target(s)"
