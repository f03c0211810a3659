#!/usr/bin/env bash
# Region detection and framed pictures through zmo-dev, on the two-room plan:
# usage: zmo-dev-kol.sh ZMO_DEV KOL_PLANPDF
set -euo pipefail
dev=$1
planpdf=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"
run() { "$dev" --data "$work/data-root" "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

"$planpdf" "$work/plan.pdf"

out=$(run pdf region "$work/plan.pdf" 1 175 175)
grep -qx 'points 4: .*' <<<"$out" || fail "four points: $out"
for corner in '100.00 100.00' '250.00 100.00' '250.00 250.00' '100.00 250.00'; do
  grep -q "$corner" <<<"$out" || fail "corner $corner: $out"
done
grep -qx 'area 22500.00 pt²' <<<"$out" || fail "area: $out"
grep -qx 'snapped sides 4' <<<"$out" || fail "snapped: $out"

# With a gap close of 1 pt the 5 pt door stays open: both rooms are one region.
out=$(run pdf region "$work/plan.pdf" 1 175 175 1)
grep -qx 'area 45000.00 pt²' <<<"$out" || fail "both rooms: $out"

if err=$(run pdf region "$work/plan.pdf" 1 -0.01 175 2>&1); then fail "off the page succeeded"; fi
[ "$(tail -n1 <<<"$err")" = "Точката е извън страницата." ] || fail "off the page: $err"

out=$(run pdf picture "$work/plan.pdf" 1 "$work/room.png" 100 100 300 150)
[ "$out" = "1488 x 788 px" ] || fail "framed picture: $out"
[ -s "$work/room.png" ] || fail "no picture written"
out=$(run pdf picture "$work/plan.pdf" 1 "$work/turned.png" 100 100 300 150 90)
[ "$out" = "788 x 1488 px" ] || fail "turned picture: $out"
out=$(run pdf picture "$work/plan.pdf" 1 "$work/page.png")
[ "$out" = "1077 x 1488 px" ] || fail "whole page: $out"
echo "ok"
