# Sourced by the zmo-dev scripts of the architecture and timber markup tools
# after cli.sh: an order "Покрив" with krov.pdf (kol_drawingpdf roof: one
# 900 × 300 pt field at 100…1000 × 100…400, its eaves the top side), written
# as sheet А1 of "kola", Д1 and Д2 of "kold" (both 0,01 m/pt) and calibrated
# as the structural Л1; and helpers.
# usage: source markuporder.sh KOL_DRAWINGPDF
z() { "$Z" --data "$D/data-root" "$@"; }
t() { z tool "$1" "$2" --order "$O"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; }
book() { z doc read "$O" "$1" 2>/dev/null; }
version() { z doc read "$O" "$1" 2>&1 >/dev/null; }
# Lays a text into the order folder past the store's validation, as a hand
# edit would.
lay() { cp "$2" "$(find "$D/data-root" -path "*/$O/*" -name "$1")"; }

O=$(z order create "Покрив")
"$1" roof "$D/krov.pdf"
z input attach "$O" "$D/krov.pdf" > /dev/null
cat > "$D/kola.md" <<'BOOK'
# Количества — част Архитектура

## Листове

| Лист | Файл | Стр. | m/pt |
|---|---|---|---|
| А1 | krov.pdf | 1 | 0,01 |
BOOK
cat > "$D/kold.md" <<'BOOK'
# Количества — дървени конструкции

## Листове

| Лист | Файл | Стр. | m/pt |
|---|---|---|---|
| Д1 | krov.pdf | 1 | 0,01 |
| Д2 | krov.pdf | 1 | 0,02 |
BOOK
z doc write "$O" kola "$D/kola.md" --expect 0 > /dev/null
z doc write "$O" kold "$D/kold.md" --expect 0 > /dev/null
t calibrate_sheet '{"file":"krov.pdf","drawing":"Конструкция","points":[[100,100],[1000,100]],"meters":9}' > /dev/null
