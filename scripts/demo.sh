#!/usr/bin/env bash
# The main job: starts the simulated printer in its fiscal mode, opens the driver on it, sends a
# status command, a whole sale with the refusals a fiscal printer gives (its first item's reply
# lost on the way, which the demo finds out about from the registers), a linked document,
# register reads and the X and Z reports, then shows what the printer received, its paper roll
# and the driver's trace log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh linux >/dev/null

work=$(mktemp -d)
cleanup() {
  [ -n "${sim_pid:-}" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# --lost-reply 05:1: the first sale is carried out but its reply is lost.
build/linux/sim/ecfsim --fiscal --state "$work/fiscal.state" --record "$work/frames.hex" \
  --roll "$work/roll.txt" --lost-reply 05:1 >"$work/sim.out" &
sim_pid=$!
for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
device=$(head -n 1 "$work/sim.out")
echo "Simulated printer on $device"
echo

export TAMRISK_HOME="$work/state"
status=0
build/linux/demo/tamrisk_demo "$device" || status=$?

echo
echo "== One raw command through the console's command line: velmora -c \"EmiteLeituraX;\""
echo "   (the printer's X reading of its real memory: on the paper roll below)"
(cd "$work" && LD_LIBRARY_PATH="$OLDPWD/build/linux/driver" "$OLDPWD/build/linux/console/velmora" \
  -d "$device" -c "EmiteLeituraX;") | sed 's/^/  reply: /' || status=$?

echo
echo "== Frames the printer received, field by field"
build/linux/sim/ecfdecode <"$work/frames.hex" | sed 's/^/  /'
echo
echo "== Paper roll"
sed 's/^/  /' "$work/roll.txt"
echo
echo "== Trace log ($(cd "$TAMRISK_HOME" && ls -- *.log))"
cat -v "$TAMRISK_HOME"/*.log | sed 's/\^M$//; s/^/  /'
echo
echo "== Stored settings (settings.ini: the trace switch for the next run)"
sed 's/^/  /' "$TAMRISK_HOME/settings.ini"
echo
exit "$status"
