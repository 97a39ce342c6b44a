#!/usr/bin/env bash
# Starts the game on the bundled data: in a window where there is a display; otherwise it plays a headless skirmish
# between computer players to its end and says how it went and who won.
# Usage: tools/run-game.sh <vexmoor binary> [settings file under data/mp/tests/, default duel.json] [more options]
# The rules end the game after two hours of game time at the latest (later options override the limit).
set -euo pipefail
bin=$1
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" --datadir="$root/data" "$@"
fi
settings=duel.json
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
  settings=$1
  shift
fi
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
echo "Playing the skirmish $settings headless (computer players only)..."
set +e
timeout -s KILL "${VX_RUN_LIMIT:-900}" "$bin" --configdir="$config" --datadir="$root/data" --headless --autogame \
  --skirmish="$settings" --nosound --gametimelimit=120 --gamelog-output=log --gamelog-outputkey=playerindex "$@" >"$config/out.txt" 2>&1
code=$?
set -e
# The last game state table shows how the game stood at its end.
awk '/^Game State/ { table = "" } { table = table $0 "\n" } END { printf "%s", table }' "$config/out.txt" |
  grep -v '^\(info\|warning\|error\)' || true
report=$(grep -h -o '__REPORTextended__.*__ENDREPORTextended__' "$config"/logs/gamelog_*.log 2>/dev/null | tail -1 || true)
if [ "$code" -ne 0 ] || [ -z "$report" ]; then
  echo "The game did not finish (exit code $code). Last lines of its log:"
  grep -E '^(error|fatal)' "$config/out.txt" | tail -20 || tail -20 "$config/out.txt"
  exit 1
fi
# Player objects keep their keys in byte order: "index" comes before "usertype". The report names only the
# players who sit at a slot, so a computer player's name comes from the last game state table.
table=$(awk '/^Game State/ { table = "" } { table = table $0 "\n" } END { printf "%s", table }' "$config/out.txt")
winners=""
for index in $(echo "$report" | grep -o '"index":[0-9]*[^{}]*"usertype":"winner"' | sed 's/^"index":\([0-9]*\).*/\1/'); do
  name=$(echo "$table" | awk -F'|' -v i="$index" '$1 + 0 == i && $1 ~ /^ *[0-9]+ *$/ { gsub(/^ +| +$/, "", $2); print $2; exit }')
  winners="${winners:+$winners, }player $index${name:+ $name}"
done
gametime=$(echo "$report" | grep -o '"gameTime":[0-9]*' | head -1 | cut -d: -f2)
echo "Game over after $((gametime / 1000)) s of game time. Winner: ${winners:-none recorded}"
