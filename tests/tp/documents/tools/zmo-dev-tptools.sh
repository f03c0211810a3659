# The requirements, map and approval tools through the developer command:
# the written versions, the sub-agent's scope, the answers to the approval
# question and the approvals without stopping.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
text() { sed -n '/^text:$/,/^error:/p' | sed '1d;$d'; }
approver() { # approver ORDER DOC
  python3 -c 'import json,sys,glob
rec = json.load(open(glob.glob(sys.argv[1] + "/orders/" + sys.argv[2] + "/поръчка.json")[0]))
print(rec.get("documents", {}).get(sys.argv[3], {}).get("approved", {}).get("by", ""))' "$D/data" "$1" "$2"
}
O="$(z order create Тест | tail -1 | awk '{print $NF}')"
printf 'Концепция и подход' > методика.txt
z input attach "$O" методика.txt > /dev/null

# The map needs the variant first, but not in a sub-agent's call.
MAP='{"text":"## Концепция и подход\nизискване: 1\n- Подход → ново: свой\n","base_version":0}'
check "no variant" "yes" "$(z tool write_map "$MAP" --order "$O" | text | grep -q '^Не е избран вариант на техническото предложение.' && echo yes)"
check "no requirements" "$(printf 'Картата не е записана:\n- ред 1: Няма изисквания (tp/iziskvania) — картата се прави по тях: първо write_requirements.')" \
  "$(z tool write_map "$MAP" --order "$O" --scope '{"chapter":"tp/glava-01"}' | text)"
check "scope must be an object" "1" "$(z tool write_map "$MAP" --order "$O" --scope '[1]' > /dev/null; echo $?)"

printf '# Параметри на поръчката\n\nВид на ТП: вариант А\n' > params.md
z doc write "$O" params params.md --expect 1 > /dev/null
REQ='{"text":"# Концепция и подход\nПълният текст.\n","base_version":0}'
out="$(z tool write_requirements "$REQ" --order "$O")"
check "requirements" "$(printf 'Записано (версия 1): 1 изисквания, 0 подточки.\nДословно от входящите документи: 1 от 1.')" "$(echo "$out" | text)"
check "requirements detail" "1 изисквания · дословно 1 от 1" "$(echo "$out" | field detail)"
check "requirements stale" "yes" "$(z tool write_requirements "$REQ" --order "$O" | text | grep -q '^Документът „Изисквания на методиката“ е променен междувременно (текуща версия 1, прочетена 0).' && echo yes)"

out="$(z tool write_map "$MAP" --order "$O")"
check "map" "$(printf 'Картата е записана (версия 1): 1 глава, 1 тема; източници — основа 0, база 0, график 0, ново 1.\nКартата НЕ е одобрена. Тя се вижда в десния панел — опиши я накратко на потребителя и поискай одобрение с request_approval (document: tp/karta, version: 1). Главите се пишат само след одобрението.')" "$(echo "$out" | text)"
check "map detail" "версия 1 · 1 глава · 1 тема · чака одобрение" "$(echo "$out" | field detail)"
mkdir -p "$D/data/orders/$O/документи/тп/grafik" && echo '{}' > "$D/data/orders/$O/документи/тп/grafik/grafik.json"
MAP2='{"text":"## Концепция и подход\nизискване: 1\n- Подход → ново: свой\n- Етапи → график: ETAP-3.md\n","base_version":1}'
check "stage table" "yes" "$(z tool write_map "$MAP2" --order "$O" | text | grep -q '^- ред 4: „график: ETAP-3.md“ — такава таблица няма; ' && echo yes)"

check "other version" "Картата е във версия 2, а не 3 — прочети я и поискай одобрение за текущата." \
  "$(z tool request_approval '{"document":"tp/karta","version":3}' --order "$O" | text)"
check "not a chapter id" "Одобрение се иска за картата (tp/karta) или за главата-образец (tp/glava-NN), не за „tp/glava-1“." \
  "$(z tool request_approval '{"document":"tp/glava-1","version":1}' --order "$O" | text)"
out="$(z tool request_approval '{"document":"tp/karta","version":2}' --order "$O")"
check "waits" "Чака одобрение от потребителя." "$(echo "$out" | text)"
check "options" '"options":["Одобрявам картата","Искам промени"]' "$(echo "$out" | grep -o '"options":\[[^]]*\]')"
out="$(z tool request_approval '{"document":"tp/karta","version":2}' --order "$O" --answer 'одобрявам картата')"
check "lower case refused" "yes" "$(echo "$out" | grep -q 'Картата НЕ е одобрена — попитай потребителя какво да се промени.' && echo yes)"
check "nothing recorded" "" "$(approver "$O" tp/karta)"
out="$(z tool request_approval '{"document":"tp/karta","version":2}' --order "$O" --answer ' Одобрявам картата ')"
check "approved" "yes" "$(echo "$out" | grep -q 'Одобрението е записано в програмата (версия 2) — може да се пишат главите.' && echo yes)"
check "approver" "потребителят" "$(approver "$O" tp/karta)"
check "already approved" "Картата (версия 2) вече е одобрена от потребителя." \
  "$(z tool request_approval '{"document":"tp/karta","version":2}' --order "$O" | text)"

# Without stopping (a variant B setting): the map at once, a sample chapter
# with a marker not.
printf '# Параметри на поръчката\n\nВид на ТП: вариант Б\nОдобрения на ТП: без спиране\n' > params.md
z doc write "$O" params params.md --expect 2 > /dev/null
MAP3='{"text":"## Концепция и подход\nизискване: 1\n- Подход → ново: свой\n","base_version":2}'
check "map version 3" "false" "$(z tool write_map "$MAP3" --order "$O" | field error)"
check "program approves" "yes" "$(z tool request_approval '{"document":"tp/karta","version":3}' --order "$O" | text | grep -q '^Картата (версия 3) е одобрена от програмата — ' && echo yes)"
check "program approver" "ZM Office (без спиране за одобрения)" "$(approver "$O" tp/karta)"
printf '# Концепция и подход\n\nТекст ⟦ПОПЪЛНИ: срок⟧.\n' > ch.md
z doc write "$O" tp/glava-01 ch.md --expect 0 > /dev/null
check "sample not ready" "yes" "$(z tool request_approval '{"document":"tp/glava-01","version":1}' --order "$O" | text | grep -q '^Главата-образец още не е готова (.*1 маркер.*) — довърши я ' && echo yes)"
finish
