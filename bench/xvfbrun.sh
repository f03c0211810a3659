#!/usr/bin/env bash
# Runs a view benchmark on a virtual X server with OpenGL (Mesa), off the
# home folder. Usage: xvfbrun.sh PROGRAM [ARGS...]
set -euo pipefail
. "$(dirname "$0")/../tests/support/xvfb.sh"
start_xvfb 1600x900x24
"$@"
