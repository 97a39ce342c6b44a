#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 14 and runs each one briefly.
# With --build-only first, it configures and builds them and runs none.
set -euo pipefail
build_only=0
if [ "${1:-}" = --build-only ]; then
  build_only=1
  shift
fi
dir=${1:-build-fuzz}
jobs=${2:-$(nproc)}
seconds=${3:-5}
shift $(( $# < 3 ? $# : 3 ))
# Further arguments are CMake settings for a tree this script configures.
if ! ls fuzz/*.cmake >/dev/null 2>&1; then
  exit 0
fi
if [ ! -f "$dir/build.ninja" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DVX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
cmake --build "$dir" -j "$jobs" --target fuzzers
[ "$build_only" = 1 ] && exit 0
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# Leaks inside system libraries the targets call are listed there, and only those are let pass.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/fuzz/lsan.supp:print_suppressions=0}
# Each target runs for a fixed wall-clock time on one core, so up to <jobs> of them run at once; a failed
# target's last output lines are shown, in the targets' order, once all have run.
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
run_target() {
  local f=$1 name=$2 corpus seeds
  corpus=$(mktemp -d)
  seeds="fuzz/corpus/$name"
  local args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  # Crash and slow-input files go beside the build, never into the source tree.
  mkdir -p "$dir/artifacts/$name"
  if ! "$f" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$dir/artifacts/$name/" "${args[@]}" >"$results/$name.log" 2>&1; then
    touch "$results/$name.failed"
  # A target may check what its run left: fuzz/<name>.check gets the target, the run's log and the corpus folders.
  elif [ -x "fuzz/$name.check" ] && ! "fuzz/$name.check" "$f" "$results/$name.log" "${args[@]}" >>"$results/$name.log" 2>&1; then
    touch "$results/$name.failed"
  fi
  rm -rf "$corpus"
}
names=()
running=0
for f in "$dir"/fuzzers/*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "fuzz: $name for ${seconds}s"
  run_target "$f" "$name" &
  running=$((running + 1))
  names+=("$name")
done
wait
status=0
for name in "${names[@]}"; do
  if [ -f "$results/$name.failed" ]; then
    echo "fuzz: $name failed"
    tail -n 40 "$results/$name.log"
    status=1
  fi
done
exit $status
