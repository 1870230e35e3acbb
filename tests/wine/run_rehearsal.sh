#!/usr/bin/env bash
# The rehearsal without a printer, all under Wine: ecfsim.exe --fiscal --listen in one Wine process,
# the driver in another with COM9 mapped to it in Wine's registry by the shipped .reg, imported in
# both registry views as the Windows guide says; a fiscal receipt closes,
# velmorac.exe sends a raw command through COM9, and the state file keeps the fiscal memory
# across a restart of ecfsim.exe.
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

build= arch=x86_64 work=
while (($#)); do
  case $1 in
    --build | --win64) build=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -n $build && -n $work ]] || { sed -n '13,16p' "$0" >&2; exit 2; }

source "$(dirname "$0")/wine_prefix.sh"
wine_use_arch "$arch" "$build"
wine_require "$build/Tamrisk.dll" "$build/tamrisk_wine_e2e.exe" "$build/ecfsim.exe" \
  "$build/ecfdecode.exe" "$build/velmorac.exe" "$build/tamrisk_hold_file.exe" \
  "$build/package/rehearsal-com9-to-ecfsim.reg"
# Wine names files on Linux in the locale's character set: UTF-8, whatever the caller's locale.
export LC_ALL=C.UTF-8

mkdir -p "$work" || exit 1
run=$(mktemp -d "$work/run.XXXXXX") || exit 1
sim_pid= hold_pid= failed=0
stop_sim() { [[ -n $sim_pid ]] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }; sim_pid=; }
release_file() {
  [[ -n $hold_pid ]] || return 0
  exec 4>&-
  wait "$hold_pid" 2>/dev/null
  hold_pid=
}
cleanup() {
  release_file
  exec 3>&- 2>/dev/null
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

play() {
  (cd "$run" && timeout 120 "$WINE" ./tamrisk_wine_e2e.exe "$1.scn" COM9 >"$1.out" 2>"$1.err")
  local rc=$?
  sed 's/^/    /' "$run/$1.out"
  ((rc == 0)) || fail "$1: the program exit code is $rc"
}

# The description goes out in Windows-1252, the byte C9 for the É, as the driver's callers send it.
cafe=$'CAF\xC9 TORRADO 500G'
receipt() {
  cat <<SCN
call ecf_InicializaDLL COM9 => 33
call ecf_FormaPagamento "1" "DINHEIRO" => any
call ecf_CargaAliquota "1" "1800" => any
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
for file in memoria.txt memoria.txt.lock bobina.txt quadros.hex; do
  [[ -f $kasa/$file ]] || fail "$file is not in $kasa_windows: $(ls -A "$kasa" "$WINEPREFIX/drive_c" | tr '\n' ' ')"
done
echo "velmorac.exe through COM9"
(cd "$run" && timeout 120 "$WINE" ./velmorac.exe -d COM9 -c "EmiteLeituraX;" >velmora.out 2>velmora.err) ||
  fail "velmorac.exe: $(tr -d '\r' <"$run/velmora.err")"
grep -q "EmiteLeituraX" "$kasa/bobina.txt" 2>/dev/null || fail "the raw command is not on the roll"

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
stop_sim

echo "the roll and the recording"
roll=$(tr -d '\r' <"$kasa/bobina.txt" 2>/dev/null)
[[ $roll == *"RECEIPT 000001 CLOSED"* && $roll == *"RECEIPT 000002 CLOSED"* ]] ||
  fail "the second run did not go on from the first's receipt number"
[[ $roll == *"CAFÉ TORRADO 500G"* ]] || fail "the roll does not show CAFÉ decoded from Windows-1252"
lines=$(wc -l <"$kasa/bobina.txt")
crlf=$(grep -c $'\r$' "$kasa/bobina.txt")
((lines > 0 && crlf == lines)) || fail "the roll has $lines lines, $crlf of them ending in CR LF"
decoded=$(cd "$kasa" && timeout 60 "$WINE" "$run/ecfdecode.exe" <quadros.hex 2>&1 | tr -d '\r')
[[ $decoded == *'ecf_VendaItem "05" (100 bytes): "7891000100103" "CAFÉ TORRADO 500G"'* ]] ||
  fail "ecfdecode.exe does not show CAFÉ: $(grep 7891000100103 <<<"$decoded" | head -n1)"
((failed)) && { tail -n 30 "$kasa/bobina.txt" 2>/dev/null | sed 's/^/    roll: /'; exit 1; }
echo "PASS: rehearsal under Wine"
