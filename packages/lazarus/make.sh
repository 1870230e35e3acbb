#!/usr/bin/env bash
# The Lazarus package, as a zip of one folder: tamrisk_lazarus.lpk holding the unit Tamrisk, its
# README (Lazarus and Delphi), the receipt example, and the library of each target under
# native/CPU-OS as Free Pascal names them (x86_64-linux, i386-win32, x86_64-win64).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=tamrisk-lazarus-$TAMRISK_VERSION
dir=$TAMRISK_STAGE/$name
mkdir -p "$dir/native/x86_64-linux" "$dir/native/i386-win32" "$dir/native/x86_64-win64"
IFS=. read -r major minor patch <<<"$TAMRISK_VERSION"
sed -e "s/@MAJOR@/$major/" -e "s/@MINOR@/$minor/" -e "s/@PATCH@/$patch/" \
  "$here/tamrisk_lazarus.lpk.in" >"$dir/tamrisk_lazarus.lpk"
cp "$TAMRISK_SOURCE/bindings/pascal/tamrisk.pas" "$TAMRISK_SOURCE/bindings/pascal/receipt.pas" "$dir/"
cp "$here/README.md" "$dir/README.md"
cp "$TAMRISK_SOURCE/LICENSE" "$dir/"
cp "$TAMRISK_NATIVE_LINUX" "$dir/native/x86_64-linux/libtamrisk.so.4"
cp "$TAMRISK_NATIVE_WIN32" "$dir/native/i386-win32/Tamrisk.dll"
cp "$TAMRISK_NATIVE_WIN64" "$dir/native/x86_64-win64/Tamrisk.dll"
rm -f "$TAMRISK_OUT/$name.zip"
(cd "$TAMRISK_STAGE" && cmake -E tar cf "$TAMRISK_OUT/$name.zip" --format=zip --mtime=1980-01-02 "$name")
echo "$TAMRISK_OUT/$name.zip"
