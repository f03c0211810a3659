#!/usr/bin/env bash
# Installs what is missing, builds, and runs every benchmark program in
# bench/ (each prints "name value unit baseline ratio" per figure). The
# programs are the executable files build/bench/AREA/bench_*, not the
# folders the build keeps beside them; arguments are passed to each. A
# program that fails does not stop the others: the script names the failed
# ones at the end and exits with 1.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DZMO_BUILD_TESTS=ON
mapfile -t programs < <(find build/bench -mindepth 2 -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort)
if [ "${#programs[@]}" -eq 0 ]; then
  echo "no benchmark programs under build/bench" >&2
  exit 1
fi
failed=()
for program in "${programs[@]}"; do
  echo "== ${program#build/}"
  status=0
  QT_QPA_PLATFORM=offscreen "$program" "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "== ${program#build/} failed with exit status $status"
    failed+=("${program#build/}")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
