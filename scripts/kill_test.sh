#!/usr/bin/env bash
# Kills talvo-device at random moments of a first boot, of a run of saves and of entries moved
# between the two menus, many times, and after each kill boots the folder again and checks it:
# the boot succeeds and reports nothing, every file of the default image is in place and whole,
# the registry and the menu files read, the journal holds whole lines, nothing an interrupted save
# wrote is left behind, and an entry moved between the menus is in exactly one of them.
#
#   scripts/kill_test.sh TALVO_DEVICE [--menu-tool TALVO_MENU] [--rounds N] [--seconds S] [--seed N]
#
# --rounds is how many kills (default 200), --seconds stops starting new rounds after that much
# time (default: no limit), --seed makes the kill moments repeatable. --menu-tool checks the menu
# files with talvo-menu, and adds the rounds that move entries (they build and read their menus
# with it). Exits 0 when every check held, 1 on the first that did not (the folder is kept and
# named), 2 for bad arguments.
set -u

usage() {
  sed -n '7p' "$0" >&2
  exit 2
}

[ $# -ge 1 ] || usage
device_binary=$1
shift
menu_tool=""
rounds=200
seconds=0
seed=$$
while [ $# -gt 0 ]; do
  case $1 in
    --menu-tool) menu_tool=${2:-}; shift 2 ;;
    --rounds) rounds=${2:-}; shift 2 ;;
    --seconds) seconds=${2:-}; shift 2 ;;
    --seed) seed=${2:-}; shift 2 ;;
    *) usage ;;
  esac
done
[ -x "$device_binary" ] || { echo "kill_test: $device_binary is not a program" >&2; exit 2; }
case $rounds$seconds$seed in *[!0-9]*) usage ;; esac
RANDOM=$seed

work=$(mktemp -d "${TMPDIR:-/tmp}/talvo-kill-XXXXXX")
keep=0
cleanup() { [ "$keep" = 1 ] || rm -rf "$work"; }
trap cleanup EXIT

# The saves: the editor opened, then again and again the Options dialog accepted (a registry
# save) and a submenu inserted (a menu save).
saves=$work/saves.script
{
  printf 'wait 1000\nrun "\\Program Files\\Talvo\\talvo.exe"\nwait 300\n'
  for i in $(seq 1 40); do
    printf 'press softleft\npress down\npress down\npress down\npress action\nwait 300\n'
    printf 'tap 20 86\npress softleft\nwait 300\n'
    printf 'press softright\npress down\npress down\npress action\nwait 300\ntype S%s\npress softleft\n' "$i"
  done
} >"$saves"
check=$work/check.script
printf 'dump windows\n' >"$check"

# The moves: one entry, "Mover", cut from one menu and pasted into the other, again and again.
# Each menu also holds a pop-up of 20,000 entries, so that each move writes two large files and
# takes long enough to be killed in its middle. The editor's tree, from its top, is the right
# root, its pop-up, then Mover when it is there, then the left root, its pop-up, then Mover when
# it is there; the editor opens on the right root, and Paste leaves the selection on the root it
# pasted into.
moves_folder=$work/moves
fill_entries=20000
# One move from the menu that holds Mover: from the right, with the right root selected; from
# the left, with the left root selected.
move_from_right='press down\npress down\npress 4\npress down\npress 6\n'
move_from_left='press down\npress down\npress 4\npress up\npress up\npress up\npress up\npress 6\n'
# Writes the moves script for Mover in menu side ("right" or "left"): the editor opened, then
# eight moves, back and forth.
write_moves() {
  local side=$1 i
  {
    printf 'wait 1000\nrun "\\Program Files\\Talvo\\talvo.exe"\nwait 300\n'
    # The left root is two rows below the right one.
    [ "$side" = left ] && printf 'press down\npress down\n'
    for i in 1 2 3 4; do
      if [ "$side" = right ]; then
        printf "$move_from_right$move_from_left"
      else
        printf "$move_from_left$move_from_right"
      fi
    done
  } >"$moves"
}
moves=$work/moves.script

image_files=(
  "Windows/shell32.exe" "Windows/notes.exe" "Windows/tmail.exe" "Windows/contacts.exe"
  "Windows/calc.exe" "Windows/lights.exe" "Program Files/Talvo/talvo.exe"
  "Windows/Start Menu/Contacts.lnk" "Windows/Start Menu/Notes.lnk"
  "Windows/Start Menu/Messaging.lnk" "Windows/Start Menu/Calculator.lnk"
  "Windows/Start Menu/Games/Lights.lnk" "Windows/StartUp/Osmik.lnk"
  "My Documents/Welcome.txt" "My Documents/Notes/Shopping list.txt"
)

fail() {
  keep=1
  echo "kill_test: round $round ($phase, killed $when, seed $seed): $*" >&2
  echo "kill_test: the folder is kept in $folder" >&2
  exit 1
}

# Boots the folder again and checks everything in it.
check_folder() {
  local out err code
  out=$("$device_binary" --device "$folder" --headless --script "$check" 2>"$work/err")
  code=$?
  err=$(cat "$work/err")
  [ $code -eq 0 ] || fail "the boot after the kill exited with $code: $err"
  [ -z "$err" ] || fail "the boot after the kill reported: $err"
  case $out in *DesktopExplorerWindow*) ;; *) fail "no Today screen after the boot: $out" ;; esac
  [ ! -e "$folder/fs.incomplete" ] || fail "the default image is still marked unfinished"
  local f
  for f in "${image_files[@]}"; do
    [ -s "$folder/fs/$f" ] || fail "fs/$f is missing or empty"
  done
  for f in "$folder"/fs/Windows/*.exe "$folder/fs/Program Files/Talvo/talvo.exe"; do
    head -n 1 "$f" | grep -q '^program-image: [a-z]*$' || fail "${f#"$folder"/} is not whole"
  done
  [ -n "$(ls -A "$folder/fs/Program Files/Talvo/skins")" ] || fail "the sample skins are missing"
  head -n 1 "$folder/registry.reg" | grep -q '^Windows Registry Editor Version 5.00' ||
    fail "registry.reg does not start with its header"
  local leftovers
  leftovers=$(find "$folder" -name 'registry.reg.damaged*' -o -name '~tmp*.tmp')
  [ -z "$leftovers" ] || fail "left behind: $leftovers"
  if [ -n "$menu_tool" ]; then
    for f in "$folder/fs/Program Files/Talvo/"*.menu; do
      [ -e "$f" ] || continue
      "$menu_tool" check "$f" >/dev/null 2>"$work/err" || fail "$(cat "$work/err")"
    done
  fi
  [ "$phase" = moves ] && check_mover
  if grep -v -q -e '^{"t":.*}$' "$folder/journal.jsonl"; then
    fail "the journal has a line that is not whole: $(grep -v -m 1 -e '^{"t":.*}$' "$folder/journal.jsonl")"
  fi
}

# Which menu of the moves folder holds Mover, into mover_side; fails unless exactly one does.
check_mover() {
  local talvo="$moves_folder/fs/Program Files/Talvo" right left
  right=$("$menu_tool" show "$talvo/default.menu" | grep -c '^  command "Mover" ')
  left=$("$menu_tool" show "$talvo/left.menu" | grep -c '^  command "Mover" ')
  [ $((right + left)) -eq 1 ] || fail "Mover is $right times in the right menu and $left times in the left one"
  if [ "$right" -eq 1 ]; then mover_side=right; else mover_side=left; fi
}

# The moves folder: booted once, then both menus written as the tree above describes.
prepare_moves() {
  local talvo="$moves_folder/fs/Program Files/Talvo" i
  "$device_binary" --device "$moves_folder" --headless --script "$check" >/dev/null 2>&1 ||
    { echo "kill_test: the moves folder does not boot" >&2; exit 1; }
  {
    printf 'popup "Talvo"\n  popup "Fill"\n'
    for ((i = 1; i <= fill_entries; i++)); do
      printf '    command "R%d" "\\Windows\\notes.exe"\n' "$i"
    done
    printf '  command "Mover" "\\Windows\\calc.exe"\n'
  } | "$menu_tool" build - "$talvo/default.menu" || exit 1
  {
    printf 'popup "Left Menu"\n  popup "Fill"\n'
    for ((i = 1; i <= fill_entries; i++)); do
      printf '    command "L%d" "\\Windows\\notes.exe"\n' "$i"
    done
  } | "$menu_tool" build - "$talvo/left.menu" || exit 1
  mover_side=right
}

# Kills the device started as pid once it has made its nth temporary file (a new file written
# before it replaces a menu file), or when it ends first. With n 1 or 2, that is while the first
# move writes its files.
kill_at_temporary() {
  local n=$1 f name count=0
  local -A seen=()
  shopt -s nullglob
  while kill -0 "$pid" 2>/dev/null; do
    for f in "$folder"/tmp/* "$folder/fs/Program Files/Talvo"/~tmp*; do
      name=${f##*/}
      [ -n "${seen[$name]:-}" ] && continue
      seen[$name]=1
      count=$((count + 1))
      if [ "$count" -ge "$n" ]; then
        kill -KILL "$pid" 2>/dev/null
        shopt -u nullglob
        return
      fi
    done
  done
  shopt -u nullglob
}

start=$SECONDS
saves_folder=$work/saves
phases=2
if [ -n "$menu_tool" ]; then
  phases=3
  prepare_moves
fi
round=0
while [ "$round" -lt "$rounds" ]; do
  if [ "$seconds" -gt 0 ] && [ $((SECONDS - start)) -ge "$seconds" ]; then
    break
  fi
  round=$((round + 1))
  # In turn, rounds kill a first boot (a first boot takes a few tens of milliseconds), the saves
  # and the moves; the saves and the moves each on one folder that lives through all their rounds.
  # Every other moves round is killed while its first move writes its files.
  aim=0
  slot=$((round % phases))
  if [ "$slot" -eq 1 ]; then
    phase="first boot"
    folder=$work/boot-$round
    script=$check
    delay=$((RANDOM % 60))
  elif [ "$slot" -eq 2 ] || [ "$phases" -eq 2 ]; then
    phase="saves"
    folder=$saves_folder
    script=$saves
    delay=$((RANDOM % 350))
  else
    phase="moves"
    folder=$moves_folder
    write_moves "$mover_side"
    script=$moves
    delay=$((RANDOM % 100))
    [ $((round % (2 * phases))) -eq 0 ] && aim=$((1 + RANDOM % 2))
  fi
  "$device_binary" --device "$folder" --headless --script "$script" >/dev/null 2>&1 &
  pid=$!
  if [ "$aim" -gt 0 ]; then
    when="at its temporary file $aim"
    kill_at_temporary "$aim"
  else
    when="after $delay ms"
    sleep "$(printf '0.%03d' "$delay")"
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  check_folder
  [ "$phase" = "first boot" ] && rm -rf "$folder"
done
echo "kill_test: $round kills, every folder whole (seed $seed)"
