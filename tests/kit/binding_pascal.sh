#!/usr/bin/env bash
# Compiles the Pascal receipt example, the README's example, the Windows-1252 test program, the
# program of joined strings and the program that starts without the library with Free Pascal from
# the installed binding, then runs the examples on the fiscal simulated printer, the joined
# strings under a UTF-8 locale and under LC_ALL=C, the receipt once more with the library
# shipped in each way and with none, the program without the library, and the table of
# characters on the plain printer, through the installed library.
# Usage: binding_pascal.sh PREFIX LIBDIR WORK_DIR     Exit 77 when fpc is not installed.
set -u
prefix=$1 libdir=$2 work=$3
command -v fpc >/dev/null || { echo "SKIP: fpc not installed (fp-compiler)"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
src=$prefix/share/tamrisk/bindings/pascal
"$here/binding_readme.sh" extract pascal "$src/README.md" "$work/readme.pas" || exit 1
for program in "$src/receipt.pas" "$here/programs/cp1252proof.pas" "$work/readme.pas" \
               "$here/programs/pascaljoins.pas" "$here/programs/pascaloptional.pas"; do
  fpc -vew -Fu"$src" -FU"$work" -FE"$work" -Fl"$libdir" "$program" >"$work/fpc.log" 2>&1 ||
    { cat "$work/fpc.log"; echo "FAIL: fpc $program"; exit 1; }
done
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Joined strings: a literal with an argument, with a line of a UTF-8 file, through Format; into
# a UTF8String and a Win1252String. A C locale must not turn their accents into '?'.
line='CAFÉ PILÃO ÀÉÎÕÜ'
argument='PÃO DE AÇÚCAR'
printf '%s\n' "$line" >"$work/line.txt"
for locale in C.UTF-8 C; do
  echo "== joined strings, LC_ALL=$locale"
  LC_ALL=$locale LD_LIBRARY_PATH=$libdir "$here/with_sim.sh" "$prefix/bin/ecfsim" \
    --record "$work/joins-$locale.hex" -- "$work/pascaljoins" @DEVICE@ "$work/line.txt" \
    "$argument" && python3 "$here/check_sale_frames.py" "$work/joins-$locale.hex" \
    "CAFÉ $argument" "AÇÚCAR $line" "PÃO $line" "CAFÉ $argument" "CAFÉ $argument" \
    "AÇÚCAR $line" "PÃO $line" || fail "joined strings under LC_ALL=$locale"
done

# Without the library: the program starts, catches the error of its first call, and loads the
# library later from the path it names.
echo "== a program that starts without the library"
if ((0 == $(ldconfig -p 2>/dev/null | grep -c 'libtamrisk\.so'))); then
  output=$(env -u TAMRISK_LIBRARY -u LD_LIBRARY_PATH "$work/pascaloptional" \
           "$libdir/libtamrisk.so.4" 2>&1)
  status=$?
  printf '%s\n' "$output"
  expected="started
no library: Tamrisk library libtamrisk.so.4 not found in LD_LIBRARY_PATH and the system's library folders; install the tamrisk package, or set TAMRISK_LIBRARY to the library file"
  ((status == 0)) && [[ $output == "$expected"$'\n'"driver "* ]] ||
    fail "the program without the library (exit code $status)"
fi

export LD_LIBRARY_PATH=$libdir
LC_ALL=C "$here/binding_readme.sh" run "$prefix/bin/ecfsim" -- "$work/readme" @DEVICE@ \
  'PÃO DE AÇÚCAR' || fail "the README's example"
"$here/binding_receipt.sh" "$prefix/bin/ecfsim" "$work/example" -- "$work/receipt" @DEVICE@ ||
  fail "the receipt example"
"$here/binding_library_lookup.sh" "$prefix/bin/ecfsim" "$libdir" "$work/lookup" -- \
  "$work/receipt" @DEVICE@ || fail "finding the library"
"$here/binding_cp1252.sh" "$prefix/bin/ecfsim" "$work/cp1252" --strings -- "$work/cp1252proof" ||
  fail "the Windows-1252 table"
# An application shipped with libtamrisk.so.4 beside it finds that copy with nothing set, before
# any other (the loader alone would not look there).
echo "== libtamrisk.so.4 beside the program"
mkdir -p "$work/shipped"
cp "$work/receipt" "$work/shipped/" && cp -L "$libdir/libtamrisk.so.4" "$work/shipped/"
env -u TAMRISK_LIBRARY -u LD_LIBRARY_PATH "$here/binding_receipt.sh" "$prefix/bin/ecfsim" \
  "$work/shipped-roll" -- "$here/package_loaded.sh" "^$work/shipped/libtamrisk\.so\.4$" -- \
  "$work/shipped/receipt" @DEVICE@ || fail "the library beside the program"
((failures == 0))
