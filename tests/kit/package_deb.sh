#!/usr/bin/env bash
# Builds the Debian package from the Linux build and checks its contents: the library with its
# soname links, the header, the pkg-config and CMake files, the programs, the bindings, the
# documents; never the stand-in for the fiscal connection library.
# Usage: package_deb.sh BUILD_DIR OUT_DIR [PROGRAM...]   (extra programs expected in usr/bin)
set -u
build=$1 out=$2
shift 2
command -v dpkg-deb >/dev/null || { echo "SKIP: dpkg-deb not installed"; exit 77; }
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) ||
  { cat "$out/cpack.log"; echo "FAIL: cpack -G DEB"; exit 1; }
deb=$(ls "$out"/tamrisk_*.deb 2>/dev/null | head -n1)
[[ -f $deb ]] || { echo "FAIL: no .deb in $out"; exit 1; }
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||')

failures=0
man_pages=()  # the extra programs' manual pages
for program in "$@"; do man_pages+=("usr/share/man/man1/$program.1.gz"); done
for f in usr/lib/libtamrisk.so.4.0.0 usr/lib/libtamrisk.so.4 usr/lib/libtamrisk.so \
         usr/include/tamrisk.h usr/include/tamrisk_cp1252.h usr/lib/pkgconfig/tamrisk.pc \
         usr/lib/cmake/Tamrisk/TamriskConfig.cmake usr/lib/python3/dist-packages/tamrisk.py \
         usr/bin/ecfsim usr/bin/tamrisk-trace usr/bin/tamrisk-demo usr/lib/tamrisk/tamrisk_demo \
         usr/share/doc/tamrisk/examples/demo/demo_main.cpp \
         usr/share/tamrisk/bindings/pascal/tamrisk.pas usr/share/tamrisk/bindings/csharp/Tamrisk.cs \
         usr/share/doc/tamrisk/result-codes.md usr/share/doc/tamrisk/reference.md \
         usr/share/doc/tamrisk/copyright usr/share/doc/tamrisk/changelog.gz \
         usr/share/man/man1/ecfsim.1.gz usr/share/man/man1/ecfdecode.1.gz \
         usr/share/man/man1/tamrisk-trace.1.gz usr/share/man/man1/tamrisk-demo.1.gz \
         usr/share/lintian/overrides/tamrisk usr/share/tamrisk/bindings/java/tamrisk/Session.java \
         "${@/#/usr/bin/}" "${man_pages[@]}"; do
  grep -qxF "$f" <<<"$contents" || { echo "FAIL: the package lacks $f"; failures=$((failures + 1)); }
done
if grep -qi norrivel <<<"$contents"; then
  echo "FAIL: the package holds the fiscal library stand-in:"; grep -i norrivel <<<"$contents"
  failures=$((failures + 1))
fi
# The Linux guide installs the package from where 'cpack -G DEB' in build/linux writes it.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
written=$(sed -n 's/^set(CPACK_PACKAGE_DIRECTORY "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
if [[ $written == "$source_dir/build/linux/"* ]]; then
  written=${written#"$source_dir"/}/$(basename "$deb")
  grep -qF "./$written" "$source_dir/docs/getting-started-linux.md" ||
    { echo "FAIL: getting-started-linux.md does not install $written"; failures=$((failures + 1)); }
fi
# The installed documents' links lead to installed files (the bindings live outside the doc
# directory once installed).
dpkg-deb -x "$deb" "$out/root"
python3 "$(dirname "$0")/check_doc_links.py" "$out/root/usr/share/doc/tamrisk" ||
  { echo "FAIL: broken links in the installed documents"; failures=$((failures + 1)); }
# Every manual page has a SYNOPSIS that names its program in bold.
for page in "$out"/root/usr/share/man/man1/*.1.gz; do
  name=$(basename "$page" .1.gz)
  zcat "$page" | grep -A1 -x '\.SH SYNOPSIS' | grep -qxF ".B ${name//-/\\-}" ||
    { echo "FAIL: the manual page of $name has no SYNOPSIS naming it"; failures=$((failures + 1)); }
done
dpkg-deb -f "$deb" Depends | grep -q libc6 || { echo "FAIL: no dependencies"; failures=$((failures + 1)); }
((failures == 0)) || exit 1
echo "PASS: $deb"
