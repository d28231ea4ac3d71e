#!/usr/bin/env bash
# make demo: runs Wrenfold against the bundled sample library, served on loopback by the local
# cloud stand-in, with a fresh data folder. With a display it opens the window; without one it runs
# the same under Xvfb with a scripted tour and saves its screenshots under out/demo/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$root/build/default}" && pwd)
out=${WF_DEMO_OUT:-$root/out/demo}
work=$(mktemp -d)
cloud_pid=""

cleanup() {
  if [ -n "$cloud_pid" ]; then kill "$cloud_pid" 2>/dev/null || true; wait "$cloud_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

rm -rf "$out"
mkdir -p "$out"

# Reader archives are throttled so that the download progress can be seen on a loopback link.
"$build_dir/tools/cloud/wrenfold-cloud" --settings "$root/config/cloud-local.json" --port 0 \
  --bucket "$build_dir/sample/bucket/Rivadiv" --request-log "$out/requests.log" \
  --outbox "$out/outbox.jsonl" --hits "$out/hits.txt" \
  --fault "/Rivadiv/Level*/*.zip;rate=12000" > "$work/cloud.out" 2> "$out/cloud.err" &
cloud_pid=$!

# The stand-in's first line on stdout is the URL it listens on.
url=""
for _ in $(seq 1 100); do
  url=$(head -n 1 "$work/cloud.out" 2>/dev/null || true)
  [ -n "$url" ] && break
  kill -0 "$cloud_pid" 2>/dev/null || { cat "$out/cloud.err" >&2; echo "demo: the cloud stand-in did not start" >&2; exit 1; }
  sleep 0.1
done
[ -n "$url" ] || { echo "demo: the cloud stand-in gave no URL in 10 s" >&2; exit 1; }
url=${url%/}
echo "demo: cloud stand-in at $url"

# The app's settings, pointed at the stand-in.
sed "s#http://127.0.0.1:8640#$url#g" "$root/config/wrenfold.json" > "$work/wrenfold.json"

run=("$build_dir/wrenfold" --config "$work/wrenfold.json" --assets "$build_dir/sample/assets")
app=("${run[@]}" --data-dir "$work/data" --log "$out/app.log")

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${WF_DEMO_TOUR:-}" ]; then
  echo "demo: the lesson screens open from Settings > About (a lesson package: $url/Rivadiv/lessons/lesson-2.zip)"
  "${app[@]}"
else
  # One run from the home screen, which reaches the lesson screens through the settings panel's
  # about page; the tour is given the stand-in's address for a lesson package.
  sed "s#CLOUD_URL#$url#g" "$root/scripts/demo-tour.txt" > "$work/demo-tour.txt"
  (cd "$out" && xvfb-run -a -s '-screen 0 1920x1080x24' "${app[@]}" --size 1280x720 \
     --script "$work/demo-tour.txt")
  # One screenshot in Spanish, from a start of its own with a fresh data folder. gettext reads
  # LANGUAGE only in a locale other than C, hence the C.UTF-8 beside it.
  (cd "$out" && LANGUAGE=es LC_ALL=C.UTF-8 xvfb-run -a -s '-screen 0 1920x1080x24' "${run[@]}" \
     --data-dir "$work/data-es" --log "$out/app-es.log" --size 1280x720 \
     --script "$root/scripts/demo-tour-es.txt")
  echo "demo: screenshots in $out:"
  ls "$out"/*.png
fi
