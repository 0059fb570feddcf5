#!/usr/bin/env bash
# The Win32 setup dialog typed into from outside, through the X server, as a user would: the
# Windows dialog test program shows the real dialog under wine and prints what it returned.
# Usage: bash tests/scripts/win32_dialog_keys.sh DIALOG_TEST_EXE
# Needs wine, xdotool and an X server (its own Xvfb when DISPLAY is unset). With
# VELD_DIALOG_SHOT=FILE.png (and ImageMagick's import) the screen is saved while the dialog shows.
set -uo pipefail
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 DIALOG_TEST_EXE" >&2
  exit 2
fi
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${DISPLAY:-}" ]; then
  VELD_KEYS_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
# shellcheck source=../../scripts/wine-env
. "$root/scripts/wine-env" || exit 1

scratch=$(mktemp -d)
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  rm -rf "$scratch"
  # wine's session must let go of our own X server before xvfb-run closes it.
  if [ -n "${VELD_KEYS_XVFB:-}" ]; then wineserver -w 2>/dev/null; fi
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

dialogWindow() {  # the dialog's X window; a second match is wine's, the last one is the dialog
  xdotool search --name '^ORVO$' 2>/dev/null | tail -1
}

# name, expected answer line, then the keys typed once the dialog shows
typeInto() {
  local name=$1 expected=$2
  shift 2
  "$root/scripts/wine-env" "$exe" --gtest_also_run_disabled_tests \
    --gtest_filter=Win32SetupDialogTyped.DISABLED_PrintsTheAnswer >"$scratch/$name.out" 2>&1 &
  program=$!
  local window='' waited=0
  while [ -z "$window" ] && [ $waited -lt 300 ] && kill -0 "$program" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    window=$(dialogWindow)
  done
  if [ -z "$window" ]; then
    fail "$name: the dialog did not show within 30 s: $(tr -d '\r' <"$scratch/$name.out")"
    kill "$program" 2>/dev/null
    wait "$program" 2>/dev/null
    program=
    return
  fi
  # The first paint and the focus land a moment after the window is mapped.
  sleep 1.5
  if [ -n "${VELD_DIALOG_SHOT:-}" ] && [ "$name" = run ]; then
    import -window root "$VELD_DIALOG_SHOT" || fail "no screenshot"
  fi
  local key
  for key in "$@"; do
    xdotool key --window "$window" --delay 50 "$key" 2>/dev/null
    sleep 0.1
    # Esc must leave the dialog up.
    if [ "$key" = Escape ] && [ -z "$(dialogWindow)" ]; then fail "$name: Esc closed the dialog"; fi
  done
  waited=0
  while kill -0 "$program" 2>/dev/null && [ $waited -lt 300 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$program" 2>/dev/null; then
    fail "$name: the dialog was still open 30 s after the last key"
    kill "$program" 2>/dev/null
  fi
  wait "$program"
  local status=$?
  program=
  local out
  out=$(tr -d '\r' <"$scratch/$name.out")
  [ $status -eq 0 ] || fail "$name: the test program ended with status $status: $out"
  grep -qxF "$expected" <<<"$out" || fail "$name: expected '$expected', got: $(grep '^answer' <<<"$out")"
  [ -z "$(dialogWindow)" ] || fail "$name: a dialog window is still there"
}

# Keys sent through the X server can be lost while wine is still settling a new window on a busy
# machine: a case that fails is typed once more into a fresh dialog, and fails only then.
typeTwice() {
  local before=$failures
  typeInto "$@"
  if [ $failures -gt "$before" ]; then
    echo "dialog keys: $1 failed once; typing it again" >&2
    failures=$before
    typeInto "$@"
  fi
}

# Run: the arrows pick the second mode and 16:9, Space takes Fullscreen off and Anti-alias on,
# Esc does nothing, Enter (focus on a box) is Run.
typeTwice run "answer: result=1 mode=1 aspect=2 fullscreen=0 loop=0 antialias=1" \
  Down Tab Down Down Tab space Tab Tab space Escape Return
# Exit: Run is no tab stop, so Shift+Tab from the mode list lands on Exit; nothing is stored.
typeTwice exit "answer: result=0 mode=-9 aspect=-9 fullscreen=-9 loop=-9 antialias=-9" \
  shift+Tab space

if [ $failures -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "dialog keys: all passed"
