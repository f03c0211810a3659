#!/usr/bin/env bash
# The update dialog in the built program on a virtual 1600x900 screen: a
# local server (Python's http.server) publishes a manifest of 1.2.0 signed
# with a key made by zmo-dev; the program's quiet check finds it and opens
# the dialog over the main window. The picture stays in the output folder.
# Usage: updateshot.sh PROGRAM ZMO_DEV OUTPUT_DIR
set -uo pipefail
app=$1
dev=$2
out=$3
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_VISIBLE ZMO_PROBE_SEND ZMO_SHOT_SIZE ZMO_SHOT_FULL

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

data="$work/data"
site="$work/site/updates/zmoffice/linux"
mkdir -p "$site"
key=$("$dev" --data "$data" update keygen "$work/release.pem") || { echo "FAIL: keygen"; exit 1; }
printf 'installer' > "$site/ZM Office 1.2.deb"
digest=$(sha256sum "$site/ZM Office 1.2.deb" | cut -d' ' -f1)
printf 'version=1.2.0\nfile=ZM Office 1.2.deb\nsha256=%s\nnotes:\nПо-бързо търсене.\n\nПоправки в актовете.\n' "$digest" \
  > "$site/manifest.txt"
"$dev" --data "$data" update sign "$work/release.pem" "$site/manifest.txt" || fail "sign"

# A free port for the local server: it picks one and prints it.
port_file="$work/port"
/usr/bin/python3 - "$work/site" "$port_file" <<'PY' &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2], "w").write(str(server.server_address[1]))
server.serve_forever()
PY
server_pid=$!
trap 'kill $server_pid 2> /dev/null; cleanup' EXIT
for _ in $(seq 600); do [ -s "$port_file" ] && break; sleep 0.1; done
port=$(cat "$port_file")

picture="$out/update.png"
log="$work/update.log"
rm -f "$picture"
status=0
env ZMO_UPDATE_BASE="http://127.0.0.1:$port/updates/zmoffice" ZMO_UPDATE_TEST_KEY="$key" ZMO_NO_SPLASH=1 \
  ZMO_SHOT_MS=11000 ZMO_SHOT_UPDATE=1 ZMO_SHOT_DATA="$data" ZMO_SHOT="$picture" \
  timeout 120 "$app" > "$log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { fail "exit status $status"; cat "$log"; }
grep -q "ZMO_SHOT: записана $picture" "$log" || fail "no picture"
echo "$failures failures"
[ "$failures" -eq 0 ]
