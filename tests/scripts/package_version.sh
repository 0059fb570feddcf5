#!/usr/bin/env bash
# The version is set once, in CMakeLists.txt's project(): the Debian changelog's newest entry
# must name it, and the program's --help and the manual pages made at build time show it.
# Usage: bash tests/scripts/package_version.sh SRC_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
. "$src/tests/scripts/support/test.sh"
version=$(sed -n 's/^project(veld VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || { echo "FAIL: no version in project()" >&2; exit 1; }
changelog=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
[ "$changelog" = "$version" ] || fail "debian/changelog names $changelog, CMakeLists.txt $version"
"$build/veld" --help | head -1 | grep -qxF "VELD $version" || fail "veld --help does not begin with VELD $version"
for page in veld.6 veld-video.6; do
  grep -q "\"veld $version\"" "$build/packaging/$page" || fail "$page does not name version $version"
done
grep -q "<release version=\"$version\"" "$build/packaging/veld.metainfo.xml" ||
  fail "the AppStream metadata does not name release $version"
finish "version $version everywhere"
