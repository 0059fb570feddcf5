#!/usr/bin/env bash
# The user text has one source, src/shell/usage.txt (what veld --help prints). The README's keys
# table repeats its key lines word for word; the README and the manual page name every key,
# VELD_SETUP token and variable it names; the Windows README.txt copies its blocks
# (scripts/package-windows); and veld --help prints it.
# Usage: bash tests/scripts/user_text.sh SRC_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
. "$(dirname "$0")/support/test.sh"
usage=$src/src/shell/usage.txt
# The lines of the block that follows a heading line, up to the next blank line.
block() { sed -n "/^$1/,/^\$/{/^$1/d;/^\$/d;p}" "$usage"; }

man=$(sed "s/@[A-Z_]*@/x/g" "$src/packaging/veld.6.in" | groff -man -Tutf8 -rLL=300n -rHY=0 2>/dev/null | col -b)
[ -n "$man" ] || fail "packaging/veld.6.in does not render"
keys=$(block "Keys while the show runs:")
[ -n "$keys" ] || fail "usage.txt has no keys block"
while IFS= read -r line; do
  key=$(sed -E 's/^  (.*[^ ])  +.*/\1/' <<<"$line")
  effect=$(sed -E 's/^  .*[^ ]  +//' <<<"$line")
  grep -qxF "| $key | $effect |" "$src/README.md" || fail "README.md's keys table has no row \"| $key | $effect |\""
  IFS='/' read -ra names <<<"$key"
  for name in "${names[@]}"; do
    name=$(xargs <<<"$name")
    grep -qF "$name" <<<"$man" || fail "the manual page does not name the key $name"
  done
done <<<"$keys"

tokens=$(block "Tokens, separated by" | sed -E 's/^  (.*[^ ])  +.*/\1/; s/^  ([^ ]+)$/\1/' | tr -s ' |' '\n' | grep -v '^$')
[ "$(wc -l <<<"$tokens")" -ge 8 ] || fail "usage.txt's token block lists $(wc -l <<<"$tokens") tokens"
for token in $tokens VELD_SETUP VELD_FPS VELD_FRAMES VELD_DATA; do
  grep -qF "\`$token" "$src/README.md" || fail "README.md does not name $token"
  grep -qF "$token" <<<"$man" || fail "the manual page does not name $token"
done

diff <("$build/veld" --help) <(sed "s/@PROJECT_VERSION@/$(sed -n 's/^project(veld VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")/" "$usage") \
  >/dev/null || fail "veld --help is not src/shell/usage.txt"
finish "user text: README.md, the manual page and --help agree with src/shell/usage.txt"
