#!/usr/bin/env bash
# The first program of the installed Linux guide, as a reader would take it: copied out of the
# guide, built with pkg-config from the installed files, run on the fiscal simulated printer
# under a UTF-8 locale and under LC_ALL=C. The receipt must close, and the accented description
# written in UTF-8 must reach the printer as its Windows-1252 bytes.
# Usage: guide_example.sh PREFIX LIBDIR WORK_DIR
set -u
prefix=$1 libdir=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
guide=$prefix/share/doc/tamrisk/getting-started-linux.md
"$here/binding_readme.sh" extract c "$guide" "$work/receipt.c" || exit 1
export PKG_CONFIG_PATH=$libdir/pkgconfig
cc -std=c99 -Wall -Wextra -Werror "$work/receipt.c" $(pkg-config --cflags --libs tamrisk) \
  -o "$work/receipt" || { echo "FAIL: the guide's program does not build"; exit 1; }
failures=0
for locale in C.UTF-8 C; do
  echo "== LC_ALL=$locale"
  rm -f "$work/frames.hex" "$work/roll.txt"
  if LC_ALL=$locale LD_LIBRARY_PATH=$libdir "$here/with_sim.sh" "$prefix/bin/ecfsim" --fiscal \
       --record "$work/frames.hex" --roll "$work/roll.txt" -- "$work/receipt" @DEVICE@; then
    python3 "$here/check_sale_frames.py" "$work/frames.hex" "CAFÉ TORRADO 500G" ||
      failures=$((failures + 1))
    grep -q "RECEIPT 000001 CLOSED" "$work/roll.txt" ||
      { echo "FAIL: no closed receipt on the roll"; failures=$((failures + 1)); }
  else
    echo "FAIL: the guide's program exited with $?"; failures=$((failures + 1))
  fi
done
((failures == 0)) && echo "PASS: the guide's first program"
