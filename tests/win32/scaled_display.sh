#!/usr/bin/env bash
# A display scaled to 150 % (wine's LogPixels 144), as most laptops run Windows: the drawing-area
# test passes there too (the process sees the real scale, windowed and full-screen drawing areas
# are the mode's pixels), and a windowed capture's frames are byte-identical to the same capture
# at 100 %.
# The scaled prefix lives beside the one in use and is made once (about 15 s, 700 MB), so every
# other test keeps its unscaled prefix.
# Usage: scaled_display.sh SOURCE_DIR WINDOWS_BUILD
set -euo pipefail
src=$1 win=$2
wine_env=$src/scripts/wine-env
base=${VELD_WINEPREFIX:-${WINEPREFIX:-${VELD_WINDOWS_CACHE:-$HOME/.cache/veld-windows}/wineprefix}}
scaled=$base-dpi144
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -f "$scaled/.veld-dpi144" ]; then
  VELD_WINEPREFIX=$scaled "$wine_env" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
    /t REG_DWORD /d 144 /f >/dev/null
  # The setting is read when a session starts: this one must end first.
  WINEPREFIX=$scaled wineserver -w
  touch "$scaled/.veld-dpi144"
fi

status=0
VELD_WINEPREFIX=$scaled VELD_TEST_DPI=144 "$wine_env" "$win/tests/veld_dialog_tests.exe" \
  --gtest_filter='Win32Window.TheDrawingArea*' > "$work/tests.txt" 2>&1 || status=1
tr -d '\r' < "$work/tests.txt" | grep -E '^\[  (FAILED|PASSED) |Failure|Expected|Which is|actual' || true

# The same capture at both scales: the first frames of a windowed 640x480 show.
for scale in 96 144; do
  mkdir -p "$work/$scale/data"
  cp "$src/tests/fixtures/audio/cbr44.mp3" "$work/$scale/data/Vorlane.mp3"
  cp "$src/data/eye_env.jpg" "$src/data/bg.jpg" "$src/data/pallero1.jpg" "$work/$scale/data/"
  prefix=()
  [ "$scale" = 144 ] && prefix=(env "VELD_WINEPREFIX=$scaled")
  (cd "$work/$scale" && "${prefix[@]}" env VELD_HEADLESS=1 VELD_SETUP="640x480 windowed 4:3" \
    VELD_FRAMES=0-4 "$wine_env" "$win/veld.exe" dw 2>err.txt) ||
    { echo "veld.exe dw at $scale dpi failed:"; tr '\r' '\n' < "$work/$scale/err.txt"; exit 1; }
done
WINEPREFIX=$scaled wineserver -w
for f in "$work"/96/vop*.bmp; do
  name=$(basename "$f")
  size=$(od -An -t u4 -j 18 -N 8 "$work/144/$name" 2>/dev/null | awk '{print $1 "x" $2}')
  if ! cmp -s "$f" "$work/144/$name"; then echo "differs at 144 dpi: $name ($size)"; status=1; fi
done
n=$(find "$work/96" -maxdepth 1 -name 'vop*.bmp' | wc -l)
[ "$n" -eq 5 ] || { echo "expected 5 frames at 96 dpi, got $n"; status=1; }
[ "$status" -eq 0 ] && echo "at 144 dpi: the drawing-area test passes, $n capture frames identical to 96 dpi"
exit "$status"
