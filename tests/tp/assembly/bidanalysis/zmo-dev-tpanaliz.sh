#!/usr/bin/env bash
# The analysis of a finished bid through the developer command: files
# classified by quotes from their text, the analyses written and refused,
# and the analysis saved by save_file as a DOCX that outside readers
# (unzip, xmllint, python-docx) accept.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
zd() { "$Z" --data "$D/data" "$@" 2>/dev/null; }
z() { zd tool "$@" --order "$O"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; }
doc() { cat "$D/data/orders/$O/документи/тп/analiz.md"; }

O="$(zd order create Тест | tail -1 | awk '{print $NF}')"
check "no inputs" "По поръчката няма качени файлове. true" \
  "$(z classify_tp_files '{"fajlove":[{"fayl":"a.txt","vid":"друго","citat":"дванадесет знака"}]}' | text) $(z classify_tp_files '{"fajlove":[{"fayl":"a.txt","vid":"друго","citat":"дванадесет знака"}]}' | field error)"

printf 'ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ\nза изпълнение на „Ремонт на път III-5“\n' > a.txt
printf '# Документация на поръчката\n\nОбща част, раздел 1: изисквания към изпълнението.\n' > b.md
printf 'not a pdf' > scan.pdf
for f in a.txt b.md scan.pdf; do zd input attach "$O" "$D/$f" > /dev/null; done

out="$(z classify_tp_files '{"fajlove":[{"fayl":"a.txt","vid":"техническо предложение","citat":"Линеен календарен график"}]}')"
check "quote not in the file" "Разпознати документи (0):|- |Не са приети:|- „a.txt“: цитатът не е в съдържанието на файла — отвори го с read_input и препиши откъс дословно (поне 12 знака)" \
  "$(echo "$out" | text | head -4 | paste -sd'|')"
check "nothing recorded is an error" "true" "$(echo "$out" | field error)"
check "nothing written" "no" "$(test -e "$D/data/orders/$O/документи/тп/analiz.md" && echo yes || echo no)"
out="$(z classify_tp_files '{"fajlove":[{"fayl":"b.md","vid":"документация на поръчката","citat":"обща ЧАСТ раздел 1 — изисквания\nкъм изпълнението"},{"fayl":"a.txt","vid":"техническо предложение","citat":"!!! 1 . 2 . 3 !!!"},{"fayl":"scan.pdf","vid":"ТС на АПИ","citat":"Техническа спецификация"}]}')"
check "quote up to case, spacing, punctuation, line breaks" "Разпознати документи (1):|- b.md — документация на поръчката" "$(echo "$out" | text | head -2 | paste -sd'|')"
check "few letters and digits, no text as the road agency's" \
  "- „a.txt“: цитатът не е в съдържанието на файла — отвори го с read_input и препиши откъс дословно (поне 12 знака)|- „scan.pdf“: от файла няма извлечен текст — не може да се приеме за ТС на АПИ и с него не се сравнява" \
  "$(echo "$out" | text | sed -n '4,5p' | paste -sd'|')"
check "some recorded is no error" "false" "$(echo "$out" | field error)"

out="$(z write_tp_analysis '{"analiz":1,"obhvat":"ТП и график","etalon":"ТП","nahodki":[],"chisti":[{"proverka":"Срокове"}]}')"
check "unclassified first" "Анализът не е записан: първо разпознай качените документи (classify_tp_files) — по съдържанието им, не по името. Неразпознати: a.txt, scan.pdf. true" \
  "$(echo "$out" | text) $(echo "$out" | field error)"

out="$(z classify_tp_files '{"fajlove":[{"fayl":"scan.pdf","vid":"друго","citat":"сканиран документ"},{"fayl":"a.txt","vid":"техническо предложение","citat":"Техническо предложение за изпълнение"}]}')"
check "recorded in the inputs' order" "Разпознати документи (3):|- a.txt — техническо предложение|- b.md — документация на поръчката|- scan.pdf — друго" \
  "$(echo "$out" | text | head -4 | paste -sd'|')"
check "all classified" "3 разпознати" "$(echo "$out" | field detail)"

out="$(z write_tp_analysis '{"analiz":3,"obhvat":"ТП срещу ТС","etalon":"ТС на АПИ","nahodki":[],"chisti":[{"proverka":"Битум"}]}')"
check "no road agency's technical conditions" "yes" \
  "$(echo "$out" | text | grep -q '^Анализ 3 не се прави: сред качените документи няма разпознат като Техническа спецификация на АПИ\.' && echo yes)"
check "empty analysis" "$(printf 'Анализът не е записан:\n- без констатации трябва да е казано какво е проверено (chisti) — празен анализ не е анализ')" \
  "$(z write_tp_analysis '{"analiz":1,"obhvat":"ТП","etalon":"ТП","nahodki":[]}' | text)"
check "field guard" "$(printf 'Анализът не е записан:\n- В-01: ред в текста започва като поле или заглавие („Къде:“, „#“…) — преформулирай го')" \
  "$(z write_tp_analysis '{"analiz":1,"obhvat":"ТП","etalon":"ТП","nahodki":[{"zaglavie":"Срок","tezhest":"висока","kade":"ТП, т. 2\nРиск: отстраняване","sashtnost":"60 срещу 90","preporaka":"Да се уеднакви"}]}' | text)"

finding='{"zaglavie":"Срокът се различава","tezhest":"ниска","kade":"ТП, т. 2","sashtnost":"„60 дни“ срещу „90 дни“","preporaka":"Да се уеднакви"}'
out="$(z write_tp_analysis "{\"analiz\":2,\"obhvat\":\"ТП срещу документацията\",\"etalon\":\"Документацията\",\"nahodki\":[$finding,$finding]}")"
check "analysis 2" "$(printf 'Анализ 2 „Противоречия с документацията на поръчката“ е записан: 2 констатации.\nОстават: анализ 1 — вътрешни противоречия в офертата.')" "$(echo "$out" | text)"
check "ids" "### Д-01. Срокът се различава|### Д-02. Срокът се различава" "$(doc | grep '^### Д-' | paste -sd'|')"
out="$(z write_tp_analysis '{"analiz":1,"obhvat":"ТП и график","etalon":"ТП","nahodki":[],"chisti":[{"proverka":"Срокове","rezultat":"съвпадат"}]}')"
check "all written" "yes" "$(echo "$out" | text | grep -q '^Всички анализи са записани\. Обобщен резултат: 2 констатации в 2 анализа: 2 с ниска тежест\. Сравнение с ТС на АПИ не е правено — тя не е качена\.$' && echo yes)"
check "buttons" '{"actions":["open-tp-analiz","save-tp-analiz-docx"]}' "$(echo "$out" | field ui)"
check "summary once" "1 1" "$(doc | grep -c '^## Обобщение$') $(doc | grep -c '^Оценка: ')"

out="$(z save_file '{"what":"tp/analiz","format":"pdf","path":"Изход/Анализ"}')"
check "save_file needs a folder" "true" "$(echo "$out" | field error)"
mkdir -p "$D/Изход"
printf '{"folders":[{"id":"a1b2c3d4e5","name":"Изход","order":"","path":"%s"}]}' "$D/Изход" > "$D/data/folders.json"
out="$(z save_file '{"what":"tp/analiz","path":"Изход/Анализ"}')"
check "saved" "false" "$(echo "$out" | field error)"
F="$D/Изход/Анализ.docx"
check "docx zip" "0" "$(unzip -tq "$F" > /dev/null; echo $?)"
mkdir parts && (cd parts && unzip -q "$F")
bad=0
while IFS= read -r -d '' f; do
  xmllint --noout "$f" || bad=$((bad+1))
done < <(find parts -type f \( -name '*.xml' -o -name '*.rels' \) -print0)
check "xml parts well formed" "0" "$bad"
check "python-docx" "notice yes | Heading 1: Обобщение, Анализ 1. Вътрешни противоречия в офертата, Анализ 2. Противоречия с документацията на поръчката" \
  "$(/usr/bin/python3 - "$F" <<'PY'
import sys, docx
d = docx.Document(sys.argv[1])
texts = [p.text for p in d.paragraphs]
notice = texts[0].startswith("ВНИМАНИЕ: Съдържанието е генерирано с изкуствен интелект")
h1 = [p.text for p in d.paragraphs if p.style is not None and p.style.name == "Heading 1"]
print("notice " + ("yes" if notice else "no") + " | Heading 1: " + ", ".join(h1))
PY
)"
finish
