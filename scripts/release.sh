#!/usr/bin/env bash
# Builds what a release needs (the linux, win32 and win64 configurations) and puts every package
# into build/release/, with SHA256SUMS: the Debian package, the Windows zip and installer, the
# Python wheels, the npm tarball, the NuGet package, the Java jar and its POM, the Lazarus
# package. The version is VERSION's. Needs what scripts/install-deps.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
release=build/release
scripts/build.sh linux win32 win64
rm -rf "$release"
mkdir -p "$release"
packages/make.sh --linux build/linux --win32 build/win32 --win64 build/win64 --out "$release" all
echo "== deb and zip"
stage=$(mktemp -d "${TMPDIR:-/tmp}/tamrisk-release.XXXXXX")
trap 'rm -rf "$stage"' EXIT
(cd build/linux && cpack -G DEB -B "$stage/deb" >"$stage/deb.log" 2>&1) ||
  { cat "$stage/deb.log" >&2; exit 1; }
(cd build/win32 && cpack -G ZIP -B "$stage/zip" >"$stage/zip.log" 2>&1) ||
  { cat "$stage/zip.log" >&2; exit 1; }
cp "$stage"/deb/tamrisk_*.deb "$stage"/zip/tamrisk-*.zip "$release/"
(cd "$release" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort |
   xargs sha256sum >SHA256SUMS)
echo "== $release"
(cd "$release" && ls -l && sha256sum -c --quiet SHA256SUMS)
