#!/usr/bin/env bash
# Runs a command against a simulated printer: starts ecfsim on a pseudo-terminal, replaces each
# argument "@DEVICE@" by its device path, runs the command with TAMRISK_HOME in a scratch
# directory, stops the printer and returns the command's exit code.
# Usage: with_sim.sh ECFSIM [--record FILE] -- COMMAND ARGS...
set -u
ecfsim=$1
shift
sim_args=()
while [[ $# -gt 0 && $1 != -- ]]; do sim_args+=("$1"); shift; done
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/tamrisk-kit.XXXXXX")
: >"$work/sim.out"  # there before the printer writes its device name to it
"$ecfsim" "${sim_args[@]}" >"$work/sim.out" 2>"$work/sim.err" &
sim=$!
cleanup() { kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

device=""
for _ in $(seq 1 100); do
  read -r device <"$work/sim.out" 2>/dev/null
  [[ -n $device ]] && break
  kill -0 "$sim" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $device ]]; then
  echo "FAIL: the simulated printer did not start"; cat "$work/sim.err"; exit 1
fi

command=()
for arg in "$@"; do command+=("${arg//@DEVICE@/$device}"); done
mkdir -p "$work/home"
TAMRISK_HOME=$work/home "${command[@]}"
