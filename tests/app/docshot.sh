#!/usr/bin/env bash
# The document view in the built program on a virtual 1600x900 screen, over
# a data folder prepared with zmo-dev. Each picture waits for the view to show
# its document. A chapter: its toolbar, document chip and path. The map end
# to end: version 1 approved from its strip (toast and approval line), then
# version 2 written by zmo-dev shows the approval as outdated.
# Usage: docshot.sh PROGRAM ZMO_DEV OUTPUT_DIR
set -euo pipefail
app=$1
dev=$2
out=$3
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_SIZE ZMO_SHOT_APPROVE

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# shoot NAME [VAR=VALUE...]: a picture $out/doc-NAME.png that must be saved.
shoot() {
  local name=$1; shift
  local picture="$out/doc-$name.png" status=0
  rm -f "$picture"
  env "$@" ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=1 ZMO_SHOT="$picture" timeout 90 "$app" \
    > "$work/$name.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  grep -q "ZMO_SHOT: записана $picture" "$work/$name.log" || fail "$name: no picture"
  grep -q "ZMO_SHOT_DOC: .* е показан$" "$work/$name.log" || fail "$name: the document was not shown"
}

# count PICTURE X0 Y0 X1 Y1 COLOUR: pixels of that colour in the box.
count() {
  /usr/bin/python3 - "$@" <<'EOF'
import sys
from pngpixels import load
path, x0, y0, x1, y1, colour = sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6]
w, h, px = load(path)
print(sum(1 for y in range(y0, min(y1, h)) for x in range(x0, min(x1, w)) if px(x, y) == colour))
EOF
}

data="$work/data-folder"
zmo() { "$dev" --data "$data" "$@"; }
order=$(zmo order create "Училище")
zmo chat create --order "$order" > /dev/null
printf '# Технология на изпълнение\nПълният текст.\n' > "$work/req.md"
printf '## Технология на изпълнение\nизискване: 1\n- Технология → ново: свой\n' > "$work/map1.md"
printf '## Технология на изпълнение\nизискване: 1\n- Технология → ново: свой\n- Контрол → ново: свой\n' \
  > "$work/map2.md"
zmo doc write "$order" tp/iziskvania "$work/req.md" --expect 0 > /dev/null
[ "$(zmo doc write "$order" tp/karta "$work/map1.md" --expect 0)" = "версия 1" ] || fail "map: not version 1"

# The map, version 1, approved from its strip.
shoot map-approve ZMO_SHOT_DOC=tp/karta ZMO_SHOT_APPROVE=1
log="$work/map-approve.log"
grep -q "ZMO_SHOT_DOC: съобщение „Картата е одобрена“" "$log" || { fail "map: no toast"; cat "$log"; }
grep -Eq "ZMO_SHOT_DOC: лента „Одобрена от потребителя · версия 1 · [0-3][0-9]\.[01][0-9]\.20[0-9]{2} [0-2][0-9]:[0-5][0-9]“" \
  "$log" || { fail "map: no approval line"; grep "ZMO_SHOT_DOC" "$log"; }
zmo doc list "$order" | grep -q "^tp/karta	версия 1	одобрен$" || fail "map: version 1 is not approved in the store"
zmo doc history "$order" tp/karta | grep -q '"by":"потребителят".*"summary":"одобрена"' \
  || fail "map: no approval in the history"
# The strip turns green (#EAF6EF) once approved.
[ "$(count "$out/doc-map-approve.png" 296 60 1600 500 "#EAF6EF")" -gt 2000 ] || fail "map: no green strip"

# Version 2 written since: the approval is shown as outdated.
[ "$(zmo doc write "$order" tp/karta "$work/map2.md" --expect 1)" = "версия 2" ] || fail "map: not version 2"
shoot map-changed ZMO_SHOT_DOC=tp/karta
grep -q "ZMO_SHOT_DOC: лента „Одобрена беше версия 1 — картата е променена, нужно е ново одобрение. Главите са спрени.“" \
  "$work/map-changed.log" || { fail "map: no outdated line"; grep "ZMO_SHOT_DOC" "$work/map-changed.log"; }
[ "$(count "$out/doc-map-changed.png" 296 60 1600 500 "#FFF6E5")" -gt 2000 ] || fail "map: no amber strip"

# A chapter: the toolbar and the path bar with the document chip.
printf '# Организация\nТекст на раздела.\n## Подготовка\nОще текст.\n' > "$work/glava.md"
zmo doc approve "$order" tp/karta --shown 2 > /dev/null
zmo doc write "$order" tp/glava-01 "$work/glava.md" --expect 0 > /dev/null || fail "chapter: not written"
shoot chapter ZMO_SHOT_DOC=tp/glava-01
picture="$out/doc-chapter.png"
grep -q "ZMO_SHOT_DOC: знак „Глава 01 · в. 1“, път „1.“$" "$work/chapter.log" \
  || { fail "chapter: chip or path"; grep "ZMO_SHOT_DOC" "$work/chapter.log"; }
# The toolbar row with its brand-filled Word button, and the chip's fill at
# the left of the path bar below it.
[ "$(count "$picture" 15 55 1500 95 "#2B5797")" -gt 500 ] || fail "chapter: no toolbar"
[ "$(count "$picture" 15 95 120 125 "#F2F7FA")" -gt 500 ] || fail "chapter: no document chip"

echo "$failures failures"
[ "$failures" -eq 0 ]
