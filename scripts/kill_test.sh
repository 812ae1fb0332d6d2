#!/usr/bin/env bash
# Kills talvo-device at random moments of a first boot and of a run of saves, many times, and
# after each kill boots the folder again and checks it: the boot succeeds and reports nothing,
# every file of the default image is in place and whole, the registry and the menu files read,
# the journal holds whole lines, and nothing an interrupted save wrote is left behind.
#
#   scripts/kill_test.sh TALVO_DEVICE [--menu-tool TALVO_MENU] [--rounds N] [--seconds S] [--seed N]
#
# --rounds is how many kills (default 200), --seconds stops starting new rounds after that much
# time (default: no limit), --seed makes the kill moments repeatable. --menu-tool checks the menu
# files with talvo-menu. Exits 0 when every check held, 1 on the first that did not (the folder is
# kept and named), 2 for bad arguments.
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
  echo "kill_test: round $round ($phase, killed after ${delay} ms, seed $seed): $*" >&2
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
  if grep -v -q -e '^{"t":.*}$' "$folder/journal.jsonl"; then
    fail "the journal has a line that is not whole: $(grep -v -m 1 -e '^{"t":.*}$' "$folder/journal.jsonl")"
  fi
}

start=$SECONDS
saves_folder=$work/saves
round=0
while [ "$round" -lt "$rounds" ]; do
  if [ "$seconds" -gt 0 ] && [ $((SECONDS - start)) -ge "$seconds" ]; then
    break
  fi
  round=$((round + 1))
  # Odd rounds kill a first boot (a first boot takes a few tens of milliseconds); even rounds
  # kill the saves, on one folder that lives through all of them.
  if [ $((round % 2)) -eq 1 ]; then
    phase="first boot"
    folder=$work/boot-$round
    script=$check
    delay=$((RANDOM % 60))
  else
    phase="saves"
    folder=$saves_folder
    script=$saves
    delay=$((RANDOM % 350))
  fi
  "$device_binary" --device "$folder" --headless --script "$script" >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '0.%03d' "$delay")"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  check_folder
  [ "$phase" = "first boot" ] && rm -rf "$folder"
done
echo "kill_test: $round kills, every folder whole (seed $seed)"
