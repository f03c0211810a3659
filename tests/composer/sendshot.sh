#!/usr/bin/env bash
# A task typed into the composer of the built program and sent, end to end on
# a virtual 1600x900 screen: the local server stands in for the provider with
# a streamed reply and a call of the calculator, the key is stored with
# zmo-dev, and the picture waits for the chat to end. Checked: the requests
# the server got, the saved chat file, and in the picture the user's bubble,
# the calculator's step card and the emptied composer. Usage: sendshot.sh PROGRAM ZMO_DEV SERVER [PICTURE_DIR]
set -euo pipefail
app=$1
dev=$2
server=$3
keep=${4:-}
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_FOLDERS

"$server" "$work/address" "$work/requests.jsonl" > "$work/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2> /dev/null || true; cleanup' EXIT
# A hang guard, not a time limit.
for _ in $(seq 600); do
  [ -s "$work/address" ] && break
  sleep 0.1
done
[ -s "$work/address" ] || { cat "$work/server.log"; echo "FAIL: the server did not start"; exit 1; }

data="$work/data"
mkdir -p "$data"
"$dev" --data "$data" key set anthropic sk-ant-test-0123456789abcdef > /dev/null

task="Колко бетон за плоча 12,5 м² по 4 м?"
picture="$work/send.png"
status=0
env ZMO_SHOT_DATA="$data" ZMO_ANTHROPIC_BASE="$(cat "$work/address")" \
  ZMO_SHOT_TYPE="$task" ZMO_SHOT="$picture" \
  timeout 120 "$app" > "$work/send.log" 2>&1 || status=$?
kill "$server_pid" 2> /dev/null || true
[ "$status" -eq 0 ] || { cat "$work/send.log"; echo "FAIL: exit status $status"; exit 1; }
grep -qF "ZMO_SHOT_TYPE: в полето „$task“" "$work/send.log" \
  || { cat "$work/send.log"; echo "FAIL: the task was not typed"; exit 1; }
grep -qF "ZMO_SHOT_TYPE: изпратено, в полето остава „“" "$work/send.log" \
  || { cat "$work/send.log"; echo "FAIL: the field was not emptied by sending"; exit 1; }
[ -z "$keep" ] || cp "$picture" "$keep/composershot.png"

/usr/bin/python3 - "$picture" "$work/requests.jsonl" "$data/chats" "$task" <<'PYEOF'
import glob, json, sys
from pngpixels import load

picture, requests, chats, task = sys.argv[1:5]
failures = []
def check(ok, what):
    if not ok:
        failures.append(what)

# The provider got the task, then the calculator's result.
bodies = [json.loads(line) for line in open(requests, encoding="utf-8") if line.strip()]
check(len(bodies) == 2, "%d requests, not 2" % len(bodies))
if len(bodies) == 2:
    check(task in json.dumps(bodies[0], ensure_ascii=False), "the first request lacks the task")
    last = json.dumps(bodies[1]["messages"][-1], ensure_ascii=False)
    check("tool_result" in last and "50" in last, "the second request lacks the result 50: " + last[:300])

# The chat file: the task, the step card, the streamed texts.
files = glob.glob(chats + "/*.json")
check(len(files) == 1, "%d chat files, not 1" % len(files))
if files:
    ui = json.load(open(files[0], encoding="utf-8")).get("ui", [])
    kinds = [b.get("k") for b in ui]
    check(any(b.get("k") == "user" and b.get("text") == task for b in ui), "no user item with the task: %s" % kinds)
    check(any(b.get("k") == "tool" and b.get("title") == "Изчисление" for b in ui), "no calculator card: %s" % kinds)
    texts = [b.get("text") for b in ui if b.get("k") == "text"]
    check("Ще пресметна обема." in texts and "Обемът е 50 кубика." in texts, "reply texts: %s" % texts)

# The picture: the user's bubble, a step card under it, and the composer.
w, h, px = load(picture)
bubble = [(x, y) for y in range(60, 800, 2) for x in range(300, 1200, 2) if px(x, y) == "#EAF1FB"]
check(bubble, "no bubble fill #EAF1FB")
card = [(x, y) for y in range(60, 820, 2) for x in range(300, 1200, 2) if px(x, y) == "#F8FAFD"]
check(card, "no step card fill #F8FAFD")
if bubble and card:
    check(max(y for x, y in card) > max(y for x, y in bubble), "the step card is not below the bubble")
frame = [(x, y) for y in range(600, h) for x in range(300, 1200) if px(x, y) == "#DCE3EC"]
check(len(frame) > 400, "no composer border #DCE3EC (%d pixels)" % len(frame))

for f in failures:
    print("FAIL:", f)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
PYEOF
