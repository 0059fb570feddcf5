#!/usr/bin/env bash
# The installed video command's wrapper (packaging/veld-video) in an install layout under a
# temporary prefix, with a stand-in video script that records its arguments: the installed veld
# and data by default, the user's --veld or --data instead, and a message that names which of
# ffmpeg and parallel is missing.
# Usage: bash tests/scripts/veld_video_wrapper.sh SRC_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
. "$src/tests/scripts/support/test.sh"
s=$scratch

p=$s/prefix
mkdir -p "$p/games" "$p/share/games/veld/data" "$s/link" "$s/tools"
cp "$src/packaging/veld-video" "$p/games/veld-video"
printf '#!/bin/sh\nfor a in "$@"; do printf "[%%s]" "$a"; done; echo\n' >"$p/share/games/veld/video"
chmod +x "$p/games/veld-video" "$p/share/games/veld/video"
ln -s "$p/games/veld-video" "$s/link/veld-video"
# The commands the wrapper itself uses, and stand-ins for the tools it looks for.
for tool in sh readlink dirname sed; do ln -s "$(command -v "$tool")" "$s/tools/$tool"; done
tools() {  # a PATH holding the wrapper's commands and the named tools
  local dir=$s/path-$(echo "$*" | tr ' ' '-')
  mkdir -p "$dir"
  for t in "$@"; do printf '#!/bin/sh\n' >"$dir/$t" && chmod +x "$dir/$t"; done
  echo "$dir:$s/tools"
}
all=$(tools ffmpeg ffprobe parallel)

# name | command | PATH | stdout wanted | stderr wanted | status
cases=(
  "defaults|$p/games/veld-video show.mp4|$all|[--veld][$p/games/veld][--data][$p/share/games/veld/data][show.mp4]||0"
  "through a link|$s/link/veld-video --frames 0-49 a.mp4|$all|[--veld][$p/games/veld][--data][$p/share/games/veld/data][--frames][0-49][a.mp4]||0"
  "the user's data|$p/games/veld-video --data /srv/d x.mp4|$all|[--veld][$p/games/veld][--data][/srv/d][x.mp4]||0"
  "the user's veld|$p/games/veld-video --veld=/opt/veld x.mp4|$all|[--data][$p/share/games/veld/data][--veld=/opt/veld][x.mp4]||0"
  "no parallel|$p/games/veld-video x.mp4|$(tools ffmpeg ffprobe)||veld-video: parallel is not installed, and needed to make a video; install with: sudo apt install parallel|1"
  "no ffmpeg|$p/games/veld-video x.mp4|$(tools parallel)||veld-video: ffmpeg is not installed, and needed to make a video; install with: sudo apt install ffmpeg|1"
  "neither|$p/games/veld-video x.mp4|$(tools)||veld-video: ffmpeg and parallel are not installed, and needed to make a video; install with: sudo apt install ffmpeg parallel|1"
  "help without them|$p/games/veld-video --help|$(tools)|the installed veld ($p/games/veld)||0"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name command path out err status <<<"$c"
  # shellcheck disable=SC2086  # the command's words are split on purpose
  got_out=$(PATH=$path $command 2>"$s/err")
  got_status=$?
  [ "$got_status" = "$status" ] || fail "$name: status $got_status, expected $status ($(cat "$s/err"))"
  [ -z "$out" ] || grep -qF -- "$out" <<<"$got_out" || fail "$name: expected \"$out\" in: $got_out"
  [ -z "$err" ] || grep -qxF -- "$err" "$s/err" || fail "$name: expected \"$err\" in: $(cat "$s/err")"
done
finish "veld-video wrapper: all ${#cases[@]} cases pass"
