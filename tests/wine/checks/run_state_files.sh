#!/usr/bin/env bash
# Runs tamrisk_state_files.exe (a Windows build) under Wine with a FIFO, a directory and a device
# node in place of C:\quorst.ini and of the day's trace file C:\<Day>.log, one at a time: each
# run must end in time with the program's PASS, and leave the node as it was. A FIFO is held open
# by this script for reading and writing, so that nothing the driver wrote into it could hide.
#
# Usage: run_state_files.sh --windows DIR [--arch i686|x86_64] --work DIR
#   DIR: the folder holding tamrisk_state_files.exe (the x86_64 or the i686 build).
# Exit 0: all passed; 1: one failed; 77: cannot run here.
set -u

source "$(dirname "$0")/../wine_run.sh"
arch=x86_64
wine_args "windows" "$@"
wine_need windows work
wine_use_arch "$arch" "$windows"
program=$windows/tamrisk_state_files.exe
wine_require "$program"

on_exit() { exec 3<&- 2>/dev/null; }
wine_run_folder
wine_start "$run" || exit 1
mkdir "$run/cases" && cp "$program" "$run/cases/" || exit 1
drive_c=$WINEPREFIX/drive_c

make_node() {  # KIND PATH
  case $1 in
    fifo) mkfifo "$2" ;;
    directory) mkdir "$2" ;;
    device) mknod "$2" c 1 3 2>/dev/null ;;  # the null device; needs the right to make one
  esac
}

same_kind() {  # KIND PATH
  case $1 in
    fifo) [[ -p $2 ]] ;;
    directory) [[ -d $2 ]] ;;
    device) [[ -c $2 ]] ;;
  esac
}

status=0
# The working copy's lock held by another open of it for the whole run: the check goes on after
# its bounded wait.
rm -f "$drive_c/quorst.ini.lock"
(cd "$run/cases" && timeout 120 "$WINE" ./tamrisk_state_files.exe lock >"$run/out.txt")
code=$?
out=$(tr -d '\r' <"$run/out.txt")
echo "held lock: $out"
if ((code != 0)) || [[ $out != PASS* ]]; then
  echo "FAIL check with its lock held: the program failed or did not end (exit $code)"
  status=1
fi
for what in check trace; do
  for kind in fifo directory device; do
    if [[ $what == check ]]; then node=$drive_c/quorst.ini; else node=$drive_c/$(LC_ALL=C date +%a).log; fi
    rm -rf "$node"
    if ! make_node "$kind" "$node"; then
      echo "SKIP $what with a $kind: cannot make one here"
      continue
    fi
    [[ $kind == fifo ]] && exec 3<>"$node"
    (cd "$run/cases" && timeout 120 "$WINE" ./tamrisk_state_files.exe "$what" >"$run/out.txt")
    code=$?
    out=$(tr -d '\r' <"$run/out.txt")
    echo "$kind: $out"
    if ((code != 0)) || [[ $out != PASS* ]]; then
      echo "FAIL $what with a $kind: the program failed or did not end (exit $code)"
      status=1
    fi
    if ! same_kind "$kind" "$node"; then
      echo "FAIL $what with a $kind: the $kind was replaced"
      status=1
    fi
    if [[ $kind == fifo ]]; then
      if read -r -t 1 -u 3 line; then
        echo "FAIL $what with a fifo: the driver wrote into it: $line"
        status=1
      fi
      exec 3<&-
    fi
    rm -rf "$node"
  done
done
exit "$status"
