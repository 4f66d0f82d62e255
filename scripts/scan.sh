#!/usr/bin/env bash
# Builds the optimised Linux agent and runs one scan of this machine (nothing is sent anywhere).
# Only the scan document goes to standard output, so `scan.sh > report.json` keeps it clean;
# everything the set-up and the build print goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
exec 3>&1 1>&2
bash scripts/setup.sh
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release -j"$(nproc)" --target tarnview
exec build/linux-release/tarnview scan "$@" 1>&3 3>&-
