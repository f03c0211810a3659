#!/usr/bin/env bash
# zmo-dev read on files made by other programs' libraries.
source "$(dirname "$0")/../support/cli.sh" "$1"
F="$2" # the office fixtures folder
z() { "$Z" --data "$D/data-root" "$@"; }

check "workbook" "$(printf '## Лист: Смета (1 ред)\n3: Изкоп |  | 14.03.2025 | 2.5 | ИСТИНА')" "$(z read "$F/smeta.xlsx" 2>&1)"
check "numbered" "$(printf '## Обхват\n1. Първа\n2. Втора\n• Точка')" "$(z read "$F/spisak.docx" --numbered 2>&1)"
check "flag first" "$(printf '## Обхват\n1. Първа\n2. Втора\n• Точка')" "$(z read --numbered "$F/spisak.docx" 2>&1)"
check "plain" "$(printf '## Обхват\nПърва\nВтора\nТочка')" "$(z read "$F/spisak.docx" 2>&1)"
printf 'x' > "$D/a.xyz"
check "unsupported" "Форматът .xyz не се поддържа за четене." "$(z read "$D/a.xyz" 2>&1)"
z read "$D/a.xyz" >/dev/null 2>&1 && { echo "FAIL: exit code"; fails=$((fails+1)); }
check "not a docx" "Невалиден DOCX файл (липсва word/document.xml)." "$(z read "$D/a.xyz" --numbered 2>&1)"
finish
