#!/usr/bin/env bash
# Builds talvo-device and starts it; arguments go to talvo-device.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target talvo-device
exec build/talvo-device "$@"
