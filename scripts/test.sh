#!/usr/bin/env bash
# Builds both targets and runs every test: Linux natively (with sanitizers), Windows under Wine;
# then the fuzz targets, each over its corpus and a few seconds of fresh inputs. Each step says
# how long it took. One label of one preset: see "Tests" in README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
status=0
started=$SECONDS
step() {
  local begun=$SECONDS code=0
  "$@" || code=$?
  echo "-- $* took $((SECONDS - begun)) s"
  return $code
}
for target in linux windows fuzz; do
  echo "== $target: build"
  cmake --preset "$target" >/dev/null
  step cmake --build --preset "$target" -j"$jobs"
  echo "== $target: test"
  step ctest --preset "$target" || status=1
done
echo "== all done in $((SECONDS - started)) s"
exit $status
