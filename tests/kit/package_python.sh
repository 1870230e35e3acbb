#!/usr/bin/env bash
# The Python wheels as a user meets them: the linux_x86_64 one installed by pip into a new virtual
# environment of Debian's Python, from the file alone (--no-index: no package index is reached),
# then the README's example and the receipt example run on the fiscal simulated printer with
# nothing set, loading the wheel's own library; the Windows wheels' contents checked (the
# win32 one carries the i386 DLL, win_amd64 the x86-64 one).
# Usage: package_python.sh PACKAGES_DIR ECFSIM WORK_DIR
set -u
packages=$1 ecfsim=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
python=${TAMRISK_DEBIAN_PYTHON:-/usr/bin/python3}
version=$(head -n1 "$here/../../VERSION")
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The Windows wheels: the library of their platform, by the PE machine field.
source "$here/../wine/wine_prefix.sh"
for pair in win32:014c win_amd64:8664; do
  plat=${pair%%:*} machine=${pair#*:}
  wheel=$packages/tamrisk-$version-py3-none-$plat.whl
  [[ -f $wheel ]] || { fail "$wheel is missing"; continue; }
  mkdir -p "$work/$plat"
  (cd "$work/$plat" && "$python" -m zipfile -e "$wheel" .) || { fail "unzip $plat"; continue; }
  dll=$work/$plat/tamrisk.libs/Tamrisk.dll
  [[ $(pe_machine "$dll") == "$machine" ]] && echo "ok   $plat wheel: Tamrisk.dll, PE machine $machine" ||
    fail "$plat wheel: Tamrisk.dll has PE machine '$(pe_machine "$dll")', expected $machine"
  grep -qx "Tag: py3-none-$plat" "$work/$plat/tamrisk-$version.dist-info/WHEEL" ||
    fail "$plat wheel: its WHEEL file does not name the tag py3-none-$plat"
done

# The Linux wheel in a new virtual environment, offline.
"$python" -m venv "$work/venv" || { echo "FAIL: python3 -m venv (python3-venv)"; exit 1; }
env -u PIP_INDEX_URL -u PIP_FIND_LINKS "$work/venv/bin/pip" install --no-index --no-cache-dir \
  --disable-pip-version-check "$packages/tamrisk-$version-py3-none-linux_x86_64.whl" ||
  { echo "FAIL: pip install the wheel"; exit 1; }
site=$("$work/venv/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["platlib"])')
[[ -f $site/tamrisk.libs/libtamrisk.so.4 ]] || fail "the wheel did not install tamrisk.libs/libtamrisk.so.4"

# Nothing set: no TAMRISK_LIBRARY, no library path; run from a folder without the binding.
"$here/binding_readme.sh" extract python "$here/../../bindings/python/README.md" "$work/readme.py" ||
  exit 1
cp "$here/../../bindings/python/receipt.py" "$work/receipt.py"
unset TAMRISK_LIBRARY LD_LIBRARY_PATH PYTHONPATH
cd "$work"
"$here/binding_readme.sh" run "$ecfsim" -- "$here/package_loaded.sh" "^$site/tamrisk.libs/" -- \
  "$work/venv/bin/python" readme.py @DEVICE@ || fail "the README's example with the wheel"
"$here/binding_receipt.sh" "$ecfsim" "$work/receipt" -- "$here/package_loaded.sh" \
  "^$site/tamrisk.libs/" -- "$work/venv/bin/python" receipt.py @DEVICE@ || fail "receipt.py with the wheel"
# TAMRISK_LIBRARY still comes first.
out=$(TAMRISK_LIBRARY=$work/none/libtamrisk.so.4 "$work/venv/bin/python" receipt.py /dev/null 2>&1)
[[ $out == *"Tamrisk library $work/none/libtamrisk.so.4 not found at the path TAMRISK_LIBRARY gives"* ]] ||
  fail "TAMRISK_LIBRARY did not override the wheel's library: $out"
((failures == 0)) && echo "PASS: the Python wheels"
((failures == 0))
