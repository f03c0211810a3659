#!/usr/bin/env bash
# Builds the program's fonts into resources/fonts: the npm packages are
# fetched with `npm pack`, checked against the pinned sha256 and converted by
# scripts/fonts/convert.py (Debian's python3-fonttools and python3-brotli);
# JetBrains Mono comes from Debian's fonts-jetbrains-mono. Does nothing when
# the fonts were already built by this version of the script.
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=resources/fonts
CACHE=${ZMO_FONT_CACHE:-.cache/fonts}
JETBRAINS=/usr/share/fonts/truetype/jetbrains-mono

# package@version  sha256 of the tarball  folder name
PACKAGES=(
  "@fontsource/onest@5.3.1 7e289e83ab5b1d8b3f982232295da79b41c21291ca3f928de28903d7523b24a6 onest"
  "@fontsource/source-serif-pro@5.3.0 796fbcc06532e67e9a6424710cd17cf70e6a4713d608da6d8c9be64ea4782d58 source-serif-pro"
  "@fontsource/michroma@5.3.0 8e4b794f563bc85a5ffc59287fb46fd17ea1990f601b7abe172f8a5389a701ec michroma"
  "material-symbols@0.50.0 b5ee9afd7a421625d45077404a69e8e77f96c42d75d651ffca8bbfcc81d009be material-symbols"
)

stamp=$(cat "$0" scripts/fonts/convert.py scripts/fonts/icon-names.txt | sha256sum | cut -d' ' -f1)
if [ -f "$OUT/.stamp" ] && [ "$(cat "$OUT/.stamp")" = "$stamp" ]; then
  exit 0
fi

mkdir -p "$CACHE"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for entry in "${PACKAGES[@]}"; do
  read -r package sum dir <<< "$entry"
  name=${package%@*}; version=${package##*@}
  tgz="$CACHE/$(echo "${name#@}" | tr '/' '-')-$version.tgz"
  if [ ! -f "$tgz" ] || ! echo "$sum  $tgz" | sha256sum -c --status; then
    (cd "$CACHE" && npm_config_cache="$PWD/npm" npm pack --silent "$package" > /dev/null)
  fi
  if ! echo "$sum  $tgz" | sha256sum -c --status; then
    echo "Пакетът $package не съвпада с очаквания отпечатък (sha256)." >&2
    rm -f "$tgz"
    exit 1
  fi
  mkdir -p "$work/$dir"
  tar -xzf "$tgz" -C "$work/$dir"
done

rm -rf "$OUT.new"
/usr/bin/python3 scripts/fonts/convert.py "$work" "$JETBRAINS" "$OUT.new"
echo "$stamp" > "$OUT.new/.stamp"
rm -rf "$OUT"
mv "$OUT.new" "$OUT"
