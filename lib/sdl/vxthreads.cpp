// Nothing is added to SDL's thread objects; SDL's mutexes are recursive.
#include "lib/sdl/vxthreads.h"

#include "lib/framework/debug.h"
#include "lib/sdl/threadstart.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <SDL3/SDL.h>

namespace
{
// Starts and joins threads, forwards mutex and semaphore calls to SDL, and carries tasks to the
// main thread inside SDL user events. A thread's function and argument travel in a small heap
// record that the new thread frees. File threads are also listed under a mutex, so that they can
// be joined together. Tasks can be queued only after vxRegisterMainThreadTaskEvent has stored an
// event type; from then on a task belongs to its event until the pump runs it or a discard
// destroys it.
constexpr uint32_t NotRegistered = 0xFFFFFFFFu;
std::atomic<uint32_t> taskEventType{NotRegistered};
std::atomic<void (*)()> threadStartHook{nullptr};

struct ThreadStart
{
	vxThreadFunc func;
	void *data;
};

int runThread(void *start)
{
	// Copied and freed before the thread function runs, so a long-lived thread does not hold on to
	// the record.
	const ThreadStart what = *static_cast<ThreadStart *>(start);
	delete static_cast<ThreadStart *>(start);
	// The hook runs on the new thread itself, before its function. File threads pass through here
	// too.
	if (void (*hook)() = threadStartHook.load())
		hook();
	return what.func(what.data);
}
} // namespace

void vxSetThreadStartHook(void (*hook)())
{
	threadStartHook = hook;
}

VX_THREAD *vxCreateThread(vxThreadFunc threadFunc, void *data, const char *name)
{
	auto *start = new ThreadStart{threadFunc, data};
	VX_THREAD *thread = SDL_CreateThread(runThread, name != nullptr ? name : "vxThread", start);
	// On success the new thread owns the record and may already have freed it; only a failed
	// creation leaves it to the caller.
	if (!thread)
		delete start;
	return thread;
}

void vxStartThread(VX_THREAD *) {}

int vxJoinThread(VX_THREAD *thread)
{
	int result = 0;
	SDL_WaitThread(thread, &result);
	return result;
}

void vxDetachThread(VX_THREAD *thread)
{
	SDL_DetachThread(thread);
}

namespace
{
struct FileThread
{
	vxThreadFunc func;
	void *data;
	std::atomic<bool> finished{false};
	SDL_Thread *thread = nullptr;
};

std::mutex fileThreadsMutex;
std::vector<std::shared_ptr<FileThread>> fileThreads;

int runFileThread(void *data)
{
	// The record stays alive until the thread is joined: the list holds it.
	auto *record = static_cast<FileThread *>(data);
	const int result = record->func(record->data);
	// Set last, so whoever sees it true waits in the join only for the thread to return.
	record->finished.store(true);
	return result;
}
} // namespace

bool vxStartFileThread(vxThreadFunc threadFunc, void *data, const char *name)
{
	auto record = std::make_shared<FileThread>();
	record->func = threadFunc;
	record->data = data;
	std::lock_guard<std::mutex> lock(fileThreadsMutex);
	// Threads that already ended are joined here, so the list stays as short as the work still running.
	for (auto it = fileThreads.begin(); it != fileThreads.end();)
	{
		if ((*it)->finished.load())
		{
			SDL_WaitThread((*it)->thread, nullptr);
			it = fileThreads.erase(it);
		}
		else
			++it;
	}
	// The thread gets the address of the heap record, which stays put when the vector grows or
	// erases entries. If creation fails, no thread holds that address and the record can go.
	record->thread = vxCreateThread(runFileThread, record.get(), name);
	if (!record->thread)
		return false;
	fileThreads.push_back(std::move(record));
	return true;
}

void vxJoinFileThreads()
{
	for (;;)
	{
		std::vector<std::shared_ptr<FileThread>> running;
		{
			std::lock_guard<std::mutex> lock(fileThreadsMutex);
			// The list is emptied under the lock but waited for outside it, so a running file
			// thread can still start another one without deadlock. The loop then finds the
			// newcomer on its next round and ends once a swap brings back nothing.
			running.swap(fileThreads);
		}
		if (running.empty())
			return;
		for (const auto &record : running)
			SDL_WaitThread(record->thread, nullptr);
	}
}

void vxDelay(uint32_t milliseconds)
{
	SDL_Delay(milliseconds);
}

void vxShortDelay()
{
	SDL_Delay(40);
}

VX_MUTEX *vxCreateMutex()
{
	return SDL_CreateMutex();
}

void vxDestroyMutex(VX_MUTEX *mutex)
{
	SDL_DestroyMutex(mutex);
}

void vxLockMutex(VX_MUTEX *mutex)
{
	SDL_LockMutex(mutex);
}

void vxUnlockMutex(VX_MUTEX *mutex)
{
	SDL_UnlockMutex(mutex);
}

VX_SEMAPHORE *vxCreateSemaphore(uint32_t initialCount)
{
	return SDL_CreateSemaphore(initialCount);
}

void vxDestroySemaphore(VX_SEMAPHORE *semaphore)
{
	SDL_DestroySemaphore(semaphore);
}

void vxWaitSemaphore(VX_SEMAPHORE *semaphore)
{
	SDL_WaitSemaphore(semaphore);
}

bool vxWaitSemaphoreTimeout(VX_SEMAPHORE *semaphore, int32_t timeoutMs)
{
	return SDL_WaitSemaphoreTimeout(semaphore, timeoutMs);
}

void vxPostSemaphore(VX_SEMAPHORE *semaphore)
{
	SDL_SignalSemaphore(semaphore);
}

void vxPostToMainThread(VX_MAINTHREADEXEC *task)
{
	const uint32_t type = taskEventType.load();
	if (type == NotRegistered)
	{
		delete task;
		return;
	}
	SDL_Event event;
	SDL_zero(event);
	event.type = type;
	event.user.code = 0;
	event.user.data1 = task;
	if (!SDL_PushEvent(&event))
	{
		delete task;
	}
}

void vxPostLogToMainThread(code_part part, std::string line)
{
	// The line is captured by copy because the task outlives this call. It is printed through
	// "%s", so percent signs in it are not read as formats.
	vxPostToMainThread(new VX_MAINTHREADEXECFUNC([part, line]() { debug(part, "%s", line.c_str()); }));
}

bool vxRegisterMainThreadTaskEvent()
{
	if (!SDL_WasInit(SDL_INIT_EVENTS) && !SDL_Init(SDL_INIT_EVENTS))
	{
		debug(LOG_ERROR, "Error: Could not initialise SDL (%s).", SDL_GetError());
		return false;
	}
	// A second call keeps the first type; a new one would orphan tasks already queued under the
	// old.
	if (taskEventType.load() != NotRegistered)
	{
		return true;
	}
	const uint32_t type = SDL_RegisterEvents(1);
	if (type == 0)
	{
		debug(LOG_ERROR, "Error: Failed to register app-defined SDL event (%s).", SDL_GetError());
		return false;
	}
	taskEventType.exchange(type);
	return true;
}

uint32_t vxMainThreadTaskEventType()
{
	return taskEventType.load();
}

void vxDiscardMainThreadTasks()
{
	const uint32_t type = taskEventType.load();
	if (type == NotRegistered || !SDL_WasInit(SDL_INIT_EVENTS))
	{
		return;
	}
	SDL_Event events[64];
	int count;
	// Takes batches until the queue has no more: 150 tasks go as 64, 64 and 22, then a count of 0
	// ends the loop.
	while ((count = SDL_PeepEvents(events, 64, SDL_GETEVENT, type, type)) > 0)
	{
		for (int i = 0; i < count; ++i)
		{
			delete static_cast<VX_MAINTHREADEXEC *>(events[i].user.data1);
		}
	}
}

bool vxRunMainThreadTask(const SDL_Event &event)
{
	const uint32_t type = taskEventType.load();
	if (type == NotRegistered || event.type != type || event.user.code != 0 || event.user.data1 == nullptr)
	{
		return false;
	}
	// The pointer is kept locally, so the task can still be deleted if running it overwrites the
	// event.
	VX_MAINTHREADEXEC *task = static_cast<VX_MAINTHREADEXEC *>(event.user.data1);
	task->run();
	delete task;
	return true;
}
