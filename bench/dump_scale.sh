#!/usr/bin/env bash
# The script dumps at scale, timed from outside as a headless run: "dump tree" of the editor's
# tree with a right menu of NODES entries, and "dump dialog" of the file browser open on a folder
# of ROWS files. Each figure is the median wall time of RUNS headless runs, side by side with the
# same run without the dump; their difference is what the dump costs.
#   bench/dump_scale.sh [BUILD_DIR]     (default build-release; needs talvo-device and talvo-menu)
# NODES (default 40000), ROWS (default 100000) and RUNS (default 3) change the sizes and runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
nodes=${NODES:-40000}
rows=${ROWS:-100000}
runs=${RUNS:-3}
device=$build/talvo-device
menu_tool=$build/talvo-menu
for needed in "$device" "$menu_tool"; do
  [ -x "$needed" ] || { echo "dump_scale.sh: $needed is not built" >&2; exit 1; }
done

# shellcheck source=scripts/device_prep.sh
. "$root/scripts/device_prep.sh"

work=$(mktemp -d /tmp/dump-scale-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The tree: a right menu of NODES entries at one level, imported from a CSV menu.
tree_folder=$work/tree
prepare_device "$device" "$tree_folder"
for ((i = 1; i <= nodes; i++)); do
  printf 'Program %05d,\\Windows\\Start Menu\\Notes.lnk\n' "$i"
done >"$work/menu.csv"
"$menu_tool" import-csv "$work/menu.csv" "$(talvo_folder "$tree_folder")/default.menu"

# The dialog: ROWS shortcut files in the Start menu, where the browser opens.
dialog_folder=$work/dialog
prepare_device "$device" "$dialog_folder"
(cd "$dialog_folder/fs/Windows/Start Menu" && seq -f 'P%06g.lnk' 1 "$rows" | xargs touch)

run_editor="run \"\\Program Files\\Talvo\\talvo.exe\"
wait 300
"
# The editor's Edit, "Insert Shortcut", down twice to its "..." button: the browser.
open_browser="${run_editor}press softright
press down
press action
wait 300
press down
press down
press action
wait 300
"

median() { sort -n | awk '{v[NR] = $1} END {if (NR) printf "%.0f", v[int((NR + 1) / 2)]}'; }
# time_run FOLDER SCRIPT OUT: the milliseconds of one headless run, its dump lines into OUT.
time_run() {
  local start end
  start=$(date +%s%N)
  printf 'wait 1000\n%s' "$2" | "$device" --headless --device "$1" --script - >"$3"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
figures() {
  local name=$1 folder=$2 steps=$3 dump=$4 without with i
  without=$(for ((i = 0; i < runs; i++)); do time_run "$folder" "$steps" /dev/null; done | median)
  with=$(for ((i = 0; i < runs; i++)); do time_run "$folder" "$steps$dump"$'\n' "$work/out"; done | median)
  printf '%-12s %9s %12s %12s %10s\n' "$name" "$(wc -l <"$work/out")" "$without" "$with" \
    "$((with - without))"
}
printf '%-12s %9s %12s %12s %10s\n' dump lines "without ms" "with ms" "dump ms"
figures "dump tree" "$tree_folder" "$run_editor" "dump tree"
figures "dump dialog" "$dialog_folder" "$open_browser" "dump dialog"
