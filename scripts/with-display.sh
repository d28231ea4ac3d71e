#!/usr/bin/env bash
# Runs a command with a display: the session's own, or else a virtual one under xvfb-run. The
# choice is made when the command runs, so a `make test` on a fresh machine sees the xvfb-run that
# its own `make deps` step has just installed.
set -euo pipefail
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$@"
fi
if command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s '-screen 0 1920x1080x24' "$@"
fi
echo "with-display: no display and no xvfb-run (make deps installs it); tests that need a display will fail" >&2
exec "$@"
