#!/usr/bin/env bash
# scripts/video in segments: joins, frame rates, ranges, resuming after a kill, bad input. The
# real binary and the real ffmpeg, on a 2-second soundtrack made here.
# Usage: bash tests/scripts/video_segments.sh SRC_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
. "$src/tests/scripts/support/video.sh"

data=$scratch/data
make_data "$data" 2.0
out=$scratch/out
mkdir -p "$out"

# --- Joins: five segments rendered two at a time at 30 fps make one even stream of 60 frames,
# each segment starting with a key frame, and the sound over the whole length.
if run joins --data "$data" --fps 30 --jobs 2 --segment 12 "$out/joins.mp4" 640x480; then
  check_video joins "$out/joins.mp4" 60 30 2000 "0 12 24 36 48"
  grep -q "^video: .*out/joins.mp4, .* MB, 0:02\.[0-9]*, 60 frames$" "$scratch/joins.log" ||
    fail "joins: no final line: $(tail -1 "$scratch/joins.log")"
  grep -q 'video: 60 of 60 frames, [0-9.]* frames/s' "$scratch/joins.log" || fail "joins: no progress over all jobs"
else
  fail "joins: the video command failed: $(tail -5 "$scratch/joins.log")"
fi
no_leftovers joins "$out"

# --- A stretch: frames 10 to 29 and their sound, 0.4 s to 1.2 s of the soundtrack.
if run stretch --data "$data" --segment 8 --frames 10-29 "$out/stretch.mp4" 640x480; then
  check_video stretch "$out/stretch.mp4" 20 25 800 "0 8 16"
else
  fail "stretch: the video command failed: $(tail -5 "$scratch/stretch.log")"
fi
no_leftovers stretch "$out"

# --- Resume. Each run is killed at its point, then run again with the same arguments: the
# segments finished before the kill are used, the rest is rendered, and the video is whole.
# interrupt: Ctrl+C after two segments; crash: everything killed at once in the middle of the
# third segment, as by a power cut; joined: killed once every segment is there.
while read -r point signal segments; do
  target=$out/$point.mp4
  work=$out/.$point.mp4.video
  echo old >"$target"
  start_video "$point" --data "$data" --segment 10 "$target" 640x480
  # Past the last segment nothing is left to wait for; the kill then meets the join.
  wait_for "$point" "[ \$(ls $work/seg-*.mp4 2>/dev/null | wc -l) -ge $segments ]" || continue
  [ "$point" != crash ] || wait_for "$point" "compgen -G '$work/.frames-*/vop*.bmp' >/dev/null" || continue
  stop_video "$point" "$signal"
  [ "$(cat "$target")" = old ] || fail "$point: the older video was changed"
  # A crash cannot tidy up after itself: its partial video, under a hidden name, goes with the
  # rerun (no_leftovers below).
  [ "$signal" = KILL ] || [ -z "$(find "$out" -maxdepth 1 -name ".$point.mp4.*.part")" ] ||
    fail "$point: a partial video was left"
  kept=$(ls "$work"/seg-*.mp4 2>/dev/null | wc -l)
  [ "$kept" -ge "$segments" ] || fail "$point: $kept finished segments kept, $segments expected"
  if [ "$signal" = INT ]; then
    [ "$status" -eq 130 ] || fail "$point: status $status after Ctrl+C, 130 expected"
    grep -q 'interrupted; no video was written' "$scratch/$point.log" || fail "$point: no message: $(tail -2 "$scratch/$point.log")"
  fi
  if run "$point-again" --data "$data" --segment 10 "$target" 640x480; then
    check_video "$point" "$target" 50 25 2000 "0 10 20 30 40"
    grep -q "video: $((kept * 10)) of 50 frames are already rendered" "$scratch/$point-again.log" ||
      fail "$point: the rerun did not use the $kept kept segments: $(head -3 "$scratch/$point-again.log")"
  else
    fail "$point: the rerun failed: $(tail -5 "$scratch/$point-again.log")"
  fi
  no_leftovers "$point" "$out"
done <<'POINTS'
interrupt INT 2
crash KILL 2
joined KILL 5
POINTS

# --- Changed inputs start afresh: segments of an interrupted run are not used for other data.
start_video changed --data "$data" --segment 25 "$out/changed.mp4" 640x480
if wait_for changed "compgen -G '$out/.changed.mp4.video/seg-*.mp4' >/dev/null"; then
  stop_video changed INT
  other=$scratch/other-data
  cp -r "$data" "$other"
  cp "$src/tests/fixtures/jpeg/colour_640x480.jpg" "$other/bg.jpg"
  convert "$other/bg.jpg" -negate "$other/bg.jpg"
  if run changed-again --data "$other" --segment 25 "$out/changed.mp4" 640x480; then
    grep -q 'changed since the last run: starting afresh' "$scratch/changed-again.log" ||
      fail "changed: the rerun did not start afresh: $(head -3 "$scratch/changed-again.log")"
    ! grep -q 'already rendered' "$scratch/changed-again.log" || fail "changed: old segments were used"
  else
    fail "changed: the rerun failed: $(tail -5 "$scratch/changed-again.log")"
  fi
  no_leftovers changed "$out"
fi

# --- Bad input: a clear message, a non-zero status, nothing written, an older file untouched.
while IFS='|' read -r name options expect; do
  dir=$scratch/bad-$name
  mkdir -p "$dir"
  echo old >"$dir/v.mp4"
  # shellcheck disable=SC2086  # the table's options are lists of words
  if run "bad-$name" --data "$data" $options "$dir/v.mp4" 640x480; then fail "$name: succeeded"; fi
  grep -q -- "$expect" "$scratch/bad-$name.log" || fail "$name: no message matching '$expect': $(cat "$scratch/bad-$name.log")"
  [ "$(cat "$dir/v.mp4")" = old ] || fail "$name: the existing output file was changed"
  no_leftovers "bad-$name" "$dir"
done <<TABLE
beyond|--frames 40-50|frames 40-50 go beyond the soundtrack: it has 50 frames at 25 fps (0-49)
backwards|--frames 30-20|--frames needs FIRST-LAST with FIRST <= LAST
fps|--fps 0|--fps needs a whole number from 1 up
too-fast|--fps 1001|VELD_FPS: "1001" is not a frame rate
jobs|--jobs x|--jobs needs a whole number
no-machine|--jobs 0|--jobs 0 leaves no machine
hosts|--hosts $scratch/nothing|cannot read the hosts file
TABLE

finish
