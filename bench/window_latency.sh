#!/usr/bin/env bash
# The window as a user sees it, timed from outside and side by side with the desktop pop-up
# menus jgmenu and rofi when they are installed (this script installs nothing): key to frame,
# cold start to the first complete frame, a cold headless run, and the idle cost. Starts its own
# Xvfb; window_probe (bench/window_probe.cpp) sends the keys through XTest and times the screen's
# damage. Prints one table of medians, with the ratio of each peer to talvo-device.
#   bench/window_latency.sh [BUILD_DIR]      (default build-release; needs talvo-device,
#                                             talvo-menu and bench/window_probe built there)
# RUNS (default 15) sets the runs per figure, IDLE (default 5) the idle seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
runs=${RUNS:-15}
idle=${IDLE:-5}
device=$build/talvo-device
menu_tool=$build/talvo-menu
probe=$build/bench/window_probe
for needed in "$device" "$menu_tool" "$probe"; do
  [ -x "$needed" ] || { echo "window_latency.sh: $needed is not built" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "window_latency.sh: Xvfb is not installed" >&2; exit 1; }
have_jgmenu=$(command -v jgmenu || true)
have_rofi=$(command -v rofi || true)
[ -n "$have_jgmenu" ] || echo "window_latency.sh: jgmenu is not installed; its column stays empty" >&2
[ -n "$have_rofi" ] || echo "window_latency.sh: rofi is not installed; its column stays empty" >&2

# shellcheck source=scripts/device_prep.sh
. "$root/scripts/device_prep.sh"

work=$(mktemp -d /tmp/window-latency-XXXXXX)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A screen on which the device's window is shown at its own size (scale 1).
exec 3<> >(:)
Xvfb -displayfd 3 -screen 0 640x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 number <&3 || { echo "window_latency.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number
# No session bus here: none of the programs is let launch one.
export DBUS_SESSION_BUS_ADDRESS=disabled:

# The entries, as a CSV menu ("caption,command") that jgmenu reads, talvo-menu imports and whose
# captions rofi lists.
write_csv() {
  local count=$1 i
  for ((i = 1; i <= count; i++)); do
    printf 'Program %05d,\\Windows\\Start Menu\\Notes.lnk\n' "$i"
  done
}

# A device folder whose right soft key pops up COUNT entries at one level (paging off, the
# launcher's default).
make_device() {
  local count=$1 folder=$work/device-$1
  write_csv "$count" >"$work/menu-$count.csv"
  cut -d, -f1 "$work/menu-$count.csv" >"$work/captions-$count.txt"
  prepare_device "$device" "$folder"
  "$menu_tool" import-csv "$work/menu-$count.csv" "$(talvo_folder "$folder")/default.menu"
}
make_device 100
make_device 10000

median() { sort -n | awk '{v[NR] = $1} END {if (NR) printf "%.1f", v[int((NR + 1) / 2)]}'; }
now_ns() { date +%s%N; }
field() { awk -v name="$1" '$1 == name {print $2}'; }

# The probe's figures for one program: key runs and idle, then cold starts on their own.
probe_run() { "$probe" --runs "$runs" --idle "$idle" "$@" 2>/dev/null || true; }
cold_runs() {
  local i
  for ((i = 0; i < runs; i++)); do
    { "$probe" --cold-only "$@" 2>/dev/null || true; } | field cold_ms
  done | median
}

declare -A figure
talvo_window() { echo "$device" --device "$work/device-$1"; }

# talvo-device: F2 is the right soft key, Escape closes the menu.
for count in 100 10000; do
  # shellcheck disable=SC2046
  out=$(probe_run -- $(talvo_window "$count"))
  figure[talvo,key,$count]=$(field key_ms <<<"$out")
  if [ "$count" = 100 ]; then
    figure[talvo,wakeups]=$(field idle_wakeups_per_s <<<"$out")
    figure[talvo,cpu]=$(field idle_cpu_percent <<<"$out")
  fi
done
# shellcheck disable=SC2046
figure[talvo,cold,100]=$(cold_runs -- $(talvo_window 100))
for count in 100 10000; do
  printf 'press softright\nshot %s\n' "$work/shot.png" >"$work/press.script"
  for ((i = 0; i < runs; i++)); do
    start=$(now_ns)
    "$device" --headless --device "$work/device-$count" --script "$work/press.script" >/dev/null
    echo $((($(now_ns) - start) / 1000)) | awk '{print $1 / 1000}'
  done | median >"$work/headless-$count"
  figure[talvo,headless,$count]=$(cat "$work/headless-$count")
done

# The bare X client: a picture at its start and one at each key.
out=$(probe_run --bare)
figure[bare,key,100]=$(field key_ms <<<"$out")
figure[bare,cold,100]=$(cold_runs --bare)
figure[bare,wakeups]=$(field idle_wakeups_per_s <<<"$out")
figure[bare,cpu]=$(field idle_cpu_percent <<<"$out")

if [ -n "$have_jgmenu" ]; then
  # A home of its own: jgmenu refuses to start while a lock file in the home says another one
  # runs, and one that was killed leaves its lock behind.
  mkdir -p "$work/home"
  for count in 100 10000; do
    # Resident: started hidden, shown by SIGUSR1 (10), hidden again by Escape.
    out=$(HOME="$work/home" probe_run --starts-hidden --signal 10 -- jgmenu --hide-on-startup --csv-file="$work/menu-$count.csv")
    figure[jgmenu,key,$count]=$(field key_ms <<<"$out")
    figure[jgmenu,cold,$count]=$(HOME="$work/home" cold_runs -- jgmenu --csv-file="$work/menu-$count.csv")
    if [ "$count" = 100 ]; then
      figure[jgmenu,wakeups]=$(field idle_wakeups_per_s <<<"$out")
      figure[jgmenu,cpu]=$(field idle_cpu_percent <<<"$out")
    fi
  done
fi
if [ -n "$have_rofi" ]; then
  for count in 100 10000; do
    figure[rofi,cold,$count]=$(cold_runs -- rofi -dmenu -input "$work/captions-$count.txt")
  done
  out=$(probe_run --runs 0 -- rofi -dmenu -input "$work/captions-100.txt")
  figure[rofi,wakeups]=$(field idle_wakeups_per_s <<<"$out")
  figure[rofi,cpu]=$(field idle_cpu_percent <<<"$out")
fi

# A peer's cell: its figure and, when both are there, how many times talvo-device's it is.
cell() {
  local peer=$1 mine=$2
  local value=${figure[$peer]:-}
  if [ -z "$value" ]; then echo ""; return; fi
  if [ -n "$mine" ] && awk -v m="$mine" 'BEGIN {exit !(m > 0)}'; then
    awk -v v="$value" -v m="$mine" 'BEGIN {printf "%s (%.2fx)", v, v / m}'
  else
    echo "$value"
  fi
}
row() {
  local label=$1 key=$2 peers=${3:-jgmenu rofi}
  local mine=${figure[talvo,$key]:-}
  local line="| $label | $mine | ${figure[bare,$key]:-} |"
  for peer in jgmenu rofi; do
    if [[ " $peers " == *" $peer "* ]]; then
      line+=" $(cell "$peer,$key" "$mine") |"
    else
      line+=" |"
    fi
  done
  echo "$line"
}

echo
echo "Medians of $runs runs, ms (a peer's ratio is its figure over talvo-device's)"
echo
echo "| what the user sees | talvo-device | bare X client | jgmenu | rofi |"
echo "|---|---|---|---|---|"
row "key to frame, warm, 100 entries" "key,100" "jgmenu"
row "key to frame, warm, 10,000 entries, paging off" "key,10000" "jgmenu"
row "cold start to the first complete frame, 100 entries" "cold,100"
figure[jgmenu,headless,100]=${figure[jgmenu,cold,100]:-}
figure[jgmenu,headless,10000]=${figure[jgmenu,cold,10000]:-}
figure[rofi,headless,100]=${figure[rofi,cold,100]:-}
figure[rofi,headless,10000]=${figure[rofi,cold,10000]:-}
row "cold headless start, press, shot, power off, 100 entries (peers: start to the menu)" "headless,100"
row "the same, 10,000 entries" "headless,10000"
row "idle wake-ups per second" "wakeups"
row "idle CPU, % of a core" "cpu"
