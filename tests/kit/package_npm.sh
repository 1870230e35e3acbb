#!/usr/bin/env bash
# The npm package as a user meets it: `npm install` of the tarball into an empty project (koffi
# comes from the npm registry or npm's cache), then the README's example (require('tamrisk')) and
# the receipt example run on the fiscal simulated printer with nothing set, loading the
# package's prebuilt library for linux-x64. The tarball carries the natives of every platform and
# declarations of the 55 exports that agree with the binding's prototypes.
# Usage: package_npm.sh PACKAGES_DIR ECFSIM WORK_DIR     Exit 77 when node or npm is missing.
set -u
packages=$1 ecfsim=$2 work=$3
for tool in node npm; do
  command -v $tool >/dev/null || { echo "SKIP: $tool not installed (nodejs, npm)"; exit 77; }
done
here=$(cd "$(dirname "$0")" && pwd)
version=$(head -n1 "$here/../../VERSION")
tarball=$packages/tamrisk-$version.tgz
rm -rf "$work"
mkdir -p "$work/project"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

contents=$(tar tzf "$tarball") || { echo "FAIL: $tarball"; exit 1; }
for f in package/tamrisk.js package/tamrisk.d.ts package/prebuilds/linux-x64/libtamrisk.so.4 \
         package/prebuilds/win32-ia32/Tamrisk.dll package/prebuilds/win32-x64/Tamrisk.dll; do
  grep -qx "$f" <<<"$contents" || fail "the tarball lacks $f"
done

cd "$work/project"
printf '{ "name": "till", "version": "1.0.0", "private": true }\n' >package.json
npm install "$tarball" --no-audit --no-fund --loglevel=error --prefer-offline ||
  { echo "FAIL: npm install $tarball"; exit 1; }
installed=$work/project/node_modules/tamrisk
# The declarations name the 55 exports the binding declares, with the same parameters.
node -e '
  const fs = require("fs");
  const { PROTOTYPES } = require("tamrisk");
  const dts = fs.readFileSync(process.argv[1], "utf8");
  const declared = [...dts.matchAll(/^  (ecf_\w+)\(([^)]*)\)/gm)].map(m => [m[1], m[2]]);
  const bound = PROTOTYPES.map(p => /(ecf_\w+)\((.*)\)/.exec(p)).map(m => [m[1],
    m[2] === "void" ? [] : m[2].split(",").map(a => /(\w+)\s*$/.exec(a)[1])]);
  let bad = declared.length !== 55 || bound.length !== 55;
  for (const [name, params] of bound) {
    const d = declared.find(x => x[0] === name);
    const names = d ? [...d[1].matchAll(/(\w+):/g)].map(m => m[1]) : null;
    const special = name === "ecf_VersaoDLL" || name === "ecf_LeRegistrador";
    if (!d || (!special && names.join() !== params.join())) { console.log("differs: " + name); bad = true; }
  }
  console.log(bad ? "declarations differ" : "ok   tamrisk.d.ts: the 55 exports");
  process.exit(bad ? 1 : 0);' "$installed/tamrisk.d.ts" || fail "the TypeScript declarations"

"$here/binding_readme.sh" extract js "$installed/README.md" "$work/project/readme.js" || exit 1
grep -q "require('tamrisk')" "$work/project/readme.js" || fail "the README's example does not start from the package"
cp "$installed/receipt.js" "$work/project/receipt.js"
sed -i "s#require('./tamrisk')#require('tamrisk')#" "$work/project/receipt.js"
unset TAMRISK_LIBRARY LD_LIBRARY_PATH NODE_PATH
loaded="^$installed/prebuilds/linux-x64/"
"$here/binding_readme.sh" run "$ecfsim" -- "$here/package_loaded.sh" "$loaded" -- \
  node readme.js @DEVICE@ || fail "the README's example with the npm package"
"$here/binding_receipt.sh" "$ecfsim" "$work/receipt" -- "$here/package_loaded.sh" "$loaded" -- \
  node receipt.js @DEVICE@ || fail "receipt.js with the npm package"
((failures == 0)) && echo "PASS: the npm package"
((failures == 0))
