#!/usr/bin/env bash
# Plays the four-player skirmish headless and reports how fast it ran: game time over wall time, milliseconds per
# game tick (mean over the game, and the worst five-second window of the game state table), and the most units
# alive at once. Usage: bench/skirmish/run.sh [build dir] [settings file] [wall-clock limit in seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
settings=${2:-crossroads.json}
limit=${3:-900}
bin=$build/bin/vexmoor
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
out=$config/out.txt
start=$(date +%s.%N)
set +e
timeout -s KILL "$limit" "$bin" --configdir="$config" --datadir="$root/data" --headless --autogame \
  --skirmish="$settings" --nosound --gametimelimit=60 >"$out" 2>&1
code=$?
set -e
end=$(date +%s.%N)
awk -v wall_s="$(echo "$end - $start" | bc)" -v code="$code" -v settings="$settings" '
  # The table printed when the game ends closes a window shorter than five seconds.
  /Autogame completed successfully!/ { ending = 1 }
  # Each table starts with "Game State [gameTime: N]" and lists one line per computer player.
  /^Game State \[gameTime: / {
    if (rows) { if (units > peak) peak = units }
    t = $0; sub(/.*gameTime: /, "", t); sub(/\].*/, "", t); t += 0
    tables++; times[tables] = t; units = 0; rows = 1
    if (ending) { partial = tables; ending = 0 }
    next
  }
  rows && /^ *[0-9]+ \|/ { split($0, f, "|"); units += f[6] + 0 }
  END {
    if (rows && units > peak) peak = units
    last = times[tables] + 0
    ticks = last / 100
    printf "settings: %s, exit code %d\n", settings, code
    printf "game time: %.1f s, wall time: %.2f s, game time over wall time: %.0fx\n", last / 1000, wall_s, (wall_s > 0 ? last / 1000 / wall_s : 0)
    printf "ms per tick: mean %.3f", (ticks > 0 ? wall_s * 1000 / ticks : 0)
    worst = 0
    for (i = 2; i <= tables; i++) {
      if (i == partial) continue
      dt = (times[i] - times[i - 1]) / 100
      if (dt > 0) { ms = 5000 / dt; if (ms > worst) worst = ms }
    }
    printf ", worst five-second window %.3f\n", worst
    printf "units alive at peak: %d\n", peak
  }' "$out"
grep -m1 -o '__REPORTextended__.*' "$config"/logs/gamelog_*.log 2>/dev/null | head -c 300 || true
echo
