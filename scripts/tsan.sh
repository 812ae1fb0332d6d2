#!/usr/bin/env bash
# A ThreadSanitizer build of the device and Talvo (clang, build-tsan/), which runs the device's
# end-to-end tests: the scenarios drive talvo-device, built with the same instrumentation, so a
# data race in the device, the platform or Talvo stops the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
  -DCMAKE_CXX_COMPILER=clang++ -DTALVO_WERROR=ON -DTALVO_TSAN=ON -DTALVO_TESTS=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target device_tests talvo-device talvo-menu
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# A report makes the program exit with 66 and its test fail; the time limit keeps a hang from
# holding CI up.
timeout 600 build-tsan/tests/device_tests --gtest_brief=1
