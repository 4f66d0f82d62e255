#!/usr/bin/env bash
# Builds the optimised Linux agent and runs one scan of this machine (nothing is sent anywhere).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release -j"$(nproc)" --target tarnview
exec build/linux-release/tarnview scan "$@"
