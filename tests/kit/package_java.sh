#!/usr/bin/env bash
# The Java jar as a user meets it: the README's example compiled against the jar and Debian's JNA
# and run with `java -cp tamrisk.jar:jna.jar:.` on the fiscal simulated printer, with no
# jna.library.path, no library path and no TAMRISK_LIBRARY: the binding loads the jar's own
# linux-x86-64/libtamrisk.so (copied out by JNA). The jar carries JNA's layout for every platform
# and its POM.
# Usage: package_java.sh PACKAGES_DIR ECFSIM WORK_DIR    Exit 77 when javac, java or JNA is missing.
set -u
packages=$1 ecfsim=$2 work=$3
for tool in javac java; do
  command -v $tool >/dev/null || { echo "SKIP: $tool not installed (openjdk-17-jdk-headless)"; exit 77; }
done
jna=/usr/share/java/jna.jar
[[ -f $jna ]] || { echo "SKIP: $jna not installed (libjna-java)"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
version=$(head -n1 "$here/../../VERSION")
jar=$packages/tamrisk-$version.jar
rm -rf "$work"
mkdir -p "$work/classes"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
contents=$(unzip -Z1 "$jar" 2>/dev/null || jar tf "$jar") || { echo "FAIL: $jar"; exit 1; }
for f in win32-x86/Tamrisk.dll win32-x86-64/Tamrisk.dll linux-x86-64/libtamrisk.so \
         META-INF/maven/tamrisk/tamrisk/pom.xml tamrisk/Tamrisk.class; do
  grep -qx "$f" <<<"$contents" || fail "the jar lacks $f"
done
grep -q "<version>$version</version>" "$packages/tamrisk-$version.pom" || fail "the POM's version"
"$here/binding_readme.sh" extract java "$here/../../bindings/java/README.md" "$work/Readme.java" &&
  javac -encoding UTF-8 -cp "$jar:$jna" -d "$work/classes" "$work/Readme.java" ||
  { echo "FAIL: javac Readme against the jar"; exit 1; }
unset TAMRISK_LIBRARY LD_LIBRARY_PATH JAVA_TOOL_OPTIONS
# JNA copies the library out of the jar to a file jnaNNN.tmp in its temporary folder.
"$here/binding_readme.sh" run "$ecfsim" -- "$here/package_loaded.sh" '/jna[0-9]+\.tmp$' -- \
  java -cp "$jar:$jna:$work/classes" Readme @DEVICE@ ||
  fail "the README's example with the jar"
((failures == 0)) && echo "PASS: the Java jar"
((failures == 0))
