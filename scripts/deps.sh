#!/usr/bin/env bash
# Makes sure the Debian packages a job needs are installed: installs what is missing when run as
# root, otherwise prints the one apt-get line to run and fails.
#   scripts/deps.sh run    what building and running talvo-device needs
#   scripts/deps.sh test   that and what the tests, benchmarks, sanitizer build and checks need
set -euo pipefail

run_packages=(
  cmake g++ make pkg-config
  libfreetype-dev libharfbuzz-dev libfontconfig-dev
  libpng-dev libjpeg-dev libgif-dev libsdl2-dev
  libstb-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-wqy-microhei
)
test_packages=(
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev
  nlohmann-json3-dev
  libbenchmark-dev
  libxtst-dev libxdamage-dev
  imagemagick xvfb xdotool
  dpkg-dev man-db bash-completion desktop-file-utils
)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "deps.sh: run or test" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
  exit 0
fi
echo "Missing packages. Run, as root:" >&2
echo "  apt-get install -y ${missing[*]}" >&2
exit 1
