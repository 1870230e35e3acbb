#!/usr/bin/env bash
# The NuGet package as a Mono user meets it: restored by Debian's nuget from a local folder feed
# (no other source), the README's example compiled against its assembly and run on the fiscal
# simulated printer with nothing set, loading the package's libtamrisk.so: with the assembly
# referenced in the package's folder, and in the layout a .NET build writes (the assembly beside
# the program, the natives under runtimes/RID/native). The package's Mono config maps the
# Windows name for ported code that declares an export itself.
# Usage: package_nuget.sh PACKAGES_DIR ECFSIM WORK_DIR    Exit 77 when nuget, mcs or mono is missing.
set -u
packages=$1 ecfsim=$2 work=$3
for tool in nuget mcs mono; do
  command -v $tool >/dev/null || { echo "SKIP: $tool not installed (nuget, mono-mcs)"; exit 77; }
done
here=$(cd "$(dirname "$0")" && pwd)
version=$(head -n1 "$here/../../VERSION")
rm -rf "$work"
mkdir -p "$work/feed" "$work/home" "$work/app"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cp "$packages/Tamrisk.$version.nupkg" "$work/feed/" || { echo "FAIL: no Tamrisk.$version.nupkg"; exit 1; }
HOME=$work/home nuget install Tamrisk -Version "$version" -Source "$work/feed" \
  -OutputDirectory "$work/packages" -NonInteractive -NoCache >"$work/restore.log" 2>&1 ||
  { cat "$work/restore.log"; echo "FAIL: nuget install from the local feed"; exit 1; }
pkg=$work/packages/Tamrisk.$version
for f in lib/net40/Tamrisk.Net.dll lib/net40/Tamrisk.Net.dll.config runtimes/win-x86/native/Tamrisk.dll \
         runtimes/win-x64/native/Tamrisk.dll runtimes/linux-x64/native/libtamrisk.so; do
  [[ -f $pkg/$f ]] || fail "the package lacks $f"
done
"$here/binding_readme.sh" extract csharp "$here/../../bindings/csharp/README.md" "$work/Readme.cs" &&
  mcs -warn:4 -warnaserror -r:"$pkg/lib/net40/Tamrisk.Net.dll" -out:"$work/Readme.exe" "$work/Readme.cs" ||
  { echo "FAIL: mcs Readme against the package's assembly"; exit 1; }
unset TAMRISK_LIBRARY LD_LIBRARY_PATH MONO_PATH

echo "== the assembly referenced in the package's folder"
MONO_PATH=$pkg/lib/net40 "$here/binding_readme.sh" run "$ecfsim" -- \
  "$here/package_loaded.sh" "^$pkg/runtimes/linux-x64/native/" -- mono "$work/Readme.exe" @DEVICE@ ||
  fail "the README's example, the assembly in the package's folder"

echo "== the layout of a .NET build's output"
cp "$work/Readme.exe" "$pkg/lib/net40/Tamrisk.Net.dll" "$work/app/"
mkdir -p "$work/app/runtimes" && cp -r "$pkg/runtimes/linux-x64" "$work/app/runtimes/"
"$here/binding_readme.sh" run "$ecfsim" -- \
  "$here/package_loaded.sh" "^$work/app/runtimes/linux-x64/native/" -- mono "$work/app/Readme.exe" @DEVICE@ ||
  fail "the README's example, the assembly beside the program"

echo "== ported code's [DllImport(\"Tamrisk.dll\")] through the package's Mono config"
mkdir -p "$work/ported"
mcs -warn:4 -warnaserror -out:"$work/ported/PortedDllImport.exe" "$here/programs/PortedDllImport.cs" &&
  cp "$pkg/lib/net40/Tamrisk.Net.dll.config" "$work/ported/PortedDllImport.exe.config" &&
  cp "$pkg/runtimes/linux-x64/native/libtamrisk.so" "$work/ported/" || { echo "FAIL: mcs PortedDllImport"; exit 1; }
out=$(cd "$work/ported" && "$here/package_loaded.sh" "^$work/ported/libtamrisk.so$" -- mono PortedDllImport.exe 2>&1)
[[ $out == "version: "*V4.00* ]] && echo "ok   $out" || fail "the mapped DllImport: $out"
((failures == 0)) && echo "PASS: the NuGet package"
((failures == 0))
