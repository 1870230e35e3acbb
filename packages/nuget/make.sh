#!/usr/bin/env bash
# The NuGet package: the binding compiled into the assembly Tamrisk.Net.dll (not Tamrisk.dll: that
# is the Windows library's name, and both sit in one folder), its XML documentation, the Mono
# config that maps the library's Windows name, and the natives under runtimes/RID/native, which
# the binding looks for from the assembly's folder. Packed by Debian's nuget (Mono), offline.
# (-nowarn:1591: not every public member has a documentation comment.)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$TAMRISK_STAGE/package
mkdir -p "$dir/win-x86" "$dir/win-x64" "$dir/linux-x64"
mcs -target:library -warn:4 -warnaserror -nowarn:1591 -optimize+ -out:"$dir/Tamrisk.Net.dll" \
  -doc:"$dir/Tamrisk.Net.xml" "$TAMRISK_SOURCE/bindings/csharp/Tamrisk.cs" >"$TAMRISK_STAGE/mcs.log" 2>&1 ||
  { cat "$TAMRISK_STAGE/mcs.log" >&2; exit 1; }
cp "$here/Tamrisk.Net.dll.config" "$dir/"
cp "$TAMRISK_NATIVE_WIN32" "$dir/win-x86/Tamrisk.dll"
cp "$TAMRISK_NATIVE_WIN64" "$dir/win-x64/Tamrisk.dll"
cp "$TAMRISK_NATIVE_LINUX" "$dir/linux-x64/libtamrisk.so"
cp "$TAMRISK_SOURCE/bindings/csharp/README.md" "$dir/README.md"
sed "s/@VERSION@/$TAMRISK_VERSION/" "$here/Tamrisk.nuspec" >"$dir/Tamrisk.nuspec"
# nuget keeps its settings and caches under HOME: a scratch one, so nothing of the user's counts.
(cd "$dir" && HOME=$TAMRISK_STAGE/home nuget pack Tamrisk.nuspec -NonInteractive \
   -OutputDirectory "$TAMRISK_OUT" -NoPackageAnalysis >"$TAMRISK_STAGE/pack.log" 2>&1) ||
  { cat "$TAMRISK_STAGE/pack.log" >&2; exit 1; }
echo "$TAMRISK_OUT/Tamrisk.$TAMRISK_VERSION.nupkg"
