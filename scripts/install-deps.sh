#!/usr/bin/env bash
# Installs, from Debian's packages, what the build and the tests need.
# Does nothing when everything is already present.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-declarative-dev
  qt6-base-private-dev
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtquick
  qml6-module-qtquick-window
  fonts-dejavu-core
  fonts-liberation2
  qml6-module-qtqml-models qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-dialogs qml6-module-qtquick-shapes
  qml6-module-qt-labs-settings
  qml6-module-qt-labs-folderlistmodel qml6-module-qtcore qml6-module-qttest
  libxcb1-dev fonts-jetbrains-mono python3-fonttools python3-brotli
  xvfb xauth libgl1-mesa-dri
  zlib1g-dev qt6-pdf-dev qpdf python3-openpyxl python3-docx poppler-utils
  python3-xlwt
  libgsf-bin
  clang libclang-rt-14-dev
  libssl-dev
  libsecret-1-dev
  libqt6sql6-sqlite
  libxml2-utils
  unzip
  qt6-image-formats-plugins
  qt6-translations-l10n
  tzdata
  libpolyclipping-dev
  libxlsxwriter-dev # the XLSX benchmarks' baseline only, never linked into the program
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# npm fetches the fonts that Debian lacks (scripts/build-fonts.sh); any npm will do.
command -v npm > /dev/null || missing+=(npm)

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Инсталиране: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
