#!/usr/bin/env bash
# Compiles the Pascal receipt example, the README's example and the Windows-1252 test program with
# Free Pascal from the installed binding, then runs the examples on the fiscal simulated printer,
# the receipt once more without its library, and the table of characters on the plain one,
# through the installed library.
# Usage: binding_pascal.sh PREFIX LIBDIR WORK_DIR     Exit 77 when fpc is not installed.
set -u
prefix=$1 libdir=$2 work=$3
command -v fpc >/dev/null || { echo "SKIP: fpc not installed (fp-compiler)"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
src=$prefix/share/tamrisk/bindings/pascal
"$here/binding_readme.sh" extract pascal "$src/README.md" "$work/readme.pas" || exit 1
for program in "$src/receipt.pas" "$here/programs/cp1252proof.pas" "$work/readme.pas"; do
  fpc -vew -Fu"$src" -FU"$work" -FE"$work" -Fl"$libdir" "$program" >"$work/fpc.log" 2>&1 ||
    { cat "$work/fpc.log"; echo "FAIL: fpc $program"; exit 1; }
done
export LD_LIBRARY_PATH=$libdir
LC_ALL=C "$here/binding_readme.sh" run "$prefix/bin/ecfsim" -- "$work/readme" @DEVICE@ \
  'PÃO DE AÇÚCAR' &&
"$here/binding_receipt.sh" "$prefix/bin/ecfsim" "$work/example" -- "$work/receipt" @DEVICE@ &&
  TAMRISK_LIBRARY=$work/missing/libtamrisk.so.4 "$here/binding_missing_library.sh" \
    "missing/libtamrisk\.so\.4 .*TAMRISK_LIBRARY" -- "$work/receipt" &&
  "$here/binding_cp1252.sh" "$prefix/bin/ecfsim" "$work/cp1252" --strings -- "$work/cp1252proof"
