# Sourced by the Wine runners, after their header comment: the arguments they share, the run
# folder each works in and what is left of it, and the helpers most of them want. It sources
# wine_prefix.sh, the Wine side (wine_use_arch, wine_require, wine_start, skip, ...).
#
#   wine_args "OWN..." ARGS...  --build DIR, --arch i686|x86_64, --win64 DIR (--build DIR --arch
#                               x86_64) and --work DIR into build, arch and work, and the runner's
#                               own options, named in OWN: NAME takes a value (--NAME VALUE sets
#                               the variable NAME, its dashes as _), NAME? is a switch (sets
#                               NAME=1), and ... lets the arguments that are no option through,
#                               into the array wine_rest. A variable set before the call is the
#                               default. An unknown argument ends the run (exit 2).
#   wine_need VAR...            ends the run (exit 2) with the header's Usage lines unless each
#                               VAR is set
#   wine_run_folder             a new folder $run below $work. At the exit, the runner's on_exit
#                               runs (if it defines one), the Wine server stops, and the folder
#                               goes if the run passed or was skipped; else it stays, less its
#                               Wine prefix ("run folder kept: ..."). TAMRISK_WINE_KEEP=1 keeps it
#                               whole.
#   fail TEXT                   says FAIL: TEXT and marks the run failed (failed=1)
#   stop_pid VAR                ends the process whose id VAR holds, waits for it, empties VAR
#   free_port                   a TCP port on 127.0.0.1 that nothing listens on now
#   need_linux PATH...          skips the run unless each Linux program of the build is there
#   play_scenario NAME COMn     plays $run/NAME.scn with tamrisk_wine_e2e.exe (in $run) on COMn,
#                               showing the program's lines; a failure is fail's
#   sim_on_com DIR COMn ARGS... the simulated printer ($ecfsim ARGS...) on a pseudo-terminal that
#                               Wine sees as COMn; its output in DIR/sim.out and DIR/sim.err, its
#                               id in sim_pid; false when it names no device within 10 s

source "$(dirname "${BASH_SOURCE[0]}")/wine_prefix.sh"

build=${build:-} arch=${arch:-} work=${work:-} run= failed=0 sim_pid=
wine_rest=()

wine_args() {
  local own=" $1 " name names
  read -r -a names <<<"$1"
  shift
  for name in "${names[@]}"; do
    name=${name%\?}
    [[ $name == ... ]] && continue
    name=${name//-/_}
    [[ -v $name ]] || printf -v "$name" ''
  done
  while (($#)); do
    case $1 in
      --build) build=$2; shift 2 ;;
      --arch) arch=$2; shift 2 ;;
      --win64) build=$2 arch=x86_64; shift 2 ;;
      --work) work=$2; shift 2 ;;
      --*)
        name=${1#--}
        if [[ $own == *" $name? "* ]]; then
          printf -v "${name//-/_}" 1; shift
        elif [[ $own == *" $name "* && $# -ge 2 ]]; then
          printf -v "${name//-/_}" '%s' "$2"; shift 2
        else
          echo "unknown argument $1" >&2; exit 2
        fi ;;
      *)
        [[ $own == *" ... "* && $1 != -* ]] || { echo "unknown argument $1" >&2; exit 2; }
        wine_rest+=("$1"); shift ;;
    esac
  done
}

wine_need() {
  local var
  for var in "$@"; do
    if [[ -z ${!var:-} ]]; then
      sed -n '/^# Usage:/,/^# [^ ]/{/^# Usage:/p; /^#   /p}' "$0" >&2
      exit 2
    fi
  done
}

wine_finish() {
  local rc=$1
  declare -F on_exit >/dev/null && on_exit
  [[ -n ${WINEPREFIX:-} && $WINEPREFIX == "$run"/* ]] && wine_stop
  [[ -n $run && -d $run ]] || return 0
  if [[ ${TAMRISK_WINE_KEEP:-0} == 1 ]]; then
    echo "run folder kept: $run"
  elif ((failed)) || ((rc != 0 && rc != 77)); then
    rm -rf "$run/prefix"
    echo "run folder kept: $run"
  else
    chmod -R u+w "$run" 2>/dev/null
    rm -rf "$run"
  fi
}

wine_run_folder() {
  mkdir -p "$work" || exit 1
  run=$(mktemp -d "$work/run.XXXXXX") || exit 1
  trap 'wine_finish $?' EXIT
  trap 'exit 1' INT TERM
}

fail() { echo "FAIL: $*"; failed=1; }

stop_pid() {
  local pid=${!1:-}
  [[ -n $pid ]] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  printf -v "$1" ''
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

need_linux() {
  local f
  for f in "$@"; do
    [[ -x $f ]] || skip "$f is missing: cmake --build --preset linux"
  done
}

play_scenario() {
  (cd "$run" && timeout 120 "$WINE" ./tamrisk_wine_e2e.exe "$1.scn" "$2" >"$1.out" 2>"$1.err")
  local rc=$?
  sed 's/^/    /' "$run/$1.out"
  ((rc == 0)) || fail "$1: the program exit code is $rc"
}

sim_on_com() {
  local dir=$1 com=$2 pty= i
  shift 2
  "$ecfsim" "$@" >"$dir/sim.out" 2>"$dir/sim.err" &
  sim_pid=$!
  for ((i = 0; i < 100; i++)); do
    [[ -s $dir/sim.out ]] && IFS= read -r pty <"$dir/sim.out" && [[ -n $pty ]] && break
    sleep 0.1
  done
  [[ -n $pty ]] || { echo "ecfsim printed no device path: $(head -c 300 "$dir/sim.err")"; return 1; }
  ln -sfn "$pty" "$WINEPREFIX/dosdevices/${com,,}"
}
