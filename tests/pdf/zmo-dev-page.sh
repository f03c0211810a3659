#!/usr/bin/env bash
# zmo-dev page: the picture of a PDF page for the model, its caption and detail.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
export QT_LOGGING_RULES="zmo.formats.info=false"

z pdf sample text "$D/t.pdf" >/dev/null || { echo "FAIL: sample"; exit 1; }
expected=$(printf '%s\n' \
  "„t.pdf“ — стр. 1 от 1 (горната половина) · 1568 × 1220 px" \
  "Текстът на страницата:" \
  "К1 Ш2" \
  "стр. 1 от 1 · 1568 × 1220 px")
check "top half" "$expected" "$(z page "$D/t.pdf" 1 top "$D/out.png" 2>&1)"
check "png written" "PNG" "$(head -c 4 "$D/out.png" | tail -c 3)"
check "beyond the pages" "„t.pdf“ има 1 стр." "$(z page "$D/t.pdf" 2 "$D/o2.png" 2>&1)"
[ -e "$D/o2.png" ] && { echo "FAIL: picture of a failed call"; fails=$((fails+1)); }
printf 'x' > "$D/x.txt"
check "unsupported" "„x.txt“ не е PDF или снимка." "$(z page "$D/x.txt" 1 "$D/o3.png" 2>&1)"
finish
