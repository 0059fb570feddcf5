#!/usr/bin/env bash
# The Windows build renders the same pictures as the Linux build: a whole capture of a short
# soundtrack by veld.exe (under wine) and by veld, and stills spread over the show from both
# stills tools, compared byte for byte. Both use the same decoder and the same GL driver (wine
# hands GL to the host's Mesa), so any difference is a fault of ours.
# Usage: frames_match.sh SOURCE_DIR WINDOWS_BUILD LINUX_BUILD
set -euo pipefail
src=$1 win=$2 linux=$3
wine_env=$src/scripts/wine-env
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for side in windows linux; do
  mkdir -p "$work/$side/data"
  # The show's data folder, its soundtrack (the one .mp3 in it) cut short.
  cp "$src"/data/* "$work/$side/data/"
  cp "$src/tests/fixtures/audio/cbr44.mp3" "$work/$side"/data/*.mp3
done

# Windows offers the X server's one mode: the Linux capture takes the size the Windows one got.
(cd "$work/windows" && VELD_HEADLESS=1 VELD_SETUP="windowed 4:3" "$wine_env" "$win/veld.exe" dw 2>err.txt) ||
  { echo "veld.exe dw failed:"; tr '\r' '\n' < "$work/windows/err.txt"; exit 1; }
size=$(od -An -t u4 -j 18 -N 8 "$work/windows/vop00000.bmp" | awk '{print $1 "x" $2}')
(cd "$work/linux" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VELD_SETUP="$size windowed 4:3" \
  "$linux/veld" dw 2>err.txt) || { echo "veld dw failed:"; cat "$work/linux/err.txt"; exit 1; }

status=0
count() { find "$1" -maxdepth 1 -name 'vop*.bmp' | wc -l; }
nw=$(count "$work/windows") nl=$(count "$work/linux")
# The last progress line's rate: wine's overhead, for the record (reported, never judged).
rate() { tr '\r' '\n' < "$1" | grep -o '[0-9.]* frames/s' | tail -n 1; }
echo "capture at $size: $nw frames from veld.exe ($(rate "$work/windows/err.txt")), $nl from veld ($(rate "$work/linux/err.txt"))"
if [ "$nw" -ne "$nl" ] || [ "$nw" -le 20 ]; then echo "frame counts differ or too few"; status=1; fi
for f in "$work"/linux/vop*.bmp; do
  cmp -s "$f" "$work/windows/$(basename "$f")" || { echo "differs: $(basename "$f")"; status=1; }
done

# Stills over the whole show: clouds, shell, needles, kicks, stars and galaxy, cloud C, fade.
times=(0.3 5.5 9.6 15 17.5 24.1 26.6 28.5 31.8 36.2 41.5)
mkdir -p "$work/windows/stills" "$work/linux/stills"
"$wine_env" "$win/stills.exe" --size 640x480 --aspect 16:10 --format bmp --out "$work/windows/stills" \
  --data "$src" "${times[@]}" > /dev/null
SDL_VIDEODRIVER=offscreen "$linux/stills" --size 640x480 --aspect 16:10 --format bmp \
  --out "$work/linux/stills" --data "$src" "${times[@]}" > /dev/null
for t in "${times[@]}"; do
  name=$(printf 'still_%07.3f.bmp' "$t")
  cmp -s "$work/linux/stills/$name" "$work/windows/stills/$name" || { echo "differs: $name"; status=1; }
done
[ "$status" -eq 0 ] && echo "all ${#times[@]} stills and $nl capture frames are identical"
exit "$status"
