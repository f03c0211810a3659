#!/usr/bin/env bash
# zmo-dev tool read_mpp on generated schedules attached to an order: the
# choice among several schedules, the summary, paging and the kind check.
source "$(dirname "$0")/../support/cli.sh" "$1"
TESTS="$2" # the read_mpp test executable, which writes the schedules
z() { "$Z" --data "$D/data-root" "$@"; }

ZMO_READMPP_FIXTURES="$D" "$TESTS" --class TestReadMpp writeFixtures >/dev/null || { echo "FAIL: fixture"; exit 1; }
O=$(z order create "Обект")
printf 'PK' > "$D/plan.xlsx"
for f in plan.mpp old.MPT plan.xlsx; do z input attach "$O" "$D/$f" >/dev/null 2>&1; done
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; }

check "several" "Прикачени са няколко графика — посочи кой (file): plan.mpp; old.MPT." \
  "$(z tool read_mpp '{}' --order "$O" | text)"
check "summary" "График „plan.mpp“ (MS Project):" "$(z tool read_mpp '{"file":"pla"}' --order "$O" | text | head -1)"
check "summary detail" "250 задачи ·  – " "$(z tool read_mpp '{"file":"pla"}' --order "$O" | field detail)"
out=$(z tool read_mpp '{"file":"plan.mpp","what":"tasks","page":7}' --order "$O")
check "last page" "Задачите на „plan.mpp“ — 250 от 250; страница 3 от 3:" "$(printf '%s\n' "$out" | text | head -1)"
check "last page rows" "50" "$(printf '%s\n' "$out" | text | grep -c '^[0-9]')"
check "continues" "[Продължава — page: 2.]" "$(z tool read_mpp '{"file":"plan.mpp","what":"tasks"}' --order "$O" | text | grep Продължава)"
check "filter" "0 от 250 задачи" "$(z tool read_mpp '{"file":"plan.mpp","from":10,"to":5}' --order "$O" | field detail)"
check "workbook" "„plan.xlsx“ не е файл на MS Project (.mpp). XML от MS Project, .zmgantt и Excel се четат с read_input." \
  "$(z tool read_mpp '{"file":"plan.xlsx"}' --order "$O" | field detail)"
check "schema" "error: true" "$(z tool read_mpp '{"page":0}' --order "$O" | grep '^error:')"
finish
