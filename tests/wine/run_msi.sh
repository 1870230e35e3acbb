#!/usr/bin/env bash
# The Windows installer under Wine, as an administrator and a user meet it:
#   an older build installed (msiexec /i /qn, with the optional COM9 mapping), then this one over
#   it: one entry in the installed programs, of this version; the files under Program Files, the
#   Start-menu entries and COM9 mapped in both registry views;
#   the Start-menu entry "Rehearse without a printer" (rehearse.cmd) starts the installed
#   ecfsim.exe, and the installed velmorac.exe reaches it through the installed COM9 map, with the
#   trace on;
#   msiexec /x removes the files, the entries and the mapping, and leaves the trace files and the
#   simulated printer's fiscal memory.
# Usage: run_msi.sh --build DIR --msi FILE --work DIR
#   DIR: the win32 build (the older installer is made from it). Only 127.0.0.1 is used.
# Exit 0: all passed; 1: a check failed; 77: cannot run here.
set -u
build= msi= work=
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --msi) msi=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -n $build && -n $msi && -n $work ]] || { sed -n '11,13p' "$0" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_prefix.sh"
wine_use_arch i686 "$build"
[[ -f $msi ]] || { echo "FAIL: $msi is missing (packages/make.sh msi)"; exit 1; }
wine_require "$build/Tamrisk.dll" "$build/ecfsim.exe" "$build/velmorac.exe"

mkdir -p "$work" || exit 1
run=$(mktemp -d "$work/run.XXXXXX") || exit 1
sim_pid= failed=0
stop_sim() {
  [[ -n $sim_pid ]] || return 0
  timeout 30 "$WINE" taskkill /f /im ecfsim.exe >/dev/null 2>&1
  kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; sim_pid=
}
cleanup() {
  stop_sim
  wine_stop
  if ((failed)); then
    [[ -n ${TAMRISK_KEEP_PREFIX:-} ]] || rm -rf "$run/prefix"
    echo "run folder kept: $run"
  else
    rm -rf "$run"
  fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() { echo "FAIL: $*"; failed=1; }
check() { if "${@:2}"; then echo "ok   $1"; else fail "$1"; fi; }

# The older installer: the same files under an older version.
version=$(head -n1 "$here/../../VERSION")
older=0.9.0
mkdir -p "$run/older-stage"
TAMRISK_SOURCE=$here/../.. TAMRISK_STAGE=$run/older-stage TAMRISK_OUT=$run TAMRISK_VERSION=$older \
  TAMRISK_WIN32_BUILD=$build "$here/../../packages/msi/make.sh" >/dev/null ||
  { fail "the older installer could not be made"; exit 1; }

wine_start "$run" || { failed=1; exit 1; }
c=$WINEPREFIX/drive_c
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cp "$msi" "$run/tamrisk.msi" || exit 1
runs=0
msiexec() {  # msiexec ARGS...: run in the run folder, its log kept
  runs=$((runs + 1))
  (cd "$run" && timeout 300 "$WINE" msiexec "$@" /l*v "msiexec-$runs.log" >/dev/null 2>&1)
}
installed() { timeout 60 "$WINE" uninstaller --list 2>/dev/null | tr -d '\r' | grep -i 'Tamrisk'; }
com9() { timeout 60 "$WINE" reg query 'HKLM\Software\Corvantis\Ferrolux 32 bits\V4.00\Portas' "$1" /v COM9 2>/dev/null | tr -d '\r'; }

echo "== install $older, then $version over it"
msiexec /i "tamrisk-$older-x86.msi" /qn ADDLOCAL=ALL REHEARSALPORT=$port || fail "msiexec /i $older"
[[ $(installed) == *"$older"* ]] || fail "$older is not among the installed programs: $(installed)"
msiexec /i tamrisk.msi /qn ADDLOCAL=ALL REHEARSALPORT=$port || fail "msiexec /i $version"
entries=$(installed)
echo "installed programs: $entries"
check "one entry in the installed programs, of $version" \
  test "$(grep -c . <<<"$entries")" = 1 -a -n "$(grep -F "$version" <<<"$entries")"
dir=
for d in "$c/Program Files (x86)/Tamrisk" "$c/Program Files/Tamrisk"; do [[ -f $d/Tamrisk.dll ]] && dir=$d && break; done
[[ -n $dir ]] || { fail "Tamrisk.dll is not under Program Files"; exit 1; }
for f in Tamrisk.dll Velmora.exe velmorac.exe ecfsim.exe ecfdecode.exe tamrisk-trace.exe rehearse.cmd \
         include/tamrisk.h lib/Tamrisk.lib lib/libTamrisk.dll.a docs/README.md; do
  [[ -f $dir/$f ]] || fail "not installed: $f"
done
check "the installed Tamrisk.dll is the build's" cmp -s "$dir/Tamrisk.dll" "$build/Tamrisk.dll"
# The menu's folder Tamrisk: the common one on Windows; Wine makes it in the user's menu.
menu=$(find "$c" -type f -name 'Rehearse without a printer.lnk' -path '*/Start Menu/*' -printf '%h\n' -quit)
check "the Start-menu entries" test -n "$menu" -a -f "$menu/Velmora.lnk"
for view in /reg:32 /reg:64; do
  check "COM9 mapped in the $view view" grep -q "tcp://127.0.0.1:$port" <<<"$(com9 $view)"
done

echo "== the rehearsal: the installed ecfsim.exe, velmorac.exe through COM9"
timeout 60 "$WINE" reg add 'HKLM\Software\Corvantis\Ferrolux 32 bits\V4.00' /v 'Gerar Log' /d 1 /f /reg:32 \
  >/dev/null 2>&1 || fail "switching the trace on"
: >"$run/rehearsal.out"
# As the entry starts it: rehearse.cmd in the installed folder, with the port as its argument.
(cd "$dir" && exec "$WINE" cmd /c rehearse.cmd "$port" >"$run/rehearsal.out" 2>"$run/rehearsal.err") &
sim_pid=$!
for ((i = 0; i < 600; i++)); do
  grep -q "^tcp://127.0.0.1:$port" <(tr -d '\r' <"$run/rehearsal.out") 2>/dev/null && break
  sleep 0.1
done
grep -q "^tcp://127.0.0.1:$port" <(tr -d '\r' <"$run/rehearsal.out") ||
  { fail "the rehearsal did not start ecfsim.exe: $(cat "$run/rehearsal.out" "$run/rehearsal.err")"; exit 1; }
mkdir -p "$run/till"
(cd "$run/till" && timeout 120 "$WINE" "$dir/velmorac.exe" -d COM9 -c "EmiteLeituraX;" \
   >velmora.out 2>velmora.err) || fail "velmorac.exe through COM9: $(tr -d '\r' <"$run/till/velmora.err")"
stop_sim
data=$(find "$c/users" -name ecfsim-memory.txt -printf '%h\n' -quit 2>/dev/null)
check "the raw command is on the rehearsal's roll" grep -q "EmiteLeituraX" "$data/ecfsim-roll.txt"
check "the rehearsal kept its fiscal memory" test -s "$data/ecfsim-memory.txt"
traces=$(find "$c" -maxdepth 1 -name '*.log' -newer "$run/tamrisk.msi"; find "$c/users" -path '*/Tamrisk/*.log')
check "the driver wrote a trace file" test -n "$traces"

echo "== uninstall"
msiexec /x tamrisk.msi /qn || fail "msiexec /x"
check "no entry left in the installed programs" test -z "$(installed)"
for f in Tamrisk.dll Velmora.exe velmorac.exe ecfsim.exe rehearse.cmd include/tamrisk.h docs/README.md; do
  [[ -e $dir/$f ]] && fail "left behind: $f"
done
check "the Start-menu entries removed" test -n "$menu" -a ! -e "$menu"
for view in /reg:32 /reg:64; do
  check "COM9 no longer mapped in the $view view" test -z "$(com9 $view | grep tcp://)"
done
while IFS= read -r f; do
  [[ -z $f ]] && continue
  check "the trace file $(basename "$f") stays" test -s "$f"
done <<<"$traces"
check "the simulated printer's fiscal memory stays" test -s "$data/ecfsim-memory.txt"
((failed)) && exit 1
echo "PASS: the installer under Wine"
