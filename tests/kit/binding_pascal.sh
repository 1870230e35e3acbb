#!/usr/bin/env bash
# Compiles the Pascal receipt program with Free Pascal from the installed binding and runs it
# against the simulated printer through the installed library.
# Usage: binding_pascal.sh PREFIX LIBDIR WORK_DIR     Exit 77 when fpc is not installed.
set -u
prefix=$1 libdir=$2 work=$3
command -v fpc >/dev/null || { echo "SKIP: fpc not installed (fp-compiler)"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
src=$prefix/share/tamrisk/bindings/pascal
fpc -vew -FU"$work" -FE"$work" -Fl"$libdir" "$src/receipt.pas" >"$work/fpc.log" 2>&1 ||
  { cat "$work/fpc.log"; echo "FAIL: fpc"; exit 1; }
LD_LIBRARY_PATH=$libdir "$here/with_sim.sh" "$prefix/bin/ecfsim" -- "$work/receipt" @DEVICE@
