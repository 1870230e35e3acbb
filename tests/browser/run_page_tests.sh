#!/usr/bin/env bash
# The simulated printer's page in headless Chromium (page_test.js): against ecfsim on Linux, or
# against ecfsim.exe under Wine (the i686 or x86_64 build), with the Linux driver as the caller.
# Installs puppeteer-core and koffi as package-lock.json pins them (npm ci, into NODE_DIR, once
# for every run that shares it); puppeteer-core downloads no browser: the system's Chromium runs.
#
# Usage: run_page_tests.sh --node-dir DIR --work DIR --artefacts DIR --library LIBTAMRISK
#                          --chromium PATH (--ecfsim PATH | --build WINDOWS_BUILD --arch ARCH)
# Exit 0: all passed; 1: a test failed; 77: cannot run here (ctest shows a skip).
set -u
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
node_dir= work= artefacts= library= chromium= ecfsim= build= arch=
while (($#)); do
  case $1 in
    --node-dir) node_dir=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --artefacts) artefacts=$2; shift 2 ;;
    --library) library=$2; shift 2 ;;
    --chromium) chromium=$2; shift 2 ;;
    --ecfsim) ecfsim=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
for v in node_dir work artefacts library ecfsim build; do
  [[ -n ${!v} ]] && printf -v "$v" '%s' "$(realpath -m "${!v}")"
done

# In CI every tool is installed by scripts/install-deps.sh: a missing one fails there.
skip() {
  if [[ ${CI:-} == true ]]; then echo "FAIL: $*"; exit 1; fi
  echo "SKIP: $*"
  exit 77
}
for tool in node npm flock; do
  command -v $tool >/dev/null || skip "$tool is not installed (scripts/install-deps.sh)"
done
[[ -x $chromium ]] || skip "Chromium is not installed (apt-get install chromium)"

# The dependencies, once per lock file.
mkdir -p "$node_dir" || exit 1
(
  flock 9
  if ! cmp -s "$here/package-lock.json" "$node_dir/package-lock.json" ||
     [[ ! -d $node_dir/node_modules/puppeteer-core ]]; then
    cp "$here/package.json" "$here/package-lock.json" "$node_dir/" &&
      (cd "$node_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) ||
      { echo "FAIL: npm ci"; rm -f "$node_dir/package-lock.json"; exit 1; }
  fi
) 9>"$node_dir.lock" || exit 1

rm -rf "$work"
mkdir -p "$work/binding" || exit 1
# The binding beside the test's own node_modules, where its require('koffi') finds koffi.
cp "$source_dir/bindings/nodejs/tamrisk.js" "$work/binding/" || exit 1
export NODE_PATH=$node_dir/node_modules
export TAMRISK_LIBRARY=$library
export PAGE_TEST_CHROMIUM=$chromium PAGE_TEST_WORK=$work PAGE_TEST_ARTEFACTS=$artefacts

if [[ -n $ecfsim ]]; then
  export PAGE_TEST_ECFSIM="[\"$ecfsim\"]" PAGE_TEST_NAME=linux
  exec node --test --test-reporter=spec "$here/page_test.js"
fi

# Under Wine: ecfsim.exe listens on a TCP port, as the Windows rehearsal has it.
source "$source_dir/tests/wine/wine_prefix.sh"
wine_use_arch "$arch" "$build"
wine_require "$build/ecfsim.exe"
run=$work/wine
mkdir -p "$run" || exit 1
trap wine_stop EXIT
wine_start "$run" || exit 1
cp "$build/ecfsim.exe" "$run/" || exit 1
# Wine's own services start with the first program, and keep the files it had open: started here,
# they hold none of the test's.
timeout 120 "$WINE" cmd /c exit </dev/null >/dev/null 2>&1
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export PAGE_TEST_ECFSIM="[\"$WINE\", \"./ecfsim.exe\"]" PAGE_TEST_CWD=$run
export PAGE_TEST_LISTEN=$port PAGE_TEST_NAME=wine-$arch PAGE_TEST_STATUSES=200
node --test --test-reporter=spec "$here/page_test.js"
