#!/usr/bin/env bash
# Configures and builds into ./build (Release with debug info, Ninja, unity
# build: the Qt-heavy sources compile several times faster together).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-fonts.sh
scripts/fetch-pdfium.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON "$@" > build-configure.log \
  || { cat build-configure.log; exit 1; }
cmake --build build --parallel "$(nproc)"
