// Thread wrappers over SDL and the main-thread task queue riding on SDL's event queue.
#include "lib/sdl/vxthreads.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Records whether it ran and whether it was destroyed.
struct ProbeTask : public VX_MAINTHREADEXEC
{
	ProbeTask(std::vector<std::string> &log, std::string name) : log(log), name(std::move(name)) {}
	~ProbeTask() override { log.push_back("~" + name); }
	void run() override { log.push_back(name); }
	std::vector<std::string> &log;
	std::string name;
};

// The pump's part: run every queued task event.
void pumpTasks()
{
	SDL_Event event;
	while (SDL_PollEvent(&event))
	{
		vxRunMainThreadTask(event);
	}
}
} // namespace

TEST(VxThreads, JoinReturnsTheResultAndUnnamedThreadsGetTheDefaultName)
{
	std::string seenName;
	int input = 21;
	VX_THREAD *t = vxCreateThread([](void *data) -> int { return *static_cast<int *>(data) * 2; }, &input, nullptr);
	ASSERT_NE(t, nullptr);
	seenName = SDL_GetThreadName(t);
	vxStartThread(t);
	EXPECT_EQ(vxJoinThread(t), 42);
	EXPECT_EQ(seenName, "vxThread");

	VX_THREAD *named = vxCreateThread([](void *) -> int { return -7; }, nullptr, "worker");
	EXPECT_STREQ(SDL_GetThreadName(named), "worker");
	EXPECT_EQ(vxJoinThread(named), -7);
}

TEST(VxThreads, RecursiveMutexAndSemaphores)
{
	VX_MUTEX *m = vxCreateMutex();
	ASSERT_NE(m, nullptr);
	vxLockMutex(m);
	vxLockMutex(m); // the holder may lock again
	vxUnlockMutex(m);
	vxUnlockMutex(m);

	// The lock really excludes another thread.
	struct Shared
	{
		VX_MUTEX *m;
		long counter = 0;
	} shared{m};
	auto work = [](void *p) -> int
	{
		Shared &s = *static_cast<Shared *>(p);
		for (int i = 0; i < 100000; ++i)
		{
			vxLockMutex(s.m);
			++s.counter;
			vxUnlockMutex(s.m);
		}
		return 0;
	};
	VX_THREAD *a = vxCreateThread(work, &shared, "a");
	VX_THREAD *b = vxCreateThread(work, &shared, "b");
	vxJoinThread(a);
	vxJoinThread(b);
	EXPECT_EQ(shared.counter, 200000);
	vxDestroyMutex(m);

	VX_SEMAPHORE *empty = vxCreateSemaphore(0);
	const uint64_t start = SDL_GetTicks();
	EXPECT_FALSE(vxWaitSemaphoreTimeout(empty, 0));
	EXPECT_LT(SDL_GetTicks() - start, 20u);
	EXPECT_FALSE(vxWaitSemaphoreTimeout(empty, 10));
	VX_SEMAPHORE *two = vxCreateSemaphore(2);
	EXPECT_TRUE(vxWaitSemaphoreTimeout(two, 0));
	EXPECT_EQ(SDL_GetSemaphoreValue(two), 1u);

	// A waiter is woken by a post from another thread.
	VX_THREAD *poster = vxCreateThread(
	    [](void *s) -> int
	    {
		    vxDelay(5);
		    vxPostSemaphore(static_cast<VX_SEMAPHORE *>(s));
		    return 0;
	    },
	    empty, "poster");
	vxWaitSemaphore(empty);
	EXPECT_EQ(vxJoinThread(poster), 0);
	vxDestroySemaphore(empty);
	vxDestroySemaphore(two);
}

TEST(MainThreadTasks, APostBeforeRegistrationIsDestroyedUnrun)
{
	// Registration lasts for the process, so this runs in a fresh one, whatever ran before it here.
	const std::string style = GTEST_FLAG_GET(death_test_style);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
	    {
		    std::vector<std::string> log;
		    const bool unregistered = vxMainThreadTaskEventType() == 0xFFFFFFFFu;
		    vxPostToMainThread(new ProbeTask(log, "early"));
		    std::exit(unregistered && log == std::vector<std::string>{"~early"} ? 0 : 1);
	    },
	    ::testing::ExitedWithCode(0), "");
	GTEST_FLAG_SET(death_test_style, style);
}

TEST(MainThreadTasks, DiscardDestroysQueuedTasksUnrunAndLeavesOtherEvents)
{
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	pumpTasks();
	const uint32_t otherType = SDL_RegisterEvents(1);
	ASSERT_NE(otherType, 0u);
	std::vector<std::string> log;
	vxPostToMainThread(new ProbeTask(log, "a"));
	SDL_Event other;
	SDL_zero(other);
	other.type = otherType;
	ASSERT_TRUE(SDL_PushEvent(&other));
	vxPostToMainThread(new ProbeTask(log, "b"));

	vxDiscardMainThreadTasks();
	EXPECT_EQ(log, (std::vector<std::string>{"~a", "~b"}));
	SDL_Event event;
	int others = 0, tasks = 0;
	while (SDL_PollEvent(&event))
	{
		others += event.type == otherType ? 1 : 0;
		tasks += vxRunMainThreadTask(event) ? 1 : 0;
	}
	EXPECT_EQ(others, 1);
	EXPECT_EQ(tasks, 0);

	// The queue works on afterwards.
	vxPostToMainThread(new ProbeTask(log, "c"));
	pumpTasks();
	EXPECT_EQ(log, (std::vector<std::string>{"~a", "~b", "c", "~c"}));
}

TEST(MainThreadTasks, QueueOrderAndOwnership)
{
	std::vector<std::string> log;
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	const uint32_t type = vxMainThreadTaskEventType();
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	EXPECT_EQ(vxMainThreadTaskEventType(), type); // registered once
	pumpTasks();

	vxPostToMainThread(new ProbeTask(log, "first"));
	vxPostToMainThread(new VX_MAINTHREADEXECFUNC(
	    [&]
	    {
		    log.push_back("second");
		    // Posted from inside a task: runs only after this task has returned.
		    vxPostToMainThread(new ProbeTask(log, "nested"));
		    log.push_back("second done");
	    }));
	EXPECT_TRUE(log.empty()); // never inside the posting call
	pumpTasks();
	pumpTasks(); // SDL may leave events pushed while polling to the next pump
	EXPECT_EQ(log, (std::vector<std::string>{"first", "~first", "second", "second done", "nested", "~nested"}));

	// Posts from several threads all arrive, each exactly once.
	std::atomic<int> ran{0};
	auto poster = [](void *p) -> int
	{
		for (int i = 0; i < 50; ++i)
		{
			vxPostToMainThread(new VX_MAINTHREADEXECFUNC([p] { ++*static_cast<std::atomic<int> *>(p); }));
		}
		return 0;
	};
	VX_THREAD *t1 = vxCreateThread(poster, &ran, "p1");
	VX_THREAD *t2 = vxCreateThread(poster, &ran, "p2");
	vxJoinThread(t1);
	vxJoinThread(t2);
	pumpTasks();
	EXPECT_EQ(ran.load(), 100);

	// Other user events are no tasks.
	SDL_Event other;
	SDL_zero(other);
	other.type = type;
	other.user.code = 1;
	other.user.data1 = &ran;
	EXPECT_FALSE(vxRunMainThreadTask(other));
}
