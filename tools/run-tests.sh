#!/usr/bin/env bash
# Runs every test through CTest; tests that need a display get a virtual X server.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
export SDL_AUDIO_DRIVER=${SDL_AUDIO_DRIVER:-dummy}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
# The whole-game tests write about half a gigabyte of sync log per game; a roomy memory-backed folder keeps
# them from waiting on the disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ "$(df -Pk /dev/shm | awk 'NR==2 {print $4}')" -gt 8000000 ]; then
  export TMPDIR=$(mktemp -d /dev/shm/vx-tests.XXXXXX)
  trap 'rm -rf "$TMPDIR"' EXIT
fi
# Without a display, the script runs itself again inside a virtual X server whose screen holds the largest window
# the window tests play in (1920 x 1080).
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1920x1200x24" "$(readlink -f "$0")" "$build" "$jobs"
  exit
fi
cd "$build"
# Multi-process and window tests keep to wall-clock limits; on a loaded machine one of them can miss a limit once.
# A failed test runs once more (its first failure stays in the output); a test that fails twice fails the run.
# The games played whole in windows (label whole-play) come after the rest, two at a time and beside nothing else.
status=0
ctest --output-on-failure --repeat until-pass:2 -j "$jobs" -LE whole-play || status=$?
ctest --output-on-failure --repeat until-pass:2 -j "$(( jobs < 2 ? 1 : 2 ))" -L whole-play || status=$?
exit "$status"
