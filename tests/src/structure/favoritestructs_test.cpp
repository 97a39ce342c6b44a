// The favourite structures file: what is accepted, what is refused, and what a save writes back.
#include "../data/datatest.h"

#include "src/structure/favoritestructs.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <fstream>
#include <sstream>

namespace
{
// Each test works on one JSON file in a temporary write directory. put and saved go straight to
// the disk, while the load and save functions under test go through PhysFS, so file content is set
// up and checked independently of them. The loaded ids are shared state, read back through
// favoriteStructIds.
class FavoriteStructsTest : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		// Puts the write directory on the search path as well; without this, loading wouldn't find
		// what put wrote there.
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 1), 0);
	}
	void put(const std::string &content) { datatest::writeFile(writeDir / "favoriteStructures.json", content); }
	std::string saved() const
	{
		std::ifstream in(writeDir / "favoriteStructures.json");
		std::stringstream text;
		text << in.rdbuf();
		return text.str();
	}
};

TEST_F(FavoriteStructsTest, ReadsTheListAndWritesItBackSorted)
{
	put(R"({"favoriteStructures": ["A0LightFactory", "Unknown-Id"], "version": 1})");
	ASSERT_TRUE(loadFavoriteStructsFile("favoriteStructures.json"));
	// An id that matches no known structure is kept, not dropped.
	EXPECT_EQ(favoriteStructIds(), (std::vector<std::string>{"A0LightFactory", "Unknown-Id"}));

	ASSERT_TRUE(saveFavoriteStructsFile("favoriteStructures.json"));
	// The whole text is compared: keys in alphabetical order, four spaces of indent and no newline
	// at the end.
	EXPECT_EQ(saved(), "{\n    \"favoriteStructures\": [\n        \"A0LightFactory\",\n        \"Unknown-Id\"\n    ],\n"
	                   "    \"version\": 1\n}");
}

TEST_F(FavoriteStructsTest, RefusedFilesLeaveAnEmptyListAndSayWhy)
{
	struct Case
	{
		std::string content;
		std::string message;
	};
	// In the fourth row a valid "A" comes before the bad 7, so a partly read list would show up.
	// In the last, the id alone is 2097152 bytes and the JSON around it makes the file larger
	// still.
	const Case cases[] = {
	    {R"({"version": 2, "favoriteStructures": ["A"]})", "is newer than this version"},
	    {R"({"version": 1})", "Missing expected \"favoriteStructures\" key"},
	    {R"({"favoriteStructures": {"A": 1}})", "\"favoriteStructures\" is not an array"},
	    {R"({"favoriteStructures": ["A", 7]})", "Failed to parse JSON"},
	    {"not json", "not found (or loadable)"},
	    {"{\"favoriteStructures\": [\"" + std::string(2097152, 'x') + "\"]}", "has too large a file size"},
	};
	for (const Case &c : cases)
	{
		// A good load first, so the empty list afterwards proves the refused load cleared it.
		put(R"({"favoriteStructures": ["Previous"]})");
		ASSERT_TRUE(loadFavoriteStructsFile("favoriteStructures.json"));
		put(c.content);
		datatest::LogCapture log;
		EXPECT_FALSE(loadFavoriteStructsFile("favoriteStructures.json")) << c.message;
		EXPECT_TRUE(favoriteStructIds().empty()) << c.message;
		EXPECT_TRUE(log.contains(c.message)) << c.message;
	}
}

TEST_F(FavoriteStructsTest, MissingFileIsNotAnError)
{
	datatest::LogCapture log;
	// Loading still returns false; the absence is only logged under LOG_VX.
	EXPECT_FALSE(loadFavoriteStructsFile("favoriteStructures.json"));
	EXPECT_TRUE(log.contains(LOG_VX, "favoriteStructures.json not found (or loadable)"));
	EXPECT_TRUE(favoriteStructIds().empty());
}
} // namespace
