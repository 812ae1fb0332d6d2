#!/usr/bin/env bash
# Builds talvo-device and starts it on the user's device folder; arguments go to talvo-device.
# Without a display (and without --headless) it runs a short demo script headless instead and
# says where its screenshots and journal are.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/deps.sh run
. scripts/configure.sh
configure_build
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target talvo-device

data="${XDG_DATA_HOME:-$HOME/.local/share}/talvo-device"
device="$data/device"
headless=0
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --help|-h) exec build/talvo-device --help ;;
    --device) [ $# -ge 2 ] || { echo "run.sh: --device needs a folder" >&2; exit 2; }
              device="$(realpath -m -- "$2")"; shift 2; continue ;;
    --device=*) device="$(realpath -m -- "${1#--device=}")"; shift; continue ;;
    --headless) headless=1 ;;
  esac
  args+=("$1")
  shift
done
mkdir -p "$device"

if [ $headless -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # The demo runs on a device of its own, made afresh each time, so that it shows the same every
  # run and leaves the user's device alone. Its right soft-key menu gains a submenu to open.
  . "$root/scripts/device_prep.sh"
  shots="$data/demo"
  demo_device="$shots/device"
  mkdir -p "$shots"
  rm -f "$shots"/*.png
  echo "run.sh: no display; running the demo script headless (scripts/demo.script)."
  prepare_device "$root/build/talvo-device" "$demo_device"
  write_demo_menu >"$(talvo_folder "$demo_device")/default.menu"
  (cd "$shots" && "$root/build/talvo-device" --headless --device "$demo_device" \
     --script "$root/scripts/demo.script" ${args[@]+"${args[@]}"})
  echo "run.sh: screenshots in $shots, journal in $demo_device/journal.jsonl"
  echo "run.sh: for a window, run it where there is a display; for your own script: build/talvo-device --headless --device \"$device\" --script FILE"
  exit 0
fi
exec build/talvo-device --device "$device" ${args[@]+"${args[@]}"}
