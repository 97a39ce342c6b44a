// Each worker sleeps on a semaphore of its own between phases; a phase wakes them all, every lane (the caller's too)
// takes items from one counter, and each worker posts the done semaphore once the counter has run out.
#include "lib/sdl/vxworkers.h"

#include "lib/framework/debug.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sdl/vxwindow.h"

#include <algorithm>
#include <atomic>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace
{
struct Phase
{
	const std::function<void(size_t, unsigned)> *work = nullptr;
	size_t count = 0;
	std::atomic<size_t> next{0};
};

struct Worker
{
	unsigned lane = 0;
	VX_SEMAPHORE *wake = nullptr;
	VX_THREAD *thread = nullptr;
};

std::vector<Worker> workers;
VX_SEMAPHORE *doneSemaphore = nullptr;
Phase phase;
std::atomic<bool> quitting{false};
bool inPhase = false;

void takeItems(unsigned lane)
{
	const auto &work = *phase.work;
	for (size_t item = phase.next.fetch_add(1, std::memory_order_relaxed); item < phase.count;
	     item = phase.next.fetch_add(1, std::memory_order_relaxed))
	{
		work(item, lane);
	}
}

int workerMain(void *data)
{
	const Worker &self = *static_cast<const Worker *>(data);
	vxWorkerLaneOfThread = self.lane;
	for (;;)
	{
		vxWaitSemaphore(self.wake);
		if (quitting.load(std::memory_order_acquire))
		{
			return 0;
		}
		takeItems(self.lane);
		vxPostSemaphore(doneSemaphore);
	}
}
} // namespace

unsigned vxWorkerLanesOfMachine()
{
	int processors = vxGetLogicalCPUCount();
#ifdef __linux__
	// The processors this process may run on: a process pinned to some of them has only those.
	cpu_set_t allowed;
	CPU_ZERO(&allowed);
	if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
	{
		processors = std::min(processors, CPU_COUNT(&allowed));
	}
#endif
	return unsigned(std::clamp(processors, 1, int(VX_MAX_WORKER_LANES)));
}

bool vxWorkersStart(unsigned lanes)
{
	vxWorkersStop();
	lanes = std::clamp(lanes, 1u, VX_MAX_WORKER_LANES);
	if (lanes == 1)
	{
		return true;
	}
	doneSemaphore = vxCreateSemaphore(0);
	if (doneSemaphore == nullptr)
	{
		debug(LOG_ERROR, "Could not make the workers' semaphore; every phase runs on the main thread");
		return false;
	}
	quitting = false;
	// Reserved whole first: each worker holds the address of its record.
	workers.reserve(lanes - 1);
	for (unsigned lane = 1; lane < lanes; ++lane)
	{
		Worker &w = workers.emplace_back();
		w.lane = lane;
		w.wake = vxCreateSemaphore(0);
		w.thread = w.wake != nullptr ? vxCreateThread(workerMain, &w, "vxWorker") : nullptr;
		if (w.thread == nullptr)
		{
			if (w.wake != nullptr)
			{
				vxDestroySemaphore(w.wake);
			}
			workers.pop_back();
			debug(LOG_ERROR, "Could not start worker %u of %u; running on %u lanes", lane, lanes - 1, lane);
			return false;
		}
	}
	return true;
}

void vxWorkersStop()
{
	quitting.store(true, std::memory_order_release);
	for (Worker &w : workers)
	{
		vxPostSemaphore(w.wake);
	}
	for (Worker &w : workers)
	{
		vxJoinThread(w.thread);
		vxDestroySemaphore(w.wake);
	}
	workers.clear();
	if (doneSemaphore != nullptr)
	{
		vxDestroySemaphore(doneSemaphore);
		doneSemaphore = nullptr;
	}
	quitting = false;
}

unsigned vxWorkerLanes()
{
	return unsigned(workers.size()) + 1;
}

void vxParallelFor(size_t count, const std::function<void(size_t item, unsigned lane)> &work)
{
	ASSERT_OR_RETURN(, !inPhase && vxWorkerLane() == 0, "A phase started inside a phase or on a worker");
	if (workers.empty() || count <= 1)
	{
		for (size_t item = 0; item < count; ++item)
		{
			work(item, 0);
		}
		return;
	}
	inPhase = true;
	phase.work = &work;
	phase.count = count;
	phase.next.store(0, std::memory_order_relaxed);
	// Only as many workers as there are items beyond the caller's first are woken.
	const size_t woken = std::min(workers.size(), count - 1);
	for (size_t i = 0; i < woken; ++i)
	{
		vxPostSemaphore(workers[i].wake);
	}
	takeItems(0);
	for (size_t i = 0; i < woken; ++i)
	{
		vxWaitSemaphore(doneSemaphore);
	}
	phase.work = nullptr;
	inPhase = false;
}
