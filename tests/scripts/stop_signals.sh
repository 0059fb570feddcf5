#!/usr/bin/env bash
# The real binary asked to stop by SIGTERM, SIGINT and SIGHUP: while its setup dialog waits on a
# virtual X server, and during the show off screen. Each is a normal end: status 0, nothing said,
# and from the dialog at once.
# Usage: bash tests/scripts/stop_signals.sh SRC_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
if [ -z "${STOP_SIGNALS_XVFB:-}" ]; then
  STOP_SIGNALS_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$src" "$build"
fi
veld=$build/veld
# Job control: without it a script's background jobs start with SIGINT ignored, and VELD, as any
# program should, leaves a signal ignored that it was started with ignored.
set -m
. "$src/tests/scripts/support/test.sh"

mkdir -p "$scratch/data"
# The show's data folder, its soundtrack (the one .mp3 in it) cut short.
cp "$src"/data/* "$scratch/data/"
cp "$src/tests/fixtures/short.mp3" "$scratch"/data/*.mp3
cd "$scratch"

# The server answers before the first VELD asks it for display modes.
for ((i = 0; i < 100; i++)); do
  xwininfo -root >/dev/null 2>&1 && break
  sleep 0.1
done

dialog_is_up() { xwininfo -root -tree 2>/dev/null | grep -q '"ORVO"'; }

# Waits up to $2 seconds for process $1 to end; its status in $status, 255 when it did not end.
wait_for() {
  local pid=$1 tenths=$(($2 * 10))
  for ((i = 0; i < tenths; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      return
    fi
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=255
}

# Starts VELD with its dialog and waits up to 60 s for the dialog; its process id in $pid.
start_dialog() {
  env -u VELD_SETUP -u FUCK_VELD -u SDL_VIDEODRIVER "$veld" >"dialog-$1.out" 2>"dialog-$1.err" &
  pid=$!
  for ((i = 0; i < 600; i++)); do
    dialog_is_up && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
}

for signal in TERM INT HUP; do
  # The dialog: no answer given, a display to show it on.
  start_dialog "$signal"
  # On a loaded machine the virtual X server has (rarely) refused a client's connection, and
  # VELD then rightly stops for want of display modes. That is the server, not what is tested
  # here: such a start is tried once more.
  if ! dialog_is_up && ! kill -0 "$pid" 2>/dev/null &&
    grep -q "Could not find any suitable display modes" "dialog-$signal.err"; then
    wait "$pid"
    echo "note: $signal: the X server refused VELD's connection; starting it again" >&2
    start_dialog "$signal"
  fi
  if ! dialog_is_up; then
    if kill -0 "$pid" 2>/dev/null; then
      fail "$signal: the setup dialog did not appear in 60 s: $(cat "dialog-$signal.err")"
      kill -KILL "$pid"
      wait "$pid"
    else
      wait "$pid"
      fail "$signal: VELD ended with status $? before its dialog appeared: $(cat "dialog-$signal.err")"
    fi
    continue
  fi
  kill -"$signal" "$pid"
  wait_for "$pid" 5
  [ "$status" -eq 0 ] || fail "$signal in the dialog: status $status (255: still running after 5 s)"
  [ ! -s "dialog-$signal.err" ] || fail "$signal in the dialog said: $(cat "dialog-$signal.err")"
  dialog_is_up && fail "$signal: a dialog is still on the screen"
done

# The show (SIGTERM has its own test): a looping soundtrack never ends by itself. A signal during
# loading is kept for the first turn of the loop.
for signal in INT HUP; do
  DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VELD_SETUP="640x480 loop" \
    "$veld" >"show-$signal.out" 2>"show-$signal.err" &
  pid=$!
  sleep 3
  kill -0 "$pid" 2>/dev/null || fail "$signal: the looping show ended by itself"
  kill -"$signal" "$pid"
  wait_for "$pid" 300
  [ "$status" -eq 0 ] || fail "$signal during the show: status $status: $(cat "show-$signal.err")"
done

finish "stop_signals: all passed"
