# zmo-dev base build/stale/stats on a small library given by a relative path.
source "$(dirname "$0")/../support/cli.sh" "$1"
mkdir -p "$D/lib/reference"
printf '# Тема\n\n**ИЗТОЧНИК:** А\n## Х\nтекст ![a](b.png)\n' > "$D/lib/reference/a.md"
cd "$D"
check "build" "1 варианта · 1 снимки · 1 файла" "$("$Z" --data "$D/data" base build lib 2> /dev/null)"
check "progress" "1/1" "$("$Z" --data "$D/data" base build lib 2>&1 > /dev/null)"
check "current" "current" "$("$Z" --data "$D/data" base stale lib/)"
check "root" "$D/lib" "$("$Z" --data "$D/data" base stats | field root)"
check "stats" "1" "$("$Z" --data "$D/data" base stats | field variants)"
touch -d '2001-01-01' "$D/lib/reference/a.md"
check "stale" "stale" "$("$Z" --data "$D/data" base stale lib)"
check "missing folder" "Папката „$D/nope“ не съществува." "$("$Z" --data "$D/data" base build nope 2>&1)"
finish
