#!/usr/bin/env bash
# Builds the packages each ecosystem installs from, out of the three builds (linux, win32, win64),
# offline, with the version that VERSION gives:
#   python   tamrisk-V-py3-none-{linux_x86_64,win32,win_amd64}.whl   (one wheel per platform)
#   npm      tamrisk-V.tgz            prebuilt natives for linux-x64, win32-ia32, win32-x64
#   nuget    Tamrisk.V.nupkg          runtimes/{win-x86,win-x64,linux-x64}/native, the assembly
#   java     tamrisk-V.jar, tamrisk-V.pom   JNA's layout for natives
#   lazarus  tamrisk-lazarus-V.zip    the Lazarus package (.lpk) with the unit and the natives
#   msi      tamrisk-V-x86.msi        the Windows installer of the 32-bit build (the product)
# Usage: packages/make.sh [--linux DIR] [--win32 DIR] [--win64 DIR] --out DIR KIND...|all
#   The build folders default to build/linux, build/win32 and build/win64 of the sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux=$root/build/linux win32=$root/build/win32 win64=$root/build/win64 out=
kinds=()
while (($#)); do
  case $1 in
    --linux) linux=$2; shift 2 ;;
    --win32) win32=$2; shift 2 ;;
    --win64) win64=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    all) kinds+=(python npm nuget java lazarus msi); shift ;;
    python | npm | nuget | java | lazarus | msi) kinds+=("$1"); shift ;;
    *) echo "packages/make.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -n $out && ${#kinds[@]} -gt 0 ]] || { sed -n 2,12p "$0" >&2; exit 2; }

export TAMRISK_SOURCE=$root
export TAMRISK_VERSION
TAMRISK_VERSION=$(head -n1 "$root/VERSION")
mkdir -p "$out"
export TAMRISK_OUT
TAMRISK_OUT=$(cd "$out" && pwd)
stage=$(mktemp -d "${TMPDIR:-/tmp}/tamrisk-packages.XXXXXX")
trap 'rm -rf "$stage"' EXIT

# The natives every package carries: the Linux library stripped of its debug information (as the
# .deb's), the two Windows DLLs as built (their debug sections are already apart).
need() { [[ -f $1 ]] || { echo "packages/make.sh: $1 is missing ($2)" >&2; exit 1; }; }
need "$linux/driver/libtamrisk.so.4" "cmake --build --preset linux"
need "$win32/Tamrisk.dll" "cmake --build --preset win32"
need "$win64/Tamrisk.dll" "cmake --build --preset win64"
mkdir -p "$stage/native"
strip --strip-unneeded -o "$stage/native/libtamrisk.so.4" "$(readlink -f "$linux/driver/libtamrisk.so.4")"
export TAMRISK_NATIVE_LINUX=$stage/native/libtamrisk.so.4
export TAMRISK_NATIVE_WIN32=$win32/Tamrisk.dll TAMRISK_NATIVE_WIN64=$win64/Tamrisk.dll
export TAMRISK_WIN32_BUILD=$win32

for kind in "${kinds[@]}"; do
  echo "== $kind"
  mkdir -p "$stage/$kind"
  TAMRISK_STAGE=$stage/$kind "$root/packages/$kind/make.sh"
done
