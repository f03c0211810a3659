#!/usr/bin/env bash
# The order hub in the built program on a virtual 1600x900 screen, over a data
# folder made with zmo-dev: an order with an approved map, one chapter of the
# proposal and one input, and a chat bound to it. One run per section opens
# the chat on that section; the log names the section's captions and the
# tabs' counts, and the pictures stay in the output folder. Another run folds
# the base group and scrolls the section to 200. The "Готови" picture is
# checked by its pixels: the tab bar's line with the active tab's underline
# and its count pill on it. Usage: hubshot.sh PROGRAM ZMO_DEV OUTPUT_DIR
set -euo pipefail
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR
app=$1
dev=$2
out=$3
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_FOLDERS ZMO_SHOT_SIZE

data="$work/data"
mkdir -p "$data"
order=$("$dev" --data "$data" order create "Детска градина")
"$dev" --data "$data" chat create --order "$order" > /dev/null
# A chapter is written only after its map is approved.
printf '# Карта на ТП\n\n## Организация на строителството\nизискване: 1\n' > "$work/karta.md"
"$dev" --data "$data" doc write "$order" tp/karta "$work/karta.md" --expect 0 > /dev/null
"$dev" --data "$data" doc approve "$order" tp/karta --shown 1 > /dev/null
printf '# Организация на строителството\n\nТекст на главата.\n' > "$work/glava.md"
"$dev" --data "$data" doc write "$order" tp/glava-01 "$work/glava.md" --expect 0 > /dev/null
printf 'Задание за проектиране\n' > "$work/zadanie.txt"
"$dev" --data "$data" input attach "$order" "$work/zadanie.txt" > /dev/null

fail() { echo "FAIL: $*"; cat "$log"; exit 1; }
# One run of the program on the given section, with further settings;
# leaves the picture in $out/hub-SECTION.png and the log in $log.
shoot() {
  local tab=$1
  shift
  picture="$out/hub-$tab.png"
  log="$work/hub-$tab.log"
  rm -f "$picture"
  local status=0
  env ZMO_SHOT="$picture" ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=1 ZMO_SHOT_TAB="$tab" "$@" \
    timeout 90 "$app" > "$log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$tab: exit status $status"
  [ -f "$picture" ] || fail "$tab: no picture"
}
# The section's captions, as the run logs them, hold each of the given texts.
captions() {
  local line
  line=$(grep -F "ZMO_SHOT_TAB: " "$log" | tail -n 1)
  for want in "$@"; do
    grep -qF -- "$want" <<< "$line" || fail "the captions lack „$want“: $line"
  done
}

shoot obekt
captions "Параметри на поръчката" "Документи на обекта"
shoot kontekst
captions "Входящи документи" "Закачени папки"
# The map names a requirement while the order has no requirements yet, so its
# check is the one group of warnings.
shoot pred
captions "Карта на ТП"
# The map is approved and nothing else waits for the user.
shoot zadachi
captions "Няма задачи"
# Folding the base group and scrolling the section in a low window.
shoot obekt ZMO_SHOT_FOLD=osnova ZMO_SHOT_ORDER_Y=200 ZMO_SHOT_SIZE=1400x560
grep -qF "ZMO_SHOT_ORDER_Y: 200" "$log" || fail "the section is not scrolled to 200"
mv "$picture" "$out/hub-obekt-200.png"

shoot gotovi
captions "Резултати" "Техническо предложение"
# The map's approval reaches the hub once the orders model reports it, so the
# tasks and warnings are not pinned here.
grep -qE "ZMO_SHOT_TAB: gotovi — Обект 0, Контекст 1, Задачи [0-9]+, Предупреждения [0-9]+, Готови 1$" "$log" \
  || fail "the hub does not show the five tabs with their counts"

/usr/bin/python3 - "$picture" <<'PY'
import sys
from pngpixels import load

w, h, px = load(sys.argv[1])
failures = []
def check(ok, what):
    if not ok:
        failures.append(what)

# The tab bar's 1-px line in the right half: the longest run of the line colour.
best = None
for y in range(40, 200):
    run = start = 0
    for x in range(w // 2, w):
        if px(x, y) == "#D6DDE8":
            run += 1
            if run > (best[2] if best else 0):
                best = (y, x - run + 1, run)
        else:
            run = 0
check(best is not None and best[2] > 300, "no tab bar line: %s" % (best,))
if best:
    y, x0, n = best
    # The active tab's 2-px underline stands on the line, in the brand colour.
    under = [x for x in range(x0, x0 + n) if px(x, y - 1) == "#2B5797" and px(x, y - 2) == "#2B5797"]
    check(len(under) > 30, "underline %d px" % len(under))
    # The active tab's count pill (selected blue) beside its title, above the underline.
    pill = [(x, yy) for yy in range(y - 30, y - 3) for x in range(min(under or [x0]), max(under or [x0]) + 1)
            if px(x, yy) == "#E0E9F6"]
    check(len(pill) > 40, "count pill %d px" % len(pill))
    # The underline is the last tab's: "Готови" is the rightmost tab.
    check(under and max(under) > x0 + n // 3, "the underline is not under a right-hand tab")
    print("line at y %d from x %d, %d px; underline %d px; pill %d px" % (y, x0, n, len(under), len(pill)))
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY
echo "6 runs passed"
