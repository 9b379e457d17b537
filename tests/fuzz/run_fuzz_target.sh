#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time: new inputs go to a work folder in the build tree, never into the seed
# corpus of the source tree; a crash leaves its input there as crash-<hash>.
# Usage: run_fuzz_target.sh TARGET SEED_FOLDER WORK_FOLDER SECONDS
set -euo pipefail
target=$1 seeds=$2 work=$3 seconds=$4
mkdir -p "$work/corpus"
exec "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" "$seeds"
