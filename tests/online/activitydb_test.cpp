// "stats.db" on temporary files: values kept across opens, and files it cannot use refused.
#include "lib/online/activitydb.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
// Owns a fresh directory for one test and deletes it with its contents on destruction, which also
// happens when an ASSERT returns early.
struct TempDir
{
	TempDir()
	{
		// mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
		// a pointer to a literal.
		char pattern[] = "/tmp/vx-statsdb-XXXXXX";
		path = mkdtemp(pattern);
	}
	~TempDir() { std::filesystem::remove_all(path); }
	std::string file(const char *name) const { return path + "/" + name; }
	std::string path;
};
} // namespace

TEST(ActivityDatabase, KeepsTheFirstLaunchDateAndGuidePreferencesAcrossOpens)
{
	TempDir dir;
	const std::string path = dir.file("stats.db");
	std::string firstDate;
	{
		ActivityDatabase db(path);
		firstDate = db.getFirstLaunchDate();
		EXPECT_EQ(firstDate.size(), 10u); // YYYY-MM-DD
		EXPECT_FALSE(db.getValue(""));
		EXPECT_FALSE(db.getGuideTopicPrefs("units::tank"));
		// A version not read yet is stored as absent and must come back as nullopt, not as an
		// empty string.
		EXPECT_TRUE(db.setGuideTopicPrefs("units::tank", {std::nullopt, true}));
		auto prefs = db.getGuideTopicPrefs("units::tank");
		ASSERT_TRUE(prefs);
		EXPECT_FALSE(prefs->lastReadVersion);
		EXPECT_TRUE(prefs->bookmarked);
		// A second write for the same topic replaces the first; the single row counted at the end
		// shows that none was added.
		EXPECT_TRUE(db.setGuideTopicPrefs("units::tank", {std::string("3"), false}));
	}
	{
		SQLite::Database raw(path, SQLite::OPEN_READWRITE);
		// A date that cannot be today's: had the next open written the first launch again, the
		// comparison below would fail.
		raw.exec("UPDATE general_kv_storage SET value = '2001-02-03' WHERE name = 'first_launch'");
	}
	ActivityDatabase again(path);
	EXPECT_EQ(again.getFirstLaunchDate(), "2001-02-03");
	auto prefs = again.getGuideTopicPrefs("units::tank");
	ASSERT_TRUE(prefs);
	EXPECT_EQ(prefs->lastReadVersion.value_or(""), "3");
	EXPECT_FALSE(prefs->bookmarked);
	SQLite::Database raw(path, SQLite::OPEN_READONLY);
	EXPECT_EQ(raw.execAndGet("SELECT COUNT(*) FROM guidetopics").getInt(), 1);
}

TEST(ActivityDatabase, FilesItCannotUseAreRefusedWithAnError)
{
	TempDir dir;
	const std::string garbage = dir.file("garbage.db");
	std::ofstream(garbage) << std::string(4096, 'x');
	const std::string wrongTable = dir.file("wrong.db");
	{
		SQLite::Database raw(wrongTable, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
		// The table has the expected name but no value column, so finding the table is not enough
		// to accept the file.
		raw.exec("CREATE TABLE general_kv_storage (local_id INTEGER PRIMARY KEY, name TEXT UNIQUE)");
	}
	for (const std::string &path : {garbage, wrongTable, dir.path})
		EXPECT_THROW(ActivityDatabase db(path), std::exception) << path;
	// A broken file is left as it was.
	EXPECT_EQ(std::filesystem::file_size(garbage), 4096u);
}

TEST(ActivityDatabase, AReadOnlyFileIsRefused)
{
	TempDir dir;
	if (geteuid() == 0)
		GTEST_SKIP() << "file permissions do not bind root: the read-only case needs another user";
	const std::string readOnly = dir.file("readonly.db");
	{
		// Made and closed while still writable, so that the refusal below comes from the
		// permissions.
		ActivityDatabase made(readOnly);
	}
	std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
	EXPECT_THROW(ActivityDatabase db(readOnly), std::exception);
}
