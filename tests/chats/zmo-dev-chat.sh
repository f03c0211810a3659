#!/usr/bin/env bash
# The chat commands of zmo-dev on a fresh data folder.
source "$(dirname "$0")/../support/cli.sh" "$1"
zd() { "$Z" --data "$D/root" "$@"; }
# The chat command runs as a GUI application (tools draw pictures): give it
# its runtime folder, so that Qt's notice about a missing one stays out of
# the messages checked below.
export XDG_RUNTIME_DIR="$D/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

O=$(zd order create Тест)
C=$(zd chat create --order "$O")
check "chat id" "1" "$(grep -cE '^n[0-9a-f]{32}$' <<<"$C")"
check "chat file" "1" "$(ls "$D/root/chats" | grep -c "^$C.json\$")"
check "bound" '"provider":"anthropic"' "$(grep -o '"provider":"anthropic"' "$D/root/chats/$C.json")"
check "order" "\"orderId\":\"$O\"" "$(grep -o "\"orderId\":\"$O\"" "$D/root/chats/$C.json")"
check "list" "$C	Днес" "$(zd chat list | cut -f1,2)"
check "show" "status: idle" "$(zd chat show "$C")"
check "show unknown" "Няма такъв чат." "$(zd chat show nope 2>&1)"
check "unknown order" "Няма такава поръчка." "$(zd chat create --order nope 2>&1)"
C2=$(zd chat create)
check "two chats" "2" "$(zd chat list | wc -l)"
check "no order" "" "$(grep -o '"orderId"' "$D/root/chats/$C2.json")"
S=$(zd chat send "$C" Първа задача)
check "send without key" "1" "$(grep -c 'Няма въведен API ключ. Добавете го в Настройки → Доставчици.' <<<"$S")"
check "send result" "result: no-key" "$(grep '^result:' <<<"$S")"
check "send status" "status: idle" "$(tail -n1 <<<"$S")"
# A stored effort the model lacks binds as the model's effective effort,
# also when the stored model is an alias.
mkdir -p "$XDG_CONFIG_HOME/ZM"
printf '[providers]\ndefault=deepseek\n[deepseek]\nmodel=deepseek-reasoner\neffort=xhigh\n' \
  >> "$XDG_CONFIG_HOME/ZM/ZM Office.conf"
C3=$(zd chat create)
check "effective effort" '"effort":"high"' "$(grep -o '"effort":"[a-z]*"' "$D/root/chats/$C3.json")"
check "canonical model" '"model":"deepseek-flash"' "$(grep -o '"model":"deepseek-flash"' "$D/root/chats/$C3.json")"
check "key from standard input" "sk-…cdef" "$(echo 'sk-ds-stdin-0123456789abcdef' | zd key set deepseek)"
finish
