#!/usr/bin/env bash
# Plays one four-player skirmish headless several times and reports how fast it ran: game time over wall time and
# milliseconds per game tick, as the median (with the minimum and maximum) of the runs, the most units alive at once,
# and the load average beside it, since the figures mean little on a busy machine.
#
# Every run plays the same game: the game seeds itself from the time of day, so by default it runs on the fixed
# clock the whole-game tests use (it starts at one moment and moves a millisecond at every reading). The tick figures
# cover only the span between the first and the last game state table the game prints, timed on the real clock as
# each table arrives, so start-up, loading and shutting down stay out of them; the whole run's wall time is shown
# apart.
#
# Usage: bench/skirmish/run.sh [-n runs] [-m game minutes] [-t wall limit per run, s] [-c cpu list] [-j threads]
#                              [-r] [build dir] [settings file]
#   -n  runs to take the median of (default 5)
#   -m  game minutes each run plays (default 60; the game plays at least 30)
#   -t  wall-clock limit of one run in seconds (default 900)
#   -c  pin each run to these processors (taskset list, e.g. 0,1)
#   -j  threads the game's tick runs on (default: the game's own choice, one per processor it may use)
#   -r  run on the real clock: every run is another game (the old behaviour, for comparing with earlier figures)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=5 minutes=60 limit=900 cpus="" threads="" realclock=0
while getopts "n:m:t:c:j:r" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    m) minutes=$OPTARG ;;
    t) limit=$OPTARG ;;
    c) cpus=$OPTARG ;;
    j) threads=$OPTARG ;;
    r) realclock=1 ;;
    *) sed -n '/^# Usage/,/^set /p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=${1:-$root/build}
settings=${2:-crossroads.json}
[[ $runs =~ ^[1-9][0-9]*$ && $minutes =~ ^[1-9][0-9]*$ && $limit =~ ^[1-9][0-9]*$ ]] ||
  { echo "runs, minutes and limit must be positive whole numbers" >&2; exit 2; }
[[ -z $threads || $threads =~ ^[1-9][0-9]*$ ]] || { echo "threads must be a positive whole number" >&2; exit 2; }
bin=$build/bin/vexmoor
[[ -x $bin ]] || { echo "no game program at $bin" >&2; exit 2; }
prefix=(timeout -s KILL "$limit")
[[ -n $cpus ]] && prefix+=(taskset -c "$cpus")
if [[ $realclock == 0 ]]; then
  command -v faketime >/dev/null || { echo "the fixed clock needs faketime (or run with -r)" >&2; exit 2; }
  prefix+=(faketime -f '@2026-01-01 00:00:00 i0.001')
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prefixes each game state table's first line with the real time it arrived at (the game flushes every table).
stamp() {
  local line
  while IFS= read -r line; do
    if [[ $line == "Game State ["* ]]; then printf '%s %s\n' "$EPOCHREALTIME" "$line"; else printf '%s\n' "$line"; fi
  done
}

# One run's figures on one line: ticks-span wall seconds, game seconds, times real time, ms per tick, whole wall
# seconds, peak units, exit code; and the last table (for telling whether the runs played the same game).
figures() {
  awk -v wall_s="$2" -v code="$3" '
    /Autogame completed successfully!/ { ending = 1 }
    / Game State \[gameTime: / {
      if (rows && units > peak) peak = units
      t = $0; sub(/.*gameTime: /, "", t); sub(/\].*/, "", t)
      if (!tables) { firstWall = $1; firstGame = t + 0 }
      lastWall = $1; lastGame = t + 0; tables++; units = 0; rows = 1
      next
    }
    rows && /^ *[0-9]+ \|/ { split($0, f, "|"); units += f[6] + 0 }
    END {
      if (rows && units > peak) peak = units
      span = lastWall - firstWall; game = (lastGame - firstGame) / 1000
      if (tables < 2 || span <= 0) { printf "0 0 0 0 %.2f %d %d\n", wall_s, peak, code; exit }
      printf "%.3f %.1f %.1f %.4f %.2f %d %d\n", span, game, game / span, span * 1000 / (game * 10), wall_s, peak, code
    }' "$1"
}

echo "settings: $settings, $minutes game minutes, $runs run(s), $([[ $realclock == 1 ]] && echo "real clock" || echo "fixed clock")${cpus:+, processors $cpus}"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 1; i <= runs; i++)); do
  config=$work/config$i
  mkdir -p "$config"
  start=$EPOCHREALTIME
  set +e
  "${prefix[@]}" "$bin" --configdir="$config" --datadir="$root/data" --headless --autogame --skirmish="$settings" \
    --nosound --gametimelimit="$minutes" ${threads:+--threads="$threads"} 2>"$work/err$i.txt" | stamp >"$work/out$i.txt"
  code=${PIPESTATUS[0]}
  set -e
  wall=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f", b - a }')
  read -r span game speed mspt whole peak code < <(figures "$work/out$i.txt" "$wall" "$code")
  # The last table, without its arrival time, identifies the game's end.
  ending=$(awk '/ Game State \[gameTime: /{ block = "" } { block = block $0 "\n" } END { printf "%s", block }' \
    "$work/out$i.txt" | sed 's/^[0-9.]* Game State/Game State/' | md5sum | cut -c1-12)
  # The threads the game's tick ran on, as the game's log tells them.
  # A program that wrote no log (an older build, a stand-in) leaves the count unknown rather than ending the run.
  threadsRun=$(cat "$config"/logs/VXlog-*.txt 2>/dev/null | sed -n 's/.*tick runs on \([0-9]*\) thread.*/\1/p' | head -n 1 || true)
  printf 'run %d: %.0fx real time, %.3f ms per tick over %.1f game s in %.2f s (whole run %.2f s), peak %d units, %s thread(s), exit %d, end %s, load %s\n' \
    "$i" "$speed" "$mspt" "$game" "$span" "$whole" "$peak" "${threadsRun:-?}" "$code" "$ending" "$(cut -d' ' -f1 /proc/loadavg)"
  echo "$speed $mspt $ending $code" >>"$work/all.txt"
  if [[ $code != 0 ]]; then
    echo "run $i failed; the last lines of its log:" >&2
    tail -5 "$work/err$i.txt" >&2
  fi
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
# Median, minimum and maximum of each figure (the middle run of an odd count; the mean of the two middle ones else).
summary() {
  sort -g | awk -v what="$1" -v fmt="$2" '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%s: median " fmt ", min " fmt ", max " fmt "\n", what, m, v[1], v[NR] }'
}
cut -d' ' -f1 "$work/all.txt" | summary "times real time" "%.0fx"
cut -d' ' -f2 "$work/all.txt" | summary "ms per tick" "%.3f"
games=$(cut -d' ' -f3 "$work/all.txt" | sort -u | wc -l)
if [[ $realclock == 0 && $games != 1 ]]; then
  echo "the runs ended differently ($games different last tables): the figures compare different games"
fi
failed=$(awk '$4 != 0' "$work/all.txt" | wc -l)
[[ $failed == 0 ]] || { echo "$failed run(s) did not end cleanly"; exit 1; }
