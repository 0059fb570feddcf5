# shellcheck shell=bash
# What the scripts/video tests share; sourced after $src and $build are set.
. "$src/tests/scripts/support/test.sh"
video=$src/scripts/video

declare -A video_pids=()
cleanup_tests() {
  local pid
  for pid in "${video_pids[@]}"; do kill_tree "$pid" KILL; done
  cleanup_scratch
}
trap cleanup_tests EXIT

make_data() {  # folder, seconds: a soundtrack of that length made here, and three photographs
  mkdir -p "$1"
  sox -n -r 44100 -c 2 -b 16 "$1/track.wav" synth "$2" sine 110 sine 220 tremolo 4 60
  lame --quiet -b 128 "$1/track.wav" "$1/Vorlane.mp3"
  rm "$1/track.wav"
  for photo in eye_env bg pallero1; do cp "$src/tests/fixtures/jpeg/colour_640x480.jpg" "$1/$photo.jpg"; done
}

run() {  # name, then arguments of scripts/video: runs it to its end, output in $scratch/NAME.log
  local name=$1
  shift
  "$video" --build "$build" "$@" </dev/null >"$scratch/$name.log" 2>&1
}

start_video() {  # name, then arguments: runs it in the background in a process group of its own
  local name=$1
  shift
  # With job control the group is its own, and Ctrl+C is not ignored as it is for other
  # background commands of a script.
  set -m
  "$video" --build "$build" "$@" </dev/null >"$scratch/$name.log" 2>&1 &
  video_pids[$name]=$!
  set +m
}

descendants() {  # pid: the process and all below it
  local child
  echo "$1"
  for child in $(pgrep -P "$1"); do descendants "$child"; done
}

kill_tree() {  # pid, signal: every process of the tree at once, as a crash or a power cut would
  local pids
  pids=$(descendants "$1")
  # shellcheck disable=SC2086
  kill -STOP $pids 2>/dev/null
  # shellcheck disable=SC2086
  kill -"$2" $pids 2>/dev/null
  # shellcheck disable=SC2086
  kill -CONT $pids 2>/dev/null
}

stop_video() {  # name, INT (Ctrl+C: the whole foreground group) or KILL (everything at once)
  local pid=${video_pids[$1]}
  if [ "$2" = INT ]; then kill -INT -- -"$pid" 2>/dev/null; else kill_tree "$pid" KILL; fi
  status=0
  wait "$pid" || status=$?
  unset "video_pids[$1]"
  # A crash leaves no process behind either.
  sleep 0.5
}

wait_for() {  # name, condition: true once the condition holds while the video still runs
  local i pid=${video_pids[$1]}
  for ((i = 0; i < 1200; i++)); do
    eval "$2" && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      fail "$1: the video ended before $2: $(tail -3 "$scratch/$1.log")"
      unset "video_pids[$1]"
      return 1
    fi
    sleep 0.1
  done
  fail "$1: timed out waiting for $2"
  return 1
}

no_leftovers() {  # name, output folder: no work folder and no partial video next to the outputs
  local left
  left=$(find "$2" -mindepth 1 -maxdepth 1 -name '.*')
  [ -z "$left" ] || fail "$1: left behind: $left"
}

check_video() {  # name, file, frames, fps, milliseconds, frame numbers of the key frames
  local name=$1 file=$2 frames=$3 fps=$4 ms=$5 keys=$6 probe
  probe() { ffprobe -v error -select_streams "$1" -show_entries "$2" -of default=nw=1:nk=1 "$file"; }
  [ "$(probe v:0 stream=codec_name,width,height,r_frame_rate | tr '\n' ' ')" = "h264 640 480 $fps/1 " ] ||
    fail "$name: video stream: $(probe v:0 stream=codec_name,width,height,r_frame_rate | tr '\n' ' ')"
  [ "$(probe a:0 stream=codec_name)" = aac ] || fail "$name: no AAC sound"
  local decoded
  decoded=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$file")
  [ "$decoded" = "$frames" ] || fail "$name: $decoded frames decoded, $frames expected"
  # One frame per capture step, evenly timed from 0 across every join, and a key frame where
  # each segment starts (and nowhere else in these short segments).
  local base
  base=$(probe v:0 stream=time_base)
  probe=$(ffprobe -v error -select_streams v:0 -show_entries packet=pts,flags -of csv=p=0 "$file" | sort -t, -k1,1n |
    awk -F, -v fps="$fps" -v base="$base" '
      BEGIN { split(base, tb, "/"); step = tb[2] / tb[1] / fps; n = 0 }
      bad == "" && $1 != n * step { bad = sprintf("frame %d at pts %s, not %s; ", n, $1, n * step) }
      $2 ~ /K/ { keys = keys (keys == "" ? "" : " ") n }
      { n++ }
      END { printf "%s%d frames, key frames %s", bad, n, keys }')
  [ "$probe" = "$frames frames, key frames $keys" ] || fail "$name: $probe (expected key frames $keys)"
  local audio duration
  audio=$(probe a:0 stream=duration)
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file")
  awk -v a="$audio" -v d="$duration" -v l="$ms" -v f="$((1000 / fps))" \
    'BEGIN { exit !(a * 1000 - l >= -25 && a * 1000 - l <= 25 && d * 1000 - l >= -f && d * 1000 - l <= f + 25) }' ||
    fail "$name: sound $audio s, video $duration s; $ms ms expected"
}
