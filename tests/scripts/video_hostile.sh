#!/usr/bin/env bash
# scripts/video against hostile names and values, another user's traps in a shared folder, and
# what a power cut or Ctrl+C leaves behind. Only the script is under test here: a stand-in veld
# writes the frames (one plain picture each), the real ffmpeg and GNU parallel do the rest.
# Usage: bash tests/scripts/video_hostile.sh SRC_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
. "$src/tests/scripts/support/video.sh"

data=$scratch/data
make_data "$data" 1.0
sums=$(cd "$data" && md5sum -- *)
ffmpeg -v error -f lavfi -i color=c=0x336699:s=640x480 -frames:v 1 "$scratch/frame.bmp"
# The frames veld would write for VELD_FRAMES, STANDIN_DELAY seconds apart; it refuses to run
# with the override that keeps veld going past fatal errors.
standin=$scratch/standin-veld
cat >"$standin" <<EOF
#!/usr/bin/env bash
[ -z "\${FUCK_VELD+set}" ] || { echo "FUCK_VELD reached veld" >&2; exit 3; }
for ((n = \${VELD_FRAMES%-*}; n <= \${VELD_FRAMES#*-}; n++)); do
  cp "$scratch/frame.bmp" "\$(printf 'vop%05d.bmp' "\$n")"
  sleep "\${STANDIN_DELAY:-0.01}"
done
EOF
chmod +x "$standin"

frames_of() {  # file: frames and frame rate of its video stream
  ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets,r_frame_rate \
    -of csv=p=0 "file:$1" 2>/dev/null | awk -F, '{ print $2, $1 }'
}

# --- Names and values: each run in a folder of its own, the output named relative to it. A
# finished case names the frames and frame rate it must give, a refused one its message. A
# partial file of another output whose name a pattern of this one would match must stay.
mkdir -p "$scratch/parallel-home"
echo --dry-run >"$scratch/parallel-home/config"
while IFS='|' read -r name env prep options output expect; do
  dir=$scratch/case-$name
  mkdir -p "$dir"
  (cd "$dir" && eval "$prep")
  touch "$dir/.take1.mp4.abcdef.part"
  printf -v output '%b' "$output"
  # shellcheck disable=SC2086  # the table's env and options are lists of words
  (cd "$dir" && env $env "$video" --veld "$standin" --data "$data" $options "$output" 640x480 \
    </dev/null >"$scratch/$name.log" 2>&1)
  status=$?
  if [[ $expect =~ ^[0-9]+\ [0-9]+/1$ ]]; then
    [ "$status" -eq 0 ] || { fail "$name: status $status: $(tail -3 "$scratch/$name.log")"; continue; }
    [ "$(frames_of "$dir/$output")" = "$expect" ] || fail "$name: frames, rate $(frames_of "$dir/$output"), not $expect"
  else
    [ "$status" -ne 0 ] || fail "$name: succeeded"
    grep -q -- "$expect" "$scratch/$name.log" || fail "$name: no message '$expect': $(cat "$scratch/$name.log")"
    [ "$(cat "$dir/target" 2>/dev/null || echo old)" = old ] || fail "$name: the link's target was changed"
    [ ! -e "$dir/v.mp4" ] || [ -L "$dir/v.mp4" ] || [ -p "$dir/v.mp4" ] || fail "$name: a video was written"
  fi
  left=$(cd "$dir" && find . -name '.*' ! -name .take1.mp4.abcdef.part ! -name .)
  [ -z "$left" ] || fail "$name: left behind: $left"
  [ -e "$dir/.take1.mp4.abcdef.part" ] || fail "$name: another output's partial file was deleted"
done <<TABLE
space||||my show.mp4|25 25/1
glob||||take[1].mp4|25 25/1
colon||mkdir a:b||a:b/v.mp4|25 25/1
query-hash||mkdir 'x?y#z'||x?y#z/v.mp4|25 25/1
dash|||--|-v.mp4|25 25/1
fps-octal|||--fps 010|v.mp4|10 10/1
fps-08|||--fps 08|v.mp4|8 8/1
segment-09|||--segment 09|v.mp4|25 25/1
parallel-variable|PARALLEL=--dry-run|||v.mp4|25 25/1
parallel-config|PARALLEL_HOME=$scratch/parallel-home|||v.mp4|25 25/1
error-override|FUCK_VELD=1|||v.mp4|25 25/1
newline||||new\nline.mp4|control character
tab||||a\tb.mp4|control character
symlink||echo old >target; ln -s target v.mp4||v.mp4|is a symbolic link
fifo||mkfifo v.mp4||v.mp4|not a regular file
soundtrack||||$data/Vorlane.mp3|an input of the video
no-slots||echo 0/: >hosts|--hosts hosts|v.mp4|no segments at a time
veld-missing|||--veld $scratch/nothing|v.mp4|--veld .* is not an executable file
TABLE
[ "$(cd "$data" && md5sum -- *)" = "$sums" ] || fail "the data was changed"

# --- Another user's traps in a folder everyone may write to, like /tmp: a work folder planted
# for the next run, with a program of theirs in it, and one that is a link into the victim's
# files. The run stops and names it; nothing of theirs runs, nothing of the victim's changes.
shared=$(mktemp -d /tmp/veld-shared.XXXXXX)
chmod 1777 "$shared"
cleanup_more() { rm -rf "$shared"; }
mkdir -p "$scratch/victim"
echo keep >"$scratch/victim/keep"
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
as_nobody bash -c 'w=$1/.planted.mp4.video; mkdir -m 777 "$w" && mkdir "$w/data" &&
  printf "#!/bin/sh\ntouch %s/owned\n" "$1" >"$w/video-segment" && chmod 777 "$w/video-segment" &&
  cp "$w/video-segment" "$w/veld"' _ "$shared" || fail "nobody could not plant a work folder"
as_nobody ln -s "$scratch/victim" "$shared/.linked.mp4.video" || fail "nobody could not plant a link"
for name in planted linked; do
  if "$video" --veld "$standin" --data "$data" "$shared/$name.mp4" 640x480 </dev/null >"$scratch/$name.log" 2>&1; then
    fail "$name: succeeded"
  fi
  grep -q "$shared/.$name.mp4.video is not a folder of this user's" "$scratch/$name.log" ||
    fail "$name: no message naming the folder: $(cat "$scratch/$name.log")"
  [ ! -e "$shared/$name.mp4" ] || fail "$name: a video was written"
done
[ ! -e "$shared/owned" ] || fail "planted: the other user's program ran"
[ "$(ls -A "$scratch/victim")" = keep ] || fail "linked: the victim's folder now holds $(ls -A "$scratch/victim")"

# --- Resuming. An upgraded library between an interruption and the rerun starts afresh.
export STANDIN_DELAY=0.1
work="$scratch/out/.take[1].mp4.video"
mkdir -p "$scratch/out" "$scratch/lib"
cp /usr/lib/x86_64-linux-gnu/libx264.so.* "$scratch/lib/"
start_video upgrade --veld "$standin" --data "$data" --segment 5 "$scratch/out/take[1].mp4" 640x480
if wait_for upgrade "[ \$(ls '$work'/seg-*.mp4 2>/dev/null | wc -l) -ge 1 ]"; then
  stop_video upgrade INT
  if LD_LIBRARY_PATH=$scratch/lib run upgrade-again --veld "$standin" --data "$data" --segment 5 "$scratch/out/take[1].mp4" 640x480; then
    grep -q 'ffmpeg or the libraries changed since the last run: starting afresh' "$scratch/upgrade-again.log" ||
      fail "upgrade: the rerun did not start afresh: $(head -3 "$scratch/upgrade-again.log")"
  else
    fail "upgrade: the rerun failed: $(tail -3 "$scratch/upgrade-again.log")"
  fi
fi

# Ctrl+C while a returned segment is checked (a slow ffprobe, stopped by it) keeps that segment
# for the rerun; a kept segment emptied by a power cut is made again; a kept program changed
# since is copied again before it runs. The name holds glob characters: the kept segments stay.
slow=$scratch/slow-bin
mkdir -p "$slow"
cat >"$slow/ffprobe" <<EOF
#!/usr/bin/env bash
for f; do :; done
f=\${f#file:}
case \$f in
  */new-seg-*) [ "\$(ls "\${f%/*}"/seg-*.mp4 2>/dev/null | wc -l)" -lt 2 ] || { touch "$scratch/probing"; sleep 60; } ;;
esac
exec /usr/bin/ffprobe "\$@"
EOF
chmod +x "$slow/ffprobe"
rm -f "$scratch/out/take[1].mp4"
PATH=$slow:$PATH start_video check --veld "$standin" --data "$data" --segment 5 "$scratch/out/take[1].mp4" 640x480
if wait_for check "[ -e '$scratch/probing' ]"; then
  stop_video check INT
  [ "$status" -eq 130 ] || fail "check: status $status after Ctrl+C"
  ls "$work"/new-seg-*.mp4 >/dev/null 2>&1 || fail "check: the segment under check was deleted: $(ls -A "$work" 2>&1)"
  [ "$(ls "$work"/seg-*.mp4 2>/dev/null | wc -l)" -eq 2 ] || fail "check: the kept segments went: $(ls -A "$work" 2>&1)"
  : >"$work/seg-000000-000004.mp4"
  sed -i "2i touch '$scratch/tampered'" "$work/video-segment"
  if run check-again --veld "$standin" --data "$data" --segment 5 "$scratch/out/take[1].mp4" 640x480; then
    [ "$(frames_of "$scratch/out/take[1].mp4")" = "25 25/1" ] || fail "check: the video has $(frames_of "$scratch/out/take[1].mp4")"
    grep -q 'segment 0-4 kept from the last run is broken' "$scratch/check-again.log" ||
      fail "check: the emptied segment was not reported: $(head -3 "$scratch/check-again.log")"
    grep -q 'video: 10 of 25 frames are already rendered' "$scratch/check-again.log" ||
      fail "check: the rerun did not use the checked and the kept segment: $(head -3 "$scratch/check-again.log")"
    [ ! -e "$scratch/tampered" ] || fail "check: the changed kept copy of video-segment ran"
  else
    fail "check: the rerun failed: $(tail -3 "$scratch/check-again.log")"
  fi
fi
no_leftovers resume "$scratch/out"

finish
