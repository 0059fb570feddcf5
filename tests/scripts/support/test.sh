# shellcheck shell=bash
# What every script test shares, sourced once its own setup is done: a scratch folder that goes
# on every exit, fail to note a failed check and go on, and finish to end with the verdict.
scratch=$(mktemp -d)
failures=0
# A test with more to undo on exit (servers it started, folders elsewhere) defines cleanup_more.
cleanup_scratch() {
  [ "$(type -t cleanup_more)" != function ] || cleanup_more
  rm -rf "$scratch"
}
trap cleanup_scratch EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

finish() {  # [what a pass says]: ends the test, with status 1 when a check failed
  [ "$failures" -eq 0 ] && echo "${1:-$(basename "$0" .sh): all checks passed}"
  exit $((failures > 0))
}
