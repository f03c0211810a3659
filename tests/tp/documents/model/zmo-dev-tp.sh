# zmo-dev doc write/approve through the proposal kinds and the chapter guard.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
O="$(z order create Тест | tail -1 | awk '{print $NF}')"
printf '# Глава\n\nТекст.\n' > ch.md
printf '# Глава\n\nДруг текст.\n' > ch2.md
printf '  \n\n' > blank.md
printf '# Карта' > empty-map.md
printf '# A\n{{tablica: ../x.json}}' > base.md
printf '# Първо\n# Второ\n# Трето\n' > req.md
printf '# Карта\n## Организация\nизискване: 1\n- Площадка → ново\n' > map.md
check "no map" "Няма карта на ТП — главите се пишат по одобрена карта (write_map, после request_approval)." \
  "$(z doc write "$O" tp/glava-01 ch.md --expect 0)"
check "map without chapters" "Документът „Карта на ТП“ не е записан: ред 1: Картата няма глави — всяка глава е „## …“ с „изискване: N“." \
  "$(z doc write "$O" tp/karta empty-map.md --expect 0)"
check "base path" "Документът „Основа · гл. 01“ не е записан: ред 2: Пътят „../x.json“ трябва да е относителен — без „..“ и без абсолютен път." \
  "$(z doc write "$O" tp/osnova-01 base.md --expect 0)"
check "requirements" "версия 1" "$(z doc write "$O" tp/iziskvania req.md --expect 0)"
check "map" "версия 1" "$(z doc write "$O" tp/karta map.md --expect 0)"
check "map not approved" "Картата на ТП е променена след одобрението или още не е одобрена — главите се пишат по одобрена карта (покажете я на потребителя и поискайте одобрение с request_approval)." \
  "$(z doc write "$O" tp/glava-01 ch.md --expect 0)"
check "approve map" "одобрена версия 1" "$(z doc approve "$O" tp/karta --shown 1)"
check "blank chapter" "Документът „Глава 01“ не е записан: главата е празна" "$(z doc write "$O" tp/glava-01 blank.md --expect 0)"
check "sample" "версия 1" "$(z doc write "$O" tp/glava-01 ch.md --expect 0)"
check "waits for the sample" "Главата-образец tp/glava-01 още не е одобрена — следващите глави се пишат след одобрението ѝ (умението v5: карта → глава-образец → останалите, паралелно с подагенти — delegate_tp). Довърши я (check_chapter без грешки) и поискай одобрение с request_approval (document: tp/glava-01)." \
  "$(z doc write "$O" tp/glava-02 ch.md --expect 0)"
check "approve sample" "одобрена версия 1" "$(z doc approve "$O" tp/glava-01 --shown 1)"
check "sample rewritten" "версия 2" "$(z doc write "$O" tp/glava-01 ch2.md --expect 1)"
check "older approval opens" "версия 1" "$(z doc write "$O" tp/glava-02 ch.md --expect 0)"
check "chapter file" "yes" "$([ -f "$D/data/orders/$O/документи/тп/glavi/glava-02.md" ] && echo yes)"
finish
