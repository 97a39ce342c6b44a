// The game's tests run with the world view and the interface subscribed to what the simulation tells them, game
// control's hooks installed and the trigonometry tables built, as the program's start-up does; the simulation's own
// test program runs without the first two. Their sound plays to OpenAL's null device unless the run names drivers.
#include "lib/framework/trig.h"
#include "src/main/controlhooks.h"
#include "src/main/viewhooks.h"
#include "src/main/viewnotifications.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class ViewNotificationsEnvironment : public ::testing::Environment
{
public:
	void SetUp() override
	{
		installViewNotifications();
		installControlHooks();
		installViewHooks();
		// The frame loop's start-up builds them; without them every turned model is drawn unturned, so a test
		// would judge frames no player sees, and judge them otherwise once an earlier test had built them.
		ASSERT_TRUE(trigInitialise());
		// A machine without a sound device (a server, a container) runs the game silent, and a test of what a
		// played sound shows (the radar's blip of an alert) would fail there. OpenAL reads its drivers once, at
		// its first call in the process, so this comes before any test starts the sound.
		setenv("ALSOFT_DRIVERS", "null", 0);
	}
};

[[maybe_unused]] const ::testing::Environment *const viewNotificationsEnvironment =
    ::testing::AddGlobalTestEnvironment(new ViewNotificationsEnvironment);
} // namespace
