#!/usr/bin/env bash
# The acts of a fresh order over the form templates the program ships: the
# site data, then forms 2, 7, 12, 14 and 15 written through write_act with the
# contents of tests/akt/acts, the cross-check without errors, and the acts
# written as a Word document and as the acts XML file.
source "$(dirname "$0")/../support/cli.sh" "$1"
acts="$(cd "$(dirname "$0")/acts" && pwd)"
# The ordinance text from the synthetic texts; no n3 folder there, so the act
# forms are the program's own.
texts="$(cd "$(dirname "$0")/texts" && pwd)"
z() { ZMO_REFERENCE_TEXTS="$texts" "$Z" --data "$D/data-root" "$@" 2>/dev/null; }
json() { /usr/bin/python3 -c 'import json, sys; print(json.dumps({"text": open(sys.argv[1], encoding="utf-8").read()}))' "$1"; }
text() { sed -n '2,/^error: /p' | sed '$d'; }
O=$(z order create "Жилищна сграда Опълченска")

check "forms: all eighteen shipped" "18 образеца" "$(z tool act_forms '{}' | field detail)"
check "forms: guide of form 12" "Таблица „СМР“ (## Таблица СМР): | № по ред | Наименование на СМР | По проект: ед. мярка | По проект: количество | Изпълнено: ед. мярка | Изпълнено: количество | Оценка за постигнати показатели |" \
  "$(z tool act_forms '{"form":"обр. 12"}' --order "$O" | grep '^Таблица „СМР“')"

check "site data" "„Строеж и участници“ е записан: 12 данни, 6 лица." \
  "$(z tool set_site_data "$(json "$acts/site.md")" --order "$O" | text | head -1)"
# The skeleton of form 12 takes the participants from the site data.
check "skeleton of form 12 filled from the site data" "Представител на консултанта: инж. Елена Димитрова, инженер-конструктор" \
  "$(z tool act_forms '{"form":"12"}' --order "$O" | grep '^Представител на консултанта:')"

for f in 02:"Протокол обр. 2 № 1 е записан (akt/2-01)." 07:"Акт обр. 7 № 1 е записан (akt/7-01)." \
         12:"Акт обр. 12 № 1 е записан (akt/12-01)." 14:"Акт обр. 14 № 1 е записан (akt/14-01)." \
         15:"Констативен акт обр. 15 № 1 е записан (akt/15-01)."; do
  check "write_act obr-${f%%:*}" "${f#*:}" "$(z tool write_act "$(json "$acts/obr-${f%%:*}.md")" --order "$O" | text | head -1)"
done

checked=$(z tool check_acts '{}' --order "$O")
check "check_acts: five acts, no errors" "5 акта · грешки 0" "$(echo "$checked" | field detail | sed 's/ · внимание.*//')"
check "check_acts: no act incomplete" "" "$(echo "$checked" | text | grep 'непопълнени полета\|няма дата\|се различава')"
# Category IV still asks for forms 3 and 4.
check "check_acts: mandatory forms still missing" "1" "$(echo "$checked" | text | grep -c 'още не съставени: 3, 4 ')"

check "docx path" "$D/acts.docx" "$(z export "$O" akt docx "$D/acts" | field path)"
mkdir -p "$D/parts" && (cd "$D/parts" && unzip -q "$D/acts.docx")
check "docx well-formed" "0" "$(cd "$D/parts" && xmllint --noout '[Content_Types].xml' _rels/.rels word/*.xml word/_rels/*.rels >/dev/null 2>&1; echo $?)"
check "docx five acts, four page breaks between them" "4" "$(grep -o '<w:br w:type="page"/>' "$D/parts/word/document.xml" | wc -l)"
check "docx the СМР table of form 12" "7 3" "$(/usr/bin/python3 - "$D/acts.docx" <<'PY'
import sys, docx
for t in docx.Document(sys.argv[1]).tables:
    if len(t.columns) > 1 and t.rows[0].cells[1].text == "Наименование на СМР":
        print(len(t.columns), len(t.rows) - 1)
PY
)"
check "docx each act under its form" "Приложение № 2 към чл. 7, ал. 3, т. 2|Приложение № 7 към чл. 7, ал. 3, т. 7|Приложение № 12 към чл. 7, ал. 3, т. 12|Приложение № 14 към чл. 7, ал. 3, т. 14|Приложение № 15 към чл. 7, ал. 3, т. 15" \
  "$(/usr/bin/python3 -c 'import sys, docx; print("|".join(p.text for p in docx.Document(sys.argv[1]).paragraphs if p.text.startswith("Приложение № ")))' "$D/acts.docx")"
check "docx the signers named" "(инж. Петър Стоянов)" "$(/usr/bin/python3 -c 'import sys, docx; print([p.text for p in docx.Document(sys.argv[1]).paragraphs if "Стоянов)" in p.text][0].split("\t")[1])' "$D/acts.docx")"

check "act path" "$D/acts.act" "$(z export "$O" akt act "$D/acts" | field path)"
check "act well-formed" "0" "$(xmllint --noout "$D/acts.act" >/dev/null 2>&1; echo $?)"
check "act the five acts" "2 7 12 14 15" "$(grep -o '<Act [^>]*Form="[^"]*"' "$D/acts.act" | sed 's/.*Form="//; s/"$//' | tr '\n' ' ' | sed 's/ $//')"
check "act the СМР rows" "3" "$(tr -d '\r' < "$D/acts.act" | grep -c '<Row>')"
finish
