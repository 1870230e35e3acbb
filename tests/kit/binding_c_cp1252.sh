#!/usr/bin/env bash
# Builds the C Windows-1252 test program from the installed files (pkg-config: the header and the
# text helper's header) and runs it against the simulated printer through the installed library,
# under a UTF-8 locale and under LC_ALL=C.
# Usage: binding_c_cp1252.sh PREFIX LIBDIR WORK_DIR
set -u
prefix=$1 libdir=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_PATH
cc -std=c99 -Wall -Wextra -Werror "$here/programs/cp1252_proof.c" \
  $(pkg-config --cflags --libs tamrisk) -o "$work/cp1252_proof" || { echo "FAIL: cc"; exit 1; }
LD_LIBRARY_PATH=$libdir "$here/binding_cp1252.sh" "$prefix/bin/ecfsim" "$work" --strings -- \
  "$work/cp1252_proof"
