/*
 * A single authority is created and trusted before request handling starts, and is freed only
 * after the request thread has stopped. Results reach a test when it polls SDL events and passes
 * each to the task runner.
 */
#include "onlinesuite.h"

#include "lib/online/urlrequest.h"
#include "lib/sdl/vxthreads.h"

#include <SDL3/SDL.h>

#include <chrono>
#include <thread>

TestCertificateAuthority *OnlineSuite::authority = nullptr;

void OnlineSuite::SetUpTestSuite()
{
	authority = new TestCertificateAuthority();
	trustTestAuthority(*authority);
	urlRequestInit();
}

void OnlineSuite::TearDownTestSuite()
{
	stopUrlRequestThread();
	delete authority;
	authority = nullptr;
}

void OnlineSuite::SetUp()
{
	ASSERT_TRUE(authority && authority->ok());
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
}

void runMainThreadTasks()
{
	SDL_Event event;
	while (SDL_PollEvent(&event))
		vxRunMainThreadTask(event);
}

bool pumpMainThreadTasksUntil(const std::function<bool()> &done, int seconds)
{
	auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	while (!done() && std::chrono::steady_clock::now() < until)
	{
		runMainThreadTasks();
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	// Asked once more so that a result delivered by the last pass counts even past the deadline.
	return done();
}
