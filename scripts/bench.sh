#!/usr/bin/env bash
# Installs what is missing, builds, and runs every benchmark program in
# bench/ (each prints "name value unit baseline ratio" per figure).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DZMO_BUILD_TESTS=ON
for program in build/bench/*/bench_*; do
  [ -x "$program" ] || continue
  echo "== ${program#build/}"
  QT_QPA_PLATFORM=offscreen "$program" "$@"
done
