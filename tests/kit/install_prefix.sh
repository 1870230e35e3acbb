#!/usr/bin/env bash
# Installs the Linux build into a scratch prefix and checks what was installed: the library with
# its soname and version, the header, the pkg-config and CMake package files, the programs and the
# bindings, and never the stand-in for the fiscal connection library.
# Usage: install_prefix.sh BUILD_DIR PREFIX
set -u
build=$1 prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
libdir=$(dirname "$(find "$prefix" -name 'libtamrisk.so.4' | head -n1)")
[[ -d $libdir && $libdir != . ]] || { echo "FAIL: no libtamrisk.so.4 installed"; exit 1; }

for f in "$libdir/libtamrisk.so.4.0.0" "$libdir/libtamrisk.so" "$libdir/pkgconfig/tamrisk.pc" \
         "$libdir/cmake/Tamrisk/TamriskConfig.cmake" \
         "$libdir/cmake/Tamrisk/TamriskConfigVersion.cmake" \
         "$prefix/include/tamrisk.h" "$prefix/bin/ecfsim" "$prefix/bin/tamrisk-trace" \
         "$prefix/share/tamrisk/bindings/python/tamrisk.py" \
         "$prefix/share/tamrisk/bindings/pascal/tamrisk.pas" \
         "$prefix/share/tamrisk/bindings/csharp/Tamrisk.cs" \
         "$prefix/share/tamrisk/bindings/python/pyproject.toml" \
         "$prefix/share/tamrisk/bindings/java/tamrisk/Tamrisk.java" \
         "$prefix/share/tamrisk/bindings/nodejs/package-lock.json" \
         "$prefix/share/tamrisk/bindings/vb6/Tamrisk.bas"; do
  [[ -e $f ]] || fail "not installed: ${f#"$prefix"/}"
done
[[ -L $libdir/libtamrisk.so.4 && -L $libdir/libtamrisk.so ]] || fail "the soname links are not links"
soname=$(readelf -d "$libdir/libtamrisk.so.4.0.0" | sed -nE 's/.*\(SONAME\).*\[(.*)\]/\1/p')
[[ $soname == libtamrisk.so.4 ]] || fail "soname is '$soname', not libtamrisk.so.4"
[[ ! -e $prefix/share/tamrisk/bindings/nodejs/node_modules ]] ||
  fail "a local node_modules was installed with the Node.js binding"
stray=$(find "$prefix" -iname '*norrivel*')
[[ -z $stray ]] || fail "the fiscal library stand-in was installed: $stray"

((failures == 0)) || exit 1
echo "PASS: installed into $prefix"
