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
tools=$(dirname "$(readlink -f "$0")")
cd "$build"
# Each GoogleTest program runs whole first, all its tests in one process in an order shuffled from the commit
# (tools/run-whole-programs.py): a test that passes only alone hides state the game does not reset between games.
# CTest then runs, a process each, what the whole runs leave out (the tests still listed there as failing after
# others, the few that need a fresh process by their nature, the checks that are not GoogleTest programs').
# A test fails the run the first time it fails: a game that parts its peers, a race at a game's end, shows once
# in many runs, and a second run would hide it. Only the tests whose verdict hangs on this machine's speed run once
# more after a failure (its first failure stays in the output): those labelled machine-timed (wall-clock bounds of
# the programs, the window tests' software-drawn frames; see vx_machine_timed_tests) and the games played whole in
# windows (label whole-play), which come after the rest, two at a time and beside nothing else.
# The whole runs shuffle from one fixed seed here, so a commit's verdict does not hang on its hash; the script run
# by hand shuffles from the commit, and any seed repeats an order.
status=0
VX_WHOLE_SEED=${VX_WHOLE_SEED:-11} python3 "$tools/run-whole-programs.py" --and-the-rest . "$jobs" || status=$?
ctest --output-on-failure --repeat until-pass:2 -j "$(( jobs < 2 ? 1 : 2 ))" -L whole-play || status=$?
exit "$status"
