#!/usr/bin/env bash
# The import library for Microsoft tools, proven end to end: caller.c compiled by clang-cl for
# the architecture's *-pc-windows-msvc target from the header alone, linked by lld-link against
# the build's Tamrisk.lib alone (no C runtime: a kernel32 import library made from kernel32.def,
# an entry point of the caller's own). The linked program must import the undecorated ecf_
# names from Tamrisk.dll. With --ecfsim it then runs under Wine against the simulated printer.
#
# Usage: msvc_caller.sh --build DIR --arch i686|x86_64 --work DIR [--ecfsim PATH]
# Exit 0: passed; 1: failed; 77: cannot run here (ctest shows a skip).
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../wine_run.sh"
wine_args "ecfsim" "$@"
wine_need build arch work
wine_use_arch "$arch" "$build"

tool() {
  local name
  for name in "$@"; do
    command -v "$name" 2>/dev/null && return 0
    [[ -x /usr/lib/llvm-14/bin/$name ]] && { echo "/usr/lib/llvm-14/bin/$name"; return 0; }
  done
  return 1
}
clang_cl=$(tool clang-cl clang-cl-14) || skip "clang-cl is missing (scripts/install-deps.sh: clang-tools)"
lld_link=$(tool lld-link lld-link-14) || skip "lld-link is missing (scripts/install-deps.sh: lld)"
dlltool=$(tool llvm-dlltool llvm-dlltool-14) || skip "llvm-dlltool is missing (scripts/install-deps.sh: llvm)"
readobj=$(tool llvm-readobj llvm-readobj-14) || skip "llvm-readobj is missing (scripts/install-deps.sh: llvm)"
lib=$build/Tamrisk.lib
[[ -f $lib && -f $build/Tamrisk.dll ]] ||
  skip "$lib is missing: cmake --preset $(wine_preset) && cmake --build --preset $(wine_preset)"

case $arch in
  i686) target=i686-pc-windows-msvc machine=i386 kill_at=(-k) ;;
  x86_64) target=x86_64-pc-windows-msvc machine=i386:x86-64 kill_at=() ;;
esac
wine_run_folder
out=$run
fail() { echo "FAIL: $*"; exit 1; }

# kernel32.def names the stdcall functions with their argument sizes, as i686 needs them.
def=$here/kernel32.def
if [[ $arch == x86_64 ]]; then
  sed -E 's/@[0-9]+$//' "$def" >"$out/kernel32.def"
  def=$out/kernel32.def
fi
"$dlltool" -m "$machine" "${kill_at[@]}" -d "$def" -l "$out/kernel32.lib" || fail "llvm-dlltool"
# "--" before the source: clang-cl would read an absolute path as an option.
"$clang_cl" --target="$target" /nologo /c /O2 /GS- /Zl /W4 /WX "-I$here/../../../include" \
  "/Fo$out/caller.obj" -- "$here/caller.c" || fail "clang-cl"
"$lld_link" /nologo /nodefaultlib /entry:caller_main /subsystem:console "$out/caller.obj" \
  "$lib" "$out/kernel32.lib" "/out:$out/tamrisk_msvc_caller.exe" || fail "lld-link against $lib"

# The imports: from Tamrisk.dll, exactly the functions called, by their undecorated names.
imports=$("$readobj" --coff-imports "$out/tamrisk_msvc_caller.exe" |
  awk '/Name:/ {dll = $2} /Symbol:/ && dll == "Tamrisk.dll" {print $2}' | sort)
want=$(printf '%s\n' ecf_FechaCupom ecf_FinalizaDLL ecf_InicializaDLL ecf_Pagamento ecf_VendaItem \
  ecf_VersaoDLL)
if [[ $imports != "$want" ]]; then
  echo "imports from Tamrisk.dll:"; echo "$imports"
  fail "the program does not import the undecorated names from Tamrisk.dll"
fi
[[ $(pe_machine "$out/tamrisk_msvc_caller.exe") == "$(arch_machine "$arch")" ]] ||
  fail "the program is not an $arch program"
echo "linked: imports $(echo $imports) from Tamrisk.dll"
[[ -n $ecfsim ]] || { echo "PASS"; exit 0; }

# Under Wine against the simulated printer.
wine_require "$build/Tamrisk.dll"
need_linux "$ecfsim"
on_exit() { stop_pid sim_pid; }
wine_start "$out" || exit 1
cp "$build/Tamrisk.dll" "$out/" || exit 1
sim_on_com "$out" COM7 --record "$out/frames.hex" || fail "no simulated printer"
(cd "$out" && timeout 120 "$WINE" ./tamrisk_msvc_caller.exe COM7 >caller.out 2>caller.err)
rc=$?
tr -d '\r' <"$out/caller.out" | sed 's/^/    /'
((rc == 0)) || fail "the caller ended with exit code $rc: $(head -c 300 "$out/caller.err")"
frame=$(printf '\033f057891000100103ARROZ TIPO 1 5KG' | od -An -v -tx1 | tr -d ' \n')
grep -q "^$frame" < <(tr -d ' \r' <"$out/frames.hex") || fail "the printer did not receive the sale"
echo "PASS"
