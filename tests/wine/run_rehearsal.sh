#!/usr/bin/env bash
# The rehearsal without a printer, all under Wine: ecfsim.exe --fiscal --listen in one Wine process,
# the driver in another with COM9 mapped to it in Wine's registry by the shipped .reg, imported in
# both registry views as the Windows guide says; a fiscal receipt closes,
# velmorac.exe sends a raw command through COM9, and the state file keeps the fiscal memory
# across a restart of ecfsim.exe.
#
# Usage: run_rehearsal.sh --build DIR [--arch i686|x86_64] --work DIR
#   DIR: a Windows build tree holding Tamrisk.dll, ecfsim.exe, velmorac.exe,
#   tamrisk_wine_e2e.exe and package/rehearsal-com9-to-ecfsim.reg. Only 127.0.0.1 is used.
# Exit 0: all passed; 1: a check failed; 77: cannot run here (ctest shows a skip).
set -u

source "$(dirname "$0")/wine_run.sh"
arch=x86_64
wine_args "" "$@"
wine_need build work
wine_use_arch "$arch" "$build"
wine_require "$build/Tamrisk.dll" "$build/tamrisk_wine_e2e.exe" "$build/ecfsim.exe" \
  "$build/velmorac.exe" "$build/package/rehearsal-com9-to-ecfsim.reg"

stop_sim() { stop_pid sim_pid; }
on_exit() { stop_sim; }
wine_run_folder
wine_start "$run" || exit 1
port=$(free_port)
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

play() { play_scenario "$1" COM9; }

receipt() {
  cat <<SCN
call ecf_InicializaDLL COM9 => 33
call ecf_FormaPagamento "1" "DINHEIRO" => any
call ecf_CargaAliquota "1" "1800" => any
call ecf_Pagamento "1" "DINHEIRO" "10,00" => 67
call ecf_VendaItem "789" "ARROZ" "1,000" "23,90" "T1" "UN" "0" => 33
call ecf_Pagamento "1" "DINHEIRO" "30,00" => 33
call ecf_FechaCupom "OBRIGADO" => 33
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
grep -q "EmiteLeituraX" "$run/roll.txt" 2>/dev/null || fail "the raw command is not on the roll"
stop_sim

echo "the state file across a restart of ecfsim.exe"
start_sim || exit 1
receipt >"$run/second.scn"
play second
stop_sim
roll=$(tr -d '\r' <"$run/roll.txt" 2>/dev/null)
[[ $roll == *"RECEIPT 000001 CLOSED"* && $roll == *"RECEIPT 000002 CLOSED"* ]] ||
  fail "the second run did not go on from the first's receipt number"
((failed)) && { tail -n 30 "$run/roll.txt" 2>/dev/null | sed 's/^/    roll: /'; exit 1; }
echo "PASS: rehearsal under Wine"
