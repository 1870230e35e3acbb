#!/usr/bin/env bash
# Compiles the C# receipt example, the README's example, the program written as ported code of
# the int era (unchanged lines must compile) and the Windows-1252 test program with Mono's
# compiler from the installed binding, and runs them with Mono through the installed library: the
# examples on the fiscal simulated printer, the ported program also with the library shipped in
# each way and with none (a raw call's message), the using block closing the driver when it
# throws, the table of characters on the plain printer.
# Usage: binding_csharp.sh PREFIX LIBDIR WORK_DIR     Exit 77 when mcs or mono is not installed.
set -u
prefix=$1 libdir=$2 work=$3
for tool in mcs mono; do
  command -v $tool >/dev/null || { echo "SKIP: $tool not installed (mono-mcs, mono-runtime)"; exit 77; }
done
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
src=$prefix/share/tamrisk/bindings/csharp
mcs -warn:4 -warnaserror -out:"$work/Receipt.exe" "$src/Receipt.cs" "$src/Tamrisk.cs" ||
  { echo "FAIL: mcs Receipt"; exit 1; }
"$here/binding_readme.sh" extract csharp "$src/README.md" "$work/Readme.cs" &&
  mcs -warn:4 -warnaserror -out:"$work/Readme.exe" "$work/Readme.cs" "$src/Tamrisk.cs" ||
  { echo "FAIL: mcs Readme"; exit 1; }
mcs -warn:4 -warnaserror -out:"$work/PortedEra.exe" "$here/programs/PortedEra.cs" \
  "$src/Tamrisk.cs" || { echo "FAIL: mcs PortedEra (code written for int results)"; exit 1; }
mcs -warn:4 -warnaserror -out:"$work/Cp1252Proof.exe" "$here/programs/Cp1252Proof.cs" \
  "$src/Tamrisk.cs" || { echo "FAIL: mcs Cp1252Proof"; exit 1; }
mcs -warn:4 -warnaserror -out:"$work/ScopedClose.exe" "$here/programs/ScopedClose.cs" \
  "$src/Tamrisk.cs" || { echo "FAIL: mcs ScopedClose"; exit 1; }
export LD_LIBRARY_PATH=$libdir
"$here/binding_readme.sh" run "$prefix/bin/ecfsim" -- mono "$work/Readme.exe" @DEVICE@ &&
  "$here/binding_receipt.sh" "$prefix/bin/ecfsim" "$work/receipt" -- mono "$work/Receipt.exe" @DEVICE@ &&
  "$here/binding_receipt.sh" "$prefix/bin/ecfsim" "$work/ported" -- mono "$work/PortedEra.exe" @DEVICE@ &&
  "$here/with_sim.sh" "$prefix/bin/ecfsim" -- mono "$work/ScopedClose.exe" @DEVICE@ &&
  "$here/binding_library_lookup.sh" "$prefix/bin/ecfsim" "$libdir" "$work/lookup" -- \
    mono "$work/PortedEra.exe" @DEVICE@ &&
  "$here/binding_cp1252.sh" "$prefix/bin/ecfsim" "$work/cp1252" --strings -- mono "$work/Cp1252Proof.exe"
