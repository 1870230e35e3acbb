#!/usr/bin/env bash
# Two processes print checks at the same time through one working copy: tamrisk_check_processes
# "short" and "extended", each with its own layout file of the same section name. Natively (the
# Linux build: one TAMRISK_HOME) or under Wine (a Windows build, x86_64 or i686 when it can run:
# one prefix, so one C:\quorst.ini).
#
# Usage: run_check_processes.sh (--native DIR | --windows DIR [--arch i686|x86_64]) --work DIR [--count N]
#   DIR: the folder holding tamrisk_check_processes (Linux) or tamrisk_check_processes.exe.
# Exit 0: every check of both printed its own layout; 1: one went wrong; 77: cannot run here.
set -u

source "$(dirname "$0")/../wine_run.sh"
arch=x86_64 count=300
wine_args "native windows count" "$@"
[[ -n $native || -n $windows ]] || wine_need windows
wine_need work

if [[ -n $native ]]; then
  program=$(cd "$native" && pwd)/tamrisk_check_processes
  wine_run_folder
  mkdir "$run/cases" || exit 1
  export TAMRISK_HOME=$run/state
  start() { (cd "$run/cases" && timeout 120 "$program" "$@"); }
else
  wine_use_arch "$arch" "$windows"
  program=$windows/tamrisk_check_processes.exe
  wine_require "$program"
  wine_run_folder
  mkdir "$run/cases" || exit 1
  wine_start "$run" || exit 1
  cp "$program" "$run/cases/" || exit 1
  start() { (cd "$run/cases" && timeout 300 "$WINE" ./tamrisk_check_processes.exe "$@" | tr -d '\r'); }
fi

start short "$count" & first=$!
start extended "$count" & second=$!
status=0
wait "$first" || status=1
wait "$second" || status=1
exit "$status"
