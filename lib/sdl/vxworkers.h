// The game's own worker threads for fork-join phases inside a tick: the calling (main) thread hands out the items of
// a phase, works on them itself, and returns when every item is done. Items may run on any lane in any order, so a
// phase reads shared state only and writes each item's own slots; the caller merges them in a fixed order.
#pragma once

#include <cstddef>
#include <functional>

// Lanes are the main thread (lane 0) and the workers (1 and up).
constexpr unsigned VX_MAX_WORKER_LANES = 16;

// The lanes the machine gives: its logical processors, 1 when it has one, at most VX_MAX_WORKER_LANES.
unsigned vxWorkerLanesOfMachine();
// Starts lanes - 1 workers named "vxWorker" (clamped to 1..VX_MAX_WORKER_LANES; 1 starts none and every phase runs
// on the calling thread). Stops the workers started before. False when a worker could not be made: the lanes
// made until then serve.
bool vxWorkersStart(unsigned lanes);
// Joins every worker; phases run on the calling thread afterwards.
void vxWorkersStop();
// The lanes phases run on now.
unsigned vxWorkerLanes();
// The lane of the calling thread: 0 outside the workers.
inline thread_local unsigned vxWorkerLaneOfThread = 0;
inline unsigned vxWorkerLane()
{
	return vxWorkerLaneOfThread;
}
// Runs work(item, lane) for every item below count, on the lanes, and returns when all are done. Not reentrant: a
// phase's work starts no phase.
void vxParallelFor(size_t count, const std::function<void(size_t item, unsigned lane)> &work);
