#!/usr/bin/env bash
# The Java jar: the binding's classes (Java 8 and later) with the natives in JNA's layout
# (win32-x86/Tamrisk.dll, win32-x86-64/Tamrisk.dll, linux-x86-64/libtamrisk.so), which the
# binding loads before the system's, the sources' README and the POM (also beside the jar, for a
# local Maven repository). JNA comes from the class path: Debian's libjna-java, or Maven's
# net.java.dev.jna:jna as the POM says.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
jna=${TAMRISK_JNA_JAR:-/usr/share/java/jna.jar}
dir=$TAMRISK_STAGE/classes
mkdir -p "$dir/win32-x86" "$dir/win32-x86-64" "$dir/linux-x86-64" "$dir/META-INF/maven/tamrisk/tamrisk"
javac -encoding UTF-8 --release 8 -Xlint:all -Werror -cp "$jna" -d "$dir" \
  "$TAMRISK_SOURCE"/bindings/java/tamrisk/*.java
cp "$TAMRISK_NATIVE_WIN32" "$dir/win32-x86/Tamrisk.dll"
cp "$TAMRISK_NATIVE_WIN64" "$dir/win32-x86-64/Tamrisk.dll"
cp "$TAMRISK_NATIVE_LINUX" "$dir/linux-x86-64/libtamrisk.so"
jna_version=$(unzip -p "$jna" META-INF/MANIFEST.MF | tr -d '\r' |
  sed -nE 's/^(Bundle-Version|Implementation-Version|Specification-Version): *([0-9.]+).*/\2/p' | head -n1)
sed -e "s/@VERSION@/$TAMRISK_VERSION/" -e "s/@JNA_VERSION@/${jna_version:-5.13.0}/" \
  "$here/pom.xml.in" >"$dir/META-INF/maven/tamrisk/tamrisk/pom.xml"
printf 'groupId=tamrisk\nartifactId=tamrisk\nversion=%s\n' "$TAMRISK_VERSION" \
  >"$dir/META-INF/maven/tamrisk/tamrisk/pom.properties"
printf 'Implementation-Title: tamrisk\nImplementation-Version: %s\nAutomatic-Module-Name: tamrisk\n' \
  "$TAMRISK_VERSION" >"$TAMRISK_STAGE/manifest"
jar="$TAMRISK_OUT/tamrisk-$TAMRISK_VERSION.jar"
rm -f "$jar"
(cd "$dir" && jar --create --file "$jar" --manifest "$TAMRISK_STAGE/manifest" .)
cp "$dir/META-INF/maven/tamrisk/tamrisk/pom.xml" "$TAMRISK_OUT/tamrisk-$TAMRISK_VERSION.pom"
echo "$jar"
echo "$TAMRISK_OUT/tamrisk-$TAMRISK_VERSION.pom"
