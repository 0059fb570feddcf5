#!/usr/bin/env bash
# veld.com from a command prompt: "veld" finds the launcher, which hands veld.exe its arguments
# and standard handles, waits and returns its status: the capture's progress and errors reach
# the prompt, and the status is veld.exe's own for a good run, a bad setting and --help.
# (Wine's prompt waits for GUI programs too, so this proves statuses and output, not the wait.)
# Usage: console_launcher.sh SOURCE_DIR WINDOWS_BUILD
set -euo pipefail
src=$1 win=$2
wine_env=$src/scripts/wine-env
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/show/data" "$work/empty"
# The show's data folder, its soundtrack (the one .mp3 in it) cut short.
cp "$src"/data/* "$work/show/data/"
cp "$src/tests/fixtures/audio/cbr44.mp3" "$work"/show/data/*.mp3
for dir in show empty; do cp "$win/veld.exe" "$win/veld.com" "$work/$dir/"; done
# %ERRORLEVEL% on the line after the command: on one line cmd would expand it before the run.
printf '@echo off\r\nveld %%*\r\necho status=%%ERRORLEVEL%%\r\n' > "$work/run.bat"
cp "$work/run.bat" "$work/show/"
cp "$work/run.bat" "$work/empty/"

status=0
# check NAME DIR EXPECTED_STATUS PATTERN [ENV...] -- ARGS: runs `veld ARGS` through the prompt.
check() {
  local name=$1 dir=$2 want=$3 pattern=$4
  shift 4
  local envs=()
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  local out
  out=$(cd "$work/$dir" && env "${envs[@]}" "$wine_env" wine cmd /c run.bat "$@" 2>&1 | tr -d '\r') || true
  if ! grep -q "^status=$want\$" <<<"$out" || ! grep -q -- "$pattern" <<<"$out"; then
    echo "$name: expected status $want and \"$pattern\", got:"
    sed 's/^/  /' <<<"$out" | tail -n 15
    status=1
  else
    echo "$name: status $want, \"$pattern\" shown"
  fi
}
check "capture" show 0 "frames/s" VELD_HEADLESS=1 "VELD_SETUP=640x480 windowed 4:3" VELD_FRAMES=0-2 -- dw
[ -f "$work/show/vop00002.bmp" ] || { echo "capture: vop00002.bmp is missing"; status=1; }
check "no data" empty 1 "VELD: " VELD_HEADLESS=1 "VELD_SETUP=640x480 windowed 4:3" -- dw
check "bad setting" show 1 "VELD: " VELD_HEADLESS=1 "VELD_SETUP=640x480 sideways" -- dw
check "help" show 0 "Usage: veld" VELD_HEADLESS=1 -- --help
exit "$status"
