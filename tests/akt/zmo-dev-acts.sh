#!/usr/bin/env bash
# The acts of an order through zmo-dev: the site data stored through the
# program's document kinds, an act id in a spelling that is not the act's
# refused, and the acts XML file written with its byte-order mark, CR LF line
# ends and the site data; the five act tools and the acts as a Word document
# over small templates of our own; the same acts through the exporters.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@" 2>/dev/null; }
O=$(z order create Склад)
printf '## Строеж\nСтроеж: Склад\nКатегория: IV\n## Лица\n| Роля | Име, длъжност | Бележка |\n|---|---|---|\n| Строител | Иван Петров, управител | |\n' > "$D/site.md"
check "site data written" "версия 1" "$(z doc write "$O" akt-danni "$D/site.md" --expect 0)"
printf 'Образец: 5\nНомер: 1\n' > "$D/act.md"
check "other spelling refused" "Няма документ „akt/5-1“ в тази поръчка." \
  "$("$Z" --data "$D/data-root" doc write "$O" akt/5-1 "$D/act.md" --expect 0 2>&1 | grep -v '^zmo\.')"
check "export path" "$D/acts.act" "$(z export "$O" akt act "$D/acts" | field path)"
check "byte-order mark" "efbbbf" "$(head -c 3 "$D/acts.act" | od -An -tx1 | tr -d ' \n')"
check "no lone LF" "0" "$(grep -c $'[^\r]$' "$D/acts.act")"
check "site field" "1" "$(grep -c '<Field Key="Строеж">Склад</Field>' "$D/acts.act")"
check "person" "1" "$(grep -c '<Person Role="Строител" Name="Иван Петров, управител"/>' "$D/acts.act")"
check "well-formed" "0" "$(xmllint --noout "$D/acts.act" >/dev/null 2>&1; echo $?)"
check "wrong format" "export ORDER akt act|docx PATH" "$("$Z" --data "$D/data-root" export "$O" akt xlsx "$D/x" 2>&1 | grep -v '^zmo\.')"

# The act tools over small templates of our own (DIR/n3 of ZMO_REFERENCE_TEXTS):
# form 5 declares {Строеж}, form 12 a table; the others only their number.
mkdir -p "$D/texts/n3"
ln -s "$(cd "$(dirname "$0")/texts" && pwd)/naredbi" "$D/texts/naredbi"
for f in 01:1 02:2 02a:2а 03:3 04:4 05:5 06:6 07:7 08:8 09:9 10:10 11:11 12:12 13:13 14:14 15:15 16:16 17:17; do
  printf '@образец %s\n@вид АКТ\n' "${f#*:}" > "$D/texts/n3/obr-${f%%:*}.txt"
done
printf '@основание чл. 7, ал. 3, т. 5\nСтроеж: {Строеж}\n' >> "$D/texts/n3/obr-05.txt"
printf '@основание чл. 7, ал. 3, т. 12\nНа {Дата} г.: {Работи*}\n[таблица СМР: № по ред | Конструкции и СМР | Мярка | Количество | Забележка]\n' \
  >> "$D/texts/n3/obr-12.txt"
t() { ZMO_REFERENCE_TEXTS="$D/texts" "$Z" --data "$D/acts-root" tool "$@" 2>/dev/null; }
text() { sed -n '2,/^error: /p' | sed '$d'; }
A=$(ZMO_REFERENCE_TEXTS="$D/texts" "$Z" --data "$D/acts-root" order create Склад 2>/dev/null)
check "forms: first line" "Образците по Наредба № 3 (приложенията към чл. 7, ал. 3):" "$(t act_forms '{}' | text | head -1)"
check "forms: one line a form" "18" "$(t act_forms '{}' | text | grep -c '^— обр\. ')"
check "forms: detail" "18 образеца" "$(t act_forms '{}' | field detail)"
check "forms: unknown" "Няма образец „ПРИЛОЖЕНИЕ 19“ — образците са 1, 2, 2а, 3–17 (act_forms без form дава списъка)." \
  "$(t act_forms '{"form":"ПРИЛОЖЕНИЕ 19"}' | field detail)"
check "forms: date" "Датата е дд.мм.гггг." "$(t act_forms '{"form":"12","date":"2024-02-01"}' --order "$A" | field detail)"
check "forms: skeleton without site data" \
  "Скелет за write_act (номер 1, „Строеж и участници“ още няма — set_site_data; празни полета: 2):" \
  "$(t act_forms '{"form":"12"}' --order "$A" | grep '^Скелет')"
check "site: no order" "Чатът не е към поръчка." "$(t set_site_data '{"text":"## Строеж\nСтроеж: Склад\n"}' | field detail)"
check "site: written" "„Строеж и участници“ е записан: 3 данни, 0 лица.
Не са поле в нито един образец (няма да се попълват сами): Цвят на фасадата" \
  "$(t set_site_data '{"text":"## Строеж\nСтроеж: Склад\nЦвят на фасадата: сив\nКатегория: IV\n"}' --order "$A" | text)"
check "site: canonical text stored" "Строеж: Склад" "$(ZMO_REFERENCE_TEXTS="$D/texts" "$Z" --data "$D/acts-root" doc read "$A" akt-danni 2>/dev/null | grep '^Строеж:')"
check "site: empty" "Документът е празен — „## Строеж“ и „## Лица“." "$(t set_site_data '{"text":"## Строеж\n"}' --order "$A" | field detail)"
check "site: bad line" "Нищо не е записано:
- Ред 2: очаква се „Име: стойност“" "$(t set_site_data '{"text":"## Строеж\nСтроеж Склад\n"}' --order "$A" | text)"
check "write: unknown form" "Липсва или е непознат „Образец:“ („21“) — образците са 1, 2, 2а, 3–17." \
  "$(t write_act '{"text":"Образец: 21\n"}' --order "$A" | field detail)"
for n in 1 2; do t write_act "{\"text\":\"Образец: 12\\nНомер: $n\\nДата: $n.3.2024\\n\"}" --order "$A" > /dev/null; done
check "write: next number" "Акт обр. 12 № 3 е записан (akt/12-03)." \
  "$(t write_act '{"text":"Образец: 12\nНомер: 0\nДата: 3.3.2024\n"}' --order "$A" | text | head -1)"
check "write: button" '{"actions":["open-akt"]}' "$(t write_act '{"text":"Образец: 12\nНомер: 3\nДата: 3.3.2024\n"}' --order "$A" | field ui)"
check "write: replaced" "Акт обр. 12 № 3 е заменен (akt/12-03)." \
  "$(t write_act '{"text":"Образец: 12\nНомер: 3\nДата: 4.3.2024\n"}' --order "$A" | text | head -1)"
check "write: problems" "Нищо не е записано:" \
  "$(t write_act '{"text":"Образец: 12\nНомер: 4\nДата: 2024\nКолор: х\n"}' --order "$A" | text | head -1)"
check "delete: none" "Няма Акт обр. 12 № 7." "$(t delete_act '{"form":"12","number":7}' --order "$A" | field detail)"
check "delete: schema" "true" "$(t delete_act '{"form":"12","number":0}' --order "$A" | field error)"
check "check: buttons" '{"actions":["open-akt","save-akt-docx","save-akt-act"]}' "$(t check_acts '{}' --order "$A" | field ui)"
check "check: acts" "3" "$(t check_acts '{}' --order "$A" | text | grep -c '^— Акт обр\. 12 № ')"
check "check: detail" "3 акта" "$(t check_acts '{}' --order "$A" | field detail | cut -d' ' -f1-2)"
check "delete: act" "Акт обр. 12 № 3 е изтрит." "$(t delete_act '{"form":"12","number":3}' --order "$A" | field detail)"

# The acts as one Word document: the parts in their order, each well-formed.
ex() { ZMO_REFERENCE_TEXTS="$D/texts" "$Z" --data "$D/acts-root" export "$A" akt docx "$@" 2>/dev/null; }
check "docx path" "$D/acts.docx" "$(ex "$D/acts" | field path)"
check "docx parts" "[Content_Types].xml _rels/.rels word/document.xml word/styles.xml word/_rels/document.xml.rels" \
  "$(unzip -Z1 "$D/acts.docx" | tr '\n' ' ' | sed 's/ $//')"
mkdir -p "$D/parts" && (cd "$D/parts" && unzip -q "$D/acts.docx")
check "docx well-formed" "0" "$(cd "$D/parts" && xmllint --noout '[Content_Types].xml' _rels/.rels word/*.xml word/_rels/*.rels >/dev/null 2>&1; echo $?)"
check "docx one break between two acts" "1" "$(grep -o '<w:br w:type="page"/>' "$D/parts/word/document.xml" | wc -l)"
check "docx widths" "890 3887 1619 1619 1619" \
  "$(grep -o '<w:gridCol w:w="[0-9]*"/>' "$D/parts/word/document.xml" | head -5 | grep -o '[0-9]*' | tr '\n' ' ' | sed 's/ $//')"
check "docx read by python-docx" "2 tables" \
  "$(/usr/bin/python3 -c 'import sys, docx; print(len(docx.Document(sys.argv[1]).tables), "tables")' "$D/acts.docx" 2>&1)"
check "docx notice" "1" "$(grep -c 'Съдържанието е генерирано с изкуствен интелект' "$D/parts/word/document.xml")"
check "docx without acts" "Няма актове за запис." \
  "$(ZMO_REFERENCE_TEXTS="$D/texts" "$Z" --data "$D/data-root" export "$O" akt docx "$D/none" 2>&1 | grep -v '^zmo\.')"

# The acts through the orders model's exporters: zmo-dev export "aktove" and
# the agent's save_file into the order's attached folder.
ak() { ZMO_REFERENCE_TEXTS="$D/texts" "$Z" --data "$D/acts-root" "$@" 2>/dev/null; }
check "aktove docx" "path: $D/aktove.docx
note: 2 акта" "$(ak export "$A" aktove docx "$D/aktove")"
check "aktove docx notice first" "ВНИМАНИЕ: Съдържанието е генерирано с изкуствен интелект (ZM Office) и следва да бъде прегледано от специалист." \
  "$(/usr/bin/python3 -c 'import sys, docx; print(docx.Document(sys.argv[1]).paragraphs[0].text)' "$D/aktove.docx" 2>&1)"
check "aktove act" "path: $D/aktove.ACT
note: 2 акта" "$(ak export "$A" aktove act "$D/aktove.ACT")"
check "aktove act well-formed" "0" "$(xmllint --noout "$D/aktove.ACT" >/dev/null 2>&1; echo $?)"
mkdir -p "$D/Изход"
printf '{"folders":[{"id":"a1b2c3d4e5","name":"Изход","order":"%s","path":"%s"}]}' "$A" "$D/Изход" >"$D/acts-root/folders.json"
check "save_file aktove act" "false" "$(ak tool save_file '{"what":"aktove","format":"act","path":"Изход/актове"}' --order "$A" | field error)"
check "save_file aktove written" "актове.act" "$(ls "$D/Изход")"
check "save_file aktove format" "„aktove“ се записва като docx или act — дай format." \
  "$(ak tool save_file '{"what":"aktove","format":"pdf","path":"Изход/актове"}' --order "$A" | field detail)"
finish
