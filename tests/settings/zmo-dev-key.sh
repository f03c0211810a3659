# zmo-dev key set/clear: the key goes through the real store into the
# settings of the current user (here a temporary XDG_CONFIG_HOME).
source "$(dirname "$0")/../support/cli.sh" "$1"
CONF="$XDG_CONFIG_HOME/ZM/ZM Office.conf"
KEY="sk-ant-api03-abcdefghijklmnopqrstuvwxyz"
ini() { # ini GROUP KEY: the value of KEY in [GROUP] of the settings file
  awk -v g="[$1]" -v k="$2" '/^\[/ { in_g = ($0 == g) } in_g && index($0, k "=") == 1 { print substr($0, length(k) + 2) }' "$CONF"
}

check "set prints the hint" "sk-…wxyz" "$("$Z" --data "$D/data" key set anthropic "$KEY")"
check "record stored" "yes" "$([ -n "$(ini secrets anthropic-api-key)" ] && echo yes)"
check "hasKey" "true" "$(ini anthropic hasKey)"
check "no key in the clear" "" "$(grep -F "$KEY" "$CONF")"
check "file mode" "600" "$(stat -c %a "$CONF")"
check "unknown provider refused" "1" "$("$Z" --data "$D/data" key set openai "$KEY" > /dev/null 2>&1; echo $?)"
"$Z" --data "$D/data" key clear anthropic
check "record removed" "" "$(ini secrets anthropic-api-key)"
check "hasKey removed" "" "$(ini anthropic hasKey)"
check "marked as removed" "true" "$(ini secrets-keychain-done anthropic-api-key)"
finish
