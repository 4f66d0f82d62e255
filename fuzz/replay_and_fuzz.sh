#!/usr/bin/env bash
# Runs one fuzzer over its checked-in corpus and then on fresh inputs for a few seconds; any
# finding fails. New inputs go to a scratch directory, never into the checked-in corpus.
# Usage: replay_and_fuzz.sh FUZZER CORPUS_DIR SCRATCH_DIR SECONDS
set -euo pipefail
fuzzer=$1 corpus=$2 scratch=$3 seconds=$4
rm -rf "$scratch"
mkdir -p "$scratch/new" "$scratch/findings"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$scratch/findings/" "$scratch/new" "$corpus"
