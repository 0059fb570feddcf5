#!/usr/bin/env bash
# The folders of src/ are layers: a file includes headers of its own folder and of the folders
# below it only, another folder's local.h never, and only src/platform includes the system's
# and the libraries' own headers (SDL, GTK, PulseAudio, ALSA, mpg123, syn123, kissfft, Windows).
# Usage: bash tests/scripts/layers.sh SRC_DIR [BUILD_DIR]
set -uo pipefail
src=$(cd "$1" && pwd)/src
. "$(dirname "$0")/support/test.sh"
order=(core platform render texture geometry particles postfx audio demo shell)
rank() { for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && echo "$i" && return; done; echo -1; }
for dir in "${order[@]}"; do
  [ -d "$src/$dir" ] || fail "src/$dir is missing"
  own=$(rank "$dir")
  while IFS=: read -r file _ header; do
    [ -n "$file" ] || continue
    folder=${header%%/*}
    used=$(rank "$folder")
    if [ "$used" -lt 0 ]; then
      fail "${file#"$src"/} includes \"$header\", which is in no layer"
    elif [ "$used" -gt "$own" ]; then
      fail "${file#"$src"/} includes \"$header\": $dir reaches up to $folder"
    elif [ "$folder" != "$dir" ] && [ "${header#*/}" = local.h ]; then
      fail "${file#"$src"/} includes $folder's local.h"
    fi
  done < <(grep -rHnoE '^#include "[^"]+/[^"]+"' "$src/$dir" | sed -E 's/:#include "/::/; s/"$//; s/^([^:]*):[0-9]+::/\1::/')
done
# The libraries' own headers, outside src/platform.
outside=$(grep -rnE '^#include <(SDL|gtk/|gdk/|glib|gio/|pulse/|alsa/|mpg123|syn123|kiss_fft|windows\.h|mmsystem|shellscalingapi)' \
  "$src" --include='*.cpp' --include='*.h' | grep -v "^$src/platform/")
[ -z "$outside" ] || fail "system or library headers outside src/platform:"$'\n'"$outside"
finish "layers: no folder of src/ reaches up, and only src/platform includes system headers"
