#!/usr/bin/env bash
# zmo-dev unzip and cfb-dump: an archive extracted with its folders, an unsafe
# name refused, and the listing of a compound file.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }

python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as f:
    f.writestr("Папка/файл.txt", "здравей")
    f.writestr("raw.bin", b"abc", compress_type=zipfile.ZIP_STORED)' "$D/ok.zip"
check "unzip" "файлове: 2, байтове: 17" "$(z unzip "$D/ok.zip" "$D/out" 2>&1)"
check "unzipped text" "здравей" "$(cat "$D/out/Папка/файл.txt")"

python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as f:
    f.writestr("a.txt", "a")
    f.writestr("../x", "x")' "$D/bad.zip"
check "unsafe name" "неправилно име в архива: „../x“" "$(z unzip "$D/bad.zip" "$D/bad" 2>&1)"
check "nothing written" "no" "$([ -e "$D/bad" ] || [ -e "$D/x" ] && echo yes || echo no)"

if command -v gsf >/dev/null; then
  printf 'WordDocum..' > "$D/WordDocument"
  mkdir -p "$D/sub" && printf '0123456789' > "$D/sub/s"
  (cd "$D" && gsf createole "$D/c.doc" WordDocument sub)
  check "cfb-dump" "$(printf 'sub/\nsub/s  (10)\nWordDocument  (11)')" "$(z cfb-dump "$D/c.doc" 2>&1)"
fi
check "cfb-dump not OLE2" "Файлът не е във формат OLE2." "$(z cfb-dump "$D/ok.zip" 2>&1)"
finish
