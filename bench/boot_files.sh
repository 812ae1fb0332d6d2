#!/usr/bin/env bash
# A headless boot's cost against the files a user keeps on the device: the same device folder
# with no extra files and with 10,000 and 30,000 small files under \Data, each booted RUNS times
# (default 21) to an idle device and powered off. Prints the median wall time of each and the
# directory reads (getdents64 calls, counted by strace when it is installed) of one boot.
#   bench/boot_files.sh [BUILD_DIR]      (default build-release; needs talvo-device there)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
runs=${RUNS:-21}
device=$build/talvo-device
[ -x "$device" ] || { echo "boot_files.sh: $device is not built" >&2; exit 1; }
work=$(mktemp -d /tmp/boot-files-XXXXXX)
trap 'rm -rf "$work"' EXIT
printf 'wait 10\n' >"$work/idle.script"
"$device" --device "$work/device-0" --headless --script "$work/idle.script" >/dev/null 2>&1
for count in 10000 30000; do
  cp -r "$work/device-0" "$work/device-$count"
  mkdir -p "$work/device-$count/fs/Data"
  (cd "$work/device-$count/fs/Data" && seq 1 "$count" | sed 's/^/f/; s/$/.txt/' | xargs touch)
done
median() { sort -n | awk '{v[NR] = $1} END {printf "%.2f", v[int((NR + 1) / 2)]}'; }
echo "| files under \\Data | boot to idle, median of $runs (ms) | directory reads |"
echo "|---|---|---|"
for count in 0 10000 30000; do
  folder=$work/device-$count
  time_ms=$(for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$device" --device "$folder" --headless --script "$work/idle.script" >/dev/null 2>&1
    echo $((($(date +%s%N) - start) / 1000)) | awk '{print $1 / 1000}'
  done | median)
  reads=n/a
  if command -v strace >/dev/null; then
    strace -f -qq -e trace=getdents64 -o "$work/trace" \
      "$device" --device "$folder" --headless --script "$work/idle.script" >/dev/null 2>&1
    reads=$(grep -c getdents64 "$work/trace" || true)
  fi
  echo "| $count | $time_ms | $reads |"
done
