#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. A compiler
# warning fails the build. Then the fuzz build (a second build folder) runs
# each fuzz target for a short fixed time on its seeds. The fuzz stage runs
# even when a test failed, so that a report shows both; the exit status is
# non-zero when either failed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DZMO_BUILD_TESTS=ON -DZMO_WERROR=ON
status=0
ctest --test-dir build --output-on-failure --parallel "$(nproc)" "$@" || status=$?
scripts/fuzz-build.sh
ctest --test-dir build-fuzz --output-on-failure --parallel "$(nproc)" "$@" || status=$?
[ "$status" -eq 0 ] || echo "Some tests failed (see above)." >&2
exit "$status"
