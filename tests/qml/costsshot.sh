#!/usr/bin/env bash
# The invoice register, cost distribution and workbook views in the built
# program on a virtual 1600x900 screen, over a data folder filled with
# zmo-dev and the real invoice and cost tools: an attached bill and invoice,
# the register, a distribution of one material, and a new workbook of two
# sheets. Each run opens its view from the order's chat and the log names
# what it shows: the open document's lines, the open material's invoice
# lines, and the picked cell of the second sheet in the cell bar. The
# pictures stay in the output folder. Usage: costsshot.sh PROGRAM ZMO_DEV OUTPUT_DIR
set -uo pipefail
app=$1
dev=$2
out=$3
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_SIZE ZMO_SHOT_FULL
unset ZMO_SHOT_MODE ZMO_SHOT_OPEN ZMO_SHOT_SHEET ZMO_SHOT_CELL

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

data="$work/data"
zmo() { "$dev" --data "$data" "$@"; }
order=$(zmo order create "Училище")
zmo chat create --order "$order" > /dev/null
tool() { zmo tool "$1" "$2" --order "$order" 2> /dev/null | tee -a "$work/tools.log"; }

# A one-page blank PDF stands for the scanned invoice.
/usr/bin/python3 - "$work/f1.pdf" <<'PY'
import sys
objs = ["<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"]
out, offs = b"%PDF-1.4\n", []
for i, o in enumerate(objs):
    offs.append(len(out)); out += b"%d 0 obj\n%s\nendobj\n" % (i + 1, o.encode())
x = len(out)
out += b"xref\n0 4\n0000000000 65535 f \n" + b"".join(b"%010d 00000 n \n" % o for o in offs)
out += b"trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % x
open(sys.argv[1], "wb").write(out)
PY
printf '№;Наименование;Мярка;Количество;Ед. цена\n;Груб строеж;;;\n1;Бетон C25/30 за фундаменти;м3;10;180\n2;Бетон за плоча;м3;30;190\n;Довършителни;;;\n3;Кофраж;м2;;\n' \
  > "$work/смета.csv"
zmo input attach "$order" "$work/f1.pdf" > /dev/null
zmo input attach "$order" "$work/смета.csv" > /dev/null
tool mark_not_invoices '{"items":[{"file":"смета.csv","reason":"КСС"}]}' > /dev/null
tool add_invoices '{"invoices":[{"number":"1","date":"05.03.2025","supplier":"Доставчик ЕООД","base":100,"vat":20,"total":120,"file":"f1.pdf","lines":[{"name":"Бетон C25/30","unit":"м3","qty":2,"price":50,"value":100}]}]}' \
  > /dev/null
tool set_cost_materials '{"materials":[{"name":"Бетон","unit":"м3","key":"норма","planned_price":30,"lines":["Ф1.1"],"positions":[{"ref":"1","norm":0.1},{"ref":"2","norm":"0,1"}]}]}' \
  > /dev/null
printf '# Таблица: Сметка за бетон\n\n## Лист: Опис\nA2 | Бетон | 10\n\n## Лист: Сметка\nA4 | Бетон | 12 | =B4*2\n' \
  > "$work/book.md"
zmo doc write "$order" tablica/smetka "$work/book.md" --expect 0 > /dev/null
[ "$(zmo doc read "$order" raz | grep -c "Ф1.1")" -ge 1 ] || { fail "the distribution was not stored"; cat "$work/tools.log"; }

# run NAME ENV...: one run of the program with the given variables.
run() {
  local name=$1
  shift
  picture="$out/$name.png"
  log="$work/$name.log"
  rm -f "$picture"
  local status=0
  env ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=1 ZMO_SHOT="$picture" "$@" timeout 90 "$app" > "$log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  grep -q "ZMO_SHOT: записана $picture" "$log" || fail "$name: no picture"
}

run fak ZMO_SHOT_DOC=fak ZMO_SHOT_MODE=inv ZMO_SHOT_OPEN=Ф1
grep -q "ZMO_SHOT_DOC: раздел „inv“, отворен „Ф1“, редове „Бетон C25/30“" "$log" \
  || { fail "fak: the open document's line"; cat "$log"; }

run raz ZMO_SHOT_DOC=raz ZMO_SHOT_MODE=mat ZMO_SHOT_OPEN=mМ1
grep -q "ZMO_SHOT_DOC: раздел „mat“, отворен „mМ1“, редове „Ф1.1“" "$log" \
  || { fail "raz: the open material's lines"; cat "$log"; }

run tablica ZMO_SHOT_DOC=tablica/smetka ZMO_SHOT_SHEET=1 ZMO_SHOT_CELL=4,2
grep -q "ZMO_SHOT_SHEET: лист 1, клетка „C4“ „=B4\*2   →   24“" "$log" \
  || { fail "tablica: C4 of the second sheet in the cell bar"; cat "$log"; }

echo "$failures failures"
[ "$failures" -eq 0 ]
