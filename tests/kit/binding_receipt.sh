#!/usr/bin/env bash
# Runs a binding's receipt example against the fiscal simulated printer (which refuses what a
# fiscal printer refuses) and checks its paper roll: the receipt was closed, its two accented
# descriptions were printed in Windows-1252, and the change of 20,00 paid for 19,90 was given.
# The roll file shows the printed bytes decoded from Windows-1252 as UTF-8: a description sent in
# UTF-8 would read "CAFÃ‰" there, so finding "CAFÉ" proves the byte C9 went out.
# Usage: binding_receipt.sh ECFSIM WORK_DIR -- COMMAND ARGS...   ("@DEVICE@" names the printer)
set -u
ecfsim=$1 work=$2
shift 3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
roll=$work/roll.txt
rm -f "$roll"
"$here/with_sim.sh" "$ecfsim" --fiscal --roll "$roll" -- "$@" ||
  { echo "FAIL: the receipt example exited with $?"; exit 1; }
failures=0
check() {
  LC_ALL=C grep -qa -- "$2" "$roll" || { echo "FAIL: the roll lacks $1"; failures=$((failures + 1)); }
}
check "the closed receipt" "RECEIPT 000001 CLOSED"
check "CAFÉ in Windows-1252" "CAFÉ TORRADO 500G"
check "AÇÚCAR in Windows-1252" "AÇÚCAR REFINADO 1KG"
check "the change" "CHANGE .*0,10"
if ((failures)); then
  cat -v "$roll"
  exit 1
fi
echo "PASS: the receipt closed on the roll"
