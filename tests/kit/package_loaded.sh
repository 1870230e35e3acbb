#!/usr/bin/env bash
# Runs a command and checks which libtamrisk it loaded: every copy the dynamic loader initialised
# (LD_DEBUG=files, "calling init") must match PATTERN (an extended regular expression), and there
# must be one. So a package test shows that the package's own copy was used, not one that the
# system (an installed .deb) or the build tree would also have given.
# Usage: package_loaded.sh PATTERN -- COMMAND ARGS...
set -u
pattern=$1
shift 2
log=$(mktemp -d "${TMPDIR:-/tmp}/tamrisk-loaded.XXXXXX")
trap 'rm -rf "$log"' EXIT
LD_DEBUG=files LD_DEBUG_OUTPUT=$log/ld "$@"
status=$?
# The libraries initialised: any copy of libtamrisk, and whatever PATTERN names (a copy under
# another file name, such as the one JNA extracts).
loaded=$(cat "$log"/ld.* 2>/dev/null | sed -nE 's/.*calling init: ([^ ]*)$/\1/p' | sort -u |
  grep -E -e 'libtamrisk' -e "$pattern")
if [[ -z $loaded ]]; then
  echo "FAIL: no libtamrisk was loaded"; exit 1
fi
while IFS= read -r file; do
  if [[ ! $file =~ $pattern ]]; then
    echo "FAIL: loaded $file, not the package's copy ($pattern)"; exit 1
  fi
  echo "loaded the package's copy: $file"
done <<<"$loaded"
exit $status
