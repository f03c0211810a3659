#!/usr/bin/env bash
# zmo-dev export of the linear schedule, as the orders model saves it: MS
# Project XML, the Zamrik schedule alone (".zmgantt") or with the analyses
# (".zm7"), and the refusals.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
row() { # row N LEVEL FLAGS DESCRIPTION WORKERS DAYS START END LINKS BASIS
  printf '| %s | %s | %s | | | %s | | | %s | %s | %s | %s | %s | %s | | | |\n' "$@"
}
schedule() { # schedule NORMS
  printf '# Линеен календарен график\n\n## Параметри\nОбект: Училище\nСрок, кал. дни: 10\n'
  printf 'Начална дата: 03.03.2025\nРаботен режим: 5 дни\nНвр: %s\n\n## Дейности\n' "$1"
  printf '| № | Ниво | Признаци | Ресурси и механизация | Ключови специалисти | Описание | м-ка | к-во | Хора | Дни | Ден начало | Ден край | Връзки | Основание | Нвр | НКПД | Материали |\n'
  printf '|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n'
  row 1 1 "клон" "Груб строеж" "" 10 1 10 "" ""
  row 2 2 "" "Зидария с тухли" 3 5 1 5 "" "КСС поз. 2.1"
  row 3 2 "" "Мазилка" 2 3 8 10 2 ""
  row 4 1 "жалон" "Край" "" "" 10 10 3 ""
}

O=$(z order create "Училище")
schedule "по норми" > "$D/lkg.md"
z doc write "$O" lkg "$D/lkg.md" --expect 0 > /dev/null
z tool update_order_params '{"values":{"bidder":"Строител ООД"},"base_version":1}' --order "$O" > /dev/null
mkdir -p "$D/out"

check "msp" "path: $D/out/g.xml
note: " "$(z export "$O" lkg msp "$D/out/g" 2>&1)"
check "msp is XML" "" "$(xmllint --noout "$D/out/g.xml" 2>&1)"
check "msp author" "<Author>Строител ООД</Author>" "$(grep -o '<Author>.*</Author>' "$D/out/g.xml")"
check "msp tasks" "5" "$(grep -c '<Task>' "$D/out/g.xml")"
check "msp finish" "<FinishDate>2025-03-12T17:00:00</FinishDate>" "$(grep -o '<FinishDate>.*</FinishDate>' "$D/out/g.xml")"

check "zm alone" "path: $D/out/g.zmgantt
note: самостоятелен график" "$(z export "$O" lkg zm "$D/out/g" 2>&1)"
check "zmgantt is XML" "" "$(xmllint --noout "$D/out/g.zmgantt" 2>&1)"
check "zmgantt lag" "<Lag>0</Lag>" "$(grep -o '<Lag>[^<]*</Lag>' "$D/out/g.zmgantt" | head -1)"

# Norms from the analyses with analyses in the order: the estimate with the schedule.
printf '# КСС с анализи\n\n## Параметри\nЧасова ставка, €/ч.ч.: 15\n## Труд\n| Т01 | Зидар | ч.ч. |\n## Материали\n| М01 | Тухла | бр | 0,42 |\n## Анализи\n### [2.1] Зидария с тухли\nМярка: м2\nГрупа: Груб строеж\nКоличество: 45\n| Труд | Зидар | 1,1 | 1 | |\n| Материали | Тухла | 52 | | |\n' > "$D/ksa.md"
z doc write "$O" ksa "$D/ksa.md" --expect 0 > /dev/null
schedule "от анализите" > "$D/lkg2.md"
z doc write "$O" lkg "$D/lkg2.md" --expect 1 > /dev/null
check "zm with analyses" "path: $D/out/g.zm7
note: сметката с анализите и графика" "$(z export "$O" lkg zm "$D/out/g" 2>&1)"
check "zm7 is XML" "" "$(xmllint --noout "$D/out/g.zm7" 2>&1)"
check "zm7 schedule" "1" "$(grep -c '<Scheduling>' "$D/out/g.zm7")"
check "zm7 tied row" "2" "$(grep -c '<IsCustom>false</IsCustom>' "$D/out/g.zm7")"

O2=$(z order create "Празна")
check "no schedule" "Още няма график." "$(z export "$O2" lkg msp "$D/out/none" 2>&1)"
check "no order" "Няма такава поръчка." "$(z export nobody lkg zm "$D/out/none" 2>&1)"
check "nothing written" "" "$(ls "$D/out" | grep none)"
check "no folder" "Файлът не може да се запише:" "$(z export "$O" lkg msp "$D/missing/g.xml" 2>&1 | cut -d" " -f1-6)"
check "folder not made" "" "$(ls "$D" | grep missing)"
check "format" "export ORDER lkg msp|zm|xlsx PATH" "$(z export "$O" lkg pdf "$D/out/g" 2>&1)"
finish
