#!/usr/bin/env bash
# The Python wheels, one per platform, each with its library in tamrisk.libs: built by Debian's
# python3-build from a copy of the binding's folder, without build isolation (nothing is
# fetched: the folder's own backend needs only the standard library). Debian's own python3 runs it,
# whichever python3 comes first in PATH.
set -euo pipefail
src=$TAMRISK_SOURCE/bindings/python
for plat in linux_x86_64 win32 win_amd64; do
  dir=$TAMRISK_STAGE/$plat
  mkdir -p "$dir/tamrisk.libs"
  cp "$src/tamrisk.py" "$src/tamrisk_build.py" "$src/pyproject.toml" "$src/README.md" "$dir/"
  case $plat in
    linux_x86_64) cp "$TAMRISK_NATIVE_LINUX" "$dir/tamrisk.libs/libtamrisk.so.4" ;;
    win32) cp "$TAMRISK_NATIVE_WIN32" "$dir/tamrisk.libs/Tamrisk.dll" ;;
    win_amd64) cp "$TAMRISK_NATIVE_WIN64" "$dir/tamrisk.libs/Tamrisk.dll" ;;
  esac
  "${TAMRISK_DEBIAN_PYTHON:-/usr/bin/python3}" -m build --wheel --no-isolation --skip-dependency-check "-Cplat=$plat" \
    --outdir "$TAMRISK_OUT" "$dir" >"$TAMRISK_STAGE/build-$plat.log" 2>&1 ||
    { cat "$TAMRISK_STAGE/build-$plat.log" >&2; exit 1; }
  echo "$TAMRISK_OUT/tamrisk-$TAMRISK_VERSION-py3-none-$plat.whl"
done
