#!/usr/bin/env bash
# Runs every benchmark executable built under the build folder given as $1 (default build/default)
# and prints one table of what they measured: measure | reference | ratio min/median/max | goal |
# whether the median pair is within the goal.
# Each benchmark prints its rows as "row|measure|reference|min|median|max|goal"; anything else it
# prints is shown as it comes. The machine may be shared: take several runs before trusting a row.
set -euo pipefail
build_dir=${1:-build/default}
bench_dir="$build_dir/bench"
if [ ! -d "$bench_dir" ]; then
  echo "run-bench: no benchmarks under $bench_dir (configure with WF_BUILD_BENCH=ON)" >&2
  exit 1
fi
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
found=0
status=0
while IFS= read -r -d '' exe; do
  found=1
  echo "== $(basename "$exe")" >&2
  if ! "$exe" | while IFS= read -r line; do
    case "$line" in
      row\|*) printf '%s\n' "${line#row|}" >>"$rows" ;;
      *) printf '%s\n' "$line" >&2 ;;
    esac
  done; then
    status=1
  fi
done < <(find "$bench_dir" -maxdepth 2 -type f -name '*_bench' -perm -u+x -print0 | sort -z)
if [ "$found" -eq 0 ]; then
  echo "run-bench: no *_bench executables under $bench_dir" >&2
  exit 1
fi
echo
echo "| measure | reference | ratio min/median/max | goal | median |"
echo "|---|---|---|---|---|"
# A row's verdict is its median pair against the goal's bound; a row without a goal only informs.
awk -F'|' '
  {
    verdict = "-"
    if (match($6, /^ *(<=|<) *[0-9.]+x/)) {
      bound = substr($6, RSTART, RLENGTH)
      strict = bound ~ /^ *<[^=]/
      gsub(/[^0-9.]/, "", bound)
      within = strict ? ($4 + 0 < bound + 0) : ($4 + 0 <= bound + 0)
      verdict = within ? "within" : "missed"
      if (!within)
        missed++
    }
    printf "| %s | %s | %sx / %sx / %sx | %s | %s |\n", $1, $2, $3, $4, $5, $6, verdict
  }
  END { printf "\n%d of %d rows missed their goal\n", missed, NR }' "$rows"
exit "$status"
