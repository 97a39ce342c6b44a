/*
 * Starts the trig, input and resource services, shuts the resources down, and counts frames. Each
 * update adds one to a 64-bit counter; once at least 1000 ms have passed since the current period
 * began, the frames counted in it become the reported rate and a new period starts. The getters
 * only read this state.
 */
#include "lib/sdl/frame.h"

#include "lib/framework/debug.h"
#include "lib/framework/resource.h"
#include "lib/framework/trig.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxwindow.h"

namespace
{
uint64_t frameCount = 0;
int32_t frameRate = 0;
uint32_t secondStart = 0;
uint64_t secondStartCount = 0;
uint32_t (*frameClock)() = nullptr;

uint32_t nowMs()
{
	return frameClock ? frameClock() : uint32_t(vxGetTicks());
}
} // namespace

void frameSetClock(uint32_t (*clockMs)())
{
	frameClock = clockMs;
}

bool frameInitialise()
{
	if (!trigInitialise())
	{
		return false;
	}
	inputInitialise();
	frameCount = 0;
	frameRate = 0;
	secondStart = 0;
	secondStartCount = 0;
	return resInitialise();
}

void frameUpdate()
{
	const uint32_t now = nowMs();
	++frameCount;
	if (now >= secondStart + 1000u)
	{
		frameRate = int32_t(uint32_t(frameCount) - uint32_t(secondStartCount));
		secondStart = now;
		secondStartCount = frameCount;
	}
}

void frameShutDown()
{
	debug(LOG_NEVER, "No more resources!");
	resShutDown();
}

int frameGetFrameRate()
{
	return frameRate;
}

uint32_t frameGetFrameNumber()
{
	return uint32_t(frameCount);
}
