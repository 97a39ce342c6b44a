// Background threads, recursive mutexes and semaphores (thin wrappers over SDL's), and the queue
// through which any thread hands work to the main thread: each task rides in an application-defined
// event, so tasks run in order with input and window events, inside the main thread's event pump.
#pragma once

#include "lib/framework/debug.h"

#include <cstdint>
#include <functional>
#include <string>

struct SDL_Thread;
struct SDL_Mutex;
struct SDL_Semaphore;
union SDL_Event;

typedef SDL_Thread VX_THREAD;
typedef SDL_Mutex VX_MUTEX;
typedef SDL_Semaphore VX_SEMAPHORE;
typedef int (*vxThreadFunc)(void *data);

// The thread runs at once; a null name becomes "vxThread". Null when creation failed.
VX_THREAD *vxCreateThread(vxThreadFunc threadFunc, void *data, const char *name);
void vxStartThread(VX_THREAD *thread);  // nothing to do: threads start on creation
int vxJoinThread(VX_THREAD *thread);    // consumes the handle; the thread function's result
void vxDetachThread(VX_THREAD *thread); // consumes the handle
// Starts a thread that works on files (reads a cache, writes a picture) and is never detached: the
// process waits for it in vxJoinFileThreads() before it tears the file system down. False when the
// thread could not be created (nothing runs then).
bool vxStartFileThread(vxThreadFunc threadFunc, void *data, const char *name);
// Waits for every thread vxStartFileThread started, including those they start meanwhile.
void vxJoinFileThreads();
void vxDelay(uint32_t milliseconds);
void vxShortDelay();

VX_MUTEX *vxCreateMutex(); // recursive
void vxDestroyMutex(VX_MUTEX *mutex);
void vxLockMutex(VX_MUTEX *mutex);
void vxUnlockMutex(VX_MUTEX *mutex);

VX_SEMAPHORE *vxCreateSemaphore(uint32_t initialCount);
void vxDestroySemaphore(VX_SEMAPHORE *semaphore);
void vxWaitSemaphore(VX_SEMAPHORE *semaphore);
// True when the count was decremented; 0 only tries, a negative time-out waits without limit.
bool vxWaitSemaphoreTimeout(VX_SEMAPHORE *semaphore, int32_t timeoutMs);
void vxPostSemaphore(VX_SEMAPHORE *semaphore);

class VX_MAINTHREADEXEC
{
public:
	virtual ~VX_MAINTHREADEXEC() = default;
	virtual void run() = 0;
};

class VX_MAINTHREADEXECFUNC : public VX_MAINTHREADEXEC
{
public:
	explicit VX_MAINTHREADEXECFUNC(std::function<void()> func) : func(std::move(func)) {}
	void run() override { func(); }

private:
	std::function<void()> func;
};

// Takes ownership from any thread. A task that cannot be queued (event type not yet registered,
// or the queue refused it) is destroyed without running.
void vxPostToMainThread(VX_MAINTHREADEXEC *task);
// Logs the line from the main thread (for worker threads whose log lines must not interleave with the game's).
void vxPostLogToMainThread(code_part part, std::string line);
// Starts SDL's event subsystem if needed and registers the task event type once (platform start-up).
bool vxRegisterMainThreadTaskEvent();
// The registered event type, or 0xFFFFFFFF when not registered yet.
uint32_t vxMainThreadTaskEventType();
// Event pump: runs and destroys the task an event carries; false when the event is no task.
bool vxRunMainThreadTask(const SDL_Event &event);
// Destroys, without running, every task still queued (at shutdown, so none is leaked).
void vxDiscardMainThreadTasks();
