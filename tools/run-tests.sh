#!/usr/bin/env bash
# Runs every test through CTest; tests that need a display get a virtual X server.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
export SDL_AUDIO_DRIVER=${SDL_AUDIO_DRIVER:-dummy}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
cd "$build"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs"
fi
exec ctest --output-on-failure -j "$jobs"
