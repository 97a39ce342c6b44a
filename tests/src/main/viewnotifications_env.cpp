// The game's tests run with the world view and the interface subscribed to what the simulation tells them, game
// control's hooks installed and the trigonometry tables built, as the program's start-up does; the simulation's own
// test program runs without the first two.
#include "lib/framework/trig.h"
#include "src/main/controlhooks.h"
#include "src/main/viewhooks.h"
#include "src/main/viewnotifications.h"

#include <gtest/gtest.h>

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
	}
};

[[maybe_unused]] const ::testing::Environment *const viewNotificationsEnvironment =
    ::testing::AddGlobalTestEnvironment(new ViewNotificationsEnvironment);
} // namespace
