#!/usr/bin/env bash
# A bill whose three sections are numbered from 1 each, end to end: the keys
# and the note of kss_positions, a bare number refused, an analysis for every
# position, the priced bill, the client's workbook filled, the Zamrik file and
# the comparison with an offer that repeats the numbering. Every price and
# total is recomputed here from the prices the analyses were given.
# Usage: zmo-dev-restarted-bill.sh ZMO_DEV FIXTURES
source "$(dirname "$0")/../support/cli.sh" "$1"
F="$2"
z() { "$Z" --data "$D/data-root" "$@"; }
t() { z tool "$1" "$2" --order "$O"; }

O=$(z order create "Склад")
z input attach "$O" "$F/КСС.xlsx" > /dev/null
z input attach "$O" "$F/оферта.xlsx" > /dev/null

out=$(t kss_positions '{"count":300}')
check "note" "Номерата в КСС се повтарят в разделите I, II, III — позициите се назовават с ключовете от колоната „№ по КСС“ (напр. III.10), не с номера." \
  "$(grep '^Номерата' <<<"$out")"
check "keys" "$(cut -f1 "$F/цени.tsv" | sed 's/^/[/; s/$/]/' | tr '\n' ' ')" \
  "$(grep -o '^\[[IVX]*\.[0-9]*\]' <<<"$out" | tr '\n' ' ')"

# An analysis of one material priced at the position's own price, for every key.
analyses=$(awk -F'\t' 'BEGIN{ORS=""} {printf "%s{\"id\":\"%s\",\"materiali\":[{\"name\":\"Материал %s\",\"rn\":1}]}", (NR>1?",":""), $1, $1}' "$F/цени.tsv")
materials=$(awk -F'\t' 'BEGIN{ORS=""} {printf "%s{\"name\":\"Материал %s\",\"unit\":\"бр\",\"price\":%s}", (NR>1?",":""), $1, $2}' "$F/цени.tsv")
params='"params":{"dr_trud":0,"dr_materiali":0,"dr_mehanizacia":0,"pechalba":0}'
check "bare number refused" "1" "$(t write_analyses '{"base_version":0,"analyses":[{"id":"2","name":"x","unit":"бр"}]}' 2>&1 | grep -m1 -c '„2“ е номер на няколко позиции на КСС — посочете позицията с ключа ѝ: I.2, II.2, III.2.')"
t write_analyses "{\"base_version\":0,$params,\"resources\":{\"materiali\":[$materials]},\"analyses\":[$analyses]}" > "$D/write.txt" 2>&1
check "an analysis for every position" "1" "$(t check_analyses '{}' 2>&1 | grep -c '^Анализи: 31 от 31 позиции в КСС')"

check "price refused bare" "1" "$(t price_kss '{"base_version":0,"manual":[{"id":"1","price":5}]}' 2>&1 | grep -m1 -c 'ключа ѝ: I.1, II.1, III.1.')"
t price_kss '{"base_version":0}' > "$D/price.txt" 2>&1

mkdir -p "$D/out"
z export "$O" ksc xlsx "$D/out/ksc.xlsx" > /dev/null 2>&1
z export "$O" ksc zm7 "$D/out/ksc" > /dev/null 2>&1
t compare_tables '{"base_version":0,"sources":[{"document":"ksc"},{"input":"оферта.xlsx"}]}' > "$D/compare.txt" 2>&1

# The independent recomputation: every row of the filled workbook against
# the prices given, every Zamrik row once, the offer's rows each matched.
result=$(/usr/bin/python3 - "$F/цени.tsv" "$D/out/ksc.xlsx" "$D/out/ksc.zm7" "$D/compare.txt" <<'PY'
import re, sys, openpyxl
prices = {}
for line in open(sys.argv[1], encoding="utf-8"):
    key, price, qty = line.rstrip("\n").split("\t")
    prices[key] = (float(price), float(qty))
problems = []
sheet = openpyxl.load_workbook(sys.argv[2], data_only=False)["КСС"]
section, seen, total, titles = None, set(), 0, {}
for row in sheet.iter_rows(min_row=4, values_only=True):
    number, name = row[0], row[1]
    if isinstance(name, str) and re.match(r"^[IVX]+\. ", name):
        section = name.split(".")[0]
        titles[section] = name
        continue
    if number in (None, "") or section is None:
        continue
    key = "%s.%s" % (section, number)
    price, qty = prices[key]
    if key in seen:
        problems.append("twice " + key)
    seen.add(key)
    if row[4] is None or abs(float(row[4]) - price) > 0.001:
        problems.append("price %s %r != %s" % (key, row[4], price))
    total += round(price * qty + 1e-9, 2)
missing = set(prices) - seen
if missing:
    problems.append("left out " + ",".join(sorted(missing)))
zm7 = open(sys.argv[3], encoding="utf-8").read()
notes = re.findall(r"№ по КСС: ([IVX]+\.\d+)", zm7)
if sorted(notes) != sorted(prices):
    problems.append("zm7 keys %d" % len(notes))
def group(v):
    whole, cents = ("%.2f" % v).split(".")
    parts = []
    while len(whole) > 3:
        parts.insert(0, whole[-3:])
        whole = whole[:-3]
    return " ".join([whole] + parts) + "," + cents
print("ok" if not problems else "; ".join(problems))
print("Общо без ДДС: %s €" % group(total))
for roman in ("I", "II", "III"):
    part = sum(round(p * q + 1e-9, 2) for key, (p, q) in prices.items() if key.split(".")[0] == roman)
    print("- %s: %s €" % (titles[roman], group(part)))
offer = sum(round(round(p * 1.1 + 1e-9, 2) * q + 1e-9, 2) for p, q in prices.values())
print("2. оферта.xlsx — %s €" % group(offer))
PY
)
check "workbook and zm7 positions" "ok" "$(sed -n 1p <<<"$result")"
check "bill total" "1" "$(grep -c -F "$(sed -n 2p <<<"$result")" "$D/price.txt")"
for line in 3 4 5; do
  check "section total $line" "1" "$(grep -c -x -F -e "$(sed -n ${line}p <<<"$result")" "$D/price.txt")"
done
check "offer total" "1" "$(grep -c -F "$(sed -n 6p <<<"$result") (" "$D/compare.txt")"
check "offer matched by section" "detail: 2 източника · 31 позиции · 0 с отклонение" "$(grep '^detail:' "$D/compare.txt")"
finish
