# Shared by the zmo-dev script tests: a fresh data folder removed at exit,
# XDG folders inside it, and check/field/finish helpers.
# Usage: source "$(dirname "$0")/../support/cli.sh" "$1"
set -u
Z="$1"
D="$(mktemp -d)"
trap 'chmod -R u+w "$D"; rm -rf "$D"' EXIT
export XDG_CONFIG_HOME="$D/config" XDG_DATA_HOME="$D/data" HOME="$D/home"
unset ZMO_SHOT ZMO_SHOT_DATA
fails=0
passes=0
check() { # check NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1"; echo "  expected: $2"; echo "  actual:   $3"; fails=$((fails+1))
  else
    echo "ok: $1"; passes=$((passes+1))
  fi
}
field() { sed -n "s/^$1: //p"; }   # one "key: value" line of zmo-dev's output
finish() {
  echo "checks: $passes passed, $fails failed"
  [ "$fails" -eq 0 ]
}
