#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan; the fuzz preset) and runs each for a
# short, fixed-seed while over its corpus in fuzz/corpus/, as CI does. New inputs go to a scratch
# folder, never into the repository. FUZZ_RUNS and FUZZ_SECONDS bound each run.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${FUZZ_RUNS:-20000}
seconds=${FUZZ_SECONDS:-20}
cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target fuzzers -j "${JOBS:-$(nproc)}"
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  scratch=$(mktemp -d)
  echo "fuzz: $target ($runs runs, seed 1)"
  # pipefail: a crash or a sanitizer report fails the run, with the fuzzer's last lines shown.
  "build/fuzz/fuzz/fuzz_$target" -seed=1 -runs="$runs" -max_total_time="$seconds" "$scratch" "$corpus" 2>&1 | tail -4
  rm -rf "$scratch"
done
