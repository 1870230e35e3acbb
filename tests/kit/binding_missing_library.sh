#!/usr/bin/env bash
# Runs a binding's receipt example where the library cannot be loaded and checks what the user is
# told: exactly LINE (the one line every binding says: the file looked for, where, and how to
# name another), and a failing exit code, with no stack trace.
# Usage: binding_missing_library.sh LINE -- COMMAND ARGS...   (the caller hides the library;
#        "@DEVICE@" in the command becomes a device that is never reached)
set -u
line=$1
shift 2
command=()
for arg in "$@"; do command+=("${arg//@DEVICE@//dev/null}"); done
output=$("${command[@]}" 2>&1)
status=$?
if ((status == 0)) || [[ $output != "$line" ]]; then
  echo "FAIL: with the library missing, expected exactly this line and an exit code not 0:"
  echo "  $line"
  echo "got exit code $status and:"
  printf '%s\n' "$output"
  exit 1
fi
echo "PASS: missing library: $output"
