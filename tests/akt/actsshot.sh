#!/usr/bin/env bash
# The step card of check_acts in the built program on a virtual 1600x900
# screen: a data folder made with zmo-dev (two acts over small templates of
# our own), check_acts run on it through the real executor, and its card put
# into the order's chat as the agent loop writes it. The card shows its three
# buttons: "Отвори актовете" and the two primary saves.
# Usage: actsshot.sh PROGRAM ZMO_DEV [PICTURE_DIR]
set -euo pipefail
app=$1
dev=$2
keep=${3:-}
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND

texts="$work/texts"
mkdir -p "$texts/n3"
ln -s "$(cd "$(dirname "$0")/texts" && pwd)/naredbi" "$texts/naredbi"
for f in 01:1 02:2 02a:2а 03:3 04:4 05:5 06:6 07:7 08:8 09:9 10:10 11:11 12:12 13:13 14:14 15:15 16:16 17:17; do
  printf '@образец %s\n@вид АКТ\n' "${f#*:}" > "$texts/n3/obr-${f%%:*}.txt"
done
printf 'На {Дата} г.: {Работи*}\n' >> "$texts/n3/obr-12.txt"

data="$work/data"
zmo() { ZMO_REFERENCE_TEXTS="$texts" "$dev" --data "$data" "$@" 2> /dev/null; }
order=$(zmo order create "Склад")
chat=$(zmo chat create --order "$order")
zmo tool set_site_data '{"text":"## Строеж\nСтроеж: Склад\nКатегория: IV\n"}' --order "$order" > /dev/null
zmo tool write_act '{"text":"Образец: 12\nДата: 5.3.2024\nНаименование: Кофраж\n## Полета\nРаботи: кофраж\n"}' \
  --order "$order" > /dev/null
zmo tool write_act '{"text":"Образец: 12\nНаименование: Армировка\n"}' --order "$order" > /dev/null
zmo tool check_acts '{}' --order "$order" > "$work/check.txt" || true
grep -q '^detail: 2 акта' "$work/check.txt" || { cat "$work/check.txt"; echo "FAIL: check_acts"; exit 1; }

/usr/bin/python3 - "$data/chats/$chat.json" "$work/check.txt" <<'EOF'
import json, sys
path, result = sys.argv[1], open(sys.argv[2], encoding="utf-8").read().split("\n")
field = lambda key: next(l[len(key) + 2:] for l in result if l.startswith(key + ": "))
lines = [l[2:] for l in result[result.index("lines:") + 1:] if l.startswith("  ")] if "lines:" in result else []
chat = json.load(open(path, encoding="utf-8"))
chat["ui"] = [
    {"k": "user", "text": "Провери актовете.", "time": "10:12", "files": []},
    {"k": "head", "time": "10:12"},
    {"k": "tool", "id": "t1", "icon": "fact_check", "title": "Проверка на актовете", "detail": field("detail"),
     "st": "done", "lines": lines, "real": True, "actions": json.loads(field("ui"))["actions"], "card": {}},
]
json.dump(chat, open(path, "w", encoding="utf-8"), ensure_ascii=False)
EOF

picture="$work/acts.png"
status=0
env ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=1 ZMO_SHOT="$picture" \
  timeout 90 "$app" > "$work/acts.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/acts.log"; echo "FAIL: exit status $status"; exit 1; }
grep -q "ZMO_SHOT_CHAT: 1 от 1 чата" "$work/acts.log" || { cat "$work/acts.log"; echo "FAIL: no chat"; exit 1; }
[ -z "$keep" ] || cp "$picture" "$keep/actsshot.png"
echo "picture: $picture"

# The buttons under the card: in the row richest in the primary fill, the
# stretches on the card's background 100 to 300 px wide are the three
# buttons, the first white (secondary), the other two primary.
/usr/bin/python3 - "$picture" <<'EOF2'
import sys
from collections import Counter
from pngpixels import load

w, h, px = load(sys.argv[1])
primary, card = "#2B5797", "#F8FAFD"
xs = range(300, min(w, 980))
y = max(range(100, h - 200), key=lambda y: sum(px(x, y) == primary for x in xs))
stretches, start = [], None
for x in list(xs) + [xs.stop]:
    inside = x != xs.stop and px(x, y) != card
    if inside and start is None:
        start = x
    elif not inside and start is not None:
        if 100 <= x - start <= 300:
            stretches.append(Counter(px(i, y) for i in range(start, x)).most_common(1)[0][0])
        start = None
buttons = stretches
print("row %d: %s" % (y, buttons))
ok = buttons == ["#FFFFFF", primary, primary]
print("ok" if ok else "FAIL: the three buttons are not there")
sys.exit(0 if ok else 1)
EOF2
