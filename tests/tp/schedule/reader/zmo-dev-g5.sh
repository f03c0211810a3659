# zmo-dev g5 read: the schedule of a workbook as JSON with its warnings, and
# a refused file as the error with exit code 1.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
SEED="$2"
cd "$D"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
out="$(z g5 read "$SEED")"
check "exit code" "0" "$(z g5 read "$SEED" > /dev/null; echo $?)"
check "tasks" "Изкоп Насип Покрив" "$(printf '%s' "$out" | /usr/bin/python3 -c '
import json, sys
text = sys.stdin.read()
g = json.loads(text[:text.rindex("}") + 1])
print(" ".join(t["ime"] for t in g["zadachi"] if not t["bez_nomer"]))')"
check "quantity in its format" '"kvo": "12.50",' "$(printf '%s\n' "$out" | grep -o '"kvo": "12.50",')"
check "warning" "предупреждение: Връзката „x“ (Excel ред 6) не е номер на ред – пропусната." \
  "$(printf '%s\n' "$out" | grep '^предупреждение:')"
echo "a;b" > plan.csv
check "refused" "Неподдържан формат „.csv“ – подайте .xml или .xlsx." "$(z g5 read plan.csv)"
check "refused exit code" "1" "$(z g5 read plan.csv > /dev/null; echo $?)"
finish
