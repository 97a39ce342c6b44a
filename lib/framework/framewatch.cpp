/*
 * Logs frames that last longer than a limit, both while they hang and once they end. Each beat
 * closes the previous frame and opens the next, while a background thread wakes at intervals to
 * look for one still running. Both work on one shared Watch under its mutex, and beats are ignored
 * unless the thread has been started.
 */
#include "lib/framework/framewatch.h"

#include "lib/framework/debug.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

struct Watch
{
	std::mutex mutex;
	std::condition_variable wake;
	std::thread thread;
	bool running = false;
	std::chrono::milliseconds limit{5000};
	// The frame now running: its number, its start, whether it is watched and whether it was reported already.
	uint64_t frame = 0;
	Clock::time_point start = Clock::now();
	bool watched = false;
	bool reported = false;
};

Watch &watch()
{
	static Watch w;
	return w;
}

uint64_t milliseconds(Clock::duration d)
{
	return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

void watchLoop()
{
	Watch &w = watch();
	std::unique_lock<std::mutex> lock(w.mutex);
	while (w.running)
	{
		// With the default 5000 ms limit, a quarter is 1250 ms, capped to 1 s, so a hang is
		// reported up to about a second late.
		w.wake.wait_for(lock, std::min<std::chrono::milliseconds>(w.limit / 4, std::chrono::seconds(1)));
		if (!w.running || !w.watched || w.reported)
			continue;
		const Clock::duration taken = Clock::now() - w.start;
		if (taken < w.limit)
			continue;
		// One line per hang; the next beat clears this.
		w.reported = true;
		debug(LOG_INFO, "Frame %llu has not ended after %llu ms: the game is not drawing or answering input",
		      static_cast<unsigned long long>(w.frame), static_cast<unsigned long long>(milliseconds(taken)));
	}
}
} // namespace

void frameWatchStart(std::chrono::milliseconds limit)
{
	Watch &w = watch();
	std::lock_guard<std::mutex> lock(w.mutex);
	w.limit = std::max(limit, std::chrono::milliseconds(1));
	// When already running, only the limit changes.
	if (w.running)
		return;
	w.running = true;
	// Keeps the stale `start` from being judged before the first beat.
	w.watched = false;
	w.thread = std::thread(watchLoop);
}

void frameWatchStop()
{
	Watch &w = watch();
	{
		std::lock_guard<std::mutex> lock(w.mutex);
		if (!w.running)
			return;
		w.running = false;
	}
	w.wake.notify_all();
	// Joined with the mutex released, since the loop must retake it to see `running` cleared.
	w.thread.join();
}

void frameWatchBeat(bool watched)
{
	Watch &w = watch();
	const Clock::time_point now = Clock::now();
	std::lock_guard<std::mutex> lock(w.mutex);
	if (!w.running)
		return;
	const Clock::duration taken = now - w.start;
	if (w.watched && taken >= w.limit)
		debug(LOG_INFO, "Frame %llu took %llu ms", static_cast<unsigned long long>(w.frame),
		      static_cast<unsigned long long>(milliseconds(taken)));
	++w.frame;
	w.start = now;
	w.watched = watched;
	w.reported = false;
}
