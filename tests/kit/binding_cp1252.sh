#!/usr/bin/env bash
# Runs a binding's Windows-1252 test program against the simulated printer and checks the frames
# it sent. The program is called as COMMAND... DEVICE TABLE [TEXT]; it sells every character of
# the table as item descriptions, checks that texts outside Windows-1252 are refused before
# anything is sent, and prints "register HEX" for the 30 bytes of a register read. The printer
# answers the register read with bytes that Windows-1252 leaves undefined, which the binding must
# hand over unharmed.
# With --strings the program also sells, as the language's plain string type, a description
# written in its UTF-8 source file and the TEXT given on its command line; it runs twice, under a
# UTF-8 locale and under LC_ALL=C (where no code page of the runtime may change the bytes).
# --c-locale-loses-arguments: under LC_ALL=C the runtime itself cannot decode a command line
# that is not ASCII (Java before 18); the argument must then be refused, never sent.
# Usage: binding_cp1252.sh ECFSIM WORK_DIR [--strings] [--c-locale-loses-arguments] -- COMMAND...
set -u
ecfsim=$1 work=$2
shift 2
strings=0 c_loses=0
while [[ $1 != -- ]]; do
  case $1 in
    --strings) strings=1 ;;
    --c-locale-loses-arguments) c_loses=1 ;;
  esac
  shift
done
shift
here=$(cd "$(dirname "$0")" && pwd)
table=$here/cp1252_table.txt
# The description given on the command line, in UTF-8 (upper-case accents included: their second
# UTF-8 byte is where a byte-for-character reading turns into a control character).
text='PÃO DE AÇÚCAR ÉÇÕ £ Œ ñ'
register=$'REG=\x80\x81\x8D\x8F\x90\x9D\xFF'
# The simulated printer fills the 30 bytes with blanks after the given data.
register_hex=$(printf '%s' "$register" | od -An -tx1 | tr -d ' \n')$(printf '20%.0s' $(seq 1 19))
locales=("")
((strings)) && locales=(C.UTF-8 C)
failures=0
for locale in "${locales[@]}"; do
  run=$work${locale:+/$locale}
  mkdir -p "$run"
  rm -f "$run/frames.hex" "$run/cp1252.out"
  args=() check=()
  if ((strings)); then
    args=("$text") check=(--text "$text")
    [[ $locale == C ]] && ((c_loses)) && check+=(--argument-refused)
    echo "== LC_ALL=$locale"
  fi
  env ${locale:+LC_ALL=$locale} "$here/with_sim.sh" "$ecfsim" --record "$run/frames.hex" \
    --register-data "$register" -- "$@" @DEVICE@ "$table" "${args[@]}" >"$run/cp1252.out" 2>&1
  status=$?
  cat "$run/cp1252.out"
  if ((status != 0)); then
    echo "FAIL: the program exited with $status"; failures=$((failures + 1)); continue
  fi
  python3 "$here/check_cp1252_frames.py" "$table" "$run/frames.hex" "$run/cp1252.out" \
    "$register_hex" "${check[@]}" || failures=$((failures + 1))
done
((failures == 0))
