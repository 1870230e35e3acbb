#!/usr/bin/env bash
# Builds the Windows zip from the win32 build and checks its contents.
# Usage: package_zip.sh WIN32_BUILD OUT_DIR     Exit 77 when the win32 build is missing.
set -u
build=$1 out=$2
[[ -f $build/CPackConfig.cmake && -f $build/Tamrisk.dll ]] ||
  { echo "SKIP: no win32 build in $build"; exit 77; }
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G ZIP -B "$out" >"$out/cpack.log" 2>&1) ||
  { cat "$out/cpack.log"; echo "FAIL: cpack -G ZIP"; exit 1; }
zip=$(ls "$out"/tamrisk-*.zip 2>/dev/null | head -n1)
[[ -f $zip ]] || { echo "FAIL: no zip in $out"; exit 1; }
contents=$(cd "$out" && cmake -E tar tf "$zip" | sed -E 's|^[^/]+/||')

expected=(bin/Tamrisk.dll include/tamrisk.h include/tamrisk_cp1252.h lib/Tamrisk.def lib/libTamrisk.dll.a
          lib/Tamrisk.lib lib/Tamrisk-stdcall.def bin/tamrisk-trace.exe
          debug/Tamrisk.dll.debug bindings/pascal/tamrisk.pas bindings/csharp/Tamrisk.cs
          bindings/python/tamrisk.py docs/getting-started-windows.md docs/result-codes.md
          docs/reference.md LICENSE.txt examples/demo/demo_main.cpp examples/demo/README.md
          registry/trace-on.reg registry/trace-off.reg
          registry/trace-on-32bit-dll-on-64bit-windows.reg
          registry/trace-off-32bit-dll-on-64bit-windows.reg
          bin/ecfsim.exe bin/ecfdecode.exe registry/rehearsal-com9-to-ecfsim.reg)
[[ -n $(find "$build" -name Velmora.exe -print -quit) ]] && expected+=(bin/Velmora.exe)
failures=0
for f in "${expected[@]}"; do
  grep -qxF "$f" <<<"$contents" || { echo "FAIL: the zip lacks $f"; failures=$((failures + 1)); }
done
if grep -qiE 'norrivel|\.exe$' <<<"$(grep -vE 'bin/(Velmora|velmorac|tamrisk-trace|ecfsim|ecfdecode).exe$' <<<"$contents")"; then
  echo "FAIL: test programs or the fiscal library stand-in in the zip:"
  grep -iE 'norrivel|\.exe$' <<<"$contents"
  failures=$((failures + 1))
fi

# What a Notepad user opens is CR LF text; the registry files write the driver's key in each view.
unpacked=$out/unpacked
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
top=$(ls -d "$unpacked"/*/ | head -n1)
for f in "$top"docs/*.md "$top"LICENSE.txt "$top"registry/*.reg "$top"examples/demo/README.md; do
  if [[ ! -s $f ]] || grep -q $'[^\r]$\|^$' "$f"; then
    echo "FAIL: ${f#"$top"} is not CR LF text"; failures=$((failures + 1))
  fi
done
for view in native:'HKEY_LOCAL_MACHINE\SOFTWARE' \
            -32bit-dll-on-64bit-windows:'HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node'; do
  suffix=${view%%:*} root=${view#*:}
  [[ $suffix == native ]] && suffix=""
  for state in on:1 off:0; do
    f="$top"registry/trace-${state%:*}$suffix.reg
    grep -qxF "[$root"'\Corvantis\Ferrolux 32 bits\V4.00]'$'\r' "$f" &&
      grep -qxF '"Gerar Log"="'"${state#*:}"'"'$'\r' "$f" ||
      { echo "FAIL: ${f#"$top"} does not store ${state#*:} in its view"; failures=$((failures + 1)); }
  done
done
# The rehearsal maps COM9 to the simulated printer in both views.
for root in 'HKEY_LOCAL_MACHINE\SOFTWARE' 'HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node'; do
  f="$top"registry/rehearsal-com9-to-ecfsim.reg
  grep -A1 -xF "[$root"'\Corvantis\Ferrolux 32 bits\V4.00\Portas]'$'\r' "$f" |
    grep -qxF '"COM9"="tcp://127.0.0.1:4001"'$'\r' ||
    { echo "FAIL: ${f#"$top"} does not map COM9 in $root"; failures=$((failures + 1)); }
done
# The worked example builds as its README says, with the i686 compiler in place of g++, into a
# demo.exe that needs no DLL of the compiler's (libgcc_s_dw2-1.dll, libstdc++-6.dll, ...).
line=$(tr -d '\r' <"$top"examples/demo/README.md | grep -E '^    g\+\+ ' | head -n1)
if [[ -z $line ]]; then
  echo "FAIL: no g++ line in examples/demo/README.md"; failures=$((failures + 1))
elif command -v i686-w64-mingw32-g++ >/dev/null; then
  read -r -a words <<<"${line//\\//}"
  words[0]=i686-w64-mingw32-g++
  if (cd "$top"examples/demo && "${words[@]}") >"$out/demo-build.log" 2>&1; then
    imports=$(i686-w64-mingw32-objdump -p "$top"examples/demo/demo.exe | sed -n 's/^\s*DLL Name: //p')
    grep -qx Tamrisk.dll <<<"$imports" ||
      { echo "FAIL: demo.exe does not import Tamrisk.dll"; failures=$((failures + 1)); }
    if grep -iE '^lib(gcc|stdc|winpthread)' <<<"$imports"; then
      echo "FAIL: demo.exe, built as its README says, needs the compiler's DLLs above"
      failures=$((failures + 1))
    fi
  else
    cat "$out/demo-build.log"
    echo "FAIL: the README's line does not build the example: $line"; failures=$((failures + 1))
  fi
fi
python3 "$(dirname "$0")/check_doc_links.py" "$top"docs ||
  { echo "FAIL: broken links in the zip's documents"; failures=$((failures + 1)); }
((failures == 0)) || exit 1
echo "PASS: $zip"
