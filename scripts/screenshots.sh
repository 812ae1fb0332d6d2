#!/usr/bin/env bash
# Remakes the device screenshots of docs/: the launcher's menus in the default look and in each
# sample skin, at both screen sizes (docs/skins/<look>_<size>.png: the right soft-key menu with a
# submenu open beside the left one on its "More" page), and the pictures of docs/talvo.md.
# Each picture is a headless talvo-device run on a device prepared for it. It also runs the tests
# that exist only to make pictures (named DocPictures..., which CTest leaves out): docs/icons.png
# comes from res_tests, and the sample skins' menus drawn in-process from skin_tests stay in
# build/test-pictures for a person to look at.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
. scripts/device_prep.sh
scripts/deps.sh test
. scripts/configure.sh
configure_build -DTALVO_TESTS=ON
build=build
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target talvo-device res_tests skin_tests
binary="$root/$build/talvo-device"

# The picture-only tests, each binary started from the top of the tree so that it finds its
# fixture files; only the pictures that docs/ shows are copied there.
pictures="$build/test-pictures"
rm -rf "$pictures"
for tests in res_tests skin_tests; do
  TALVO_TEST_SHOTS="$pictures" "$build/tests/$tests" --gtest_filter='*.DocPictures*' --gtest_brief=1
done
cp "$pictures/icons.png" docs/icons.png
echo docs/icons.png
echo "$pictures/ (the sample skins' menus, drawn in-process)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

start_menu='\Windows\Start Menu'

# The right soft-key menu: a submenu ("Programs") and few enough entries for one page.
write_right_menu() {
  menu_popup "Talvo"
  menu_command "Contacts" "$start_menu\\Contacts.lnk"
  menu_command "Messaging" "$start_menu\\Messaging.lnk"
  menu_popup "Programs"
  menu_command "Notes" "$start_menu\\Notes.lnk"
  menu_command "Calculator" "$start_menu\\Calculator.lnk"
  menu_popup "Games"
  menu_command "Lights" "$start_menu\\Games\\Lights.lnk"
  menu_end
  menu_end
  menu_separator
  menu_command "Welcome" '\My Documents\Welcome.txt'
  menu_command "Switch Backlight" "$(builtin_path 4)"
  menu_command "Talvo Editor" '\Program Files\Talvo\talvo.exe'
  menu_end
  menu_end
}

# The left soft-key menu: more entries than a page of 6 rows holds, so that it ends in "More".
write_left_menu() {
  menu_popup "Left Menu"
  menu_command "Shopping list" '\My Documents\Notes\Shopping list.txt'
  menu_command "Welcome" '\My Documents\Welcome.txt'
  menu_command "New SMS" '\Windows\tmail.exe' '-service "SMS" -to ""'
  menu_command "Copy" "$(builtin_path 5)"
  menu_command "Paste" "$(builtin_path 6)"
  menu_command "Shift" "$(builtin_path 7)"
  menu_separator
  menu_command "Switch Backlight" "$(builtin_path 4)"
  menu_command "Restart" "$(builtin_path 2)"
  menu_command "Shut Down" "$(builtin_path 1)"
  menu_command "Talvo Editor" '\Program Files\Talvo\talvo.exe'
  menu_end
  menu_end
}

# prepare LOOK: a device with both menus, paging by 6 rows, and the look's skin for both menus
# (none for "default").
prepare() {
  local look=$1 device="$work/device-$1" registry
  registry='[HKEY_CURRENT_USER\software\Osmik]
"MultiRowsEnabled"=dword:00000001
"RowsNum"=dword:00000006
'
  if [ "$look" != default ]; then
    local title="${look^}"
    local skin="\\\\Program Files\\\\Talvo\\\\skins\\\\$title.cfg"
    registry+="\"SkinName\"=\"$skin\"
\"SkinName2\"=\"$skin\"
"
  fi
  prepare_device "$binary" "$device" "$registry"
  write_right_menu >"$(talvo_folder "$device")/default.menu"
  write_left_menu >"$(talvo_folder "$device")/left.menu"
  echo "$device"
}

# run DEVICE SIZE SCRIPT: the script, with its shots written into $work. The scripts begin by
# letting 30 s of device time pass: Talvo loads the menus' icons 25 s after a boot start.
run() {
  (cd "$work" && "$binary" --headless --device "$1" --screen "$2" --script - >/dev/null <<<"$3")
}

menus_script='wait 30000
press softright
press down
press down
press down
press right
shot right.png
press back
press back
wait 300
run "\Program Files\Talvo\talvo.exe" -showmenul
press up
press right
shot left.png
'

mkdir -p docs/skins
for look in default glacier ember ledger; do
  device="$(prepare "$look")"
  for size in 240x320 480x640; do
    run "$device" "$size" "$menus_script"
    convert "$work/right.png" "$work/left.png" +append -strip "docs/skins/${look}_${size}.png"
    echo "docs/skins/${look}_${size}.png"
  done
done

# docs/talvo.md: the Today screen with the right menu open, and the editor at both sizes with
# its File menu open.
device="$(prepare default)"
run "$device" 240x320 'wait 30000
shot today.png
press softright
shot menu.png
'
convert "$work/today.png" "$work/menu.png" +append -strip docs/talvo_menu_240x320.png
echo docs/talvo_menu_240x320.png
for size in 240x320 480x640; do
  scale=1
  [ "$size" = 480x640 ] && scale=2
  # The editor: its tree, the File menu, the Edit menu on a command, and the context menu that
  # a tap-and-hold on the command "Messaging" opens there.
  run "$device" "$size" "wait 30000
run \"\\Program Files\\Talvo\\talvo.exe\"
wait 300
press down
shot editor.png
press softleft
shot file.png
press back
press softright
shot edit.png
press back
taphold $((60 * scale)) $((73 * scale))
shot context.png
press back
"
  convert "$work/editor.png" "$work/file.png" +append -strip "docs/talvo_editor_$size.png"
  convert "$work/edit.png" "$work/context.png" +append -strip "docs/talvo_edit_menus_$size.png"
  echo "docs/talvo_editor_$size.png"
  echo "docs/talvo_edit_menus_$size.png"
done
