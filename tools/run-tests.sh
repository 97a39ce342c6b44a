#!/usr/bin/env bash
# Runs every test through CTest; tests that need a display get a virtual X server.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
export SDL_AUDIO_DRIVER=${SDL_AUDIO_DRIVER:-dummy}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
cd "$build"
# The whole-game tests write about half a gigabyte of sync log per game; a roomy memory-backed folder keeps
# them from waiting on the disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ "$(df -Pk /dev/shm | awk 'NR==2 {print $4}')" -gt 8000000 ]; then
  export TMPDIR=$(mktemp -d /dev/shm/vx-tests.XXXXXX)
  trap 'rm -rf "$TMPDIR"' EXIT
fi
# Multi-process and window tests keep to wall-clock limits; on a loaded machine one of them can miss a limit once.
# A failed test runs once more (its first failure stays in the output); a test that fails twice fails the run.
# The games played whole in windows (label whole-play) come after the rest, two at a time and beside nothing else.
# The virtual screen holds the largest window the window tests play in (1920 x 1080).
plays=$(( jobs < 2 ? 1 : 2 ))
run_ctest() {
  ctest --output-on-failure --repeat until-pass:2 "$@"
}
run_suite() {
  local status=0
  run_ctest -j "$jobs" -LE whole-play || status=$?
  run_ctest -j "$plays" -L whole-play || status=$?
  return "$status"
}
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  export -f run_ctest run_suite
  export jobs plays
  xvfb-run -a -s "-screen 0 1920x1200x24" bash -c run_suite
  exit
fi
run_suite
