# shellcheck shell=bash
# Prepares talvo-device folders for the demo and the screenshots; sourced by run.sh and
# screenshots.sh. Menu files are written by talvo-menu (docs/talvo.md, "Menus as text on the
# PC"): the menu_* calls gather one file's entries as menu text, and the menu_end that closes
# the file builds it and prints its bytes, as
#   { menu_popup "Talvo"; menu_command "Notes" '\Windows\notes.exe'; menu_end; menu_end; } >file

_device_prep_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
_menu_text=""
_menu_depth=0
_menu_device=""

# The talvo-menu that builds the files: $TALVO_MENU when set, else the one beside the
# talvo-device last given to prepare_device or named by $binary, else the one in build/.
menu_tool() {
  local device
  if [ -n "${TALVO_MENU:-}" ]; then
    echo "$TALVO_MENU"
    return
  fi
  for device in "$_menu_device" "${binary:-}"; do
    if [ -n "$device" ] && [ -x "$(dirname "$device")/talvo-menu" ]; then
      echo "$(dirname "$device")/talvo-menu"
      return
    fi
  done
  echo "$_device_prep_root/build/talvo-menu"
}

# A text in menu text's double quotes: a quote doubled, a backslash that would start an escape
# and a line break written as escapes; every other character stands for itself.
menu_quote() {
  local text=$1 backslash=\\
  text=${text//"${backslash}u{"/"${backslash}u{5C}u{"}
  text=${text//\"/\"\"}
  text=${text//$'\n'/"${backslash}u{A}"}
  text=${text//$'\r'/"${backslash}u{D}"}
  printf '"%s"' "$text"
}

# menu_record KIND CAPTION [PATH [PARAMETER]]: one entry; KIND 0 command, 1 pop-up (its entries
# follow, up to its menu_end), 2 separator.
menu_record() {
  local kind=$1 caption=$2 path=${3:-} parameter=${4:-} line
  printf -v line '%*s' $((2 * _menu_depth)) ''
  line+="entry $kind $(menu_quote "$caption") $(menu_quote "$path")"
  if [ -n "$parameter" ]; then
    line+=" $(menu_quote "$parameter")"
  fi
  _menu_text+="$line"$'\n'
  if [ "$kind" = 1 ]; then
    _menu_depth=$((_menu_depth + 1))
  fi
}

menu_popup() { menu_record 1 "$1"; }
menu_command() { menu_record 0 "$@"; }
menu_separator() { menu_record 2 "[--]"; }

# Closes the current level: a pop-up's entries, or after the root's, the file, whose bytes are
# then printed (nothing is printed when talvo-menu refuses the menu; it says why).
menu_end() {
  if [ "$_menu_depth" -gt 0 ]; then
    _menu_depth=$((_menu_depth - 1))
    return 0
  fi
  local text=$_menu_text tool
  _menu_text=""
  tool="$(menu_tool)"
  if [ ! -x "$tool" ]; then
    echo "device_prep.sh: no talvo-menu at $tool (it is built with talvo-device)" >&2
    return 1
  fi
  printf '%s' "$text" | "$tool" build - -
}

# The built-in commands' paths: "|" and the command's code as a character.
builtin_path() { printf '|%b' "\\x$(printf %02x "$1")"; }

# prepare_device BINARY FOLDER [REGISTRY]: a new device folder with the default image, booted
# once, with the registry text written before that boot (so that it is read from the start), and
# with an empty journal. Menu files written into it afterwards are read at the next boot.
prepare_device() {
  local binary=$1 folder=$2 registry=${3:-}
  _menu_device=$binary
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
