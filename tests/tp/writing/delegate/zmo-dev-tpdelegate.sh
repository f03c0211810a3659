# delegate_tp, org_scheme, read_order_file and read_method through the
# developer command: refusals, a started job, schemes drawn into a chapter.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$D/run"
mkdir -m 700 "$D/run"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
text() { sed -n '/^text:$/,/^error:/p' | sed '1d;$d'; }
O="$(z order create Тест | tail -1 | awk '{print $NF}')"
printf '# Параметри на поръчката\n\nВид на ТП: вариант А\nСтил на ТП: както е в източника\n' > params.md
z doc write "$O" params params.md --expect 1 > /dev/null

check "map unapproved" "Картата на ТП не е одобрена — подагентите пишат по одобрена карта (write_map, request_approval)." \
  "$(z tool delegate_tp '{}' --order "$O" | text)"
z tool write_requirements '{"text":"# Концепция и подход\nПълният текст.\n","base_version":0}' --order "$O" > /dev/null
z tool write_map '{"text":"## Концепция и подход\nизискване: 1\n- Подход → ново: свой\n","base_version":0}' --order "$O" > /dev/null
z tool request_approval '{"document":"tp/karta","version":1}' --order "$O" --answer 'Одобрявам картата' > /dev/null

check "no tasks" "Липсват задачите (tasks)." "$(z tool delegate_tp '{}' --order "$O" | text)"
check "sub-agent" "Подагентът не възлага работа на други подагенти." \
  "$(z tool delegate_tp '{}' --order "$O" --scope '{"chapter":"tp/glava-01","whole":true}' | text)"
T='{"tasks":[{"chapter":"1","whole":true,"brief":"Напиши главата по картата."}]}'
# The tasks pass every check and become a job, which the developer command does not run.
check "job started" "zmo-dev не пуска подагенти." "$(z tool delegate_tp "$T" --order "$O" | text)"

z tool create_chapter '{"requirement":1}' --order "$O" > /dev/null
check "dvoika without dolna" "Двойната схема иска gorna и dolna (напр. „ВЪЗЛОЖИТЕЛ“ и „ИЗПЪЛНИТЕЛ / ТЕХНИЧЕСКИ РЪКОВОДИТЕЛ“) и vrazka." \
  "$(z tool org_scheme '{"chapter":"1","vid":"dvoika","gorna":"ВЪЗЛОЖИТЕЛ","section":"1"}' --order "$O" | text)"
S='{"chapter":"1","vid":"dvoika","gorna":"ВЪЗЛОЖИТЕЛ","dolna":"Б","section":"1"}'
z tool org_scheme "$S" --order "$O" > /dev/null
z tool org_scheme "$S" --order "$O" > /dev/null
P="$D/data/orders/$O/документи/тп/glavi/snimki"
check "pictures" "komunikacia-1.png komunikacia-2.png" "$(ls "$P" | tr '\n' ' ' | sed 's/ $//')"
check "figure" "![Схема на комуникацията: ВЪЗЛОЖИТЕЛ – Б](snimki/komunikacia-1.png)" \
  "$(z doc read "$O" tp/glava-01 | grep -F 'komunikacia-1.png')"

check "path out" "Пътят „../x“ не е в документи/тп на поръчката." \
  "$(z tool read_order_file '{"path":"../x"}' --order "$O" | text)"
check "method missing" "Методът (01-skelet-i-metod.md) не е намерен в папката на базата (Настройки → База с технически предложения)." \
  "$(z tool read_method '{}' --order "$O" | text)"
finish
