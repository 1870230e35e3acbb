#!/usr/bin/env bash
# Runs a binding's receipt example where the library cannot be loaded and checks what the user is
# told: one line that names the file looked for (PATTERN, an extended regular expression) and says
# it was not found, and a failing exit code, with no stack trace.
# Usage: binding_missing_library.sh PATTERN -- COMMAND ARGS...   (the caller hides the library)
set -u
pattern=$1
shift 2
output=$("$@" /dev/null 2>&1)
status=$?
lines=$(printf '%s\n' "$output" | grep -c .)
if ((status == 0)) || ((lines != 1)) || ! grep -qE -- "$pattern" <<<"$output" ||
   ! grep -q "not found\|cannot open" <<<"$output"; then
  echo "FAIL: with the library missing, expected one line matching '$pattern', exit code not 0;"
  echo "got exit code $status and:"
  printf '%s\n' "$output"
  exit 1
fi
echo "PASS: missing library: $output"
