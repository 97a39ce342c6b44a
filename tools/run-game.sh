#!/usr/bin/env bash
# Starts the game on the bundled data: in a window where there is a display, headless otherwise.
set -euo pipefail
bin=$1
shift || true
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
exec "$bin" --headless --autogame "$@"
