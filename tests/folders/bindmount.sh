#!/usr/bin/env bash
# A folder bind-mounted inside itself is a loop that no link shows: the walk
# visits every file once and ends. Runs in a user and mount namespace; where
# those are not allowed the test is skipped.
set -euo pipefail
probe=$1
if ! unshare -rm true 2>/dev/null; then
  echo "no user and mount namespaces here: skipped"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root="$tmp/Оферти"
mkdir -p "$root/a/loop" "$root/b"
echo 1 > "$root/a/f1.txt"
echo 2 > "$root/b/f2.txt"
ln -s "$root" "$root/b/up"  # a link cycle as well
out=$(timeout 60 unshare -rm bash -c 'mount --bind "$1" "$1/a/loop" && "$2" "$1"' _ "$root" "$probe")
if [ "$out" != "2" ]; then
  echo "expected 2 files, the walk visited: $out"
  exit 1
fi
echo "ok: 2 files"
