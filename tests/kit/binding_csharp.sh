#!/usr/bin/env bash
# Compiles the C# receipt example and the Windows-1252 test program with Mono's compiler from the
# installed binding and runs them with Mono through the installed library: the receipt on the
# fiscal simulated printer, the table of characters on the plain one.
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
mcs -warn:4 -warnaserror -out:"$work/Cp1252Proof.exe" "$here/programs/Cp1252Proof.cs" \
  "$src/Tamrisk.cs" || { echo "FAIL: mcs Cp1252Proof"; exit 1; }
export LD_LIBRARY_PATH=$libdir
"$here/binding_readme.sh" run "$prefix/bin/ecfsim" -- mono "$work/Readme.exe" @DEVICE@ &&
  "$here/binding_receipt.sh" "$prefix/bin/ecfsim" "$work/receipt" -- mono "$work/Receipt.exe" @DEVICE@ &&
  # (Without the scratch installation's folder: unless the library is installed on this machine.)
  { ldconfig -p 2>/dev/null | grep -q libtamrisk.so ||
    LD_LIBRARY_PATH= "$here/binding_missing_library.sh" "libtamrisk\.so .*LD_LIBRARY_PATH" -- \
      mono "$work/Receipt.exe"; } &&
  "$here/binding_cp1252.sh" "$prefix/bin/ecfsim" "$work/cp1252" --strings -- mono "$work/Cp1252Proof.exe"
