#!/usr/bin/env bash
# The velmora command line against the simulated printer: the driver library loaded by name from
# the library search path and from beside the program, the reply printed line by line, and the
# messages and exit codes of the failures.
# Usage: cli_test.sh --velmora PATH --library PATH --ecfsim PATH
#   --library: the built driver library; its folder also holds the libtamrisk.so.4 link.
set -u

velmora= library= ecfsim=
while (($#)); do
  case $1 in
    --velmora) velmora=$2; shift 2 ;;
    --library) library=$2; shift 2 ;;
    --ecfsim) ecfsim=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-cli.XXXXXX") || exit 1
sim_pid=
cleanup() {
  [[ -n $sim_pid ]] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }
  rm -rf "$scratch"
}
trap cleanup EXIT

# The driver keeps its trace and settings files here, not in the user's state directory.
export TAMRISK_HOME=$scratch/home
unset LD_LIBRARY_PATH

"$ecfsim" --record "$scratch/frames.hex" >"$scratch/sim.out" 2>"$scratch/sim.err" &
sim_pid=$!
device=
for ((i = 0; i < 200; i++)); do
  if [[ -s $scratch/sim.out ]] && IFS= read -r device <"$scratch/sim.out" && [[ -n $device ]]; then
    break
  fi
  sleep 0.05
done
[[ -n $device ]] || { echo "FAIL: ecfsim printed no device path"; cat "$scratch/sim.err"; exit 1; }

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# run NAME DIR PROGRAM [ARG...]: runs in its own folder DIR; leaves out, err and rc.
run() {
  local name=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  (cd "$dir" && timeout 60 "$@" >"$scratch/$name.out" 2>"$scratch/$name.err")
  rc=$?
  out=$(cat "$scratch/$name.out")
  err=$(cat "$scratch/$name.err")
}

# expect_reply NAME: the simulated printer echoes the command and adds OK.
expect_reply() {
  local name=$1 command=$2
  ((rc == 0)) || fail "$name: exit code $rc, stderr: $err"
  [[ $out == "$command"$'\n'"OK" ]] || fail "$name: stdout is \"$out\""
  [[ -z $err ]] || fail "$name: stderr is \"$err\""
}

# The library on the search path.
run search_path "$scratch/run1" env LD_LIBRARY_PATH="$(dirname "$library")" \
  "$velmora" -d "$device" -t 5
expect_reply search_path "EmiteLeituraX;"
[[ -f $scratch/run1/Velmora.txt ]] || fail "search_path: no Velmora.txt in the current directory"

# The library beside the program, another command. It goes there under its runtime name, as an
# application ships it, with no development link.
mkdir -p "$scratch/bin"
cp "$velmora" "$scratch/bin/"
cp "$library" "$scratch/bin/libtamrisk.so.4"
run beside "$scratch/run2" "$scratch/bin/velmora" --device "$device" --command "LeituraMF 01;"
expect_reply beside "LeituraMF 01;"

# Both commands reached the printer in their frames: ESC f 60, the length, the text.
frames=$(tr -d ' \r' <"$scratch/frames.hex")
for text in "EmiteLeituraX;" "LeituraMF 01;"; do
  hex=$(printf '\033f60%04d%s' "${#text}" "$text" | od -An -v -tx1 | tr -d ' \n')
  grep -qx "$hex" <<<"$frames" || fail "no frame $hex recorded; recorded: $frames"
done

# A port that cannot be opened: the message, no reply, a non-zero exit.
run no_port "$scratch/run3" "$scratch/bin/velmora" -d "$scratch/no-such-port"
((rc != 0)) || fail "no_port: exit code 0"
[[ $err == "Não foi possível acessar a porta serial!" ]] || fail "no_port: stderr is \"$err\""
[[ -z $out ]] || fail "no_port: stdout is \"$out\""

# No library anywhere: the load message.
mkdir -p "$scratch/alone"
cp "$velmora" "$scratch/alone/"
run no_library "$scratch/run4" "$scratch/alone/velmora" -d "$device"
((rc != 0)) || fail "no_library: exit code 0"
[[ $err == "Não foi possível carregar a 'Tamrisk.dll'!" ]] || fail "no_library: stderr is \"$err\""

# Usage.
run help "$scratch/run5" "$velmora" --help
((rc == 0)) && [[ $out == Usage:* ]] || fail "help: exit code $rc, stdout \"$out\""
run bad_option "$scratch/run5" "$velmora" --port COM1
((rc == 2)) && [[ $err == *"unknown argument '--port'"* ]] || fail "bad_option: exit code $rc, stderr \"$err\""

((failed == 0)) && echo "velmora command line: all cases passed"
exit $failed
