#!/usr/bin/env bash
# The register tools through zmo-dev and the real executor: a photographed
# invoice is viewed, entered, checked and removed, and a text file marked as
# no invoice.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/root" "$@"; }
text() { sed -n '2,/^error: /p' | sed '$d'; }   # the tool's text from zmo-dev's output

check "no order" "Чатът не е към поръчка." "$(z tool check_invoices '{}' | text)"
O=$(z order create "Фактури")
t() { z tool "$1" "$2" --order "$O"; }
echo 'iVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAIAAABxZ0isAAAAD0lEQVR4nGP4jwMwDKQEAAjcj3FNTHRjAAAAAElFTkSuQmCC' \
  | base64 -d > "$D/f1.png"
echo "Оферта за бетон" > "$D/oferta.txt"
z input attach "$O" "$D/f1.png" > /dev/null
z input attach "$O" "$D/oferta.txt" > /dev/null

check "empty register" "Още няма регистър — наберете фактурите с add_invoices." "$(t check_invoices '{}' | text)"
check "not a picture" "„oferta.txt“ не е PDF или снимка — прочетете го с read_input." \
  "$(t view_invoice '{"file":"oferta"}' | text)"
out=$(t view_invoice '{"file":"f1"}')
check "view" "стр. 1 от 1 · 8 × 6 px" "$(echo "$out" | field detail)"

out=$(t add_invoices '{"invoices":[{"number":"123","date":"05.03.2025","supplier":"Доставчик ЕООД","eik":"BG175074752","base":100,"vat":20,"total":120,"file":"f1.png","lines":[{"name":"Бетон C25/30","unit":"м3","qty":2,"price":50,"value":100}]}]}')
check "added" "Записани (1 нови, 0 заменени):
Ф1 № 123 от 05.03.2025, Доставчик ЕООД — 1 ред, основа 100,00 EUR, ДДС 20,00, общо 120,00 ✓
Регистърът: 1 документа, общо 120,00 €.
Още без фактура: oferta.txt (check_invoices дава списъка)." "$(echo "$out" | text)"
check "added detail" "1 записани" "$(echo "$out" | field detail)"

out=$(t check_invoices '{}')
check "check detail" "1 документа · 120,00 € · 0 грешки, 0 предупреждения · 1 без фактура" "$(echo "$out" | field detail)"
check "check ui" '{"actions":["open-fak","save-fak-xlsx"]}' "$(echo "$out" | field ui)"

out=$(t mark_not_invoices '{"items":[{"file":"oferta.txt","reason":"оферта"}]}')
check "marked" "Отбелязани:
- oferta.txt — оферта
Всички прикачени файлове са набрани или отбелязани." "$(echo "$out" | text)"

check "deleted" "Махнати: Ф1 № 123 от 05.03.2025, Доставчик ЕООД. Няма: Ф9." \
  "$(t delete_invoices '{"ids":["ф1","Ф9"]}' | text)"
check "history" "1" "$(z doc history "$O" fak | grep -c 'махнати 1')"
check "stored" "| oferta.txt |  | оферта |" "$(z doc read "$O" fak 2>/dev/null | grep '^| oferta.txt')"
finish
