// Between phases each worker spins a little on its own offer and then sleeps on a semaphore of its own; a phase offers
// itself to the workers it needs (posting the semaphores of those asleep), every lane (the caller's too) takes items
// from one counter, the caller takes back the offers no worker took by the time the items ran out, and the last
// worker to finish lets the caller go (posting the done semaphore only when the caller has given up spinning).
#include "lib/sdl/vxworkers.h"

#include "lib/framework/debug.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sdl/vxwindow.h"

#include <algorithm>
#include <atomic>
#include <memory>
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
	// The woken workers that have not finished their share yet.
	std::atomic<size_t> pending{0};
};

// A worker spins this many pauses after a phase before it sleeps, so that the next phase of the same tick finds it
// awake; the caller spins as long for the last worker before it sleeps on the done semaphore. Waking a sleeping
// thread and being woken costs tens of microseconds, more than a short phase. A pause takes 10 to 40 ns on current
// processors, so the spin lasts some 20 to 80 microseconds. Counted, not timed: a clock read costs more than a pause,
// and the fixed clock of the benchmarks and tests moves on at every read.
constexpr unsigned SPIN_TURNS = 2048;

// Each worker on a cache line of its own: the caller writes every worker's phase number, each worker reads its own.
struct alignas(64) Worker
{
	unsigned lane = 0;
	VX_SEMAPHORE *wake = nullptr;
	VX_THREAD *thread = nullptr;
	// The number of the phase offered to the worker, 0 when none is: the worker takes the offer (setting it to 0) and
	// runs the phase, or the caller takes it back once the items have run out without it.
	std::atomic<uint64_t> offer{0};
	// Set by the worker before it sleeps on its semaphore; whoever clears it (the caller handing out a phase, or the
	// worker finding a phase after all) decides whether the semaphore is posted.
	std::atomic<bool> sleeping{false};
};

std::vector<std::unique_ptr<Worker>> workers;
VX_SEMAPHORE *doneSemaphore = nullptr;
std::atomic<bool> callerSleeping{false};
Phase phase;
uint64_t phasesHanded = 0;
std::atomic<bool> quitting{false};
bool inPhase = false;

inline void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
	__builtin_ia32_pause();
#endif
}

// Spins until ready() holds or the spin has run out; answers whether it holds.
template <typename Ready> bool spinUntil(Ready &&ready)
{
	for (unsigned turn = 0; turn < SPIN_TURNS; ++turn)
	{
		if (ready())
		{
			return true;
		}
		spinPause();
	}
	return ready();
}

// Sleeps on the semaphore unless ready() holds once the sleeping flag is up. Both sides write their own word and then
// read the other's, in one order for every thread, so either the sleeper sees the news or the other side sees the
// flag and posts the semaphore.
template <typename Ready> void sleepUnless(std::atomic<bool> &sleepingFlag, VX_SEMAPHORE *semaphore, Ready &&ready)
{
	sleepingFlag.store(true);
	if (ready() && sleepingFlag.exchange(false))
	{
		return; // nobody saw the flag, so nobody posts
	}
	vxWaitSemaphore(semaphore); // posted already, or about to be
}

// Wakes the sleeper of this flag, if it sleeps: after the news is written.
void wakeIfSleeping(std::atomic<bool> &sleepingFlag, VX_SEMAPHORE *semaphore)
{
	if (sleepingFlag.exchange(false))
	{
		vxPostSemaphore(semaphore);
	}
}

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
	Worker &self = *static_cast<Worker *>(data);
	vxWorkerLaneOfThread = self.lane;
	for (;;)
	{
		const auto offered = [&] { return self.offer.load() != 0; };
		if (!spinUntil(offered))
		{
			sleepUnless(self.sleeping, self.wake, offered);
		}
		if (quitting.load())
		{
			return 0;
		}
		if (self.offer.exchange(0) == 0)
		{
			continue; // taken back: the other lanes ran every item before this one woke
		}
		takeItems(self.lane);
		if (phase.pending.fetch_sub(1) == 1)
		{
			wakeIfSleeping(callerSleeping, doneSemaphore);
		}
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
	phasesHanded = 0;
	for (unsigned lane = 1; lane < lanes; ++lane)
	{
		// Each record stays where it was made: its worker holds its address.
		Worker &w = *workers.emplace_back(std::make_unique<Worker>());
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
	quitting.store(true);
	for (auto &w : workers)
	{
		w->offer.store(1);
		wakeIfSleeping(w->sleeping, w->wake);
	}
	for (auto &w : workers)
	{
		vxJoinThread(w->thread);
		vxDestroySemaphore(w->wake);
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
	phase.pending.store(woken);
	++phasesHanded;
	for (size_t i = 0; i < woken; ++i)
	{
		workers[i]->offer.store(phasesHanded);
		wakeIfSleeping(workers[i]->sleeping, workers[i]->wake);
	}
	takeItems(0);
	// The items have run out: a worker still asleep, or not yet come round to the offer, is not waited for.
	for (size_t i = 0; i < woken; ++i)
	{
		if (workers[i]->offer.exchange(0) != 0)
		{
			phase.pending.fetch_sub(1);
		}
	}
	const auto allDone = [] { return phase.pending.load() == 0; };
	if (!spinUntil(allDone))
	{
		sleepUnless(callerSleeping, doneSemaphore, allDone);
	}
	phase.work = nullptr;
	inPhase = false;
}
