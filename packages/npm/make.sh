#!/usr/bin/env bash
# The npm package: the binding, its TypeScript declarations written from the header, and the
# prebuilt library of each platform under prebuilds/PLATFORM-ARCH (as process.platform and
# process.arch name them), which tamrisk.js picks at run time; koffi is its one dependency.
# Packed by `npm pack`, which fetches nothing.
set -euo pipefail
src=$TAMRISK_SOURCE/bindings/nodejs
dir=$TAMRISK_STAGE/package
mkdir -p "$dir/prebuilds/linux-x64" "$dir/prebuilds/win32-ia32" "$dir/prebuilds/win32-x64"
cp "$src/tamrisk.js" "$src/receipt.js" "$src/README.md" "$TAMRISK_SOURCE/LICENSE" "$dir/"
cp "$TAMRISK_NATIVE_LINUX" "$dir/prebuilds/linux-x64/libtamrisk.so.4"
cp "$TAMRISK_NATIVE_WIN32" "$dir/prebuilds/win32-ia32/Tamrisk.dll"
cp "$TAMRISK_NATIVE_WIN64" "$dir/prebuilds/win32-x64/Tamrisk.dll"
python3 "$TAMRISK_SOURCE/packages/npm/make_dts.py" "$TAMRISK_SOURCE/include/tamrisk.h" \
  "$dir/tamrisk.d.ts"
# The binding's package.json, made publishable: the version from VERSION, the declarations, the
# files packed, the platforms it has natives for.
python3 - "$src/package.json" "$dir/package.json" "$TAMRISK_VERSION" <<'PY'
import json, sys
package = json.load(open(sys.argv[1]))
package.pop("private", None)
package.pop("scripts", None)
package.update({
    "version": sys.argv[3],
    "types": "tamrisk.d.ts",
    "files": ["tamrisk.js", "tamrisk.d.ts", "receipt.js", "prebuilds/", "README.md", "LICENSE"],
    "os": ["linux", "win32"],
    "cpu": ["x64", "ia32"],
})
with open(sys.argv[2], "w") as f:
    json.dump(package, f, indent=2)
    f.write("\n")
PY
(cd "$TAMRISK_STAGE" && npm pack --pack-destination "$TAMRISK_OUT" "$dir" --loglevel=error \
   --cache "$TAMRISK_STAGE/npm-cache" >"$TAMRISK_STAGE/pack.log") ||
  { cat "$TAMRISK_STAGE/pack.log" >&2; exit 1; }
echo "$TAMRISK_OUT/tamrisk-$TAMRISK_VERSION.tgz"
