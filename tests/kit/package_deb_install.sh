#!/usr/bin/env bash
# Installs the Debian package on this machine (dpkg -i, as root), then, from the installed files
# only, builds the C receipt program with pkg-config and runs it against the installed simulated
# printer, runs the worked example tamrisk-demo, reads the trace with the installed
# tamrisk-trace, and imports the Python binding with the system's Python; removes the package
# afterwards.
# Usage: package_deb_install.sh PACKAGE_DIR PROGRAMS_DIR WORK_DIR   Exit 77 when not root.
set -u
packages=$1 programs=$2 work=$3
if [[ $(id -u) -ne 0 ]]; then echo "SKIP: installing a package needs root"; exit 77; fi
command -v dpkg >/dev/null || { echo "SKIP: no dpkg"; exit 77; }
deb=$(ls "$packages"/tamrisk_*.deb 2>/dev/null | head -n1)
[[ -f $deb ]] || { echo "FAIL: no package in $packages (package_deb builds it)"; exit 1; }
rm -rf "$work"
mkdir -p "$work/home"
cp "$programs/receipt.c" "$work/"

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; echo "FAIL: dpkg -i"; exit 1; }
trap 'dpkg --purge tamrisk >/dev/null 2>&1' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Nothing of the build tree: a clean environment and the system's search paths only.
clean_env=(env -i PATH=/usr/bin:/bin HOME="$work/home" TAMRISK_HOME="$work/home")
(cd "$work" && "${clean_env[@]}" sh -c 'cc -std=c99 -Wall -Werror receipt.c $(pkg-config --cflags --libs tamrisk) -o receipt') ||
  fail "build with pkg-config"
"${clean_env[@]}" ldd "$work/receipt" | grep -qE 'libtamrisk\.so\.4 => (/usr)?/lib/libtamrisk\.so\.4' ||
  fail "the program does not use the installed libtamrisk.so.4"
here=$(cd "$(dirname "$0")" && pwd)
"${clean_env[@]}" bash "$here/with_sim.sh" /usr/bin/ecfsim -- "$work/receipt" @DEVICE@ ||
  fail "the receipt against the installed simulated printer"
"${clean_env[@]}" /usr/bin/tamrisk-trace --help >/dev/null || fail "tamrisk-trace --help"
"${clean_env[@]}" TMPDIR="$work" /usr/bin/tamrisk-demo >"$work/demo.out" 2>&1 ||
  { cat "$work/demo.out"; fail "the worked example, tamrisk-demo"; }
"${clean_env[@]}" python3 -c 'import tamrisk; tamrisk.Driver(); print(tamrisk.describe(33))' ||
  fail "the Python binding from the system's Python"
if [[ -x /usr/bin/velmora ]]; then
  "${clean_env[@]}" /usr/bin/velmora --help >/dev/null || fail "velmora --help"
fi
((failures == 0)) || exit 1
echo "PASS: installed from $deb and used from the installed files"
