#!/usr/bin/env bash
# The Debian package as a user meets it: installed with apt-get, run from an empty folder (help,
# manual page, a headless capture with the installed data, byte for byte the build tree's frames,
# a short video), then purged, leaving none of its files. Needs root; it changes the system's
# packages, so it is CI's last stage and is not run by scripts/test.
# Usage: tests/package/check.sh veld_VERSION_ARCH.deb BUILD_DIR
set -uo pipefail
[ $# = 2 ] || { echo "usage: $0 veld_VERSION_ARCH.deb BUILD_DIR" >&2; exit 2; }
deb=$(readlink -f "$1")
build=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -f "$deb" ] || { echo "check: $1 is not a file" >&2; exit 2; }
[ -x "$build/veld" ] || { echo "check: $build/veld is missing; build first" >&2; exit 2; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
. "$root/tests/scripts/support/test.sh"
s=$scratch
step() { echo "check: $*" >&2; }

# What is on the system before, so that purging can be checked against it.
# The system's folders only: other work on this machine (build folders, temporary files) is not
# the package's doing.
system_files() { find /usr /etc /var /opt -xdev 2>/dev/null | sort; }
system_files >"$s/before"

step "apt-get install $deb"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq "$deb" >"$s/apt.log" 2>&1 ||
  { cat "$s/apt.log" >&2; echo "check: the package did not install" >&2; exit 1; }
dpkg -L veld | grep -v "^/\.$" | sort >"$s/files"

# From an empty folder, with nothing of the tree on the way: the installed program and data only.
mkdir "$s/empty" "$s/tree"
cd "$s/empty"
export PATH=/usr/games:/usr/bin:/bin DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset VELD_DATA FUCK_VELD

step "veld --help, man -w veld"
veld --help >"$s/help" || fail "veld --help exited with $?"
grep -q "VELD_DATA" "$s/help" || fail "veld --help does not say where the data is looked for"
[ "$(man -w veld 2>&1)" = /usr/share/man/man6/veld.6.gz ] || fail "man -w veld: $(man -w veld 2>&1)"
man -w veld-video >/dev/null 2>&1 || fail "man -w veld-video finds no page"

step "capture of frames 0-2 with the installed data"
VELD_SETUP="640x480 16:9" VELD_FRAMES=0-2 veld dw 2>"$s/capture.log" || fail "veld dw: $(cat "$s/capture.log")"
ln -s "$root/data" "$s/tree/data"
(cd "$s/tree" && VELD_SETUP="640x480 16:9" VELD_FRAMES=0-2 "$build/veld" dw 2>/dev/null) ||
  fail "the build tree's veld dw failed"
for n in 0 1 2; do
  frame=vop0000$n.bmp
  [ -s "$frame" ] || { fail "no $frame in the current folder"; continue; }
  cmp -s "$frame" "$s/tree/$frame" || fail "$frame differs from the build tree's"
done

step "veld-video --frames 0-49"
if veld-video --frames 0-49 "$s/empty/show.mp4" 640x480 >"$s/video.log" 2>&1; then
  frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames \
    -of csv=p=0 "$s/empty/show.mp4")
  [ "$frames" = 50 ] || fail "the video has $frames frames, not 50"
  ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 "$s/empty/show.mp4" |
    grep -q aac || fail "the video has no sound"
else
  fail "veld-video failed: $(tail -5 "$s/video.log")"
fi
cd /

step "apt-get purge veld"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 purge -y -qq veld >>"$s/apt.log" 2>&1 ||
  fail "apt-get purge veld failed"
system_files >"$s/after"
left=$(while IFS= read -r f; do [ -e "$f" ] && ! grep -qxF -- "$f" "$s/before" && echo "$f"; done <"$s/files")
[ -z "$left" ] || fail "left after purging: $left"
new=$(comm -13 "$s/before" "$s/after" | grep -iE 'veld' || true)
[ -z "$new" ] || fail "new files that name veld after purging: $new"
dpkg -s veld >/dev/null 2>&1 && fail "dpkg still knows veld"

finish "check: the package installs, runs from an empty folder and purges cleanly"
