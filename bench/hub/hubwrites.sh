#!/usr/bin/env bash
# The order hub under writes: an order of 30 proposal chapters of 30 kB each,
# opened in the program with the hub on "Готови", gets 20 writes of its first
# chapter (ZMO_PERF_WRITES); the figure is the time from a write to the next
# frame, the median of three runs. The baseline is the same run with the
# chapter's preview open in place of the hub. Prints
# "name value unit baseline-value ratio". Usage: hubwrites.sh PROGRAM ZMO_DEV
set -euo pipefail
app=$1
dev=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" HOME="$work/home"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
unset ZMO_SHOT_TAB ZMO_SHOT_DOC ZMO_SHOT_SIZE ZMO_SHOT_FOLDERS

data="$work/orders"
mkdir -p "$data"
order=$("$dev" --data "$data" order create "Проба на таблото")
"$dev" --data "$data" chat create --order "$order" > /dev/null
/usr/bin/python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
with open(work + "/karta.md", "w", encoding="utf-8") as f:
    f.write("# Карта на ТП\n\n")
    for n in range(1, 31):
        f.write("## Глава %d\nизискване: 1\n\n" % n)
line = "Изпълнителят организира строителната площадка според проекта и графика. "
for n in range(1, 31):
    with open(work + "/glava-%02d.md" % n, "w", encoding="utf-8") as f:
        f.write("# Глава %d\n\n" % n)
        while f.tell() < 30000:
            f.write(line + "\n")
PY
"$dev" --data "$data" doc write "$order" tp/karta "$work/karta.md" --expect 0 > /dev/null
"$dev" --data "$data" doc approve "$order" tp/karta --shown 1 > /dev/null
for n in $(seq -w 1 30); do
  "$dev" --data "$data" doc write "$order" "tp/glava-$n" "$work/glava-$n.md" --expect 0 > /dev/null
done

# One run; prints the mean time from write to frame (write + frame) in ms.
run() {
  local log="$work/run.log"
  env ZMO_SHOT="$work/p.png" ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=1 ZMO_SHOT_MS=4000 \
    ZMO_PERF_WRITES="$order:tp/glava-01:20" "$@" timeout 300 "$app" > "$log" 2>&1 || true
  sed -nE 's/.*ZMO_PERF_WRITES средно: запис ([0-9]+) ms, до следващия кадър ([0-9]+) ms.*/\1 \2/p' "$log" \
    | awk '{ print $1 + $2 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : "nan") }'; }

hub=$(for _ in 1 2 3; do run ZMO_SHOT_TAB=gotovi; done | median)
base=$(for _ in 1 2 3; do run ZMO_SHOT_DOC=tp/glava-01; done | median)
awk -v h="$hub" -v b="$base" 'BEGIN { printf "hub-gotovi-write-to-frame %s ms %s %.2f\n", h, b, (b > 0 ? h / b : 0) }'
