#!/usr/bin/env bash
# The rehearsal without a printer, all under Wine: ecfsim.exe --fiscal --listen in one Wine process,
# the driver in another with COM9 mapped to it in Wine's registry by the shipped .reg, imported in
# both registry views as the Windows guide says; a fiscal receipt closes,
# velmorac.exe sends the guide's raw command through COM9 (an X reading of the real memory), and
# the state file keeps the fiscal memory across a restart of ecfsim.exe, whose day then closes
# with its Z report.
#
# Usage: run_rehearsal.sh --build DIR [--arch i686|x86_64] --work DIR
#   DIR: a Windows build tree holding Tamrisk.dll, ecfsim.exe, velmorac.exe,
#   tamrisk_wine_e2e.exe and package/rehearsal-com9-to-ecfsim.reg. Only 127.0.0.1 is used.
# Exit 0: all passed; 1: a check failed; 77: cannot run here (ctest shows a skip).
set -u

build= arch=x86_64 work=
while (($#)); do
  case $1 in
    --build | --win64) build=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -n $build && -n $work ]] || { sed -n '8,10p' "$0" >&2; exit 2; }

source "$(dirname "$0")/wine_prefix.sh"
wine_use_arch "$arch" "$build"
wine_require "$build/Tamrisk.dll" "$build/tamrisk_wine_e2e.exe" "$build/ecfsim.exe" \
  "$build/velmorac.exe" "$build/package/rehearsal-com9-to-ecfsim.reg"

mkdir -p "$work" || exit 1
run=$(mktemp -d "$work/run.XXXXXX") || exit 1
sim_pid= failed=0
stop_sim() { [[ -n $sim_pid ]] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }; sim_pid=; }
cleanup() {
  stop_sim
  wine_stop
  if ((failed)); then
    rm -rf "$run/prefix"
    echo "run folder kept: $run"
  else
    rm -rf "$run"
  fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() { echo "FAIL: $*"; failed=1; }

wine_start "$run" || { failed=1; exit 1; }
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cp "$build/Tamrisk.dll" "$build/tamrisk_wine_e2e.exe" "$build/ecfsim.exe" "$build/velmorac.exe" \
  "$run/" || exit 1

# start_sim: ecfsim.exe under Wine, its memory in state.txt; waits for its first line.
start_sim() {
  rm -f "$run/sim.out"
  (cd "$run" && exec "$WINE" ./ecfsim.exe --fiscal --state state.txt --roll roll.txt \
     --record frames.hex --listen "127.0.0.1:$port" >sim.out 2>sim.err) &
  sim_pid=$!
  local i first
  for ((i = 0; i < 600; i++)); do
    first=$(head -n1 "$run/sim.out" 2>/dev/null | tr -d '\r')
    [[ -n $first ]] && break
    sleep 0.1
  done
  [[ $first == "tcp://127.0.0.1:$port" ]] || { fail "ecfsim.exe said '$first' ($(cat "$run/sim.err"))"; return 1; }
}

# The shipped .reg (with this run's port), imported as the Windows guide says: once for each
# registry view, since a 32-bit reg.exe or regedit alone fills only the 32-bit one. Both views
# then map COM9, whichever build reads them.
sed "s/127\.0\.0\.1:4001/127.0.0.1:$port/" "$build/package/rehearsal-com9-to-ecfsim.reg" \
  >"$run/rehearsal.reg" || exit 1
for view in /reg:64 /reg:32; do
  (cd "$run" && timeout 60 "$WINE" reg import rehearsal.reg $view >/dev/null 2>&1) ||
    { fail "reg import rehearsal.reg $view"; exit 1; }
done
for view in /reg:64 /reg:32; do
  timeout 60 "$WINE" reg query 'HKLM\Software\Corvantis\Ferrolux 32 bits\V4.00\Portas' $view \
    /v COM9 2>/dev/null | grep -q "tcp://127.0.0.1:$port" ||
    { fail "COM9 is not mapped in the $view view after the import"; exit 1; }
done

play() {
  (cd "$run" && timeout 120 "$WINE" ./tamrisk_wine_e2e.exe "$1.scn" COM9 >"$1.out" 2>"$1.err")
  local rc=$?
  sed 's/^/    /' "$run/$1.out"
  ((rc == 0)) || fail "$1: the program exit code is $rc"
}

# A receipt, its tables loaded first as a program loads them at every start: loaded again as they
# are, the printer takes them. $1: more calls before the close of the driver.
receipt() {
  cat <<SCN
call ecf_InicializaDLL COM9 => 33
call ecf_FormaPagamento "1" "DINHEIRO" => 33
call ecf_CargaAliquota "1" "1800" => 33
call ecf_Pagamento "1" "DINHEIRO" "10,00" => 67
call ecf_VendaItem "789" "ARROZ" "1,000" "23,90" "T1" "UN" "0" => 33
call ecf_Pagamento "1" "DINHEIRO" "30,00" => 33
call ecf_FechaCupom "OBRIGADO" => 33
${1-}
call ecf_FinalizaDLL => 33
SCN
}

echo "a receipt through COM9 to ecfsim.exe"
start_sim || exit 1
receipt >"$run/first.scn"
play first
echo "velmorac.exe through COM9"
(cd "$run" && timeout 120 "$WINE" ./velmorac.exe -d COM9 -c "EmiteLeituraX;" >velmora.out 2>velmora.err) ||
  fail "velmorac.exe: $(tr -d '\r' <"$run/velmora.err")"
grep -q "^OK" "$run/velmora.out" 2>/dev/null || fail "velmorac.exe was answered: $(cat "$run/velmora.out")"
grep -q "X REPORT" "$run/roll.txt" 2>/dev/null || fail "the X reading is not on the roll"
grep -q "000000012345" "$run/roll.txt" 2>/dev/null && fail "the roll has a made-up X reading"
stop_sim

echo "the state file across a restart of ecfsim.exe"
start_sim || exit 1
receipt 'call ecf_Relatorio_XZ "1" => 33' >"$run/second.scn"
play second
stop_sim
roll=$(tr -d '\r' <"$run/roll.txt" 2>/dev/null)
[[ $roll == *"RECEIPT 000001 CLOSED"* && $roll == *"RECEIPT 000002 CLOSED"* ]] ||
  fail "the second run did not go on from the first's receipt number"
[[ $roll == *"Z REPORT"* && $roll == *"GRAND TOTAL                                47,80"* ]] ||
  fail "the day did not close with the two receipts' grand total"
((failed)) && { tail -n 30 "$run/roll.txt" 2>/dev/null | sed 's/^/    roll: /'; exit 1; }
echo "PASS: rehearsal under Wine"
