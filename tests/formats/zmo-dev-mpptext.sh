#!/usr/bin/env bash
# zmo-dev read, mpp-xml and mpp-dump on a generated schedule without custom
# fields (written by the MS Project tests), and on a file that is no project.
# "read" prints the agent text of the table document: its sheets under
# "## Лист: …" headings with numbered rows.
source "$(dirname "$0")/../support/cli.sh" "$1"
TESTS="$2" # the MS Project test executable, which writes the schedule
z() { "$Z" --data "$D/data-root" "$@"; }

ZMO_MPP_FIXTURES="$D" "$TESTS" --class TestMppDump planFixture >/dev/null || { echo "FAIL: fixture"; exit 1; }
P="$D/plan.mpp"

expected=$(printf '%s\n' \
  "## Лист: Проект (6 реда)" \
  "1: Календар на проекта | Стандартен" \
  "2: Календар „Стандартен“ | работни дни: пн, вт, ср, чт, пт; почивни: сб, нд; изключения (неработни периоди): 1" \
  "3: Работен ден | 8 ч; седмица 40 ч; месец 20 дни" \
  "4: Задачи | 3 (обобщаващи 0, етапи 0); критични 3; връзки 2" \
  "5: Ресурси | 2; назначения 2" \
  "6: Файл | Microsoft Project 2010, формат MPP14" \
  "" \
  "## Лист: Задачи (4 реда)" \
  "1: № | Ниво | Име | Вид | Продължителност | Начало | Край | % завършено | Предшественици | Ресурси | Критична | Резерв | Бележки" \
  "2: 1 | 1 | Изкоп | задача | 5 д | 02.03.2026 | 06.03.2026 | 0 |  | Кран[50%] | да | 0 д" \
  "3: 2 | 1 | Кофраж | задача | 0 д |  |  | 0 | 1 |  | да | 0 д" \
  "4: 4 | 1 | Бетон | задача | 0 д |  |  | 0 | 2SS+1 д | Бетон[12 м³] | да | 0 д" \
  "" \
  "## Лист: Ресурси (3 реда)" \
  "1: № | Име | Вид | Макс. единици | Група | Задачи" \
  "2: 1 | Кран | труд | 100% |  | 1" \
  "3: 2 | Бетон | материал | м³ |  | 1")
check "read" "$expected" "$(z read "$P" 2>&1)"

xml=$(z mpp-xml "$P"); rc=$?
check "mpp-xml exit code" "0" "$rc"
printf '%s' "$xml" | xmllint --noout - || { echo "FAIL: xmllint"; fails=$((fails+1)); }
check "save version" "    <SaveVersion>14</SaveVersion>" "$(printf '%s\n' "$xml" | grep SaveVersion)"
check "link" "1" "$(printf '%s\n' "$xml" | grep -c '<LinkLag>4800</LinkLag>')"

check "tree" "   114/" "$(z mpp-dump "$P" tree | grep -x '   114/')"
check "dump header" "Програма: Microsoft Project 14.0; формат: MSProject.MPP14" "$(z mpp-dump "$P" | head -1)"

printf 'no project' > "$D/junk.mpp"
check "read refused" "Файлът не е във формат OLE2." "$(z read "$D/junk.mpp" 2>&1)"
z read "$D/junk.mpp" >/dev/null 2>&1 && { echo "FAIL: read exit code"; fails=$((fails+1)); }
check "xml refused" "Файлът не е във формат OLE2." "$(z mpp-xml "$D/junk.mpp" 2>&1)"
check "dump refused" "Файлът не е във формат OLE2." "$(z mpp-dump "$D/junk.mpp" tasks tree 2>&1)"
finish
