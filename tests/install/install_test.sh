#!/usr/bin/env bash
# The Debian package as a user gets it: built by cpack from a build folder into a scratch folder,
# unpacked (dpkg -x) into a scratch root, never installed on the system, and its programs, manual
# pages, completions, desktop entry and icons used from that root.
#   install_test.sh BUILD_DIR CPACK
# Exits 77 (skipped) where the Debian tools are missing, 1 on the first fault, naming it.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: install_test.sh BUILD_DIR CPACK" >&2
  exit 2
fi
build=$(realpath -- "$1")
cpack=$2

for tool in dpkg dpkg-deb readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "install_test: skipped: $tool is not installed (the package test needs a Debian system)"
    exit 77
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "install_test: $*" >&2
  exit 1
}
# Runs a command with its output kept, and shows that output when the command fails.
run() {
  local log=$scratch/run.log
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    fail "failed: $*"
  fi
}

# The package, from the programs the build already made. cpack first brings the build up to date
# (its preinstall step); in a build that is, that is only make's walk over the targets, on every
# core.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
run "$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/package"
debs=("$scratch"/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
root=$scratch/root
run dpkg -x "$deb" "$root"
usr=$root/usr

for file in bin/talvo-device bin/talvo-menu; do
  [ -x "$usr/$file" ] || fail "the package has no program /usr/$file"
done
for file in share/man/man1/talvo-device.1.gz share/man/man1/talvo-menu.1.gz \
  share/bash-completion/completions/talvo-device share/bash-completion/completions/talvo-menu \
  share/applications/talvo-device.desktop share/doc/talvo/device.md share/doc/talvo/talvo.md; do
  [ -f "$usr/$file" ] || fail "the package has no /usr/$file"
done

# What the package depends on: the fonts and SDL2, which the device opens by itself, and the
# package of every shared library that either program links.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -E 's/^ *//; s/ .*//')
depends_on() { grep -qxF -- "$1" <<<"$depends"; }
for package in libsdl2-2.0-0 fonts-dejavu-core fonts-dejavu-extra fonts-wqy-microhei; do
  depends_on "$package" || fail "the package does not depend on $package"
done
libraries=$(for program in talvo-device talvo-menu; do
  readelf -d "$usr/bin/$program" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p'
done | sort -u)
[ -n "$libraries" ] || fail "readelf found no shared library that the programs link"
# One look-up for them all: dpkg answers "package[:arch][, package...]: /path" a file.
mapfile -t patterns < <(sed 's|^|*/|' <<<"$libraries")
owned=$(dpkg -S "${patterns[@]}" 2>/dev/null || true)
for library in $libraries; do
  owners=$(awk -v end="/$library" 'substr($0, length($0) - length(end) + 1) == end' <<<"$owned" |
    sed -E 's/: .*//; s/, /\n/g' | sed -E 's/:.*//' | sort -u)
  [ -n "$owners" ] || fail "no Debian package holds $library, which the programs link"
  found=0
  for owner in $owners; do
    depends_on "$owner" && found=1
  done
  [ $found -eq 1 ] || fail "the programs link $library ($owners), which the package does not depend on"
done

# The programs from the root, in a folder of their own, with nothing of the build on the path:
# they find their fonts on the system and carry the default device image themselves.
cd "$scratch"
export PATH=$usr/bin:/usr/bin:/bin
unset DISPLAY WAYLAND_DISPLAY
run talvo-device --help
run talvo-menu --help

# A small menu through talvo-menu: built into a file, shown back as the same text, checked whole.
cat >menu.txt <<'EOF'
popup "Packaged"
  command "Notes" "\Windows\Start Menu\Notes.lnk"
  separator
  popup "Games"
    command "Lights" "\Windows\Start Menu\Games\Lights.lnk"
EOF
run talvo-menu build menu.txt built.menu
talvo-menu show built.menu >shown.txt || fail "talvo-menu show refused the menu it built"
cmp -s menu.txt shown.txt || fail "talvo-menu show did not give back the text built: $(cat shown.txt)"
run talvo-menu check built.menu

# A headless boot of a fresh device folder: the default image goes in, the right soft key pops up
# Talvo's menu, and the screen is written out. Nothing may be said on standard error (a missing
# font or picture would be).
boot() {
  local script=$1 status=0
  talvo-device --headless --device "$scratch/device" --script "$script" >boot.out 2>boot.err ||
    status=$?
  [ $status -eq 0 ] || fail "talvo-device exited with $status: $(cat boot.out boot.err)"
  [ ! -s boot.err ] || fail "talvo-device reported: $(cat boot.err)"
}
printf 'wait 30000\npress softright\ndump menu\nshot %s\n' "$scratch/menu.png" >boot.script
boot boot.script
grep -q 'drawn="1 Talvo Editor"' boot.out || fail "the booted device shows no Talvo menu: $(cat boot.out)"
[ "$(head -c 8 menu.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the device's screenshot is no PNG"

# The sample skins installed for users are the files the default device image carries.
skins=$usr/share/talvo/skins
device_skins=$scratch/device/fs/Program\ Files/Talvo/skins
[ -n "$(ls -A "$skins")" ] || fail "the package has no sample skins"
[ "$(ls "$skins")" = "$(ls "$device_skins")" ] ||
  fail "the installed skins ($(ls "$skins" | tr '\n' ' ')) are not the device's ($(ls "$device_skins" | tr '\n' ' '))"
for skin in "$skins"/*; do
  cmp -s "$skin" "$device_skins/$(basename "$skin")" || fail "$(basename "$skin") differs from the device's"
done

# The menu talvo-menu built, as the right soft key's menu of that device.
cp built.menu "$scratch/device/fs/Program Files/Talvo/default.menu"
printf 'wait 30000\npress softright\ndump menu\n' >menu.script
boot menu.script
grep -q 'drawn="1 Notes"' boot.out && grep -q 'drawn="2 Games"' boot.out ||
  fail "the device does not show the menu talvo-menu built: $(cat boot.out)"

# Every picture a page of the documentation shows is installed beside it.
docs=$usr/share/doc/talvo
for page in "$docs"/*.md; do
  for picture in $(grep -oE '\]\([^)#:]+\.png\)' "$page" | sed -E 's/^\]\(//; s/\)$//' | sort -u); do
    [ -f "$docs/$picture" ] || fail "$(basename "$page") shows $picture, which is not installed"
  done
done

# The desktop entry starts the installed program and names an icon the package has, at each size
# as large as its folder says.
desktop=$usr/share/applications/talvo-device.desktop
[ "$(sed -n 's/^TryExec=//p' "$desktop")" = talvo-device ] || fail "the desktop entry tries no talvo-device"
icon=$(sed -n 's/^Icon=//p' "$desktop")
icons=("$usr"/share/icons/hicolor/*/apps/"$icon".png)
[ -f "${icons[0]}" ] || fail "the package has no icon $icon for the desktop entry"
for file in "${icons[@]}"; do
  size=$(basename "$(dirname "$(dirname "$file")")")
  read -r -a header < <(od -An -tu1 -j16 -N8 "$file")
  width=$(((header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3]))
  height=$(((header[4] << 24) | (header[5] << 16) | (header[6] << 8) | header[7]))
  [ "${width}x$height" = "$size" ] || fail "the icon in $size is ${width}x$height"
done
if command -v desktop-file-validate >/dev/null; then
  run desktop-file-validate "$desktop"
else
  echo "install_test: the desktop entry is not validated: desktop-file-validate is not installed"
fi

# The manual pages render without a warning and have the NAME section that whatis reads.
if command -v man >/dev/null; then
  for page in "$usr"/share/man/man1/*.1.gz; do
    name=$(basename "$page" .1.gz)
    MANWIDTH=80 MANPAGER=cat PAGER=cat man --warnings -l "$page" >page.txt 2>page.err ||
      fail "man cannot render $name.1: $(cat page.err)"
    [ ! -s page.err ] || fail "man warns of $name.1: $(cat page.err)"
    grep -q '^NAME' page.txt || fail "$name.1 has no NAME section"
    grep -qE "^ +$name - " page.txt || fail "$name.1's NAME section does not name $name"
    if command -v lexgrog >/dev/null; then
      run lexgrog "$page"
    fi
  done
else
  echo "install_test: the manual pages are not rendered: man is not installed"
fi

# The completions, as bash loads them from the package's folder.
bash_completion=/usr/share/bash-completion/bash_completion
if [ -r "$bash_completion" ]; then
  completions=$usr/share/bash-completion/completions
  cat >complete.sh <<'EOF'
source "$1"
source "$2/talvo-device"
source "$2/talvo-menu"
# What completing the line (the cursor at its end) offers, one word a line.
complete_line() {
  local function=$1 line=$2
  COMP_LINE=$line COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
  echo
}
complete_line _talvo_device 'talvo-device --s'
complete_line _talvo_device 'talvo-device --screen '
complete_line _talvo_device 'talvo-device --clock=r'
complete_line _talvo_menu 'talvo-menu '
complete_line _talvo_menu 'talvo-menu import-csv --r'
complete_line _talvo_menu 'talvo-menu --root X i'
EOF
  expected='--scale --screen --script 
240x320 480x640 
real 
batch-build batch-check batch-show build check help import-csv render show 
--root 
import-csv '
  offered=$(bash complete.sh "$bash_completion" "$completions" 2>&1) ||
    fail "the completions failed: $offered"
  [ "$offered" = "$expected" ] || fail "the completions offered
$offered
instead of
$expected"
else
  echo "install_test: the completions are not tried: bash-completion is not installed"
fi

echo "install_test: $(basename "$deb") installs and runs"
