#!/usr/bin/env bash
# Runs the Python binding's receipt example on the fiscal simulated printer (also with the library
# shipped in each way, and with none) and the Windows-1252 test program on the plain one, with the
# installed module and library.
# Usage: binding_python.sh PYTHON PREFIX LIBDIR WORK_DIR
set -u
python=$1 prefix=$2 libdir=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
src=$prefix/share/tamrisk/bindings/python
export PYTHONPATH=$src PYTHONDONTWRITEBYTECODE=1 TAMRISK_LIBRARY=$libdir/libtamrisk.so.4
mkdir -p "$work"
"$here/binding_readme.sh" extract python "$src/README.md" "$work/readme.py" &&
  "$here/binding_readme.sh" run "$prefix/bin/ecfsim" -- "$python" "$work/readme.py" @DEVICE@ &&
  "$here/binding_receipt.sh" "$prefix/bin/ecfsim" "$work/receipt" -- \
  "$python" "$src/receipt.py" @DEVICE@ &&
  "$here/binding_library_lookup.sh" "$prefix/bin/ecfsim" "$libdir" "$work/lookup" -- \
    "$python" "$src/receipt.py" @DEVICE@ &&
  "$here/binding_cp1252.sh" "$prefix/bin/ecfsim" "$work/cp1252" --strings -- \
    "$python" "$here/programs/cp1252_proof.py"
