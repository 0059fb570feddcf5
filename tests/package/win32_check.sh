#!/usr/bin/env bash
# Checks the Windows release archive as a user receives it: the files it must hold, that
# veld.exe and veld.com import only DLLs every Windows has, that veld.exe exports the two
# variables hybrid-graphics drivers read, and that the licences are there in full.
# Usage: package_check.sh VELD-WINDOWS.ZIP
set -euo pipefail
zip=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "package_check: $*"; status=1; }

unzip -q "$zip" -d "$work"
for f in veld.exe veld.com README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  [ -s "$work/VELD/$f" ] || fail "VELD/$f is missing or empty"
done
# The data folder as the source tree holds it, file for file and byte for byte.
data_diff=$(diff -r -q "$src/data" "$work/VELD/data" 2>&1) || fail "VELD/data is not $src/data: $data_diff"
extra=$(cd "$work" && find . -type f | sed 's|^\./||' | grep -v -x -E 'VELD/(veld\.(exe|com)|README\.txt|LICENSE\.txt|THIRD-PARTY-NOTICES\.txt|data/[^/]+)' || true)
[ -z "$extra" ] || fail "unexpected files: $extra"

# Windows' own DLLs, present on every desktop since Windows 7: nothing to install beside the exe.
allowed='^(kernel32|user32|gdi32|opengl32|glu32|winmm|comctl32|ole32|oleaut32|advapi32|shell32|msvcrt|shlwapi|ws2_32|dsound|avrt)\.dll$'
for exe in veld.exe veld.com; do
  [ -f "$work/VELD/$exe" ] || continue
  imports=$("$objdump" -p "$work/VELD/$exe" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
  [ -n "$imports" ] || fail "$exe: no import table found"
  for dll in $imports; do
    grep -q -E "$allowed" <<<"$dll" || fail "$exe imports $dll, which not every Windows has"
  done
  echo "package_check: $exe imports $(echo $imports)"
done

exports=$("$objdump" -p "$work/VELD/veld.exe" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')
for name in NvOptimusEnablement AmdPowerXpressRequestHighPerformance; do
  grep -q -w "$name" <<<"$exports" || fail "veld.exe does not export $name"
done

# Resources by type: the program's icon (3, 14), the setup dialog (5), its banner (2), the version
# block (16) and the manifest (24) that declares DPI awareness.
types=$("$objdump" -p "$work/VELD/veld.exe" | sed -n -E 's/^[0-9a-f]{3}   Entry: ID: 0x0*([0-9a-f]+),.*/\1/p')
for type in 2 3 5 e 10 18; do
  grep -q -x "$type" <<<"$types" || fail "veld.exe has no resource of type 0x$type"
done

notices=$work/VELD/THIRD-PARTY-NOTICES.txt
for text in "GNU LESSER GENERAL PUBLIC LICENSE" "Version 2.1, February 1999" "mpg123" "syn123" \
  "libjpeg-turbo" "Independent JPEG Group" "kissfft" "BSD-3-Clause" "mingw-w64" \
  "GCC RUNTIME LIBRARY EXCEPTION" "corresponding source"; do
  grep -q -i -F "$text" "$notices" 2>/dev/null || fail "THIRD-PARTY-NOTICES.txt does not mention \"$text\""
done
grep -q -F "Permission is hereby granted, free of charge" "$work/VELD/LICENSE.txt" 2>/dev/null ||
  fail "LICENSE.txt is not the MIT licence"
# The keys and VELD_SETUP's tokens as veld --help gives them: the user text has one source.
usage=$src/src/shell/usage.txt
while IFS= read -r line; do
  tr -d '\r' <"$work/VELD/README.txt" | grep -q -F -- "$line" || fail "README.txt lacks the user text's line \"$line\""
done < <(sed -n '/^Keys while the show runs:/,/^$/{/^Keys/d;/^$/d;p}; /^Tokens, separated by/,/^$/{/^Tokens/d;/^$/d;p}' "$usage")
for f in README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  # Notepad of older Windows shows LF-only text as one line.
  [ -f "$work/VELD/$f" ] && grep -q -v $'\r$' "$work/VELD/$f" && fail "$f has lines without CRLF"
done
[ "$status" -eq 0 ] && echo "package_check: $(basename "$zip") passes ($(du -k "$zip" | cut -f1) KiB)"
exit "$status"
