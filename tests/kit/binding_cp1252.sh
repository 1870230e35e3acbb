#!/usr/bin/env bash
# Runs a binding's Windows-1252 test program against the simulated printer and checks the frames
# it sent. The program is called as COMMAND... DEVICE TABLE; it sells every character of the table
# as item descriptions, checks that texts outside Windows-1252 are refused before anything is sent,
# and prints "register HEX" for the 30 bytes of a register read. The printer answers the register
# read with bytes that Windows-1252 leaves undefined, which the binding must hand over unharmed.
# Usage: binding_cp1252.sh ECFSIM WORK_DIR -- COMMAND ARGS...
set -u
ecfsim=$1 work=$2
shift 3
here=$(cd "$(dirname "$0")" && pwd)
table=$here/cp1252_table.txt
mkdir -p "$work"
rm -f "$work/frames.hex" "$work/cp1252.out"
register=$'REG=\x80\x81\x8D\x8F\x90\x9D\xFF'
# The simulated printer fills the 30 bytes with blanks after the given data.
register_hex=$(printf '%s' "$register" | od -An -tx1 | tr -d ' \n')$(printf '20%.0s' $(seq 1 19))
"$here/with_sim.sh" "$ecfsim" --record "$work/frames.hex" --register-data "$register" -- \
  "$@" @DEVICE@ "$table" >"$work/cp1252.out" 2>&1
status=$?
cat "$work/cp1252.out"
((status == 0)) || { echo "FAIL: the program exited with $status"; exit 1; }
python3 "$here/check_cp1252_frames.py" "$table" "$work/frames.hex" "$work/cp1252.out" "$register_hex"
