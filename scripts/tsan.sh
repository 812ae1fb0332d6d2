#!/usr/bin/env bash
# The device and Talvo under ThreadSanitizer: talvo-device built with it (clang, build-tsan/),
# then the end-to-end tests of the normal build (build/, made by scripts/test.sh) run against that
# binary: every scenario boots it, drives Talvo's menus, editor and dialogs, and fails on a data
# race report (the program then exits with 66). Bounded: the scenarios, the device folder tests
# and the window tests (its keys and recorded sessions among them), at most ten minutes, in one
# shard a core.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)
[ -x build/tests/device_tests ] || { echo "tsan.sh: run scripts/test.sh first (build/tests/device_tests)" >&2; exit 1; }
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
  -DCMAKE_CXX_COMPILER=clang++ -DTALVO_WERROR=ON -DTALVO_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target talvo-device talvo-menu
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
export TALVO_DEVICE_UNDER_TEST=$PWD/build-tsan/talvo-device
# The tests are split into one shard a core, run side by side (each test uses a folder, and a
# window test a display, of its own); each shard's output is shown when it ends.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for ((shard = 0; shard < jobs; shard++)); do
  GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard timeout 600 build/tests/device_tests \
    --gtest_brief=1 --gtest_filter='*Scenario*:DeviceFolderTest.*:TalvoDeviceTest.*:TalvoDeviceTest/*:WindowKeys.*' \
    >"$logs/$shard" 2>&1 &
  pids+=($!)
done
status=0
for ((shard = 0; shard < jobs; shard++)); do
  wait "${pids[$shard]}" || status=1
  cat "$logs/$shard"
done
exit $status
