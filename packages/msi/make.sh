#!/usr/bin/env bash
# The Windows installer of the 32-bit build (the product), made on Linux by Debian's wixl
# (msitools): the driver, the console, the simulated printer and its frame decoder, the trace
# reader, the import libraries, the headers and the documents under Program Files\Tamrisk, the
# Start-menu entries, and the optional mapping of COM9 to the rehearsal's simulated printer.
# TAMRISK_VERSION may name another version than VERSION's (the upgrade test builds an older one).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$TAMRISK_WIN32_BUILD
dir=$TAMRISK_STAGE/files
mkdir -p "$dir/include" "$dir/lib" "$dir/docs"
for f in Tamrisk.dll Velmora.exe velmorac.exe ecfsim.exe ecfdecode.exe tamrisk-trace.exe \
         libTamrisk.dll.a Tamrisk.lib Tamrisk-stdcall.def; do
  [[ -f $build/$f ]] || { echo "packages/msi: $build/$f is missing (cmake --build --preset win32)" >&2; exit 1; }
done
cp "$build/Tamrisk.dll" "$build/Velmora.exe" "$build/velmorac.exe" "$build/ecfsim.exe" \
  "$build/ecfdecode.exe" "$build/tamrisk-trace.exe" "$dir/"
cp "$build/libTamrisk.dll.a" "$build/Tamrisk.lib" "$build/Tamrisk-stdcall.def" \
  "$TAMRISK_SOURCE/driver/platform/win32/Tamrisk.def" "$dir/lib/"
cp "$TAMRISK_SOURCE/include/tamrisk.h" "$TAMRISK_SOURCE/include/tamrisk_cp1252.h" "$dir/include/"
# The documents are read in Notepad: CR LF line ends.
for f in "$TAMRISK_SOURCE"/docs/*.md "$TAMRISK_SOURCE/LICENSE"; do
  case $f in */LICENSE) to=$dir/LICENSE.txt ;; *) to=$dir/docs/$(basename "$f") ;; esac
  sed 's/\r*$/\r/' "$f" >"$to"
done
sed 's/\r*$/\r/' "$here/rehearse.cmd" >"$dir/rehearse.cmd"
# The documents change from release to release: their components are written from the folder.
(cd "$dir" && find docs -type f | LC_ALL=C sort |
   wixl-heat --prefix docs/ --directory-ref DocsDir --component-group Docs --var var.Docs \
   >"$TAMRISK_STAGE/docs.wxs")
msi=$TAMRISK_OUT/tamrisk-$TAMRISK_VERSION-x86.msi
# wixl takes the files' paths relative to the folder it runs in.
(cd "$dir" && wixl --arch x86 -D Version="$TAMRISK_VERSION" -D Files=. -D Docs=docs -o "$msi" \
   "$here/tamrisk.wxs" "$TAMRISK_STAGE/docs.wxs" >"$TAMRISK_STAGE/wixl.log" 2>&1) ||
  { cat "$TAMRISK_STAGE/wixl.log" >&2; exit 1; }
# The 64-bit registry view's component installs on 64-bit Windows only.
msibuild "$msi" -q "UPDATE \`Component\` SET \`Condition\` = 'VersionNT64' WHERE \`Component\` = 'Com9Map64'"
echo "$msi"
