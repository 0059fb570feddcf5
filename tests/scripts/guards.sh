#!/usr/bin/env bash
# The helper scripts given what they must refuse or must not lose: wine-env pointed at folders
# that are no prefix of its own, setup given list lines apt would take for options, play given
# a relative build folder, windows-libs given a cache path flags cannot carry. Stand-ins take
# the place of wine, cmake and the build, which these checks never need.
# Usage: bash tests/scripts/guards.sh SRC_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
. "$src/tests/scripts/support/test.sh"

# --- wine-env: wineboot is a stand-in that notes it ran and makes a file in the prefix.
stubs=$scratch/bin
mkdir -p "$stubs"
printf '#!/bin/sh\necho ran >>"%s/wineboot.ran"\nmkdir -p "$WINEPREFIX" && touch "$WINEPREFIX/system.reg"\n' "$scratch" >"$stubs/wineboot"
printf '#!/bin/sh\nexit 0\n' >"$stubs/wineserver"
chmod +x "$stubs/wineboot" "$stubs/wineserver"
while IFS='|' read -r name prep expect; do
  dir=$scratch/wine-$name
  mkdir -p "$dir"
  (cd "$dir" && eval "$prep")
  before=$(cd "$dir" && find . ! -name prefix.lock -printf '%p %s\n' | sort; cat "$dir/outside/keep" 2>/dev/null)
  rm -f "$scratch/wineboot.ran"
  PATH=$stubs:$PATH VELD_WINEPREFIX=$dir/prefix "$src/scripts/wine-env" >/dev/null 2>"$scratch/$name.err"
  status=$?
  if [ "$expect" = made ]; then
    [ "$status" -eq 0 ] || fail "wine-env $name: status $status: $(cat "$scratch/$name.err")"
    [ -f "$dir/prefix/.veld-ready" ] && [ -f "$dir/prefix/system.reg" ] || fail "wine-env $name: no prefix was made"
    [ ! -e "$dir/prefix/junk" ] || fail "wine-env $name: the interrupted prefix was not made afresh"
  else
    [ "$status" -ne 0 ] || fail "wine-env $name: succeeded"
    grep -q -- "$expect" "$scratch/$name.err" || fail "wine-env $name: no message '$expect': $(cat "$scratch/$name.err")"
    [ ! -e "$scratch/wineboot.ran" ] || fail "wine-env $name: wineboot ran"
    [ "$(cd "$dir" && find . ! -name prefix.lock -printf '%p %s\n' | sort; cat "$dir/outside/keep" 2>/dev/null)" = "$before" ] ||
      fail "wine-env $name: the folder changed"
  fi
done <<'TABLE'
new||made
empty|mkdir prefix|made
interrupted|mkdir prefix && touch prefix/.veld-prefix prefix/junk|made
home|mkdir -p prefix/.config && echo letter >prefix/letter.txt|holds files but is no wine prefix made here
file|echo data >prefix|is not a folder
link|mkdir outside && echo keep >outside/keep && ln -s outside prefix|is not a folder
TABLE

# --- setup: a line apt could read as an option, or as two words, is refused before apt runs.
while IFS='|' read -r name line status expect; do
  printf '# a list\n%s\n' "$line" >"$scratch/$name.txt"
  "$src/scripts/setup" "$scratch/$name.txt" >"$scratch/$name.out" 2>&1
  got=$?
  [ "$got" -eq "$status" ] || fail "setup $name: status $got, not $status: $(cat "$scratch/$name.out")"
  grep -q -- "$expect" "$scratch/$name.out" || fail "setup $name: no message '$expect': $(cat "$scratch/$name.out")"
done <<'TABLE'
installed|bash|0|all 1 packages are installed
option|-oAPT::Get::Simulate=true|2|'-oAPT::Get::Simulate=true' in .* is not a Debian package name
long-option|--reinstall|2|'--reinstall' in .* is not a Debian package name
two-words|bash --purge|2|'bash --purge' in .* is not a Debian package name
TABLE

# --- play with a relative build folder runs the veld built there. cmake is a stand-in that
# "builds" a veld saying where it lies; setup has nothing to do.
root=$scratch/root
mkdir -p "$root/scripts" "$scratch/cwd"
cp "$src/scripts/play" "$root/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$root/scripts/setup"
cat >"$stubs/cmake" <<'STUB'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do
  if [ "$1" = -B ]; then
    mkdir -p "$2"
    printf '#!/bin/sh\necho "veld in $(cd "%s" && pwd)"\n' "$2" >"$2/veld"
    chmod +x "$2/veld"
  fi
  shift
done
STUB
chmod +x "$root/scripts/setup" "$stubs/cmake"
said=$(cd "$scratch/cwd" && PATH=$stubs:$PATH ../root/scripts/play rel-build 2>&1)
[ "$said" = "veld in $scratch/cwd/rel-build" ] || fail "play: ran another veld: $said"

# --- windows-libs: a cache path with a blank is refused at once, with what to do instead.
VELD_WINDOWS_CACHE="$scratch/my cache" "$src/scripts/windows-libs" --prefix >/dev/null 2>"$scratch/wl.err"
[ $? -eq 2 ] && grep -q 'set VELD_WINDOWS_CACHE to a plain path' "$scratch/wl.err" ||
  fail "windows-libs: a cache path with a blank was not refused: $(cat "$scratch/wl.err")"
[ ! -e "$scratch/my cache" ] || fail "windows-libs: made the cache with a blank"

finish "guards: all checks passed"
