#!/usr/bin/env bash
# The renderer benchmarks and the world view benchmark in one run: the scene frame's CPU time on the null backend
# and its frame time on the OpenGL and Vulkan drivers (one backend per process).
# Usage: bench/scene/run.sh [build dir]. Needs a display for OpenGL (run under xvfb-run -a otherwise).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
echo "cores: $(nproc), LP_NUM_THREADS=${LP_NUM_THREADS:-unset}"
"$build/bench/bench_renderer" --benchmark_filter='BM_TexturedQuads/[12]|BM_ScreenOfText|BM_InstancedModels'
"$build/bench/bench_scene" --benchmark_filter='BM_SceneFrame/0/'
"$build/bench/bench_scene" --benchmark_filter='BM_SceneFrame/1/'
"$build/bench/bench_scene" --benchmark_filter='BM_SceneFrame/2/'
