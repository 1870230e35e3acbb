#!/usr/bin/env bash
# Runs Debian's package checker on the package that package_deb built: no error and no warning
# may remain, but those the package overrides with a reason (cmake/package/lintian-overrides).
# Usage: package_lintian.sh PACKAGE_DIR
set -u
packages=$1
command -v lintian >/dev/null ||
  { echo "FAIL: lintian is not installed (scripts/install-deps.sh installs it)"; exit 1; }
deb=$(ls "$packages"/tamrisk_*.deb 2>/dev/null | head -n1)
[[ -f $deb ]] || { echo "FAIL: no package in $packages (package_deb builds it)"; exit 1; }
report=$(lintian --no-tag-display-limit "$deb" 2>&1)
echo "$report"
if grep -q '^[EW]: ' <<<"$report"; then
  echo "FAIL: lintian reports errors or warnings"
  exit 1
fi
echo "PASS: lintian finds no error and no warning (but those overridden) in $deb"
