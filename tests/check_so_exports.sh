#!/usr/bin/env bash
# Checks that libtamrisk.so exports exactly the ecf_ functions of the public header, and nothing
# else (no C++ or runtime symbols leak out of it).
# Usage: check_so_exports.sh LIBRARY HEADER
set -u
lib=$1
header=$2
wanted=$(grep -oE '\becf_[A-Za-z0-9_]+[[:space:]]*\(' "$header" | tr -d '( \t' | sort -u)
exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWwDdBbRrVv]$/ {print $3}' | sed 's/@.*//' | sort -u)
if [[ "$wanted" != "$exported" ]]; then
  echo "FAIL: exports differ from the header (< header, > library):"
  diff <(echo "$wanted") <(echo "$exported")
  exit 1
fi
echo "OK: $(echo "$exported" | wc -l) ecf_ exports and nothing else"
