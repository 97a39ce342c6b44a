// The game's tests run with the world view and the interface subscribed to what the simulation tells them, as the
// program's start-up subscribes them; the headless simulation's own tests run without.
#include "src/main/viewnotifications.h"

#include <gtest/gtest.h>

namespace
{
class ViewNotificationsEnvironment : public ::testing::Environment
{
public:
	void SetUp() override { installViewNotifications(); }
};

[[maybe_unused]] const ::testing::Environment *const viewNotificationsEnvironment =
    ::testing::AddGlobalTestEnvironment(new ViewNotificationsEnvironment);
} // namespace
