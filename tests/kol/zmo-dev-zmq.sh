#!/usr/bin/env bash
# The quantities file through zmo-dev export and the agent's save_file: a
# structural book on a calibrated drawing written and well-formed, the
# refusals of a part without a book, of another format and of water and
# sewer, which is not saved yet; save_file into an attached folder.
# usage: zmo-dev-zmq.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/structuralorder.sh" "$2"

t add_elements "{\"elements\":[$(el column "+0,00" К1 2.8 "$COLUMN" '"snap":false')]}" > /dev/null
check "no folder" "Файлът „конструкции.zmq“ не може да се запише." "$(z export "$O" kol zmq "$D/missing/конструкции" 2>&1 | grep -v "^zmo.formats:")"
mkdir -p "$D/out"
out=$(z export "$O" kol zmq "$D/out/конструкции")
check "path" "$D/out/конструкции.zmq" "$(field path <<<"$out")"
check "note" "Чертежите с маркировките: 1 страница." "$(field note <<<"$out")"
check "well-formed" "" "$(xmllint --noout "$D/out/конструкции.zmq" 2>&1)"
check "byte-order mark" "efbbbf" "$(head -c 3 "$D/out/конструкции.zmq" | od -An -tx1 | tr -d ' \n')"
check "column markup" "1" "$(grep -c 'Subject="Колони · +0,00"' "$D/out/конструкции.zmq")"
check "drawing embedded" "1" "$(grep -c '<File Id="[0-9a-f-]*" Name="plan.pdf" Size="'"$(stat -c %s "$D/plan.pdf")"'">' "$D/out/конструкции.zmq")"
check "no timber book" "Още няма маркировки на дървените конструкции." "$(z export "$O" kold zmq "$D/out/d" 2>&1)"
check "format" "„kolm“ се записва като xlsx (сметката) или zmq — дай format." "$(z export "$O" kolm pdf "$D/out/m" 2>&1)"
check "water and sewer" "Този запис още не е наличен в програмата." "$(z export "$O" vik zmq "$D/out/v" 2>&1)"
check "nothing else written" "конструкции.zmq" "$(ls "$D/out")"
mkdir -p "$D/Изход"
printf '{"folders":[{"id":"a1b2c3d4e5","name":"Изход","order":"%s","path":"%s"}]}' "$O" "$D/Изход" >"$D/data-root/folders.json"
check "save_file" "false" "$(t save_file '{"what":"kol","format":"zmq","path":"Изход/конструкции"}' | field error)"
check "save_file written" "конструкции.zmq" "$(ls "$D/Изход")"
check "save_file well-formed" "" "$(xmllint --noout "$D/Изход/конструкции.zmq" 2>&1)"
finish
