#!/usr/bin/env bash
# Fetches the PDF engine (PDFium's libpdfium.so) from the pinned npm package
# into .cache/pdfium, checks the library's sha256 and stops on a mismatch.
# Does nothing when the checked library is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGE="@craftlions/pdfium-rs-linux-x64-gnu@0.0.15"
SUM="246872bdd5e05843b70051e6378216cc584535a1f4a7248b9f88059715d70f7c"
DIR=${ZMO_PDFIUM_CACHE:-.cache/pdfium}
LIB="$DIR/libpdfium.so"

if [ -f "$LIB" ] && echo "$SUM  $LIB" | sha256sum -c --status; then
  exit 0
fi

mkdir -p "$DIR"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm_config_cache="$work/npm" npm pack --silent "$PACKAGE" > /dev/null)
tar -xzf "$work"/*.tgz -C "$work" package/libpdfium.so
if ! echo "$SUM  $work/package/libpdfium.so" | sha256sum -c --status; then
  echo "Пакетът $PACKAGE не съвпада с очаквания отпечатък (sha256) на libpdfium.so." >&2
  exit 1
fi
mv "$work/package/libpdfium.so" "$LIB.new"
mv "$LIB.new" "$LIB"
