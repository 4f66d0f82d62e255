#!/usr/bin/env bash
# Builds both targets and runs every test: Linux natively (with sanitizers), Windows under Wine;
# then the fuzz targets, each over its corpus and a few seconds of fresh inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
status=0
for target in linux windows fuzz; do
  echo "== $target: build"
  cmake --preset "$target" >/dev/null
  cmake --build --preset "$target" -j"$jobs"
  echo "== $target: test"
  ctest --preset "$target" || status=1
done
exit $status
