# zmo-dev tp scheme SCHEME.json OUT.png: the size of a drawn scheme, or the error.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
mkdir -m 700 -p "$D/runtime" && export XDG_RUNTIME_DIR="$D/runtime"
cd "$D"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
printf '{"nodes":[{"id":"a","label":"Горе"},{"id":"b","label":"Долу"}],"edges":[{"from":"a","to":"b"}]}' > two.json
out="$(z tp scheme two.json two.png)"
check "size" "1" "$(printf '%s' "$out" | grep -cE '^[0-9]+×[0-9]+$')"
check "png" "PNG" "$(head -c 4 two.png | tail -c 3)"
printf '{"nodes":[]}' > empty.json
check "no boxes" "Схемата няма кутийки (nodes)." "$(z tp scheme empty.json out.png)"
check "no file written" "no" "$([ -e out.png ] && echo yes || echo no)"
printf '[1]' > array.json
check "not an object" "Описанието на схемата не е JSON обект." "$(z tp scheme array.json out.png)"
finish
