#!/usr/bin/env bash
# How a binding finds the library, shown with its receipt example on the fiscal simulated
# printer: an application that ships only the runtime file libtamrisk.so.4 (no development link);
# a build tree that has only libtamrisk.so; a file of another name in TAMRISK_LIBRARY, with
# nothing on the search path. Then the one line every binding says, word for word, when nothing
# is found by name and when TAMRISK_LIBRARY names a missing file.
# Usage: binding_library_lookup.sh ECFSIM LIBDIR WORK_DIR -- COMMAND ARGS...  ("@DEVICE@")
set -u
ecfsim=$1 libdir=$2 work=$3
shift 4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/runtime-only" "$work/development-only" "$work/renamed"
cp -L "$libdir/libtamrisk.so.4" "$work/runtime-only/libtamrisk.so.4"
cp -L "$libdir/libtamrisk.so.4" "$work/development-only/libtamrisk.so"
cp -L "$libdir/libtamrisk.so.4" "$work/renamed/tamrisk-copy.so"
failures=0
receipt() {
  local what=$1
  shift
  echo "== $what"
  env -u TAMRISK_LIBRARY -u LD_LIBRARY_PATH "$@" "$here/binding_receipt.sh" "$ecfsim" \
    "$work/receipt" -- "${command[@]}" || { echo "FAIL: $what"; failures=$((failures + 1)); }
}
command=("$@")
# A library installed on this machine would be found whatever the test hides.
installed=$(ldconfig -p 2>/dev/null | grep -c 'libtamrisk\.so')
if ((installed == 0)); then
  receipt "only libtamrisk.so.4 shipped" LD_LIBRARY_PATH="$work/runtime-only"
  receipt "only libtamrisk.so" LD_LIBRARY_PATH="$work/development-only"
else
  echo "(a libtamrisk is installed on this machine: the search by name is not shown)"
fi
receipt "TAMRISK_LIBRARY naming a file of another name" TAMRISK_LIBRARY="$work/renamed/tamrisk-copy.so"

tail="; install the tamrisk package, or set TAMRISK_LIBRARY to the library file"
if ((installed == 0)); then
  env -u TAMRISK_LIBRARY -u LD_LIBRARY_PATH "$here/binding_missing_library.sh" \
    "Tamrisk library libtamrisk.so.4 not found in LD_LIBRARY_PATH and the system's library folders$tail" \
    -- "${command[@]}" || failures=$((failures + 1))
fi
env -u LD_LIBRARY_PATH TAMRISK_LIBRARY="$work/missing/libtamrisk.so.4" \
  "$here/binding_missing_library.sh" \
  "Tamrisk library $work/missing/libtamrisk.so.4 not found at the path TAMRISK_LIBRARY gives$tail" \
  -- "${command[@]}" || failures=$((failures + 1))
((failures == 0))
