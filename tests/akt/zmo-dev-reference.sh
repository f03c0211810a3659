#!/usr/bin/env bash
# The ordinance and rule-book tools through zmo-dev, without an order, over
# the synthetic texts of tests/akt/texts (ZMO_REFERENCE_TEXTS), and over an
# empty folder for an installation without the texts.
source "$(dirname "$0")/../support/cli.sh" "$1"
TEXTS="$(cd "$(dirname "$0")/texts" && pwd)"
t() { ZMO_REFERENCE_TEXTS="$TEXTS" "$Z" --data "$D/data-root" tool "$1" "$2" 2>/dev/null; }
none() { ZMO_REFERENCE_TEXTS="$D/empty" "$Z" --data "$D/data-root" tool "$1" "$2" 2>/dev/null; }
text() { sed -n '2,/^error: /p' | sed '$d'; }   # the tool's text from zmo-dev's output
mkdir -p "$D/empty"

check "appendix 19" "Няма „приложение 19“ — приложенията са № 1, 2, 2а, 3–17." \
  "$(t regulation '{"ref":"приложение 19"}' | text)"
check "chapter" "Не разбирам позоваването „глава 2“. Пиши „чл. 7“, „чл. 7, ал. 3, т. 12“, „§ 1“, „приложение 12“ или „съдържание“." \
  "$(t regulation '{"ref":"глава 2"}' | text)"
check "article 12" "Няма чл. 12 в Наредба № 3 (вж. „съдържание“)." "$(t regulation '{"ref":"чл. 12"}' | text)"
check "alinea 9" "true" "$(t regulation '{"ref":"чл. 7, ал. 9"}' | field error)"
check "letter" "Наредба № 3, чл. 7, ал. 3, т. 2, б. „в“ (Глава втора. ВИДОВЕ, РЕД, НАЧИН НА СЪСТАВЯНЕ И СЪХРАНЕНИЕ НА АКТОВЕТЕ И ПРОТОКОЛИТЕ):" \
  "$(t regulation '{"ref":"чл. 7, ал. 3, т. 2, б. в"}' | text | head -1)"
title="Наредба № 3 от 31 юли 2003 г. за съставяне на актове и протоколи по време на строителството — синтетичен текст за проверка на програмата"
check "contents detail" "${title:0:120}" "$(t regulation '{"ref":"съдържание"}' | field detail)"
out=$(t search_regulation '{"query":"контролна дума","max":3}')
check "search header" "7 места (първите 3):" "$(echo "$out" | text | head -1)"
check "search lines" "3" "$(echo "$out" | text | grep -c '^— ')"
out=$(t search_regulation '{"query":"няма такова нещо"}')
check "search nothing" "Няма намерено. Опитай с други думи (корен на думата: „закрива“, „репер“) или виж „съдържание“." "$(echo "$out" | text)"
check "search nothing detail" "няма" "$(echo "$out" | field detail)"
check "search nothing no error" "false" "$(echo "$out" | field error)"
check "no ordinance" "Текстът на наредбата липсва в инсталацията." "$(none search_regulation '{"query":"репер"}' | text)"

check "no book K006" "Няма книга „К006“." "$(t pipsmr '{"book":"К006"}' | text | head -1)"
check "overview end" "Липсва К006 (няма я в папката). Съдържанието на книга — pipsmr с book; търсене — search_pipsmr." \
  "$(t pipsmr '{"book":"К006"}' | text | tail -1)"
check "Latin r" "Не разбирам „r5“ — пиши „съдържание“, „р5“, „чл. 12“, „чл. 12, ал. 2“ или „таблица 3“." \
  "$(t pipsmr '{"book":"K 8","ref":"r5"}' | text)"
check "tables 3" "Таблица 3
Таблица № 3 Втори надпис" "$(t pipsmr '{"book":"0008","ref":"таблица 3"}' | text | grep '^Таблица')"
check "search cut" "12 места (първите 5):" "$(t search_pipsmr '{"query":"контрол","max":5}' | text | head -1)"
check "no books" "Книгите на ПИПСМР липсват в инсталацията." "$(none pipsmr '{}' | text)"
finish
