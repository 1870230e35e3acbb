#!/usr/bin/env bash
# The worked example as installed: tamrisk-demo runs it against the simulated printer and every
# call is answered as expected (the receipt is closed and the paper roll shows it), and the
# example's shipped source builds from the installed files with pkg-config and does the same.
# Usage: installed_demo.sh PREFIX WORK_DIR
set -u
prefix=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
here=$(cd "$(dirname "$0")" && pwd)
libdir=$(dirname "$(find "$prefix" -name 'libtamrisk.so.4' | head -n1)")
examples=$prefix/share/doc/tamrisk/examples/demo
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[[ -x $prefix/bin/tamrisk-demo ]] || { echo "FAIL: tamrisk-demo not installed"; exit 1; }
if env -u LD_LIBRARY_PATH TMPDIR="$work" "$prefix/bin/tamrisk-demo" >"$work/demo.out" 2>&1; then
  grep -qE "RECEIPT [0-9]+ CLOSED" "$work/demo.out" ||
    fail "tamrisk-demo: no closed receipt on the roll"
  grep -q "Z REPORT" "$work/demo.out" || fail "tamrisk-demo: no Z report on the roll"
else
  cat "$work/demo.out"; fail "tamrisk-demo"
fi
[[ -z $(ls "$work") || $(ls "$work") == demo.out ]] || fail "tamrisk-demo left files: $(ls "$work")"

export PKG_CONFIG_PATH=$libdir/pkgconfig
if (cd "$examples" && c++ -std=c++17 -Wall demo_main.cpp fiscal_status.cpp \
      $(pkg-config --cflags --libs tamrisk) -o "$work/demo"); then
  LD_LIBRARY_PATH=$libdir "$here/with_sim.sh" "$prefix/bin/ecfsim" --fiscal -- \
    "$work/demo" @DEVICE@ >"$work/built.out" 2>&1 ||
    { cat "$work/built.out"; fail "the example built from its shipped source"; }
else
  fail "the shipped source of the example does not build with pkg-config"
fi
((failures == 0)) || exit 1
echo "PASS: the installed worked example"
