// The property providers: only their fixed names are known, platform-only names are known and empty,
// the container and environment-name facts follow the process environment, and a chain asks in order.
#include "src/services/propertyproviders.h"

#include "lib/online/activitydb.h"
#include "src/services/activity.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <set>

extern char **environ;

namespace
{
// Collects the parts in a set, so their order and any repeats don't matter to the comparison.
// "HOME=LANG" is cut at 4 and then at the end, 9, after which start is 10 and the loop stops. A
// trailing separator or an empty text would add an empty part.
std::set<std::string> split(const std::string &text, char separator)
{
	std::set<std::string> parts;
	size_t start = 0;
	while (start <= text.size())
	{
		size_t end = text.find(separator, start);
		if (end == std::string::npos)
			end = text.size();
		parts.insert(text.substr(start, end - start));
		start = end + 1;
	}
	return parts;
}
} // namespace

TEST(PropertyProviders, OnlyTheirOwnNamesAreKnownAndRulesSeeThem)
{
	auto build = std::make_shared<BuildPropertyProvider>();
	auto environment = std::make_shared<EnvironmentPropertyProvider>();
	// The null entry stands between the two real providers, so the rules on environment names
	// below pass only if the chain steps over it.
	CombinedPropertyProvider both({build, nullptr, environment});
	struct Case
	{
		const char *rule;
		bool result;
	};
	// A rule on an unknown name is false, whatever its pattern. The Windows and Emscripten names
	// are known but empty here, so "^$" matches them while "." does not.
	const Case cases[] = {
	    {R"(platform =~ ".")", false}, // names are matched with their case
	    {R"(PATH =~ ".")", false},     // no arbitrary environment variables
	    {R"(WIN_PACKAGE_FULLNAME =~ "^$")", true},
	    {R"(WIN_LOADEDMODULES =~ "^$" && EMSCRIPTEN_WINDOW_URL =~ "^$")", true},
	    {R"(WIN_INSTALLED_BINARIES =~ ".")", false},
	    {R"(GIT_SHORT_HASH =~ "^([0-9a-f]{7})?$")", true},
	    {R"(VERSION_STRING =~ "^[0-9]+\.[0-9]+")", true},
	    {R"(COMPILE_DATE =~ "^[0-9]{4}-[0-9]{2}-[0-9]{2}$")", true},
	    {R"(SYSTEM_RAM =~ "^[0-9]+$")", true},
	};
	for (const Case &c : cases)
		EXPECT_EQ(PropertyMatcher::evaluateConditionString(c.rule, both), c.result) << c.rule;

	std::string value = "untouched";
	EXPECT_FALSE(build->getPropertyValue("SYSTEM_RAM", value)); // an environment name: not the build's
	// A provider that doesn't know a name must leave the output as it was, so that a chain can
	// hand the same string on to the next one.
	EXPECT_EQ(value, "untouched");
	EXPECT_FALSE(CombinedPropertyProvider({}).getPropertyValue("PLATFORM", value));
}

TEST(PropertyProviders, TheContainerAndVariableNamesFollowTheEnvironment)
{
	EnvironmentPropertyProvider provider;
	using P = EnvironmentPropertyProvider::EnvironmentProperty;
	char home[] = "HOME=/home/player";
	char lang[] = "LANG=C";
	char nameless[] = "=hidden";
	char noValue[] = "NOEQUALS";
	char snap[] = "SNAP=/snap/x";
	char snapName[] = "SNAP_NAME=";
	char appimage[] = "APPIMAGE=/tmp/game.AppImage";
	char snapRevision[] = "SNAP_REVISION=12";
	// The array must end in a null pointer wherever environ is read. Four of the nine slots are
	// used now and two more are filled below, which still leaves three nulls at the end.
	char *entries[] = {home, lang, nameless, noValue, nullptr, nullptr, nullptr, nullptr, nullptr};
	char **saved = environ;
	// The whole process sees this array from here on. It lives on the stack, so environ has to be
	// put back before the test returns.
	environ = entries;
	const std::string names = provider.GetCurrentEnvironmentPropertyValue(P::ENV_VAR_NAMES);
	// "=hidden" has no name and "NOEQUALS" has no equals sign, so neither is listed. Since a name
	// can't contain '=', that sign can separate the names.
	EXPECT_EQ(split(names, '='), (std::set<std::string>{"HOME", "LANG"})) << names;
	// If flatpak is reported even with this bare environment, the process really runs in one, and
	// the other container kinds can't be checked.
	const bool flatpak = provider.GetCurrentEnvironmentPropertyValue(P::CONTAINER_TYPE) == "flatpak";
	if (!flatpak)
	{
		EXPECT_EQ(provider.GetCurrentEnvironmentPropertyValue(P::CONTAINER_TYPE), "");
		entries[2] = snap;
		entries[3] = snapName; // an empty value counts as present
		// SNAP and SNAP_NAME are set but SNAP_REVISION is not, which is not enough for a snap, so
		// the answer is the AppImage.
		entries[4] = appimage;
		EXPECT_EQ(provider.GetCurrentEnvironmentPropertyValue(P::CONTAINER_TYPE), "appimage");
		// With the third snap variable present, snap wins although APPIMAGE is still set.
		entries[5] = snapRevision;
		EXPECT_EQ(provider.GetCurrentEnvironmentPropertyValue(P::CONTAINER_TYPE), "snap");
	}
	environ = saved;
	// A number that is no enumerator gives an empty string.
	EXPECT_EQ(provider.GetCurrentEnvironmentPropertyValue(static_cast<P>(9)), "");
}

// The first-launch date is asked again while no statistics database is open, and read once it is.
TEST(PropertyProviders, TheFirstLaunchDateAppearsOnceTheDatabaseIsOpen)
{
	// Another test may have left PhysFS running. Only the test that started it may shut it down,
	// or the other's state would be lost.
	const bool ownFileSystem = !PHYSFS_isInit();
	if (ownFileSystem)
	{
		ASSERT_TRUE(PHYSFS_init(nullptr));
	}
	const std::string previousWriteDir = PHYSFS_getWriteDir() ? PHYSFS_getWriteDir() : "";
	// mkdtemp overwrites the X characters in place, so this must be a writable array and not a
	// pointer to a literal.
	char pattern[] = "/tmp/vx-firstlaunch-XXXXXX";
	const std::string dir = mkdtemp(pattern);
	ASSERT_TRUE(PHYSFS_setWriteDir(dir.c_str()));
	auto &activity = ActivityManager::instance();
	activity.shutdown();

	EnvironmentPropertyProvider provider;
	std::string value = "untouched";
	// The name is known, so the call returns true and replaces "untouched" with an empty string.
	// That empty answer must not be kept, because the same provider has to find the date further
	// down.
	EXPECT_TRUE(provider.getPropertyValue("FIRST_LAUNCH", value));
	EXPECT_EQ(value, "");
	activity.initialize();
	ASSERT_NE(activity.getActivityDatabase(), nullptr);
	EXPECT_TRUE(provider.getPropertyValue("FIRST_LAUNCH", value));
	EXPECT_EQ(value, activity.getActivityDatabase()->getFirstLaunchDate());
	EXPECT_EQ(value.size(), 10u) << value; // YYYY-MM-DD
	activity.shutdown();
	EXPECT_EQ(provider.GetCurrentEnvironmentPropertyValue(EnvironmentPropertyProvider::EnvironmentProperty::FIRST_LAUNCH),
	          value); // kept by this provider

	if (!previousWriteDir.empty())
		PHYSFS_setWriteDir(previousWriteDir.c_str());
	if (ownFileSystem)
		PHYSFS_deinit();
	std::filesystem::remove_all(dir);
}
