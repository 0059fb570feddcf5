#!/usr/bin/env bash
# Where the real binary finds its data, started from folders other than the repository: the
# current folder first, then beside the executable, then an install's share/games/veld/data,
# VELD_DATA above them all, and an error naming every folder looked at when none exists. Each
# capture lands in the current folder and matches the others byte for byte.
# Usage: bash tests/scripts/data_lookup.sh SRC_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
. "$src/tests/scripts/support/test.sh"
s=$scratch

# The data (a short soundtrack), and executables in each layout. wrong/ has a data folder and an
# install folder next to it that are empty, so only a folder searched earlier can succeed.
mkdir -p "$s/show/data" "$s/wrong/data" "$s/share/games/veld/data" "$s/beside" "$s/none/bin" "$s/link" \
  "$s/prefix/games" "$s/prefix/share/games/veld" "$s/emptydata/data"
# The show's data folder, its soundtrack (the one .mp3 in it) cut short.
cp "$src"/data/* "$s/show/data/"
cp "$src/tests/fixtures/short.mp3" "$s"/show/data/*.mp3
for dir in wrong beside none/bin prefix/games; do cp "$build/veld" "$s/$dir/veld"; done
ln -s "$s/show/data" "$s/beside/data"
ln -s "$s/show/data" "$s/prefix/share/games/veld/data"
ln -s "$s/prefix/games/veld" "$s/link/veld"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy DISPLAY= WAYLAND_DISPLAY=
unset FUCK_VELD
export VELD_SETUP="640x480 16:9" VELD_FRAMES=0-1

# name | executable | current folder | VELD_DATA | what stderr must hold ("" for a capture)
cases=(
  "current folder before the others|wrong/veld|show||"
  "beside the executable|beside/veld|cwd1||"
  "installed, through a link to the executable|link/veld|cwd2||"
  "VELD_DATA before the current folder|wrong/veld|emptydata|$s/show/data|"
  "none of them|none/bin/veld|cwd3||VELD: no data folder (the soundtrack and the photographs) found; looked at: data, $s/none/bin/data, $s/none/share/games/veld/data. "
  "VELD_DATA naming no folder|beside/veld|cwd4|$s/missing|VELD: VELD_DATA names $s/missing, which is not a folder"
)
reference=
for c in "${cases[@]}"; do
  IFS='|' read -r name exe cwd named message <<<"$c"
  mkdir -p "$s/$cwd"
  err=$(cd "$s/$cwd" && VELD_DATA="$named" "$s/$exe" dw 2>&1 >/dev/null)
  status=$?
  if [ -n "$message" ]; then
    [ "$status" = 1 ] || fail "$name: status $status, expected 1"
    grep -qF -- "$message" <<<"$err" || fail "$name: expected \"$message\" in: $err"
    ls "$s/$cwd"/vop*.bmp >/dev/null 2>&1 && fail "$name: frames written after the error"
    continue
  fi
  [ "$status" = 0 ] || fail "$name: status $status: $err"
  for frame in vop00000.bmp vop00001.bmp; do
    [ -s "$s/$cwd/$frame" ] || { fail "$name: no $frame in the current folder"; continue; }
    if [ -z "$reference" ]; then continue; fi
    cmp -s "$s/$cwd/$frame" "$s/$reference/$frame" || fail "$name: $frame differs from $reference's"
  done
  reference=${reference:-$cwd}
done
ls "$s/show/data"/vop*.bmp >/dev/null 2>&1 && fail "frames written into a data folder"
finish "data lookup: all ${#cases[@]} cases pass"
