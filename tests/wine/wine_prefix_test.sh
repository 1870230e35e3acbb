#!/usr/bin/env bash
# The decisions of wine_prefix.sh that every Wine runner relies on, with stand-in loaders (no Wine
# runs): when 32-bit Wine counts as usable (the probe, its time limit, its remembered answer),
# which files pass as an architecture's, and which program output proves the architecture.
# Usage: wine_prefix_test.sh WORK_DIR
set -u
work=$1
# The CI rule is tried by the cases that set CI themselves.
unset CI
rm -rf "$work"
mkdir -p "$work/bin" "$work/build" || exit 1
failures=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ $2 == "$3" ]]; then echo "ok   $1"; else echo "FAIL $1: expected '$2', got '$3'"; failures=$((failures + 1)); fi
}

# A PE file of the machine given: "MZ", the header offset at 60, "PE\0\0" and the machine field.
pe() { { printf 'MZ'; head -c 58 /dev/zero; printf '\x40\x00\x00\x00'; printf 'PE\0\0'; printf "$2"; } >"$1"; }
pe "$work/build/i686.exe" '\x4c\x01'
pe "$work/build/x86_64.dll" '\x64\x86'
pe "$work/build/tamrisk_wine_probe.exe" '\x4c\x01'

# Stand-ins. wine64 sets a prefix up with its 32-bit side, as the real one does when the 32-bit
# loader is beside it; the server does nothing; the 32-bit loader cannot start without that side
# (as the real one fails to load kernel32.dll), else does what $FAKE_WINE32 says.
cat >"$work/bin/wine64" <<'SH'
#!/bin/sh
[ "$1" = wineboot ] && mkdir -p "$WINEPREFIX/drive_c/windows/syswow64"
exit 0
SH
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
cat >"$work/bin/wine" <<'SH'
#!/bin/sh
[ -d "$WINEPREFIX/drive_c/windows/syswow64" ] || { echo "wine: could not load kernel32.dll, status c0000135" >&2; exit 1; }
case $FAKE_WINE32 in
  works) echo "ARCH i686 pointer=4 program=i686" ;;
  hangs) sleep 30 ;;
  wrong) echo "ARCH x86_64 pointer=8 program=x86_64" ;;
  fails) echo "wine: could not load kernel32.dll" >&2; exit 1 ;;
esac
SH
chmod +x "$work/bin/"*
export TAMRISK_WINE32=$work/bin/wine TAMRISK_WINE64=$work/bin/wine64
export TAMRISK_WINESERVER=$work/bin/wineserver TAMRISK_WINE32_PROBE_SECONDS=1 TMPDIR=$work

# require ARCH BEHAVIOUR FILE...: the exit code and first line of wine_require in a subshell.
require() {
  local arch=$1 how=$2 out rc
  shift 2
  out=$(FAKE_WINE32=$how bash -c 'source "$0"; wine_use_arch "$1" "$2"; shift 2; wine_require "$@"; echo ready' \
    "$(dirname "$0")/wine_prefix.sh" "$arch" "$work/build" "$@" 2>&1)
  rc=$?
  printf '%s %s' "$rc" "$(head -n1 <<<"$out")"
}

export TAMRISK_WINE32_PROBE_CACHE=$work/cache
for case in "works|0 ready" "hangs|77 SKIP: 32-bit Wine cannot run on this machine: a 32-bit program did not finish within 1 s under $work/bin/wine" \
            "wrong|77 SKIP: 32-bit Wine cannot run on this machine: a 32-bit program failed under $work/bin/wine (exit 0): " \
            "fails|77 SKIP: 32-bit Wine cannot run on this machine: a 32-bit program failed under $work/bin/wine (exit 1): wine: could not load kernel32.dll "; do
  rm -f "$work/cache"
  check "probe: 32-bit loader ${case%%|*}" "${case#*|}" "$(require i686 "${case%%|*}" "$work/build/i686.exe")"
done
# The answer is remembered: a loader that hung is not waited for again until the cache goes.
rm -f "$work/cache"
require i686 hangs >/dev/null
got=$(require i686 works)
check "probe: the remembered answer is used" "77" "${got%% *}"
[[ $got == *"found earlier"* ]] || { echo "FAIL probe: the skip does not say the answer was remembered"; failures=$((failures + 1)); }
rm -f "$work/cache"
check "probe: a new probe after the cache is removed" "0 ready" "$(require i686 works)"

# In CI an i686 run may not skip: what would be a skip fails the run; x86_64 skips stay skips.
rm -f "$work/cache"
check "CI: an i686 run that cannot run 32-bit Wine fails" "1" "$(CI=true require i686 fails | cut -d' ' -f1)"
check "CI: an i686 run with a missing file fails" "1 FAIL: an i686 test may not be skipped in CI: $work/build/none.exe is missing: cmake --preset win32 && cmake --build --preset win32" \
  "$(CI=true require i686 works "$work/build/none.exe")"
rm -f "$work/cache"
check "CI: a working 32-bit Wine runs" "0 ready" "$(CI=true require i686 works)"
check "CI: an x86_64 skip stays a skip" "77" "$(CI=true require x86_64 works "$work/build/none.exe" | cut -d' ' -f1)"

# Files of the wrong architecture fail the run; the x86_64 side never probes 32-bit Wine.
check "x86_64 file in an i686 run" "1 FAIL: $work/build/x86_64.dll is not an i686 file (PE machine 8664)" \
  "$(require i686 works "$work/build/x86_64.dll")"
check "x86_64 run with a hanging 32-bit loader" "0 ready" "$(require x86_64 hangs "$work/build/x86_64.dll")"
check "missing file skips" "77 SKIP: $work/build/none.exe is missing: cmake --preset win32 && cmake --build --preset win32" \
  "$(require i686 works "$work/build/none.exe")"

# A run's prefix is a copy of the template: what Wine writes in place (its registry files) must
# not reach the template, while the system folders may be shared.
mkdir -p "$work/tmpl/drive_c/windows/system32" && echo base >"$work/tmpl/system.reg" && echo dll >"$work/tmpl/drive_c/windows/system32/a.dll"
bash -c 'source "$0"; wine_copy_prefix "$1" "$2"' "$(dirname "$0")/wine_prefix.sh" "$work/tmpl" "$work/copy"
echo '"COM9"="tcp://127.0.0.1:1"' >>"$work/copy/system.reg"
check "prefix copy: a registry write in place leaves the template as it was" "base" "$(cat "$work/tmpl/system.reg")"
check "prefix copy: the copy has the write" "2" "$(wc -l <"$work/copy/system.reg" | tr -d ' ')"
check "prefix copy: the system folder's files are shared" "$(stat -c %i "$work/tmpl/drive_c/windows/system32/a.dll")" \
  "$(stat -c %i "$work/copy/drive_c/windows/system32/a.dll")"

# The ARCH line a program prints against the architecture under test.
arch_check() {
  printf '%b' "$3" >"$work/out.txt"
  bash -c 'source "$0"; wine_use_arch "$1" x; wine_check_arch "$2" >/dev/null' \
    "$(dirname "$0")/wine_prefix.sh" "$1" "$2" "$work/out.txt"
  echo $?
}
while IFS='|' read -r arch output want; do
  check "ARCH check: $arch run prints '$output'" "$want" "$(arch_check "$arch" "$work/out.txt" "$output")"
done <<'TABLE'
i686|ARCH i686 pointer=4 Tamrisk.dll=i686\r\nPASS\n|0
x86_64|ARCH x86_64 pointer=8 Tamrisk.dll=x86_64\n|0
i686|ARCH x86_64 pointer=8 Tamrisk.dll=x86_64\n|1
i686|PASS: 3 call(s), 0 failure(s)\n|1
x86_64|ARCH x86_640 pointer=8\n|1
TABLE

((failures == 0)) && { rm -rf "$work"; echo "PASS"; exit 0; }
exit 1
