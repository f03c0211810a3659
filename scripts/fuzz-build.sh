#!/usr/bin/env bash
# Configures and builds the fuzz targets into ./build-fuzz: the file readers
# only, compiled by clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer. ctest --test-dir build-fuzz runs each target
# for a fixed time on the committed seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
mkdir -p build-fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZMO_FUZZ=ON -DZMO_WERROR=ON -DCMAKE_UNITY_BUILD=ON "$@" > build-fuzz/configure.log \
  || { cat build-fuzz/configure.log; exit 1; }
cmake --build build-fuzz --parallel "$(nproc)"
