#!/usr/bin/env bash
# Installs the Node.js binding's dependency (koffi, whose native module comes prebuilt in a package
# for each platform, so no install script is needed) with `npm ci` from its lock file into a copy
# of the installed binding, then runs the receipt example on the fiscal simulated printer (also
# with the library shipped in each way, and with none), a session with an async body, and the
# Windows-1252 test program on the plain one, through the installed library.
# Usage: binding_nodejs.sh PREFIX LIBDIR WORK_DIR     Exit 77 when node or npm is not installed.
set -u
prefix=$1 libdir=$2 work=$3
for tool in node npm; do
  command -v $tool >/dev/null || { echo "SKIP: $tool not installed (nodejs, npm)"; exit 77; }
done
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cp -r "$prefix/share/tamrisk/bindings/nodejs" "$work/binding"
(cd "$work/binding" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) ||
  { echo "FAIL: npm ci"; exit 1; }
# The README's example requires the package by its name: here the copied folder is that package.
ln -s .. "$work/binding/node_modules/tamrisk"
export TAMRISK_LIBRARY=$libdir/libtamrisk.so.4
"$here/binding_readme.sh" extract js "$work/binding/README.md" "$work/binding/readme.js" &&
  "$here/binding_readme.sh" run "$prefix/bin/ecfsim" -- node "$work/binding/readme.js" @DEVICE@ &&
  "$here/binding_receipt.sh" "$prefix/bin/ecfsim" "$work/receipt" -- \
  node "$work/binding/receipt.js" @DEVICE@ &&
  "$here/binding_library_lookup.sh" "$prefix/bin/ecfsim" "$libdir" "$work/lookup" -- \
    node "$work/binding/receipt.js" @DEVICE@ &&
  "$here/with_sim.sh" "$prefix/bin/ecfsim" --fiscal -- \
    node "$here/programs/session_async.js" "$work/binding" @DEVICE@ &&
  "$here/binding_cp1252.sh" "$prefix/bin/ecfsim" "$work/cp1252" --strings -- \
    node "$here/programs/cp1252_proof.js" "$work/binding"
