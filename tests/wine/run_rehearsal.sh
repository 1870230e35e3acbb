#!/usr/bin/env bash
# The rehearsal without a printer, all under Wine: ecfsim.exe --fiscal --listen in one Wine process,
# the driver in another with COM9 mapped to it in Wine's registry by the shipped .reg, imported in
# both registry views as the Windows guide says; a fiscal receipt closes,
# velmorac.exe sends the guide's raw command through COM9 (an X reading of the real memory), and
# the state file keeps the fiscal memory across a restart of ecfsim.exe, whose day then closes
# with its Z report.
# ecfsim.exe runs in C:\Kasa Łódź, a folder the ANSI code page (Windows-1252) cannot name, with its
# state file given by its full path there: its files must land in that folder, the roll as UTF-8
# with CR LF line ends, and ecfdecode.exe must show the recorded texts decoded. Its console must
# say why, in words, when a program is turned away while another holds the line, when the port
# is taken, and when a sale is refused because another program holds the state file.
#
# Usage: run_rehearsal.sh --build DIR [--arch i686|x86_64] --work DIR
#   DIR: a Windows build tree holding Tamrisk.dll, ecfsim.exe, ecfdecode.exe, velmorac.exe,
#   tamrisk_wine_e2e.exe, tamrisk_hold_file.exe and package/rehearsal-com9-to-ecfsim.reg. Only
#   127.0.0.1 is used.
# Exit 0: all passed; 1: a check failed; 77: cannot run here (ctest shows a skip).
set -u

source "$(dirname "$0")/wine_run.sh"
arch=x86_64
wine_args "" "$@"
wine_need build work
wine_use_arch "$arch" "$build"
wine_require "$build/Tamrisk.dll" "$build/tamrisk_wine_e2e.exe" "$build/ecfsim.exe" \
  "$build/ecfdecode.exe" "$build/velmorac.exe" "$build/tamrisk_hold_file.exe" \
  "$build/package/rehearsal-com9-to-ecfsim.reg"
# Wine names files on Linux in the locale's character set: UTF-8, whatever the caller's locale.
export LC_ALL=C.UTF-8

hold_pid=
stop_sim() { stop_pid sim_pid; }
release_file() {
  [[ -n $hold_pid ]] || return 0
  exec 4>&-
  wait "$hold_pid" 2>/dev/null
  hold_pid=
}
on_exit() {
  release_file
  exec 3>&- 2>/dev/null
  stop_sim
}
wine_run_folder
wine_start "$run" || exit 1
port=$(free_port)
cp "$build/Tamrisk.dll" "$build/tamrisk_wine_e2e.exe" "$build/ecfsim.exe" "$build/ecfdecode.exe" \
  "$build/velmorac.exe" "$build/tamrisk_hold_file.exe" "$run/" || exit 1
kasa_windows='C:\Kasa Łódź'
kasa=$WINEPREFIX/drive_c/'Kasa Łódź'
mkdir -p "$kasa" || exit 1

# start_sim: ecfsim.exe under Wine, started in C:\Kasa Łódź as the guide says, its memory in
# memoria.txt there by its full path, the roll and the recording by names relative to the folder;
# waits for its first line. Its console (stderr) goes to sim.err.
start_sim() {
  rm -f "$run/sim.out"
  (cd "$kasa" && exec "$WINE" "$run/ecfsim.exe" --fiscal --state "$kasa_windows\memoria.txt" \
     --roll bobina.txt --record quadros.hex --listen "127.0.0.1:$port" >"$run/sim.out" 2>"$run/sim.err") &
  sim_pid=$!
  local i first
  for ((i = 0; i < 600; i++)); do
    first=$(head -n1 "$run/sim.out" 2>/dev/null | tr -d '\r')
    [[ -n $first ]] && break
    sleep 0.1
  done
  [[ $first == "tcp://127.0.0.1:$port" ]] || { fail "ecfsim.exe said '$first' ($(cat "$run/sim.err"))"; return 1; }
}

# console_says TEXT WHAT: the console of ecfsim.exe holds TEXT (within a few seconds).
console_says() {
  local i
  for ((i = 0; i < 50; i++)); do
    tr -d '\r' <"$run/sim.err" 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the console of ecfsim.exe does not say $2; it says: $(tr -d '\r' <"$run/sim.err")"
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

# A receipt, its tables loaded first as a program loads them at every start: loaded again as they
# are, the printer takes them. The description goes out in Windows-1252, the byte C9 for the É,
# as the driver's callers send it.
cafe=$'CAF\xC9 TORRADO 500G'
receipt() {
  cat <<SCN
call ecf_InicializaDLL COM9 => 33
call ecf_FormaPagamento "1" "DINHEIRO" => 33
call ecf_CargaAliquota "1" "1800" => 33
call ecf_Pagamento "1" "DINHEIRO" "10,00" => 67
call ecf_VendaItem "789" "ARROZ" "1,000" "23,90" "T1" "UN" "0" => 33
call ecf_VendaItem "7891000100103" "$cafe" "1,000" "12,90" "T1" "UN" "0" => 33
call ecf_Pagamento "1" "DINHEIRO" "40,00" => 33
call ecf_FechaCupom "OBRIGADO" => 33
call ecf_FinalizaDLL => 33
SCN
}

echo "a receipt through COM9 to ecfsim.exe in $kasa_windows"
start_sim || exit 1
receipt >"$run/first.scn"
play first
for file in memoria.txt bobina.txt quadros.hex; do
  [[ -f $kasa/$file ]] || fail "$file is not in $kasa_windows: $(ls -A "$kasa" "$WINEPREFIX/drive_c" | tr '\n' ' ')"
done
# The lock is on the state file itself: no lock file beside it.
[[ -e $kasa/memoria.txt.lock ]] && fail "a lock file beside the state file"
echo "velmorac.exe through COM9"
(cd "$run" && timeout 120 "$WINE" ./velmorac.exe -d COM9 -c "EmiteLeituraX;" >velmora.out 2>velmora.err) ||
  fail "velmorac.exe: $(tr -d '\r' <"$run/velmora.err")"
grep -q "^OK" "$run/velmora.out" 2>/dev/null || fail "velmorac.exe was answered: $(cat "$run/velmora.out")"
grep -q "X REPORT" "$kasa/bobina.txt" 2>/dev/null || fail "the X reading is not on the roll"
grep -q "000000012345" "$kasa/bobina.txt" 2>/dev/null && fail "the roll has a made-up X reading"

echo "a second program while one holds the line is turned away, and the console says so"
exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "cannot connect to 127.0.0.1:$port"
(cd "$run" && timeout 120 "$WINE" ./velmorac.exe -d COM9 -c "EmiteLeituraX;" >turned.out 2>turned.err) &&
  fail "velmorac.exe was not turned away: $(tr -d '\r' <"$run/turned.out")"
exec 3>&-
console_says 'was turned away with "Port already in use": the terminal at 127.0.0.1:' \
  "that a second program was turned away"
stop_sim

echo "the state file across a restart of ecfsim.exe; the port taken"
start_sim || exit 1
(cd "$kasa" && timeout 60 "$WINE" "$run/ecfsim.exe" --listen "127.0.0.1:$port" >"$run/taken.out" 2>"$run/taken.err")
rc=$?
taken=$(tr -d '\r' <"$run/taken.err")
[[ $rc == 1 && $taken == "ecfsim: cannot listen on 127.0.0.1:$port: another program listens on that port" ]] ||
  fail "a second ecfsim.exe on the port: exit $rc, said '$taken'"
receipt >"$run/second.scn"
play second

echo "a sale refused while another program holds the state file, and the console says why"
rm -f "$run/hold.in" "$run/hold.out" && mkfifo "$run/hold.in" || exit 1
(cd "$run" && exec "$WINE" ./tamrisk_hold_file.exe "$kasa_windows\memoria.txt" <hold.in >hold.out 2>hold.err) &
hold_pid=$!
exec 4>"$run/hold.in"
for ((i = 0; i < 300; i++)); do
  grep -q held "$run/hold.out" 2>/dev/null && break
  sleep 0.1
done
grep -q held "$run/hold.out" || fail "tamrisk_hold_file.exe: $(tr -d '\r' <"$run/hold.err")"
cat >"$run/held.scn" <<SCN
call ecf_InicializaDLL COM9 => 33
call ecf_VendaItem "789" "ARROZ" "1,000" "23,90" "T1" "UN" "0" => 80
call ecf_FinalizaDLL => 33
SCN
play held
release_file
console_says "ecfsim: ecf_VendaItem refused with 80 'P', the fiscal memory could not be stored: cannot write $kasa_windows\memoria.txt: " \
  "why the sale was refused"
grep -q 'error [0-9]' "$run/sim.err" && fail "the console gives a number for a reason: $(tr -d '\r' <"$run/sim.err")"

echo "the day closes with its Z report"
cat >"$run/z.scn" <<SCN
call ecf_InicializaDLL COM9 => 33
call ecf_Relatorio_XZ "1" => 33
call ecf_FinalizaDLL => 33
SCN
play z
stop_sim

echo "the roll and the recording"
roll=$(tr -d '\r' <"$kasa/bobina.txt" 2>/dev/null)
[[ $roll == *"RECEIPT 000001 CLOSED"* && $roll == *"RECEIPT 000002 CLOSED"* ]] ||
  fail "the second run did not go on from the first's receipt number"
[[ $roll == *"CAFÉ TORRADO 500G"* ]] || fail "the roll does not show CAFÉ decoded from Windows-1252"
[[ $roll == *"Z REPORT"* && $roll == *"GRAND TOTAL                                73,60"* ]] ||
  fail "the day did not close with the two receipts' grand total"
lines=$(wc -l <"$kasa/bobina.txt")
crlf=$(grep -c $'\r$' "$kasa/bobina.txt")
((lines > 0 && crlf == lines)) || fail "the roll has $lines lines, $crlf of them ending in CR LF"
decoded=$(cd "$kasa" && timeout 60 "$WINE" "$run/ecfdecode.exe" <quadros.hex 2>&1 | tr -d '\r')
[[ $decoded == *'ecf_VendaItem "05" (100 bytes): "7891000100103" "CAFÉ TORRADO 500G"'* ]] ||
  fail "ecfdecode.exe does not show CAFÉ: $(grep 7891000100103 <<<"$decoded" | head -n1)"
((failed)) && { tail -n 30 "$kasa/bobina.txt" 2>/dev/null | sed 's/^/    roll: /'; exit 1; }
echo "PASS: rehearsal under Wine"
