#!/usr/bin/env bash
# Configures and builds into ./build (Release with debug info, Ninja).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > build-configure.log \
  || { cat build-configure.log; exit 1; }
cmake --build build --parallel "$(nproc)"
