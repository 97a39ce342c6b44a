#!/usr/bin/env bash
# Replays what a fuzz run of a peer target kept (its new inputs and its seeds) and checks that the replay reaches
# what the run reached: an input must act alike whatever ran before it, or what the run found is not in its corpus.
# Arguments: the target, the run's log, then its corpus folders.
set -euo pipefail
target=$1
log=$2
shift 2
reached=$(grep -o 'DONE *cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || true)
if [ -z "$reached" ]; then
  echo "replay check: the run's log gives no coverage"
  exit 1
fi
replayed=$("$target" -runs=0 "$@" 2>&1 | grep -o 'INITED cov: [0-9]*' | tail -n 1 | grep -o '[0-9]*$' || true)
if [ -z "$replayed" ]; then
  echo "replay check: the replay gives no coverage"
  exit 1
fi
# A few counters depend on timing (how much of a peer's bytes one read of the host takes): 2 % may be amiss.
if (( replayed * 100 < reached * 98 )); then
  echo "replay check: the corpus reaches $replayed counters on replay, the run reached $reached"
  exit 1
fi
echo "replay check: $replayed counters on replay, $reached in the run"
