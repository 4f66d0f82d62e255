#!/usr/bin/env bash
# Time and peak memory of a fast scan (`tarnview scan`, built-in pack) with one directory of
# FILES empty files (default 1,000,000) in a home's Hugging Face cache, beside the same scan
# with that directory empty: the anchor. Medians of three runs each, interleaved. As root, in a
# private mount namespace whose /home and /var/lib are memory file systems of its own, so the
# machine's homes and state are neither read for the fixture nor written.
#
#   bench/huge_directory.sh [tarnview] [FILES]
set -euo pipefail

exe=$(realpath "${1:-build/linux-release/tarnview}")
files=${2:-1000000}
[ "$(id -u)" -eq 0 ] || { echo "huge_directory: run as root" >&2; exit 2; }

exec unshare --mount --propagation private bash -s "$exe" "$files" <<'INNER'
set -euo pipefail
exe=$1 files=$2
mount -t tmpfs bench-home /home
mount -t tmpfs bench-state /var/lib
hub=/home/bench/.cache/huggingface/hub
work=/var/lib/bench
mkdir -p "$hub/empty" "$hub/huge" "$work"

# One scan with the hub at `dir`: "<seconds> <peak KiB>".
scan() {
  HOME=/home/bench /usr/bin/time -f "%e %M" -o "$work/time" \
    unshare --mount sh -c "mount --bind '$hub/$1' '$hub' && exec '$exe' scan" >/dev/null 2>&1
  cat "$work/time"
}
median() { sort -n | sed -n 2p; }

python3 -c '
import os, sys
for i in range(int(sys.argv[2])):
    os.close(os.open(os.path.join(sys.argv[1], "blob-%07d" % i), os.O_CREAT | os.O_WRONLY, 0o644))
' "$hub/huge" "$files"

: > $work/empty; : > $work/huge
for run in 1 2 3; do
  scan empty >> $work/empty
  scan huge >> $work/huge
done
for kind in empty huge; do
  seconds=$(cut -d' ' -f1 $work/$kind | median)
  peak=$(cut -d' ' -f2 $work/$kind | median)
  label=$([ "$kind" = huge ] && echo "$files files" || echo "empty      ")
  echo "fast scan, hub directory $label: $seconds s, peak $((peak / 1024)) MiB"
done
INNER
