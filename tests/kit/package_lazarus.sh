#!/usr/bin/env bash
# The Lazarus package as a user meets it: unpacked, registered with lazbuild (a configuration of
# its own, not the user's), and a project that requires it built by lazbuild from the README's
# example; the program closes a receipt on the fiscal simulated printer with nothing set, loading
# the package's own native/x86_64-linux/libtamrisk.so.4.
# Usage: package_lazarus.sh PACKAGES_DIR ECFSIM WORK_DIR    Exit 77 when lazbuild is missing.
set -u
packages=$1 ecfsim=$2 work=$3
command -v lazbuild >/dev/null ||
  { echo "SKIP: lazbuild not installed (lcl-utils-2.2, lazarus-src-2.2)"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
version=$(head -n1 "$here/../../VERSION")
rm -rf "$work"
mkdir -p "$work/project"
(cd "$work" && cmake -E tar xf "$packages/tamrisk-lazarus-$version.zip") ||
  { echo "FAIL: unpack tamrisk-lazarus-$version.zip"; exit 1; }
pkg=$work/tamrisk-lazarus-$version
lazbuild=(lazbuild --pcp="$work/lazarus-config" -q)
"${lazbuild[@]}" --add-package-link "$pkg/tamrisk_lazarus.lpk" >"$work/register.log" 2>&1 ||
  { cat "$work/register.log"; echo "FAIL: lazbuild --add-package-link"; exit 1; }
"$here/binding_readme.sh" extract pascal "$here/../../bindings/pascal/README.md" \
  "$work/project/receipt.lpr" || exit 1
cat >"$work/project/receipt.lpi" <<'LPI'
<?xml version="1.0" encoding="UTF-8"?>
<CONFIG>
  <ProjectOptions>
    <Version Value="12"/>
    <General>
      <Flags>
        <MainUnitHasCreateFormStatements Value="False"/>
        <MainUnitHasTitleStatement Value="False"/>
        <MainUnitHasScaledStatement Value="False"/>
      </Flags>
      <SessionStorage Value="InProjectDir"/>
      <Title Value="receipt"/>
    </General>
    <BuildModes>
      <Item Name="Default" Default="True"/>
    </BuildModes>
    <RequiredPackages>
      <Item>
        <PackageName Value="tamrisk_lazarus"/>
      </Item>
    </RequiredPackages>
    <Units>
      <Unit>
        <Filename Value="receipt.lpr"/>
        <IsPartOfProject Value="True"/>
      </Unit>
    </Units>
  </ProjectOptions>
  <CompilerOptions>
    <Version Value="11"/>
    <Target>
      <Filename Value="receipt"/>
    </Target>
  </CompilerOptions>
</CONFIG>
LPI
"${lazbuild[@]}" "$work/project/receipt.lpi" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; echo "FAIL: lazbuild of a program that requires the package"; exit 1; }
unset TAMRISK_LIBRARY LD_LIBRARY_PATH
# The README's program takes the second item's description as its second argument.
"$here/binding_readme.sh" run "$ecfsim" -- "$here/package_loaded.sh" \
  "^$pkg/native/x86_64-linux/libtamrisk\.so\.4$" -- "$work/project/receipt" @DEVICE@ 'AÇÚCAR' ||
  { echo "FAIL: the README's example built with the Lazarus package"; exit 1; }
echo "PASS: the Lazarus package"
