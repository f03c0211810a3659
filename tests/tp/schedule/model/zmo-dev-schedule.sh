#!/usr/bin/env bash
# zmo-dev schedule read: the schedule JSON and its notes, or the error.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
F="$(dirname "$0")/fixtures"
# The schedule command runs as a GUI application; its runtime folder stays here.
mkdir -m 700 -p "$D/runtime" && export XDG_RUNTIME_DIR="$D/runtime"

out=$(z schedule read "$F/estimate.zm7" 2>&1)
check "exit ok" "0" "$?"
check "title" '"zaglavie": "Детска градина"' "$(echo "$out" | grep -o '"zaglavie": "[^"]*"')"
check "note" "предупреждение [grafik-working-days] №0: Графикът е в работни дни (без събота и неделя) — дните са превърнати в календарни." "$(echo "$out" | grep '^предупреждение')"
check "source" "източник: ZM7 сметка с график" "$(echo "$out" | tail -1)"
check "ms project" '"zaglavie": "Ремонт на училище"' "$(z schedule read "$F/calendar.xml" 2>/dev/null | grep -o '"zaglavie": "[^"]*"')"

printf '<html/>' > "$D/x.xml"
check "error" "Това не е график на MS Project (XML) — коренът е „html“, а не „Project“." "$(z schedule read "$D/x.xml" 2>&1)"
z schedule read "$D/x.xml" > /dev/null 2>&1
check "error exit" "1" "$?"
check "estimate without schedule" "Сметката няма график. Отворете я в ZM7, направете графика (раздел „График“) и я запишете като .zm7 — или прикачете графика като .zmgantt." "$(z schedule read "$F/estimate-noschedule.zm7" 2>&1)"
printf '№;Наименование;Дни;Връзки\n1;Изкоп;3;\n2;Насип;2;1\n' > "$D/plan.csv"
check "table" "източник: Excel (лист „plan“)" "$(z schedule read "$D/plan.csv" 2>/dev/null | tail -1)"
check "old estimate" "Сметката е в стария формат .zm5 — той не пази график. Отворете я в ZM7, направете графика и я запишете като .zm7 (или запишете графика като .zmgantt)." "$(z schedule read "$D/old.zm5" 2>&1)"
check "usage" "schedule read FILE | schedule pictures SCHEDULE.json DIR" "$(z schedule 2>&1)"
z schedule read "$F/estimate.zm7" 2>/dev/null | sed '/^предупреждение/d; /^източник/d' > "$D/schedule.json"
z schedule pictures "$D/schedule.json" "$D/pictures" > /dev/null 2>&1
check "pictures exit" "0" "$?"
check "link pictures" "5" "$(ls "$D/pictures"/vrazka_*.png | wc -l)"
finish
