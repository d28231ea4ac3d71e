#!/usr/bin/env bash
# Runs every benchmark executable built under the build folder given as $1 (default build/default).
# Each prints its own ratio against a reference measured in the same run.
set -euo pipefail
build_dir=${1:-build/default}
bench_dir="$build_dir/bench"
if [ ! -d "$bench_dir" ]; then
  echo "run-bench: no benchmarks under $bench_dir (configure with WF_BUILD_BENCH=ON)" >&2
  exit 1
fi
found=0
status=0
while IFS= read -r -d '' exe; do
  found=1
  echo "== $(basename "$exe")"
  "$exe" || status=1
done < <(find "$bench_dir" -maxdepth 2 -type f -name '*_bench' -perm -u+x -print0 | sort -z)
if [ "$found" -eq 0 ]; then
  echo "run-bench: no *_bench executables under $bench_dir" >&2
  exit 1
fi
exit "$status"
