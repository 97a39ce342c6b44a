#!/usr/bin/env bash
# `make test`: every test through CTest, then the fuzz targets briefly.
# Beside the suite, in the idle scheduling class, each header is compiled on its own (a tree configured without
# batches needs that; about three minutes of processor time), then the fuzz targets' tree (the game's code again,
# with clang and sanitizers) compiles: the suite's processes always come first, and the compilers get only the
# processor time they leave unused while they wait on windows, servers and child processes. A failed suite stops
# that work and runs no fuzz target; a header that does not compile on its own fails the run.
# Usage: tools/run-all-tests.sh <build dir> <fuzz dir> <jobs> <seconds per fuzz target> [CMake settings...]
set -euo pipefail
build=$1 fuzzdir=$2 jobs=$3 seconds=$4
shift 4

buildlog=$(mktemp)
builder=""
cleanup() {
  # The background build runs in a process group of its own: stop the whole group, compilers included.
  if [ -n "$builder" ]; then kill -TERM -- "-$builder" 2>/dev/null || true; fi
  rm -f "$buildlog"
}
trap cleanup EXIT

idle=(chrt --idle 0)
"${idle[@]}" true 2>/dev/null || idle=(nice -n 19)
set -m
"${idle[@]}" bash -c 'tools/check-headers.py "$1" "$2" && exec "${@:3}"' check "$build" "$jobs" \
  tools/run-fuzzers.sh --build-only "$fuzzdir" "$jobs" "$seconds" "$@" </dev/null >"$buildlog" 2>&1 &
builder=$!
set +m

tools/run-tests.sh "$build" "$jobs"

echo "fuzz: checking the headers and building the fuzz targets (started beside the tests)"
status=0
wait "$builder" || status=$?
builder=""
cat "$buildlog"
[ "$status" = 0 ] || exit "$status"
tools/run-fuzzers.sh "$fuzzdir" "$jobs" "$seconds" "$@"
