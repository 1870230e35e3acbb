#!/usr/bin/env bash
# Compiles the Java binding, its receipt example and the Windows-1252 test program against
# Debian's JNA, then runs the receipt on the fiscal simulated printer (also with the library
# shipped in each way, and with none), the try-with-resources block closing the driver when it
# throws, and the table of characters on the plain one, through the installed library.
# Usage: binding_java.sh PREFIX LIBDIR WORK_DIR     Exit 77 when javac, java or JNA is missing.
set -u
prefix=$1 libdir=$2 work=$3
for tool in javac java; do
  command -v $tool >/dev/null || { echo "SKIP: $tool not installed (openjdk-17-jdk-headless)"; exit 77; }
done
jna=/usr/share/java/jna.jar
[[ -f $jna ]] || { echo "SKIP: $jna not installed (libjna-java)"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/classes"
src=$prefix/share/tamrisk/bindings/java
"$here/binding_readme.sh" extract java "$src/README.md" "$work/Readme.java" || exit 1
# Under LC_ALL=C as well: the documented -encoding makes the build independent of the locale.
LC_ALL=C javac -encoding UTF-8 -Xlint:all -Werror -cp "$jna" -d "$work/classes" "$src/Receipt.java" \
  "$src"/tamrisk/*.java "$here/programs/Cp1252Proof.java" "$here/programs/ScopedClose.java" \
  "$work/Readme.java" ||
  { echo "FAIL: javac"; exit 1; }
export TAMRISK_LIBRARY=$libdir/libtamrisk.so.4
java=(java -cp "$jna:$work/classes")
"$here/binding_readme.sh" run "$prefix/bin/ecfsim" -- "${java[@]}" Readme @DEVICE@ &&
  "$here/binding_receipt.sh" "$prefix/bin/ecfsim" "$work/receipt" -- "${java[@]}" Receipt @DEVICE@ &&
  "$here/with_sim.sh" "$prefix/bin/ecfsim" -- "${java[@]}" ScopedClose @DEVICE@ &&
  "$here/binding_library_lookup.sh" "$prefix/bin/ecfsim" "$libdir" "$work/lookup" -- \
    "${java[@]}" Receipt @DEVICE@ &&
  "$here/binding_cp1252.sh" "$prefix/bin/ecfsim" "$work/cp1252" --strings \
    --c-locale-loses-arguments -- "${java[@]}" Cp1252Proof
