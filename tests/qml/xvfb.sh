#!/usr/bin/env bash
# Runs a command on a virtual X server with OpenGL (Mesa), for pixel checks
# of effects that offscreen rendering cannot draw. Keeps it off the home folder.
set -euo pipefail
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1280x800x24
"$@"
