#!/usr/bin/env bash
# zmo-dev mpp: a generated project file with a blank row, renumbered rows,
# links and resources, and a file refused for its password.
source "$(dirname "$0")/../support/cli.sh" "$1"
SEEDS="$2"
z() { "$Z" --data "$D/data-root" "$@"; }

expected=$(printf '%s\n' \
  "ok" \
  "приложение: Microsoft Project 2010" \
  "формат: MPP14" \
  "предупреждение: Номерата на 2 реда са дадени наново по реда на графика (записаните във файла са остарели)." \
  "0	uid 0	ниво 0	Проект	0 мин (d)	-	-	предш.: -	ресурси: -" \
  "1	uid 1	ниво 1	Изкоп	2400 мин (d)	2026-03-02 08:00	2026-03-06 17:00	предш.: -	ресурси: Кран[50%]" \
  "2	uid 2	ниво 1	Кофраж	0 мин (d)	-	-	предш.: 1FS	ресурси: -" \
  "3	uid 9	(празен ред)" \
  "4	uid 3	ниво 1	Бетон	0 мин (d)	-	-	предш.: 2SS	ресурси: Бетон[12 м³]")
check "mpp" "$expected" "$(z mpp "$SEEDS/full.mpp" 2>&1)"

out=$(z mpp "$SEEDS/password.mpp" 2>&1); rc=$?
check "password refused" "$(printf '%s\n' \
  "грешка: Файлът е защитен с парола за отваряне — не може да се прочете." \
  "приложение: Microsoft Project 2010" "формат: MPP14")" "$out"
check "password exit code" "1" "$rc"
check "not a project file" "грешка: Файлът не е във формат OLE2." "$(z mpp "$0" 2>&1 | head -1)"
finish
