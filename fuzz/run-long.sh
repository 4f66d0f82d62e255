#!/usr/bin/env bash
# The long fuzzing runs: each target in turn, at the lowest priority, until 10,000,000
# executions (or a finding). Prints one Markdown table row per target for fuzz/README.md:
# executions, executions per second, coverage (libFuzzer's "cov:") and the date.
# Build first: cmake --preset fuzz && cmake --build --preset fuzz
# Usage: fuzz/run-long.sh [TARGET...]   (default: every target)
# FUZZ_RUNS changes the number of executions; FUZZ_MAX_SECONDS, when set, also ends each run
# after that many seconds, and the row then shows how many executions it did reach.
set -uo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
runs=${FUZZ_RUNS:-10000000}
max_seconds=${FUZZ_MAX_SECONDS:-0}
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzzer.cpp; do
    name=$(basename "$source" _fuzzer.cpp)
    targets+=("$name")
  done
fi

echo "| target | executions | executions/s | coverage | date | result |"
echo "|---|---:|---:|---:|---|---|"
status=0
for name in "${targets[@]}"; do
  work=$build/long/$name
  rm -rf "$work"
  mkdir -p "$work/new" "$work/findings"
  # At nice 19 beside busy work one input can wait seconds for a core; 120 s still catches a hang.
  nice -n 19 "$build/fuzz/${name}_fuzzer" -runs="$runs" -max_total_time="$max_seconds" \
    -timeout=120 -print_final_stats=1 -artifact_prefix="$work/findings/" \
    "$work/new" "fuzz/corpus/$name" >"$work/log" 2>&1
  code=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
  if [ "$code" -eq 0 ]; then result=clean; else result="finding, see $work"; status=1; fi
  echo "| $name | ${executions:-?} | ${per_second:-?} | ${coverage:-?} | $(date -u +%F) | $result |"
done
exit $status
