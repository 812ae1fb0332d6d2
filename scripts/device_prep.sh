# shellcheck shell=bash
# Prepares talvo-device folders for the demo and the screenshots; sourced by run.sh and
# screenshots.sh. Menu files are written in the program's own format: records of 32-bit
# little-endian words and UTF-16 little-endian texts, in pre-order, each level closed by a zero
# word. Only ASCII texts (and the built-in commands' control characters) are written here.

menu_word() {
  local value=$1 i
  for i in 0 8 16 24; do
    printf '%b' "\\x$(printf %02x $(((value >> i) & 255)))"
  done
}

# The text's UTF-16 units, without the terminator.
menu_units() {
  local text=$1 i code
  for ((i = 0; i < ${#text}; i++)); do
    LC_ALL=C printf -v code '%d' "'${text:i:1}"
    if [ "$code" -lt 1 ] || [ "$code" -gt 126 ]; then
      echo "device_prep.sh: only ASCII texts: $text" >&2
      return 1
    fi
    printf '%b' "\\x$(printf %02x "$code")\\x00"
  done
}

# menu_record KIND CAPTION [PATH [PARAMETER]]: one record; KIND 0 command, 1 pop-up, 2 separator.
menu_record() {
  local kind=$1 caption=$2 path=${3:-} parameter=${4:-}
  local size=$((14 + 2 * (${#caption} + ${#path} + ${#parameter})))
  menu_word "$size"
  menu_word "$kind"
  menu_units "$caption"
  printf '\x00\x00'
  menu_units "$path"
  if [ -n "$parameter" ]; then
    menu_units "%$parameter"
    printf '\x00\x00'
  else
    printf '\x00\x00\x00\x00'
  fi
}

menu_popup() { menu_record 1 "$1"; }
menu_command() { menu_record 0 "$@"; }
menu_separator() { menu_record 2 "[--]"; }
# Closes the current level: a pop-up's children, or after the root's, the file.
menu_end() { menu_word 0; }

# The built-in commands' paths: "|" and the command's code as a character.
builtin_path() { printf '|%b' "\\x$(printf %02x "$1")"; }

# prepare_device BINARY FOLDER [REGISTRY]: a new device folder with the default image, booted
# once, with the registry text written before that boot (so that it is read from the start), and
# with an empty journal. Menu files written into it afterwards are read at the next boot.
prepare_device() {
  local binary=$1 folder=$2 registry=${3:-}
  rm -rf "$folder"
  mkdir -p "$folder"
  if [ -n "$registry" ]; then
    printf 'Windows Registry Editor Version 5.00\n\n%s' "$registry" >"$folder/registry.reg"
  fi
  echo "wait 1000" | "$binary" --headless --device "$folder" --script - >/dev/null
  rm -f "$folder/journal.jsonl"
}

# The folder of the program on a prepared device, on the host.
talvo_folder() { echo "$1/fs/Program Files/Talvo"; }

# The demo's right soft-key menu: the default one with a submenu ("Programs") added.
write_demo_menu() {
  local start_menu='\Windows\Start Menu'
  menu_popup "Talvo"
  menu_command "Talvo Editor" '\Program Files\Talvo\talvo.exe'
  menu_command "Contacts" "$start_menu\Contacts.lnk"
  menu_popup "Programs"
  menu_command "Notes" "$start_menu\Notes.lnk"
  menu_command "Calculator" "$start_menu\Calculator.lnk"
  menu_command "Messaging" "$start_menu\Messaging.lnk"
  menu_popup "Games"
  menu_command "Lights" "$start_menu\Games\Lights.lnk"
  menu_end
  menu_end
  menu_separator
  menu_command "Welcome" '\My Documents\Welcome.txt'
  menu_end
  menu_end
}
