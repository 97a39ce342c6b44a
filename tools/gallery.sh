#!/usr/bin/env bash
# Draws the gallery of the bundled game art in a real window (OpenGL under a virtual screen where there is no
# display): every body on every propulsion with every weapon and turret, every structure and feature, each alone and
# each group side by side with a battle's effects, and keeps the frames as PNG files.
# Usage: tools/gallery.sh [build dir] [output folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$root/build/gallery}
mkdir -p "$out"
export VX_SCENE_SHOTS=$out SDL_AUDIO_DRIVER=dummy ALSOFT_DRIVERS=null
run=("$build/bin/vx_game_tests" --gtest_filter='Gallery.*')
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
else
  "${run[@]}"
fi
echo "gallery frames in $out:"
ls "$out"
