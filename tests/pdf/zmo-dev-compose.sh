#!/usr/bin/env bash
# zmo-dev pdf stamp and pdf compose: new PDFs from drawing pages, checked by
# qpdf and poppler; failures print their reason, exit 1 and write nothing.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
export QT_LOGGING_RULES="zmo.formats.info=false"
mkdir -m 700 "$D/runtime"; export XDG_RUNTIME_DIR="$D/runtime"

z pdf sample text "$D/t.pdf" >/dev/null || { echo "FAIL: sample"; exit 1; }
z pdf sample rotate90 "$D/r.pdf" >/dev/null || { echo "FAIL: sample"; exit 1; }

z pdf stamp "$D/t.pdf" 1 "$D/r.pdf" "$D/s.pdf" >/dev/null
check "stamp passes qpdf" "0" "$(qpdf --check "$D/s.pdf" >/dev/null 2>&1; echo $?)"
check "stamp has one page" "Pages: 1" "$(pdfinfo "$D/s.pdf" | grep -o 'Pages: *1' | tr -s ' ')"
text=$(pdftotext "$D/s.pdf" - | tr -s ' \n' '  ')
check "stamp holds both texts" "yes" "$([[ $text == *К1* && $text == *A1* ]] && echo yes)"
check "stamp beyond the pages" "Проектният PDF няма такава страница.|1" \
  "$(z pdf stamp "$D/t.pdf" 2 "$D/r.pdf" "$D/s2.pdf" 2>&1)|$?"
check "nothing written" "no" "$([ -e "$D/s2.pdf" ] && echo yes || echo no)"

cat > "$D/c.json" <<'JSON'
{"sheets": [
  {"size": [842, 595], "clips": [{"file": "t.pdf", "page": 0, "transform": [1, 0, 0, 1, 100, 50], "rect": [0, 0, 842, 595]}]},
  {"size": [595, 842], "clips": [{"file": "r.pdf", "page": 0, "transform": [1, 0, 0, 1, 0, 0], "rect": [0, 0, 595, 842]}]}
]}
JSON
z pdf compose "$D/c.json" "$D/c.pdf" >/dev/null
check "composition passes qpdf" "0" "$(qpdf --check "$D/c.pdf" >/dev/null 2>&1; echo $?)"
check "two sheets" "Pages: 2" "$(pdfinfo "$D/c.pdf" | grep -o 'Pages: *2' | tr -s ' ')"
check "no images" "2" "$(pdfimages -list "$D/c.pdf" | wc -l)"
check "first sheet's words" "yes" "$(pdftotext -f 1 -l 1 "$D/c.pdf" - | grep -q 'К1' && echo yes)"
check "second sheet's words" "yes" "$(pdftotext -f 2 -l 2 "$D/c.pdf" - | grep -q 'A1' && echo yes)"

printf '{"sheets": []}' > "$D/e.json"
check "no sheets" "Сглобката няма листове.|1" "$(z pdf compose "$D/e.json" "$D/e.pdf" 2>&1)|$?"
printf '{"sheets": [{"size": [842, 595], "clips": [{"file": "t.pdf", "page": 4, "rect": [0, 0, 10, 10]}]}]}' > "$D/p.json"
check "page beyond the drawing" "Лист 1, изрезка 1: чертежът няма такава страница.|1" \
  "$(z pdf compose "$D/p.json" "$D/p.pdf" 2>&1)|$?"
check "nothing composed" "no" "$([ -e "$D/e.pdf" ] || [ -e "$D/p.pdf" ] && echo yes || echo no)"
finish
