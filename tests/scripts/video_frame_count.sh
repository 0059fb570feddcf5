#!/usr/bin/env bash
# scripts/video counts the frames of a soundtrack itself, before any veld runs: its count and
# the soundtrack's length must be the ones the real binary gives, for soundtracks of odd lengths
# and for low and high frame rates. veld says both when asked for a frame past the end.
# Usage: bash tests/scripts/video_frame_count.sh SRC_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
. "$src/tests/scripts/support/video.sh"

script_says() {  # soundtrack, fps: "MILLISECONDS FRAMES" by the script's own functions
  # shellcheck disable=SC2016  # expanded by the inner shell
  bash -c '. "$1" && ms=$(soundtrack_ms "$2") && echo "$ms $(frame_count "$ms" "$3")"' _ "$video" "$1" "$2"
}

veld_says() {  # data folder, fps: the same from veld's message on frames beyond the end
  local message
  message=$(cd "$scratch" && env -u FUCK_VELD SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy DISPLAY= \
    WAYLAND_DISPLAY= VELD_DATA="$1" VELD_SETUP="640x480 windowed" VELD_FPS="$2" VELD_FRAMES=9999999-9999999 \
    "$build/veld" dw 2>&1 >/dev/null)
  # "... its M:SS.mmm give frames 0 to LAST at FPS frames per second"
  sed -n 's/.* its \([0-9]*\):\([0-9]*\)\.\([0-9]*\) give frames 0 to \([0-9]*\) at .*/\1 \2 \3 \4/p' <<<"$message" |
    { read -r minutes seconds millis lastframe && echo "$((minutes * 60000 + 10#$seconds * 1000 + 10#$millis)) $((lastframe + 1))"; } ||
    echo "no count in: $message"
}

# Lengths that end just past a frame's start and just before one, a soundtrack of the fixtures,
# and rates from 1 to veld's highest.
mkdir -p "$scratch/fixture"
cp "$src/tests/fixtures/short.mp3" "$scratch/fixture/Vorlane.mp3"
for photo in eye_env bg pallero1; do cp "$src/tests/fixtures/jpeg/colour_640x480.jpg" "$scratch/fixture/$photo.jpg"; done
while read -r name seconds rates; do
  [ "$name" = fixture ] || make_data "$scratch/$name" "$seconds"
  for fps in $rates; do
    expected=$(veld_says "$scratch/$name" "$fps")
    got=$(script_says "$scratch/$name/Vorlane.mp3" "$fps")
    [ "$got" = "$expected" ] || fail "$name at $fps fps: the script says $got (ms, frames), veld $expected"
  done
done <<'TABLE'
fixture - 25 60
one 1.0 1 25 30
odd 0.987 24 1000
long 2.345 7 50
TABLE

finish
