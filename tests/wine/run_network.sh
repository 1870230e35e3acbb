#!/usr/bin/env bash
# The network link of a Windows build under Wine (Winsock): ser2net on 127.0.0.1 in front of the
# simulated printer's pseudo-terminal, in raw TCP and RFC 2217 mode, reached through the port map
# in Wine's registry. A sale, a capture and a check over each mode, with the same frames and
# files; then the faults: an entry that does not parse, a refused connection, the server stopped
# in the middle of an exchange, and the printer held by another terminal; then held connections
# (?hold), and hostile or broken servers (tamrisk_fake_server): one that floods requests and never
# reads, a busy raw one, one that talks before the port is ours, one whose requests come before
# its port answer, a busy Telnet one and one without the COM port option; then held connections
# that the server ends and refuses to make again (at once, or once the frame came), and one that
# goes silent as a connection a middlebox forgot.
#
# Usage: run_network.sh --build DIR [--arch i686|x86_64] --ecfsim PATH [--fake PATH] --work DIR
#   DIR: a Windows build tree (win64; win32 where 32-bit Wine runs) holding Tamrisk.dll and
#   tamrisk_wine_e2e.exe. Only loopback addresses are used.
# Exit 0: all passed; 1: a check failed; 77: cannot run here (ctest shows a skip).
set -u

build= arch=x86_64 ecfsim= work= fake=
while (($#)); do
  case $1 in
    --build | --win64) build=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --ecfsim) ecfsim=$2; shift 2 ;;
    --fake) fake=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -n $build && -n $ecfsim && -n $work ]] || { sed -n '8,10p' "$0" >&2; exit 2; }

source "$(dirname "$0")/wine_prefix.sh"
wine_use_arch "$arch" "$build"
wine_require "$build/Tamrisk.dll" "$build/tamrisk_wine_e2e.exe"
[[ -x $ecfsim ]] || skip "$ecfsim is missing: cmake --build --preset linux"
SER2NET=$(command -v ser2net || echo /usr/sbin/ser2net)
[[ -x $SER2NET ]] || skip "ser2net is not installed (scripts/install-deps.sh)"
# A 32-bit DLL reads the 32-bit view of the registry.
reg_view=/reg:64
[[ $wine_arch == i686 ]] && reg_view=/reg:32

mkdir -p "$work" || exit 1
run=$(mktemp -d "$work/run.XXXXXX") || exit 1
sim_pid= server_pid= failed=0
stop_sim() { [[ -n $sim_pid ]] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }; sim_pid=; }
stop_server() {
  [[ -n $server_pid ]] && { kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; }
  server_pid=
}
cleanup() {
  exec 3>&- 2>/dev/null
  [[ -n ${fake_pid:-} ]] && { kill "$fake_pid" 2>/dev/null; wait "$fake_pid" 2>/dev/null; }
  stop_server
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

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
raw=$(free_port) telnet=$(free_port) closed=$(free_port)

# start_sim OPTION...: a new simulated printer; sets pty.
start_sim() {
  rm -f "$run/sim.out"  # the path of the printer before must not pass for this one's
  "$ecfsim" --record "$run/frames.hex" "$@" >"$run/sim.out" 2>"$run/sim.err" &
  sim_pid=$!
  local i
  for ((i = 0; i < 200; i++)); do
    pty=$(head -n1 "$run/sim.out" 2>/dev/null)
    [[ -n $pty ]] && return 0
    sleep 0.05
  done
  return 1
}

# start_server: ser2net in front of the current pty, both modes; waits until both ports answer.
start_server() {
  cat >"$run/ser2net.yaml" <<YAML
connection: &raw
  accepter: tcp,127.0.0.1,$raw
  connector: serialdev,$pty,9600n81,local
connection: &rfc2217
  accepter: telnet(rfc2217),tcp,127.0.0.1,$telnet
  connector: serialdev,$pty,9600n81,local
YAML
  "$SER2NET" -n -d -c "$run/ser2net.yaml" -P "$run/ser2net.pid" >"$run/ser2net.log" 2>&1 &
  server_pid=$!
  local i
  for ((i = 0; i < 100; i++)); do
    if (exec 4<>"/dev/tcp/127.0.0.1/$raw") 2>/dev/null && (exec 4<>"/dev/tcp/127.0.0.1/$telnet") 2>/dev/null; then
      sleep 0.1
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# The port map, as a technician stores it with reg.exe.
map() {
  timeout 60 "$WINE" reg add 'HKLM\Software\Corvantis\Ferrolux 32 bits\V4.00\Portas' $reg_view \
    /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1
}
map COM5 "tcp://127.0.0.1:$raw" && map COM6 "rfc2217://127.0.0.1:$telnet" &&
  map COM8 "tcp://127.0.0.1" && map COM9 "tcp://127.0.0.1:$closed" || { fail "reg.exe could not store the map"; exit 1; }

cp "$build/Tamrisk.dll" "$build/tamrisk_wine_e2e.exe" "$run/" || exit 1
printf '[ITAU]\r\nValor=5,7\r\nExtenso=12,60,3,70\r\nFavorecido=4,50\r\nCidade=20,30\r\nMensagem=1,40\r\nData=45,52,60\r\neSpacamento=12\r\n' >"$run/cheques.ini"

# play NAME: plays $run/NAME.scn; the program's lines are shown.
play() {
  (cd "$run" && timeout 120 "$WINE" ./tamrisk_wine_e2e.exe "$1.scn" COM5 >"$1.out" 2>"$1.err")
  local rc=$?
  sed 's/^/    /' "$run/$1.out"
  ((rc == 0)) || fail "$1: the program exit code is $rc"
}

# 1. A sale, a capture and a check over each mode.
sale() {
  cat <<SCN
call ecf_InicializaDLL $1 => 33
call ecf_AbreGaveta => 33
call ecf_VendaItem "7891000100103" "ARROZ TIPO 1 5KG" "1,000" "23,90" "T1" "UN" "0" => 33
call ecf_VendaItem "7891000200200" "FEIJAO PRETO" "2,000" "8,49" "T1" "UN" "0" => 33
call ecf_Pagamento "1" "DINHEIRO" "50,00" => 33
call ecf_FechaCupom "OBRIGADO" => 33
call ecf_Velmora "EmiteLeituraX;" "velmora-$1.txt" => 33
call ecf_ImprimeCheque "123,45" "CENTO E VINTE E TRES REAIS" "FULANO" "" "SP" "14/12/2026" "OBS" "ITAU" "cheques.ini" => 33
call ecf_EstadoImpressora => 33
call ecf_FinalizaDLL => 33
SCN
}
start_sim && start_server || { fail "ecfsim or ser2net did not start"; exit 1; }
{ sale COM5; sale COM6; } >"$run/sale.scn"
echo "sale, capture and check over raw TCP (COM5) and RFC 2217 (COM6)"
play sale
mapfile -t frames < <(tr -d ' \r' <"$run/frames.hex" | sed '/^$/d')
if ((${#frames[@]} != 16)); then
  fail "the printer received ${#frames[@]} frames, not 16"
else
  for ((i = 0; i < 8; i++)); do
    [[ ${frames[i]} == "${frames[i + 8]}" ]] || fail "frame $((i + 1)) differs between the modes"
  done
fi
for port in COM5 COM6; do
  [[ $(cat "$run/velmora-$port.txt" 2>/dev/null) == $'EmiteLeituraX;\r\nOK\r' ]] ||
    fail "the capture over $port is not the printer's answer"
done

# 2. Faults: an entry that does not parse, nothing listening, a held printer, the server stopped.
echo "faults"
exec 3<>"/dev/tcp/127.0.0.1/$telnet"
printf '\xff\xfb\x2c' >&3
sleep 0.2
cat >"$run/faults.scn" <<SCN
call ecf_LogSerial 1 => any
call ecf_InicializaDLL COM8 => 3
call ecf_InicializaDLL COM9 => 3
call ecf_InicializaDLL COM6 => 3
SCN
play faults
exec 3>&-
trace=$(cat "$run"/prefix/drive_c/*.log 2>/dev/null)
[[ $trace == *"COM8=tcp://127.0.0.1: falta a porta (host:porta)"* ]] ||
  fail "the trace does not say why the entry of COM8 is refused"

stop_server
stop_sim
start_sim --delay 3000 && start_server || { fail "ecfsim or ser2net did not restart"; exit 1; }
cat >"$run/stopped.scn" <<SCN
call ecf_InicializaDLL COM6 => 33
call ecf_AbreGaveta => 11
call ecf_AbreGaveta => 3
call ecf_FinalizaDLL => 33
SCN
timeout 60 "$WINE" reg add 'HKLM\Software\Corvantis\Ferrolux 32 bits\V4.00' $reg_view \
  /v 'Gerar Log' /t REG_SZ /d 1 /f >/dev/null 2>&1
# The server goes once the printer has the frame (it answers 3 s later), however long Wine takes
# to start the program (32-bit Wine under an emulator takes seconds).
frames_before=$(grep -c . "$run/frames.hex" 2>/dev/null)
(for ((i = 0; i < 1200; i++)); do
   (($(grep -c . "$run/frames.hex" 2>/dev/null) > frames_before)) && break
   sleep 0.05
 done
 sleep 0.3
 kill "$server_pid") &
stopper=$!
play stopped
wait "$stopper"
if ((failed)); then
  echo "    ser2net: $(tr '\n' ' ' <"$run/ser2net.log")"
  tail -c 1500 "$run"/prefix/drive_c/*.log 2>/dev/null | sed 's/^/    trace: /'
fi
stop_sim

# 3. Held connections: the sale again, over one connection per mode.
start_sim && start_server || { fail "ecfsim or ser2net did not restart"; exit 1; }
map COM8 "tcp://127.0.0.1:$raw?hold" && map COM9 "rfc2217://127.0.0.1:$telnet?hold" ||
  fail "reg.exe could not store the held entries"
echo "held connections (?hold)"
{ sale COM8; sale COM9; } >"$run/held.scn"
play held
for port in COM8 COM9; do
  [[ $(cat "$run/velmora-$port.txt" 2>/dev/null) == $'EmiteLeituraX;\r\nOK\r' ]] ||
    fail "the capture over held $port is not the printer's answer"
done
stop_server
stop_sim

# 4. Hostile and broken servers.
# fake MODE SCHEME[OPTION]: a fake server; maps COM5 to it; sets fake_pid and fake_log.
fake_pid=
stop_fake() { [[ -n $fake_pid ]] && { kill "$fake_pid" 2>/dev/null; wait "$fake_pid" 2>/dev/null; }; fake_pid=; }
start_fake() {
  rm -f "$run/fake.port"
  fake_log=$run/fake-$1.log
  "$fake" "$1" "$run/fake.port" 120 "$fake_log" &
  fake_pid=$!
  local i port=
  for ((i = 0; i < 200; i++)); do
    port=$(cat "$run/fake.port" 2>/dev/null)
    [[ -n $port ]] && break
    sleep 0.05
  done
  [[ -n $port ]] && map COM5 "$2://127.0.0.1:$port${3:-}"
}
connections() { head -n1 "$fake_log" | cut -d' ' -f2; }
if [[ -x $fake ]]; then
  echo "hostile servers"
  start_sim || { fail "ecfsim did not restart"; exit 1; }
  for option in "" "?hold"; do
    start_fake flood rfc2217 "$option" || fail "the fake server did not start"
    # The status within its time-out plus the connect limit, with a failure, instead of hanging.
    printf 'call ecf_InicializaDLL COM5 => 33\ncall ecf_ProximoTimeout 2 => 2\ncall ecf_EstadoImpressora => any\ncall ecf_FinalizaDLL => 33\n' >"$run/flood.scn"
    play flood
    grep -Eq 'ecf_EstadoImpressora.* => (9|10) ' "$run/flood.out" || fail "flood$option: the status did not fail with 9 or 10"
    stop_fake
  done
  start_fake busyraw1 tcp
  { echo "call ecf_InicializaDLL COM5 => 33"
    for ((i = 0; i < 50; i++)); do echo "call ecf_EstadoImpressora => 11"; done
    echo "call ecf_FinalizaDLL => 33"
    echo "call ecf_InicializaDLL COM5 => 3"; } >"$run/busyraw.scn"
  echo "    (busy raw server: 50 commands)"
  play busyraw >/dev/null
  grep -q '^FAIL' "$run/busyraw.out" && fail "busy raw server: $(grep -m3 '^FAIL' "$run/busyraw.out")"
  stop_fake
  start_fake predata rfc2217
  printf 'call ecf_InicializaDLL COM5 => 33\ncall ecf_EstadoImpressora => 33\ncall ecf_FinalizaDLL => 33\n' >"$run/predata.scn"
  play predata
  stop_fake
  start_fake do24 rfc2217
  printf 'call ecf_InicializaDLL COM5 => 33\ncall ecf_EstadoImpressora => 33\ncall ecf_FinalizaDLL => 33\n' >"$run/do24.scn"
  play do24
  sleep 0.5
  sent=$(sed -n 2p "$fake_log")
  before=${sent%%1b6630*}
  [[ $sent == *1b6630* && $before == *fffa2c0c01fff0* && $before == *fffa2c0c02fff0* && $before == *fffa2c0501fff0* ]] ||
    fail "do24: the frame went without its purges or flow setting: $sent"
  stop_fake
  start_fake busytel rfc2217
  printf 'call ecf_InicializaDLL COM5 => 3\n' >"$run/busytel.scn"
  play busytel
  (($(connections) <= 25)) || fail "busy Telnet server: $(connections) connections in one open"
  stop_fake
  start_fake dont44 rfc2217
  printf 'call ecf_InicializaDLL COM5 => 3\n' >"$run/dont44.scn"
  play dont44
  sleep 0.3
  (($(connections) == 1)) || fail "server without the COM port option: $(connections) connections"
  stop_fake
  # A held raw connection that the server ends after two commands, then turns every terminal away
  # (at once, or once the frame came): 3 or 11, never the server's text ('P', 80) as a status.
  for mode in heldbusy heldbusylate; do
    start_fake "$mode" tcp "?hold"
    { echo "call ecf_InicializaDLL COM5 => 33"
      echo "call ecf_EstadoImpressora => 33"
      echo "call ecf_EstadoImpressora => 33"
      echo "sleep 300"
      echo "call ecf_EstadoImpressora => any"
      [[ $mode == heldbusylate ]] && echo "call ecf_EstadoImpressora => any"
      echo "call ecf_FinalizaDLL => 33"; } >"$run/$mode.scn"
    play "$mode"
    bad=$(grep -E 'line (5|6): ecf_EstadoImpressora => ' "$run/$mode.out" | grep -Ev ' => (3|11) ')
    [[ -z $bad ]] || fail "$mode: a held connection made again while the server is busy gave: $bad"
    stop_fake
  done
  # A held connection that goes silent, as one a middlebox forgot: 10, then a new connection and 33.
  start_fake silent tcp "?hold"
  printf '%s\n' 'call ecf_InicializaDLL COM5 => 33' 'call ecf_EstadoImpressora => 33' \
    'call ecf_EstadoImpressora => 33' 'call ecf_ProximoTimeout 1 => 1' \
    'call ecf_EstadoImpressora => 10' 'call ecf_EstadoImpressora => 33' \
    'call ecf_EstadoImpressora => 33' 'call ecf_FinalizaDLL => 33' >"$run/silent.scn"
  play silent
  sleep 0.3
  (($(connections) == 2)) || fail "silent held connection: $(connections) connections, not 2"
  stop_fake
  stop_sim
else
  echo "hostile servers: skipped (no --fake)"
fi

((failed)) && exit 1
echo "PASS: network link under Wine"
