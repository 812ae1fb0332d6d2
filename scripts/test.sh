#!/usr/bin/env bash
# Builds the project and runs every test. With --sanitize, a second build in build-sanitize/
# with AddressSanitizer and UndefinedBehaviorSanitizer (clang) runs the same tests, and the
# libFuzzer targets are built and run briefly over their seed inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)

# Each test that skipped itself, with the reason it gave (GoogleTest's GTEST_SKIP message), read
# from CTest's log of the run.
say_skipped() {
  local log=$1/Testing/Temporary/LastTest.log
  [ -f "$log" ] || return 0
  awk '/^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); name = $0 }
       / Skipped$/ && name != "" { if ((getline reason) > 0) printf "skipped: %s: %s\n", name, reason }' "$log"
}
sanitize=0
[ "${1:-}" = "--sanitize" ] && sanitize=1

if [ $sanitize -eq 0 ]; then
  . scripts/configure.sh
  configure_build -DTALVO_TESTS=ON -DTALVO_BENCH=ON
  cmake --build build -j "$jobs"
  ctest --test-dir build --output-on-failure --timeout 300 -j "$jobs"
  say_skipped build
  exit 0
fi

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DTALVO_WERROR=ON -DTALVO_SANITIZE=ON -DTALVO_FUZZ=ON -DTALVO_TESTS=ON -DTALVO_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitize --output-on-failure --timeout 300 -j "$jobs"
say_skipped build-sanitize

# Each fuzz target runs its seeds and then a short random run, as many targets at a time as there
# are cores (each run is one process on one core, so none gets less time than alone); each one's
# last lines are shown when it ends, more of them when it fails.
fuzz_one() {
  local target=$1 name corpus work status=0
  name=$(basename "$target")
  corpus=fuzz/corpus/${name%_fuzz}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  "$target" -max_total_time=10 -rss_limit_mb=1024 "$work" >"$work.log" 2>&1 || status=$?
  if [ $status -eq 0 ]; then
    printf 'fuzz: %s\n%s\n' "$name" "$(tail -n 2 "$work.log")"
  else
    printf 'fuzz: %s FAILED (%s)\n%s\n' "$name" "$status" "$(tail -n 60 "$work.log")"
  fi
  rm -rf "$work" "$work.log"
  return $status
}
export -f fuzz_one
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp
targets=()
for target in build-sanitize/fuzz/*_fuzz; do
  [ -x "$target" ] && targets+=("$target")
done
if [ ${#targets[@]} -gt 0 ]; then
  printf '%s\0' "${targets[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'fuzz_one "$1"' _
fi
