# rezhim_b through the developer command: without a lessons register, then
# with one in the settings' technical-solutions folder.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$D/run"
mkdir -m 700 "$D/run"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
text() { sed -n '/^text:$/,/^error:/p' | sed '1d;$d'; }
O="$(z order create Тест | tail -1 | awk '{print $NF}')"

check "no register" "Умението uroci-ot-protokoli го няма в базата на програмата." \
  "$(z tool rezhim_b '{}' --order "$O" | text)"

mkdir -p baza/uroci-ot-protokoli "config/ZM"
printf 'Критичните (Т1)\n- **Т1. Чужд обхват** Само за тази поръчка.\n- **О1. Общо** Без заместители.\n- **Ц1. Цена** В ценовата оферта.\n' \
  > baza/uroci-ot-protokoli/SKILL.md
printf '[techDb]\nfolder=%s\n' "$D/baza" > "config/ZM/ZM Office.conf"

check "list" "Режим Б — 2 урока за ТП (Ц, М, Д са за ценовата оферта, мострите и ЕЕДОП — прегледайте ги там). Първо: основанията за отстраняване и условията за максимум точки от методиката — като проверки за тази поръчка." \
  "$(z tool rezhim_b '{}' --order "$O" | text | head -1)"
check "critical lesson" "[КРИТИЧЕН] Т1. Чужд обхват Само за тази поръчка." \
  "$(z tool rezhim_b '{}' --order "$O" | text | grep -F 'Т1.')"
check "missing lessons" "Липсват уроците: Т1, О1." \
  "$(z tool rezhim_b '{"redove":[]}' --order "$O" | text | tail -1)"
check "recorded" "Режим Б е записан (документи/тп/rezhim-b.md): всички 2 урока минават." \
  "$(z tool rezhim_b '{"redove":[{"urok":"Т1","rezultat":"ok"},{"urok":"О1","rezultat":"ok"}]}' --order "$O" | text)"
check "check list" "| Т1 (критичен) | Чужд обхват | минава |  |  |" \
  "$(grep -F 'Т1' "$D/data/orders/$O/документи/тп/rezhim-b.md")"
finish
