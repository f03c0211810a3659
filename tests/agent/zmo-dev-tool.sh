#!/usr/bin/env bash
# Tools run through zmo-dev and the real executor, as a developer sees them.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/root" tool "$@"; }
text() { sed -n '2p'; }                   # the tool's text (one line here)

out=$(z calculate '{"expression":"(12.5 * 3.2 - 4) * 1.05"}'); rc=$?
check "calc text" "37.8" "$(text <<<"$out")"
check "calc detail" "(12.5 * 3.2 - 4) * 1.05 = 37.8" "$(field detail <<<"$out")"
check "calc ok" "false 0" "$(field error <<<"$out") $rc"

out=$(z calculate '{"expression":"10/0"}'); rc=$?
check "division" "Изразът „10/0“ не може да се пресметне: деление на нула." "$(text <<<"$out")"
check "division flag" "true 1" "$(field error <<<"$out") $rc"
check "grouping" "Изразът „1 000“ не може да се пресметне: неочакван символ „0“." \
  "$(z calculate '{"expression":"1 000"}' | text)"
check "tiny negative" "0" "$(z calculate '{"expression":"-1/10000000"}' | text)"
deep=$(printf '(%.0s' $(seq 10000))1$(printf ')%.0s' $(seq 10000))
check "deep nesting" "Изразът „${deep}“ не може да се пресметне: твърде дълбоко влагане (над 200 нива)." \
  "$(z calculate "{\"expression\":\"$deep\"}" | text)"

check "unknown tool" "Няма инструмент „nope“." "$(z nope '{}' | text)"
check "cut-off input" "Входът на инструмента не е валиден JSON (вероятно е прекъснат, защото е твърде дълъг за един отговор). Изпратете го отново — голям вход на по-малки части (по един раздел или по една-две части на карта в извикване)." \
  "$(z calculate '{"expression":"1+' | text)"
check "plan type" "Невалиден вход за „update_plan“ — steps: очаква се array, а е string." \
  "$(z update_plan '{"steps":"x"}' | text)"
check "plan empty" "Невалиден вход за „update_plan“ — steps: твърде малко елементи." \
  "$(z update_plan '{"steps":[]}' | text)"
check "calc missing" "Невалиден вход за „calculate“ — липсва задължителното поле „expression“." \
  "$(z calculate '{}' | text)"

out=$(z update_plan '{"steps":[{"title":"A","status":"done"},{"title":"B","status":"in_progress"},{"title":"C","status":"pending"}]}' --chat c1)
check "plan text" "Планът е записан: 3 стъпки, 1 готова." "$(text <<<"$out")"
check "plan detail" "1 от 3 готови · B" "$(field detail <<<"$out")"
check "plan ui" '{"steps":[{"st":"done","t":"A"},{"st":"run","t":"B"},{"st":"pending","t":"C"}]}' "$(field ui <<<"$out")"

out=$(z ask_user '{"question":"Коя?","options":["1","2","3","4","5","6"]}')
check "ask ui" '{"fields":[],"options":["1","2","3","4","5","6"],"question":"Коя?"}' "$(field ui <<<"$out")"
check "ask flag" "true" "$(field asksUser <<<"$out")"
finish
