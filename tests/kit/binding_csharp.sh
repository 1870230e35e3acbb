#!/usr/bin/env bash
# Compiles the C# receipt program with Mono's compiler from the installed binding, runs it with
# Mono against the simulated printer through the installed library, and checks that its accented
# description reached the printer in Windows-1252.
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
  { echo "FAIL: mcs"; exit 1; }
LD_LIBRARY_PATH=$libdir "$here/with_sim.sh" "$prefix/bin/ecfsim" --record "$work/frames.hex" -- \
  mono "$work/Receipt.exe" @DEVICE@ || { echo "FAIL: the receipt"; exit 1; }
# "AÇÚCAR" in Windows-1252: 41 C7 DA 43 41 52.
grep -q '41c7da434152' "$work/frames.hex" ||
  { echo "FAIL: the description did not reach the printer in Windows-1252"; exit 1; }
echo "PASS: C# receipt"
