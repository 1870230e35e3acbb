# Sourced by the Wine runners: wine64 and its server, and a fresh prefix for each run.
# Set wine_wrap to a command that every Wine process must run under (or leave it empty).

WINE=${TAMRISK_WINE64:-/usr/lib/wine/wine64}
WINESERVER=${TAMRISK_WINESERVER:-/usr/lib/wine/wineserver}
wine_wrap=()

skip() { echo "SKIP: $*"; exit 77; }

# wine_require FILE...: skips the run unless wine64 and these files of the Windows build are there.
wine_require() {
  [[ -x $WINE && -x $WINESERVER ]] || skip "wine64 is not installed (apt-get install wine64)"
  local f
  for f in "$@"; do
    [[ -f $f ]] || skip "$f is missing: cmake --preset win64 && cmake --build --preset win64"
  done
}

# wine_start RUN_DIR: a new prefix in RUN_DIR/prefix, its server kept running for the whole run.
wine_start() {
  export WINEPREFIX=$1/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  echo "Wine prefix: $WINEPREFIX"
  "${wine_wrap[@]}" "$WINESERVER" -p >"$1/wineserver.log" 2>&1
  # The first start creates the prefix; now and then the program asked for is looked up before
  # the prefix is complete ("Application could not be started"), and a second start finds it.
  local attempt
  for attempt in 1 2 3; do
    timeout 120 "${wine_wrap[@]}" "$WINE" wineboot -i >"$1/wineboot.$attempt.log" 2>&1 && return 0
  done
  cat "$1"/wineboot.*.log
  echo "FAIL: the Wine prefix could not be created"
  return 1
}

wine_stop() { "${wine_wrap[@]}" "$WINESERVER" -k >/dev/null 2>&1; }
