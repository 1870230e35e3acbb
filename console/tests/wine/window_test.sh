#!/usr/bin/env bash
# The Velmora window under Wine in a virtual X server, against the simulated printer on COM7:
# its controls as laid out, a command typed and sent with xdotool, the reply read back from the
# window's list, a port that cannot be opened, Exit; then the command line velmorac.exe.
# A screenshot of the window with the reply is left in the artefact folder.
#
# Usage: window_test.sh --build DIR --arch i686|x86_64 --ecfsim PATH --layout FILE --work DIR --artefacts DIR
# Exit 0: passed; 1: failed; 77: cannot run here (ctest shows a skip).
# TAMRISK_WINE_KEEP=1 keeps the run folder.
set -u

source "$(dirname "$0")/../../../tests/wine/wine_run.sh"
wine_args "ecfsim layout artefacts" "$@"
wine_need build arch ecfsim layout work artefacts
wine_use_arch "$arch" "$build"
PORT=COM7

wine_require "$build/Tamrisk.dll" "$build/Velmora.exe" "$build/velmorac.exe" "$build/velmora_probe.exe"
need_linux "$ecfsim"
for tool in Xvfb xdotool xwd xwdtopnm pnmcut pnmtopng; do
  command -v "$tool" >/dev/null || skip "$tool is missing: scripts/install-deps.sh"
done

mkdir -p "$artefacts" || exit 1
xvfb_pid= window_pid=
on_exit() {
  stop_pid window_pid
  wine_stop
  stop_pid sim_pid
  stop_pid xvfb_pid
}
wine_run_folder
app=$run/app
mkdir -p "$app"
cp "$build/Tamrisk.dll" "$build/Velmora.exe" "$build/velmorac.exe" "$build/velmora_probe.exe" "$app/" || exit 1

# The prefix is made without a display; the server then starts again with the display set, so
# that Wine's desktop process draws on the virtual X server.
wine_start "$run" || exit 1
# Wine draws the windows' frames and captions itself: the virtual X server has no window manager.
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >"$run/reg.log" 2>&1 ||
  { fail "cannot set the X11 driver's options: $(cat "$run/reg.log")"; exit 1; }
wine_stop
"$WINESERVER" -w 2>/dev/null

# A free display number, chosen by the server itself.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$run/xvfb.display" 2>"$run/xvfb.log" &
xvfb_pid=$!
for ((i = 0; i < 200; i++)); do
  [[ -s $run/xvfb.display ]] && break
  sleep 0.05
done
[[ -s $run/xvfb.display ]] || { fail "Xvfb did not start: $(cat "$run/xvfb.log")"; exit 1; }
export DISPLAY=:$(head -n1 "$run/xvfb.display")
echo "X display $DISPLAY"
"$WINESERVER" -p >>"$run/wineserver.log" 2>&1

sim_on_com "$run" "$PORT" --record "$run/frames.hex" || { fail "no simulated printer"; exit 1; }

probe() { (cd "$app" && timeout 90 "$WINE" ./velmora_probe.exe "$@" 2>>"$run/probe.err" | tr -d '\r'); }
# click X Y: a click at the point X, Y of the window's client area.
click() {
  local point
  point=$(probe point "$1" "$2") || return 1
  xdotool mousemove ${point} click 1
}
# type_into X Y TEXT: clicks into the edit box at X, Y, selects its text and types over it.
type_into() {
  click "$1" "$2" || return 1
  xdotool key End shift+Home
  xdotool type --delay 20 "$3"
  # Back to the start of the text, as a person would leave it to read it.
  xdotool key Home
}

# The window, run from its own folder: the reply file lands there.
(cd "$app" && exec "$WINE" ./Velmora.exe >"$run/velmora.out" 2>"$run/velmora.err") &
window_pid=$!
if ! probe wait >/dev/null; then
  fail "the window did not appear"
  exit 1
fi

# The window runs as the architecture under test.
probe arch >"$run/arch.txt" || fail "$(cat "$run/arch.txt")"
sed 's/^/    /' "$run/arch.txt"
wine_check_arch "$run/arch.txt" || fail "the window is not the $wine_arch Velmora.exe"

# Every control at its place, with its text, font and tab order.
probe layout >"$run/layout.txt"
if ! diff -u "$layout" "$run/layout.txt"; then
  fail "the window's layout differs from $layout"
fi

# Send a typed command on the port typed into the combo box.
command="LeituraX Velmora;"
type_into 40 81 "$PORT"
type_into 200 34 "$command"
click 204 76
reply=$(probe reply)
rc=$?
printf '%s\n' "$reply" | sed 's/^/    list: /'
if ((rc != 0)); then
  fail "no reply listed (probe exit code $rc)"
elif [[ $reply != "$command"$'\n'"OK" ]]; then
  fail "the list does not hold the printer's reply lines"
fi
frame=$(printf '\033f60%04d%s' "${#command}" "$command" | od -An -v -tx1 | tr -d ' \n')
grep -qx "$frame" < <(tr -d ' \r' <"$run/frames.hex") || fail "the printer did not receive $frame"

# What a person sees: the window with the reply, cut out of the screen.
shot=$artefacts/velmora-window.png
rm -f "$shot"
if xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut -left 219 -top 133 -width 432 -height 222 |
  pnmtopng >"$shot.tmp" 2>/dev/null; then
  mv "$shot.tmp" "$shot"
  echo "    screenshot: $shot"
else
  rm -f "$shot.tmp"
  fail "no screenshot"
fi

# A port that cannot be opened: the serial-port box, titled Erro.
type_into 40 81 "COM9"
click 204 76
box=$(probe box Erro)
printf '    box: %s\n' "$box"
[[ $box == $'N\xe3o foi poss\xedvel acessar a porta serial!' ]] || fail "no serial-port message box"

# Exit finalises the driver and ends the program.
click 324 76
for ((i = 0; i < 200; i++)); do
  kill -0 "$window_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$window_pid" 2>/dev/null; then
  fail "the window did not close on Sair"
else
  wait "$window_pid"
  rc=$?
  window_pid=
  ((rc == 0)) || fail "Velmora.exe ended with exit code $rc"
fi

# The command line for Windows, on the same port.
(cd "$app" && timeout 90 "$WINE" ./velmorac.exe -d "$PORT" -c "EmiteLeituraX;" \
  >"$run/velmorac.out" 2>"$run/velmorac.err")
rc=$?
out=$(tr -d '\r' <"$run/velmorac.out")
printf '%s\n' "$out" | sed 's/^/    velmorac: /'
((rc == 0)) || fail "velmorac.exe ended with exit code $rc: $(cat "$run/velmorac.err")"
[[ $out == "EmiteLeituraX;"$'\n'"OK" ]] || fail "velmorac.exe printed no reply lines"

((failed == 0)) && echo "PASS velmora window and command line under Wine"
exit $failed
