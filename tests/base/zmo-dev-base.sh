# zmo-dev base build/stale/stats on a small library given by a relative path.
source "$(dirname "$0")/../support/cli.sh" "$1"
mkdir -p "$D/lib/reference"
printf '# Тема\n\n**ИЗТОЧНИК:** А\n## Х\nтекст ![a](b.png)\n' > "$D/lib/reference/a.md"
cd "$D"
check "build" "1 вариант · 1 снимка · 1 файл" "$("$Z" --data "$D/data" base build lib 2> /dev/null)"
check "progress" "1/1" "$("$Z" --data "$D/data" base build lib 2>&1 > /dev/null)"
check "current" "current" "$("$Z" --data "$D/data" base stale lib/)"
check "root" "$D/lib" "$("$Z" --data "$D/data" base stats | field root)"
check "stats" "1" "$("$Z" --data "$D/data" base stats | field variants)"
# The library tools read the data folder's index, within the order's scope.
check "search tool" "Търсене „текст“ — 1 вариант (най-подходящите първо):" \
  "$("$Z" --data "$D/data" tool search_base '{"query":"текст"}' | sed -n 2p)"
check "variant tool" "Вариант [1] — тема „Тема“ (reference/a.md, редове 3–5)" \
  "$("$Z" --data "$D/data" tool get_variant '{"id":1}' | sed -n 2p)"
O=$("$Z" --data "$D/data" order create Ремонт)
printf 'Наименование: Ремонт\nИзточник на ТП: папката\n' > "$D/p.md"
"$Z" --data "$D/data" doc write "$O" params "$D/p.md" --expect 1 > /dev/null
check "folder source" "Източникът на ТП за тази поръчка е „папката“, а библиотеката от закачените папки е празна — пусни tp_library (обхожда папките и разлага разработките в тях)." \
  "$("$Z" --data "$D/data" tool search_base '{"query":"текст"}' --order "$O" | sed -n 2p)"
touch -d '2001-01-01' "$D/lib/reference/a.md"
check "stale" "stale" "$("$Z" --data "$D/data" base stale lib)"
check "missing folder" "Папката „$D/nope“ не съществува." "$("$Z" --data "$D/data" base build nope 2>&1)"
finish
