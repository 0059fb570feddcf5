#!/usr/bin/env bash
# A display scaled to 150 % (wine's LogPixels 144), as most laptops run Windows: the drawing-area
# test passes there too (the process sees the real scale, windowed and full-screen drawing areas
# are the mode's pixels), and captures windowed and in full screen are the mode's size and
# byte-identical to the same captures at 100 %.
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

# The same captures at both scales: the first frames of a 640x480 show, windowed and full screen.
for scale in 96 144; do
  for shape in windowed fullscreen; do
    dir=$work/$scale-$shape
    mkdir -p "$dir/data"
    # The show's data folder, its soundtrack (the one .mp3 in it) cut short.
    cp "$src"/data/* "$dir/data/"
    cp "$src/tests/fixtures/audio/cbr44.mp3" "$dir"/data/*.mp3
    prefix=()
    [ "$scale" = 144 ] && prefix=(env "VELD_WINEPREFIX=$scaled")
    (cd "$dir" && "${prefix[@]}" env VELD_HEADLESS=1 VELD_SETUP="640x480 $shape 4:3" \
      VELD_FRAMES=0-4 "$wine_env" "$win/veld.exe" dw 2>err.txt) ||
      { echo "veld.exe dw $shape at $scale dpi failed:"; tr '\r' '\n' < "$dir/err.txt"; exit 1; }
  done
done
WINEPREFIX=$scaled wineserver -w
for shape in windowed fullscreen; do
  n=$(find "$work/96-$shape" -maxdepth 1 -name 'vop*.bmp' | wc -l)
  [ "$n" -eq 5 ] || { echo "$shape: expected 5 frames at 96 dpi, got $n"; status=1; }
  for f in "$work/96-$shape"/vop*.bmp; do
    name=$(basename "$f")
    size=$(od -An -t u4 -j 18 -N 8 "$work/144-$shape/$name" 2>/dev/null | awk '{print $1 "x" $2}')
    [ "$size" = 640x480 ] || { echo "$shape at 144 dpi: $name is ${size:-missing}, not 640x480"; status=1; }
    cmp -s "$f" "$work/144-$shape/$name" || { echo "$shape: $name differs at 144 dpi"; status=1; }
  done
done
[ "$status" -eq 0 ] && echo "at 144 dpi: the drawing-area test passes; 640x480 captures, windowed and full screen, are identical to 96 dpi"
exit "$status"
