#!/usr/bin/env bash
# VERSION is the one place that knows the version: the build and the packages take it from there,
# and every file that must repeat it by hand says the same (the Debian changelog's newest entry,
# the Python binding's build backend, the Node.js binding's package files).
# Usage: check_version.sh SOURCE_DIR
set -u
root=$1
version=$(head -n1 "$root/VERSION")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "FAIL: VERSION holds '$version', not N.N.N"; exit 1; }
failures=0
same() {  # same WHAT FOUND
  if [[ $2 == "$version" ]]; then
    echo "ok   $1: $2"
  else
    echo "FAIL $1 says '$2', VERSION says $version"; failures=$((failures + 1))
  fi
}
same "cmake/package/changelog" "$(sed -nE '1s/^tamrisk \(([^)]*)\).*/\1/p' "$root/cmake/package/changelog")"
same "bindings/python/tamrisk_build.py" \
  "$(sed -nE 's/^VERSION = "([^"]*)"/\1/p' "$root/bindings/python/tamrisk_build.py")"
for f in package.json package-lock.json; do
  same "bindings/nodejs/$f" "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["version"])' \
    "$root/bindings/nodejs/$f")"
done
same "bindings/nodejs/package-lock.json (root package)" \
  "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["packages"][""]["version"])' \
    "$root/bindings/nodejs/package-lock.json")"
# Nothing else in the sources spells the version out (the packages get it from VERSION; the
# documents' examples may).
others=$(cd "$root" && git grep -nF "$version" -- ':!VERSION' ':!cmake/package/changelog' \
  ':!bindings/python/tamrisk_build.py' ':!bindings/nodejs/package.json' \
  ':!bindings/nodejs/package-lock.json' ':!tests/' ':!*.md' 2>/dev/null |
  grep -v -e 'POM/4\.0\.0' -e 'maven-4\.0\.0' -e '<modelVersion>4\.0\.0<')  # the POM format's own
if [[ -n $others ]]; then
  echo "FAIL: the version written out elsewhere (take it from VERSION):"; echo "$others"
  failures=$((failures + 1))
fi
((failures == 0)) && echo "PASS: every file says $version"
((failures == 0))
