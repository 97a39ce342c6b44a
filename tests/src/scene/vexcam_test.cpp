// The tracking camera's choice of unit: a unit that dies while followed still lets an arrow key pick the nearest
// selected unit on that side of where it was last drawn.
#include "tests/src/objects/objects_fixture.h"

#include "lib/sdl/inputstate.h"
#include "src/comms/console.h"
#include "src/comms/console_local.h"
#include "src/scene/display3d.h"
#include "src/scene/vexcam.h"

#include <SDL3/SDL.h>

namespace
{
class TrackingCamera : public ObjectWorld
{
protected:
	void SetUp() override
	{
		ObjectWorld::SetUp();
		// As a level's start does: a camera an earlier game left sliding would not look for a unit to follow.
		vexCamReset();
	}
	void TearDown() override
	{
		vexCamReset();
		inputLoseFocus();
		inputNewFrame();
		ObjectWorld::TearDown();
	}
	static void pressLeftArrow()
	{
		SDL_KeyboardEvent e{};
		e.type = SDL_EVENT_KEY_DOWN;
		e.scancode = SDL_SCANCODE_LEFT;
		e.down = true;
		inputHandleKeyEvent(e);
	}
	static void drawnAt(DROID *d, int32_t x)
	{
		d->sDisplay.frameNumber = sceneFrameNumber;
		d->sDisplay.screenX = x;
		d->sDisplay.screenY = 300;
	}
};

TEST_F(TrackingCamera, AnArrowKeyPicksTheNeighbourOfAFollowedUnitThatHasJustDied)
{
	DROID *first = makeDroid(0), *second = makeDroid(0);
	first->selected = second->selected = true;
	drawnAt(first, 500);
	drawnAt(second, 500);
	setVexCamActive(true);
	vexCamUpdate();
	DROID *followed = vexCamTrackedDroid();
	ASSERT_NE(followed, nullptr);
	DROID *other = followed == first ? second : first;
	drawnAt(other, 400); // left of the followed unit
	followed->died = 1;
	pressLeftArrow();
	vexCamUpdate();
	EXPECT_EQ(vexCamState(), TRACK_FOLLOW);
	EXPECT_EQ(vexCamTrackedDroid(), other);
}

TEST_F(TrackingCamera, TakingAUnitClearsTheConsoleBeforeNamingIt)
{
	initConsoleMessages();
	addConsoleMessage("an earlier line", 0, 1, true);
	DROID *unit = makeDroid(0);
	unit->selected = true;
	setVexCamActive(true);
	vexCamUpdate();
	ASSERT_EQ(vexCamTrackedDroid(), unit);
	const ConsoleState &console = consoleState();
	EXPECT_TRUE(console.activeMessages.empty());
	EXPECT_TRUE(console.teamMessages.empty());
	EXPECT_TRUE(console.historyMessages.empty());
	ASSERT_FALSE(console.infoNotices.empty());
	EXPECT_EQ(console.infoNotices.back().text.rfind("VX/CAM  - ", 0), 0u);
	clearConsoleInfoNotices();
}
} // namespace
