/*
 * Checks the version, time and launch-info helpers against literal expected results. The version
 * texts are compared with 4.7.0, so the literals have to move together with the version. The
 * launch-info tests run first on the real process and then on a fake process table that
 * walkAncestors() reaches through two lookup functions. The real-process test looks at the
 * placeholder values before it calls initialize(), so nothing earlier in the same process may
 * initialize LaunchInfo.
 */
#include "lib/framework/launchinfo.h"
#include "lib/framework/timeutil.h"
#include "lib/framework/version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <unistd.h>

TEST(Version, ParseVersionString)
{
	struct Case
	{
		const char *text;
		bool valid;
		uint16_t major, minor, revision;
		const char *suffix;
	};
	const Case cases[] = {
	    {"4.7.0", true, 4, 7, 0, ""},
	    {"4.7.0-beta1", true, 4, 7, 0, "beta1"},
	    {"v4.7.0-beta1", true, 4, 7, 0, "beta1"},
	    {"/4.7.0", true, 4, 7, 0, ""},
	    {"v/12.3.45", true, 12, 3, 45, ""},
	    {"4x7y0", true, 4, 7, 0, ""},
	    {"4.7.0-abcdefghijklmn", true, 4, 7, 0, "abcdefghijklmn"}, // 14 characters
	    {"4.7.0-abcdefghijklmno", false, 0, 0, 0, ""},             // 15 characters
	    {"4.7", false, 0, 0, 0, ""},
	    {"V4.7.0", false, 0, 0, 0, ""},
	    {"", false, 0, 0, 0, ""},
	    {"70000.1.1", false, 0, 0, 0, ""},
	};
	for (const Case &c : cases)
	{
		const auto parsed = parseVersionString(c.text);
		ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
		if (!parsed)
		{
			// An invalid row has no parts to compare; the ASSERT above has already matched
			// has_value() with the table.
			continue;
		}
		EXPECT_EQ(parsed->major, c.major) << c.text;
		EXPECT_EQ(parsed->minor, c.minor) << c.text;
		EXPECT_EQ(parsed->revision, c.revision) << c.text;
		EXPECT_STREQ(parsed->suffix, c.suffix) << c.text;
	}
	// The parts compare as numbers: as plain text "4.10.0" would sort before "4.7.0".
	EXPECT_TRUE(*parseVersionString("4.7.0") < *parseVersionString("4.10.0"));
}

TEST(Version, Texts)
{
	EXPECT_STREQ(getVersionNumberString(), "4.7.0");
	EXPECT_STREQ(getReleaseChannel(), "release");
	EXPECT_EQ(getReleaseIdentifier(), "vexmoor@4.7.0");
	EXPECT_EQ(getModsVersionFolder(), "mods/4.7.0");
	EXPECT_EQ(getModsVersionFolder("music"), "mods/4.7.0/music");
	EXPECT_EQ(std::string(getVersionBanner(false)), std::string("Version: 4.7.0, Built: ") + getCompileDateString());
	// rfind() with start position 0 can match only at index 0, so this is a prefix test.
	EXPECT_EQ(buildUserAgentString().rfind("Vexmoor/4.7.0 (+", 0), 0u);

	EXPECT_EQ(compileDateFromBuildText("Apr  7 2026"), "2026-04-07");
	EXPECT_EQ(compileDateFromBuildText("Dec 31 1999"), "1999-12-31");
	// A month that is not a three-letter abbreviation becomes 00, while day and year are still
	// read.
	EXPECT_EQ(compileDateFromBuildText("April 7 2026"), "2026-00-07");
	EXPECT_EQ(std::strlen(getCompileDateString()), 10u);
}

TEST(Time, ConversionsAndFormatting)
{
	const std::time_t epochDay = 86400 * 365; // 1971-01-01 00:00:00 UTC
	const std::tm utc = getUtcTime(epochDay);
	EXPECT_EQ(utc.tm_year, 71);
	EXPECT_EQ(formatTime("%Y-%m-%d %H:%M", utc), "1971-01-01 00:00");
	EXPECT_EQ(formatTimeClassicLocale(utc), "Fri Jan  1 00:00:00 1971");
	EXPECT_TRUE(getLocalTimeOpt(epochDay).has_value());

	// Far beyond what a tm year can hold: the conversions fail quietly to zero.
	const std::time_t huge = static_cast<std::time_t>(1) << 62;
	EXPECT_FALSE(getLocalTimeOpt(huge, true).has_value());
	EXPECT_EQ(getLocalTime(huge, true).tm_year, 0);
	// A filled-in tm has days from 1 to 31, so day 0 shows a zeroed result.
	EXPECT_EQ(getUtcTime(huge).tm_mday, 0);
}

TEST(LaunchInfo, ExecutablePathAndAncestors)
{
	EXPECT_EQ(LaunchInfo::getParentImageName(), "<not initialized>");
	EXPECT_EQ(LaunchInfo::getCurrentProcessDetails().dirnameLength, -1);

	// The call without a buffer only asks for the length. The buffer then gets one byte more,
	// which resize() drops again before the path is compared.
	const int64_t length = getExecutablePath(nullptr, 0);
	ASSERT_GT(length, 0);
	std::string path(static_cast<size_t>(length) + 1, '\0');
	int64_t dirname = -1;
	ASSERT_EQ(getExecutablePath(path.data(), path.size(), &dirname), length);
	path.resize(static_cast<size_t>(length));
	// dirname is the length of the folder part, so the rest of the path still begins with its
	// slash.
	EXPECT_EQ(path.substr(static_cast<size_t>(dirname)), "/vx_framework_tests");

	LaunchInfo::initialize(0, nullptr);
	EXPECT_EQ(LaunchInfo::getCurrentProcessDetails().pid, getpid());
	EXPECT_EQ(LaunchInfo::getCurrentProcessDetails().imagePath, path);
	const auto &ancestors = LaunchInfo::getAncestorProcesses();
	ASSERT_FALSE(ancestors.empty());
	EXPECT_EQ(ancestors.front().pid, getppid());
}

namespace
{
std::map<int32_t, std::pair<int32_t, std::string>> fakeTable;
int32_t fakeParent(int32_t pid)
{
	// Testing with count() first keeps operator[] from inserting an entry for an unknown pid; such
	// a pid has parent 0.
	return fakeTable.count(pid) ? fakeTable[pid].first : 0;
}
std::string fakePath(int32_t pid)
{
	return fakeTable.count(pid) ? fakeTable[pid].second : std::string();
}
} // namespace

TEST(LaunchInfo, AncestorWalk)
{
	// 30 has a hidden image path; 10 -> 20 -> 30 -> 20 is a cycle.
	fakeTable = {{10, {20, "/usr/bin/shell"}}, {20, {30, "/bin/term"}}, {30, {20, ""}}};
	// The start pid is part of the chain: 10, 20, 30. The parent of 30 is 20, which was already
	// visited, so the walk ends there with three entries.
	const auto chain = LaunchInfo::walkAncestors(10, {fakeParent, fakePath});
	ASSERT_EQ(chain.size(), 3u);
	// "/usr/bin" has 8 characters; the slash after it is not counted.
	EXPECT_EQ(chain[0].dirnameLength, 8);
	EXPECT_EQ(chain[1].imagePath, "/bin/term");
	EXPECT_EQ(chain[2].pid, 30);
	EXPECT_EQ(chain[2].imagePath, "");
	EXPECT_EQ(chain[2].dirnameLength, -1);

	// Starting from pid 0 gives one placeholder entry, not an empty chain.
	const auto none = LaunchInfo::walkAncestors(0, {fakeParent, fakePath});
	ASSERT_EQ(none.size(), 1u);
	EXPECT_EQ(none[0].imagePath, "<unknown>");
}
