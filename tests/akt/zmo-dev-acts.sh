#!/usr/bin/env bash
# The acts of an order through zmo-dev: the site data stored through the
# program's document kinds, an act id in a spelling that is not the act's
# refused, and the acts XML file written with its byte-order mark, CR LF line
# ends and the site data.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@" 2>/dev/null; }
O=$(z order create Склад)
printf '## Строеж\nСтроеж: Склад\nКатегория: IV\n## Лица\n| Роля | Име, длъжност | Бележка |\n|---|---|---|\n| Строител | Иван Петров, управител | |\n' > "$D/site.md"
check "site data written" "версия 1" "$(z doc write "$O" akt-danni "$D/site.md" --expect 0)"
printf 'Образец: 5\nНомер: 1\n' > "$D/act.md"
check "other spelling refused" "Няма документ „akt/5-1“ в тази поръчка." \
  "$("$Z" --data "$D/data-root" doc write "$O" akt/5-1 "$D/act.md" --expect 0 2>&1 | grep -v '^zmo\.')"
check "export path" "$D/acts.act" "$(z export "$O" akt act "$D/acts" | field path)"
check "byte-order mark" "efbbbf" "$(head -c 3 "$D/acts.act" | od -An -tx1 | tr -d ' \n')"
check "no lone LF" "0" "$(grep -c $'[^\r]$' "$D/acts.act")"
check "site field" "1" "$(grep -c '<Field Key="Строеж">Склад</Field>' "$D/acts.act")"
check "person" "1" "$(grep -c '<Person Role="Строител" Name="Иван Петров, управител"/>' "$D/acts.act")"
check "well-formed" "0" "$(xmllint --noout "$D/acts.act" >/dev/null 2>&1; echo $?)"
check "wrong format" "export ORDER akt act PATH" "$("$Z" --data "$D/data-root" export "$O" akt docx "$D/x" 2>&1 | grep -v '^zmo\.')"
finish
