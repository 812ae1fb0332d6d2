#!/usr/bin/env bash
# Builds the project and runs every test. With --sanitize, a second build in build-sanitize/
# with AddressSanitizer and UndefinedBehaviorSanitizer (clang) runs the same tests, and the
# libFuzzer targets are built and run briefly over their seed inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)
sanitize=0
[ "${1:-}" = "--sanitize" ] && sanitize=1

if [ $sanitize -eq 0 ]; then
  . scripts/configure.sh
  configure_build -DTALVO_TESTS=ON -DTALVO_BENCH=ON
  cmake --build build -j "$jobs"
  ctest --test-dir build --output-on-failure --timeout 300 -j "$jobs"
  exit 0
fi

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DTALVO_WERROR=ON -DTALVO_SANITIZE=ON -DTALVO_FUZZ=ON -DTALVO_TESTS=ON -DTALVO_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitize --output-on-failure --timeout 300 -j "$jobs"

# Each fuzz target runs its seeds and then a short random run.
for target in build-sanitize/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=fuzz/corpus/${name%_fuzz}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "fuzz: $name"
  "$target" -max_total_time=10 -rss_limit_mb=1024 "$work" 2>&1 | tail -n 2
  rm -rf "$work"
done
