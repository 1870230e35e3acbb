# Sourced by the Wine runners: the Wine loader of the architecture under test, its server, the
# check that 32-bit Wine can run here at all, and a fresh prefix for each run.
# Set wine_wrap to a command that every Wine process must run under (or leave it empty).
#
# A runner takes the Windows build tree and its architecture (--build DIR --arch i686|x86_64;
# --win64 DIR stands for --build DIR --arch x86_64), then calls
#   wine_use_arch ARCH BUILD   the loader for ARCH: wine (32-bit) for i686, wine64 for x86_64
#   wine_require FILE...       skips (exit 77) unless that loader runs here and the files exist
#   wine_start RUN_DIR / wine_stop
#   wine_check_arch FILE       fails unless the program's output FILE names the loaded
#                              architecture (the ARCH line every Windows test program prints)

WINE32=${TAMRISK_WINE32:-/usr/lib/wine/wine}
WINE64=${TAMRISK_WINE64:-/usr/lib/wine/wine64}
WINE=$WINE64
WINESERVER=${TAMRISK_WINESERVER:-/usr/lib/wine/wineserver}
wine_arch=x86_64
wine_build=
wine_wrap=()

# In CI (CI=true) the 32-bit product must be tested: scripts/install-deps.sh makes 32-bit Wine run
# on every machine, so an i686 run that would skip fails instead. Elsewhere a skip says why.
skip() {
  if [[ $wine_arch == i686 && ${CI:-} == true ]]; then
    echo "FAIL: an i686 test may not be skipped in CI: $*"
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}

# wine_use_arch ARCH BUILD: the Wine loader and the build tree the run uses.
wine_use_arch() {
  wine_arch=$1 wine_build=$2
  case $wine_arch in
    i686) WINE=$WINE32 ;;
    x86_64) WINE=$WINE64 ;;
    *) echo "unknown architecture '$wine_arch' (i686 or x86_64)" >&2; exit 2 ;;
  esac
}

# The PE machine field of a Windows file: 014c (i686) or 8664 (x86_64).
pe_machine() {
  local offset
  offset=$(od -An -t u4 -j 60 -N 4 "$1" 2>/dev/null | tr -d ' ') || return 1
  [[ -n $offset ]] || return 1
  od -An -t x2 -j $((offset + 4)) -N 2 "$1" 2>/dev/null | tr -d ' '
}

arch_machine() { case $1 in i686) echo 014c ;; x86_64) echo 8664 ;; esac; }

# wine32_probe: whether 32-bit Wine runs a program here within a bounded time. The probe program
# of the i686 build prints its pointer size; it runs in a small prefix of its own. The answer is
# kept for the machine's boot and the installed loader (TAMRISK_WINE32_PROBE_CACHE), since a
# loader that hangs would otherwise cost every runner its time limit.
# Prints the reason on failure.
wine32_probe() {
  local probe=$wine_build/tamrisk_wine_probe.exe
  local limit=${TAMRISK_WINE32_PROBE_SECONDS:-30}
  local cache=${TAMRISK_WINE32_PROBE_CACHE:-${TMPDIR:-/tmp}/tamrisk-wine32-probe.$(id -u)}
  local key answer dir out rc
  [[ -f $probe ]] || { echo "$probe is missing: cmake --preset win32 && cmake --build --preset win32"; return 1; }
  key="$(cat /proc/sys/kernel/random/boot_id 2>/dev/null) $(stat -Lc '%Y %s' "$WINE32") $limit"
  if [[ -f $cache ]] && [[ $(head -n1 "$cache") == "$key" ]]; then
    answer=$(sed -n 2p "$cache")
    [[ $answer == ok ]] && return 0
    echo "$answer (found earlier; remove $cache to probe again)"
    return 1
  fi
  dir=$(mktemp -d "${TMPDIR:-/tmp}/tamrisk-wine32-probe.XXXXXX") || return 1
  (
    export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY WAYLAND_DISPLAY
    # The prefix needs its 32-bit side (syswow64), which only the full wine64 sets up: a prefix
    # made by the wine64-only loader has none, and every 32-bit program then fails to find
    # kernel32.dll. It is a copy of the i686 runs' template, which the probe thus makes first.
    local tmpl
    if tmpl=$(wine_prefix_template "$WINE64" 2>/dev/null); then
      wine_copy_prefix "$tmpl" "$WINEPREFIX"
    else
      timeout 600 "$WINE64" wineboot -i >/dev/null 2>&1
    fi
    cp "$probe" "$dir/" && cd "$dir" &&
      timeout -k 5 "$limit" "$WINE32" ./tamrisk_wine_probe.exe >"$dir/out" 2>"$dir/err"
    echo $? >"$dir/rc"
    "$WINESERVER" -k >/dev/null 2>&1
  )
  rc=$(cat "$dir/rc" 2>/dev/null)
  out=$(tr -d '\r' <"$dir/out" 2>/dev/null)
  if [[ ! -d $dir/prefix/drive_c/windows/syswow64 ]]; then
    answer="the probe's prefix has no 32-bit side (no drive_c/windows/syswow64 after $WINE64 wineboot -i)"
  elif [[ $rc == 0 && $out == *"ARCH i686 pointer=4"* ]]; then
    answer=ok
  elif [[ $rc == 124 || $rc == 137 ]]; then
    answer="a 32-bit program did not finish within $limit s under $WINE32"
  else
    answer="a 32-bit program failed under $WINE32 (exit $rc): $(head -c 300 "$dir/err" | tr '\n' ' ')"
  fi
  rm -rf "$dir"
  printf '%s\n%s\n' "$key" "$answer" >"$cache" 2>/dev/null
  [[ $answer == ok ]] && return 0
  echo "$answer"
  return 1
}

# wine_require FILE...: skips the run unless the loader of the architecture and these files of the
# Windows build are there, and for i686 unless 32-bit Wine runs programs on this machine.
wine_require() {
  local f why
  if [[ $wine_arch == i686 ]]; then
    [[ -x $WINE32 ]] ||
      skip "32-bit Wine cannot run on this machine: $WINE32 is missing (scripts/install-deps.sh installs wine32:i386)"
  else
    [[ -x $WINE64 ]] || skip "wine64 is not installed (apt-get install wine64)"
  fi
  [[ -x $WINESERVER ]] || skip "$WINESERVER is missing (apt-get install wine)"
  for f in "$@"; do
    [[ -f $f ]] || skip "$f is missing: cmake --preset $(wine_preset) && cmake --build --preset $(wine_preset)"
    case $f in
      *.exe | *.dll | *.DLL)
        [[ $(pe_machine "$f") == "$(arch_machine "$wine_arch")" ]] ||
          { echo "FAIL: $f is not an $wine_arch file (PE machine $(pe_machine "$f"))"; exit 1; } ;;
    esac
  done
  if [[ $wine_arch == i686 ]] && ! why=$(wine32_probe); then
    skip "32-bit Wine cannot run on this machine: $why"
  fi
}

wine_preset() { [[ $wine_arch == i686 ]] && echo win32 || echo win64; }

# wine64_only_loader DIR: a copy of the wine64 loader in DIR whose prefixes never start 32-bit
# programs. wine64 starts the 32-bit loader found beside itself while it sets a prefix up; where
# that loader is installed but cannot run (or only slowly, through an emulator), every new
# prefix would wait on it. The x86_64 runs need no 32-bit side. Sets wine64_only (or leaves it
# as wine64 itself where the installation is laid out otherwise).
wine64_only=
wine64_only_loader() {
  local lib
  wine64_only=$WINE64
  lib=$(dirname "$WINE64")
  [[ -n ${TAMRISK_WINE64:-} ]] && return 0
  [[ -x $lib/wine64 && -d $lib/../x86_64-linux-gnu/wine ]] || return 0
  mkdir -p "$1/wine64-only/lib/wine" || return 1
  cp "$lib/wine64" "$1/wine64-only/lib/wine/" || return 1
  ln -sfn "$(cd "$lib/../x86_64-linux-gnu" && pwd)" "$1/wine64-only/lib/x86_64-linux-gnu"
  ln -sfn "$(cd "$lib/../../share" && pwd)" "$1/wine64-only/share"
  ln -sfn "$WINESERVER" "$1/wine64-only/lib/wine/wineserver"
  wine64_only=$1/wine64-only/lib/wine/wine64
}

# wine_prefix_template BOOT: a prefix set up once by BOOT (wineboot -i) and kept beside the
# Windows build, $wine_build/wine-prefix-template, for as long as the installed Wine stays the
# same. Setting a prefix up takes a minute or more where 32-bit Wine runs under an emulator; a
# copy of the template takes a second. Prints the template's prefix folder.
wine_prefix_template() {
  local boot=$1 tmpl=${TAMRISK_WINE_TEMPLATE:-} key
  # Wine takes only an absolute prefix path.
  [[ -n $tmpl ]] || tmpl=$(cd "$wine_build" 2>/dev/null && pwd)/wine-prefix-template || return 1
  key="$wine_arch $(stat -Lc '%Y %s' "$WINE64" "$WINE32" "$WINESERVER" 2>/dev/null | tr '\n' ' ')"
  if [[ ! -f $tmpl/key || $(cat "$tmpl/key") != "$key" || ! -d $tmpl/prefix ]]; then
    rm -rf "$tmpl.new" && mkdir -p "$tmpl.new" || return 1
    # Its own server: the template is complete on disk once that server has ended.
    if ! (export WINEPREFIX=$tmpl.new/prefix &&
          timeout 600 "$boot" wineboot -i >"$tmpl.new/wineboot.log" 2>&1 &&
          timeout 120 "$WINESERVER" -w); then
      (export WINEPREFIX=$tmpl.new/prefix; "$WINESERVER" -k >/dev/null 2>&1)
      cat "$tmpl.new/wineboot.log" >&2
      rm -rf "$tmpl.new"
      return 1
    fi
    echo "$key" >"$tmpl.new/key"
    rm -rf "$tmpl" && mv "$tmpl.new" "$tmpl" || return 1
  fi
  echo "$tmpl/prefix"
}

# wine_copy_prefix TEMPLATE DEST: a copy of a template prefix. The system folders (over a
# gigabyte of DLLs that nothing writes to) are hard-linked where the file system allows; every
# other file is copied, since Wine writes some of them in place (the registry files), and a run
# must never change the template.
wine_copy_prefix() {
  local src=$1 dst=$2 f
  rm -rf "$dst"
  if cp -al "$src" "$dst" 2>/dev/null; then
    while IFS= read -r -d '' f; do
      cp -p --remove-destination "$src/${f#"$dst"/}" "$f" || return 1
    done < <(find "$dst" -type f ! -path "$dst/drive_c/windows/system32/*" \
               ! -path "$dst/drive_c/windows/syswow64/*" ! -path "$dst/drive_c/windows/winsxs/*" -print0)
    return 0
  fi
  rm -rf "$dst"
  cp -a "$src" "$dst"
}

# wine_start RUN_DIR: a new prefix in RUN_DIR/prefix, its server kept running for the whole run.
# The x86_64 runs use a prefix without the 32-bit side; the i686 runs the full one. The prefix is
# a copy of the template.
wine_start() {
  export WINEPREFIX=$1/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  echo "Wine prefix: $WINEPREFIX ($wine_arch)"
  local boot=$WINE64 tmpl
  if [[ $wine_arch == x86_64 ]]; then
    wine64_only_loader "$1" || return 1
    WINE=$wine64_only boot=$wine64_only
  fi
  if tmpl=$(wine_prefix_template "$boot"); then
    if wine_copy_prefix "$tmpl" "$WINEPREFIX"; then
      "${wine_wrap[@]}" "$WINESERVER" -p >"$1/wineserver.log" 2>&1
      return 0
    fi
    rm -rf "$WINEPREFIX"
  fi
  "${wine_wrap[@]}" "$WINESERVER" -p >"$1/wineserver.log" 2>&1
  # The first start creates the prefix; now and then the program asked for is looked up before
  # the prefix is complete ("Application could not be started"), and a second start finds it.
  local attempt
  for attempt in 1 2 3; do
    timeout 300 "${wine_wrap[@]}" "$boot" wineboot -i >"$1/wineboot.$attempt.log" 2>&1 && return 0
  done
  cat "$1"/wineboot.*.log
  echo "FAIL: the Wine prefix could not be created"
  return 1
}

wine_stop() { "${wine_wrap[@]}" "$WINESERVER" -k >/dev/null 2>&1; }

# wine_check_arch FILE: the program's output names the architecture under test, as the program
# itself and as the Tamrisk.dll it loaded (lines "ARCH i686 pointer=4 ..."). A program that
# prints no such line, or another architecture, fails the run.
wine_check_arch() {
  local line
  line=$(tr -d '\r' <"$1" | grep -m1 '^ARCH ') || { echo "    no ARCH line: the program did not report what it loaded"; return 1; }
  case $line in
    "ARCH $wine_arch "*) return 0 ;;
  esac
  echo "    ran as '$line', expected $wine_arch"
  return 1
}
