#!/usr/bin/env bash
# scripts/video end to end: the real binary and the real ffmpeg, on a 3-second soundtrack.
# Usage: bash tests/scripts/video.sh SRC_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
. "$src/tests/scripts/support/video.sh"

# A data folder with the short soundtrack and a small photograph for all three.
data=$scratch/data
mkdir -p "$data"
cp "$src/tests/fixtures/short.mp3" "$data/Vorlane.mp3"
for photo in eye_env bg pallero1; do cp "$src/tests/fixtures/jpeg/colour_640x480.jpg" "$data/$photo.jpg"; done

# The soundtrack's decoded length decides the frame count: one frame per started 40 ms.
samples=$(($(ffmpeg -v error -i "$data/Vorlane.mp3" -f s16le -ac 2 -ar 44100 - | wc -c) / 4))
length_ms=$((samples * 1000 / 44100))
frames=$(((length_ms + 39) / 40))

run() {  # name, then arguments of scripts/video; output in $scratch/NAME.log
  local name=$1
  shift
  mkdir -p "$scratch/tmp-$name"
  TMPDIR=$scratch/tmp-$name "$video" --build "$build" "$@" >"$scratch/$name.log" 2>&1
}

leftovers() {  # name, output folder: no temporary files, no work folder, no partial file
  [ -z "$(ls -A "$scratch/tmp-$1")" ] || fail "$1: temporary files left behind: $(ls "$scratch/tmp-$1")"
  no_leftovers "$1" "$2"
}

# --- A whole video: streams, frames, size, duration, audio from 0, moov first.
out=$scratch/out/show.mp4
mkdir -p "$scratch/out"
if run ok --data "$data" "$out" 640x480 4:3; then
  probe() { ffprobe -v error -select_streams "$1" -show_entries "$2" -of default=nw=1:nk=1 "$out"; }
  [ "$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$out" | sort | tr '\n' ' ')" = "audio video " ] ||
    fail "streams are not one video and one audio: $(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$out" | tr '\n' ' ')"
  [ "$(probe v:0 stream=codec_name,pix_fmt,width,height,r_frame_rate | tr '\n' ' ')" = "h264 640 480 yuv420p 25/1 " ] ||
    fail "video stream: $(probe v:0 stream=codec_name,width,height,pix_fmt,r_frame_rate | tr '\n' ' ')"
  counted=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$out")
  [ "$counted" = "$frames" ] || fail "$counted frames decoded, $frames expected for $length_ms ms"
  [ "$(probe a:0 stream=codec_name)" = aac ] || fail "audio is not AAC"
  awk -v a="$(probe a:0 stream=start_time)" -v v="$(probe v:0 stream=start_time)" \
    'BEGIN { exit !(a == 0 && v == 0) }' || fail "streams do not start at 0"
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$out")
  audio=$(probe a:0 stream=duration)
  awk -v d="$duration" -v a="$audio" -v l="$length_ms" \
    'BEGIN { exit !(d * 1000 - l >= -40 && d * 1000 - l <= 40 && a * 1000 - l >= -25 && a * 1000 - l <= 25) }' ||
    fail "duration $duration s (audio $audio s) is not the soundtrack's $length_ms ms within a frame"
  moov=$(grep -obUaF moov "$out" | head -1 | cut -d: -f1)
  mdat=$(grep -obUaF mdat "$out" | head -1 | cut -d: -f1)
  if [ -z "$moov" ] || [ -z "$mdat" ] || [ "$moov" -ge "$mdat" ]; then fail "moov is not before mdat (no faststart)"; fi
  grep -q "^video: $out, .* MB, 0:03\.[0-9]*, $frames frames$" "$scratch/ok.log" || fail "no final line: $(tail -1 "$scratch/ok.log")"
  grep -q "video: [0-9]* of $frames frames, [0-9.]* frames/s" "$scratch/ok.log" || fail "no progress shown"
  [ "$(stat -c %a "$out")" = "$(printf '%o' $((0666 & ~8#$(umask))))" ] ||
    fail "the video's permissions are $(stat -c %a "$out"), not those of a new file"
else
  fail "the video command failed: $(tail -5 "$scratch/ok.log")"
fi
leftovers ok "$scratch/out"

# --- Failures: a non-zero status, a message naming the cause, nothing under the output name,
# and an existing file of that name left as it was.
nophoto=$scratch/nophoto
mkdir -p "$nophoto"
cp "$data/Vorlane.mp3" "$data/eye_env.jpg" "$data/pallero1.jpg" "$nophoto/"
shim=$scratch/shim
mkdir -p "$shim" "$scratch/empty"
printf '#!/bin/sh\nexec %s -no_such_option "$@"\n' "$(command -v ffmpeg)" >"$shim/ffmpeg"
chmod +x "$shim/ffmpeg"
# A capture stopped from outside: veld ends with status 0 after a SIGTERM, a few frames in.
stopper=$scratch/stopper
mkdir -p "$stopper"
cat >"$stopper/veld" <<STOPPER
#!/bin/sh
"$build/veld" "\$@" &
pid=\$!
# The hand-over deletes finished frames, but the newest frame stays until the next one exists.
while kill -0 \$pid 2>/dev/null; do
  newest=\$(ls vop*.bmp 2>/dev/null | tail -n 1)
  case "\$newest" in ""|vop0000[0-2].bmp) sleep 0.05 ;; *) break ;; esac
done
kill -TERM \$pid
wait \$pid
STOPPER
chmod +x "$stopper/veld"

while IFS='|' read -r name env options size expect; do
  for existing in no yes; do
    dir=$scratch/$name-$existing
    mkdir -p "$dir" "$scratch/tmp-$name-$existing"
    [ $existing = no ] || echo old >"$dir/v.mp4"
    # shellcheck disable=SC2086  # the table's fields are lists of words
    if env $env TMPDIR="$scratch/tmp-$name-$existing" "$video" --build "$build" $options "$dir/v.mp4" $size \
      </dev/null >"$scratch/$name.log" 2>&1; then
      fail "$name: succeeded"
    fi
    grep -q "$expect" "$scratch/$name.log" || fail "$name: no message matching '$expect': $(cat "$scratch/$name.log")"
    if [ $existing = no ]; then
      [ ! -e "$dir/v.mp4" ] || fail "$name: an output file was written"
    else
      [ "$(cat "$dir/v.mp4")" = old ] || fail "$name: the existing output file was changed"
    fi
    leftovers "$name-$existing" "$dir"
  done
done <<TABLE
missing-photo||--data $nophoto|640x480|no photograph: .*bg.jpg
unlisted-size||--data $data|1000x1000|VELD: .*1000x1000
ffmpeg-error|PATH=$shim:$PATH|--data $data|640x480|no_such_option
no-soundtrack||--data $scratch/empty|640x480|no soundtrack
stopped-capture||--data $data --build $stopper|640x480|capture ended early
TABLE

finish
