// The game's tests run with the world view and the interface subscribed to what the simulation tells them, and game
// control's hooks installed, as the program's start-up does; the simulation's own test program runs without.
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
	}
};

[[maybe_unused]] const ::testing::Environment *const viewNotificationsEnvironment =
    ::testing::AddGlobalTestEnvironment(new ViewNotificationsEnvironment);
} // namespace
