// Unit templates: the JSON form and the per-player collections.
#include "ruleset_fixture.h"

#include "lib/netplay/netplayer.h"
#include "objects/objexternal.h"
#include "objects/objmem.h"

#include <algorithm>
#include <chrono>
#include <cstring>

using nlohmann::json;

namespace
{
class Templates : public ::testing::Test
{
protected:
	void SetUp() override
	{
		loadTestRuleset();
		objmemSetUp();
		// No human players, whatever slots earlier tests of the process took: every player's list gets the designs.
		for (PLAYER &slot : NetPlay.players)
		{
			slot.allocated = false;
		}
	}
	void TearDown() override
	{
		freeAllTemplates();
		releaseComponentStats();
	}
};
} // namespace

TEST_F(Templates, ReadAndWriteRoundTrip)
{
	DROID_TEMPLATE t = makeTemplate(R"({"name": "T", "type": "WEAPON", "body": "Light", "propulsion": "Wheels",
		"weapons": ["Gun"], "sensor": "Mast"})");
	EXPECT_EQ(t.numWeaps, 1);
	EXPECT_EQ(t.asWeaps[0], 1u);
	EXPECT_EQ(t.asWeaps[1], 0u); // unused slots hold the empty weapon
	EXPECT_EQ(t.getBodyStats()->id, "Light");
	json written = saveTemplateCommon(&t);
	EXPECT_EQ(written, json::parse(R"({"name": "T", "type": "WEAPON", "body": "Light", "propulsion": "Wheels",
		"weapons": ["Gun"], "sensor": "Mast"})"));
	DROID_TEMPLATE back;
	ASSERT_TRUE(loadTemplateCommon(written, back));
	EXPECT_EQ(std::memcmp(back.asParts, t.asParts, sizeof(t.asParts)), 0);
}

TEST_F(Templates, BadTemplates)
{
	DROID_TEMPLATE t;
	EXPECT_FALSE(loadTemplateCommon(json::parse(R"({"type": "WEAPON", "propulsion": "Wheels"})"), t)); // no body
	EXPECT_FALSE(loadTemplateCommon(json::parse(R"({"body": "Light", "weapons": ["Nope"]})"), t));
	EXPECT_FALSE(loadTemplateCommon(json::parse(R"({"body": "Light", "propulsion": "Gun"})"), t)); // wrong kind
	EXPECT_FALSE(loadTemplateCommon(json::parse(R"([1, 2])"), t));

	DROID_TEMPLATE four =
	    makeTemplate(R"({"body": "Light", "type": "Cyborg", "weapons": ["Gun", "Gun", "Gun", "Gun"]})");
	EXPECT_EQ(four.numWeaps, 3);
	EXPECT_EQ(four.droidType, DROID_WEAPON); // wrong-case type keeps the old value

	// A default (non-turret) sensor is not written back.
	DROID_TEMPLATE plain = makeTemplate(R"({"body": "Light", "sensor": "ZNULLSENSOR"})");
	json written = saveTemplateCommon(&plain);
	EXPECT_FALSE(written.contains("sensor"));
	EXPECT_FALSE(written.contains("weapons"));
}

TEST_F(Templates, DataFileFillsEveryPlayer)
{
	ASSERT_TRUE(loadDroidTemplatesJson(json::parse(R"({
		"Bad": {"name": "Bad", "body": "Missing"},
		"Scout": {"name": "Scout", "type": "WEAPON", "body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]}
	})")));
	DROID_TEMPLATE *scout = findTemplateById("Scout");
	ASSERT_NE(scout, nullptr);
	EXPECT_EQ(scout->multiPlayerID, 220000u);
	EXPECT_TRUE(scout->prefab);
	EXPECT_TRUE(scout->enabled);
	EXPECT_EQ(scout->name, "Gun Light Wheels"); // no string table: the default design name
	EXPECT_EQ(findTemplateById("Bad"), nullptr);
	int count = 0;
	for (int player = 0; player < 11; ++player)
	{
		enumerateTemplates(player,
		                   [&](DROID_TEMPLATE *t)
		                   {
			                   EXPECT_EQ(t->id, "Scout");
			                   ++count;
			                   return true;
		                   });
	}
	EXPECT_EQ(count, 11);
	EXPECT_EQ(findTemplateByMultiPlayerId(220000u), scout);
}

// Ten times the templates take about ten times as long to load, not a hundred (the designers' list was searched
// for each template and human player); every available one is listed once, in the file's order.
TEST_F(Templates, TenTimesTheTemplatesLoadInAboutTenTimesTheTime)
{
	NetPlay.players[0].allocated = true;
	NetPlay.players[1].allocated = true;
	auto loadSeconds = [&](int count)
	{
		json file = json::object();
		for (int i = 0; i < count; ++i)
		{
			file["T" + std::to_string(100000 + i)] = {{"name", "T"},        {"type", "WEAPON"},
			                                          {"body", "Light"},    {"propulsion", "Wheels"},
			                                          {"weapons", {"Gun"}}, {"available", true}};
		}
		freeAllTemplates();
		const auto start = std::chrono::steady_clock::now();
		EXPECT_TRUE(loadDroidTemplatesJson(file));
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	};
	// The best of three runs of each, so that a busy machine's pauses do not decide it.
	const double small = std::min({loadSeconds(2000), loadSeconds(2000), loadSeconds(2000)});
	const double large = std::min({loadSeconds(20000), loadSeconds(20000), loadSeconds(20000)});
	NetPlay.players[0].allocated = false;
	NetPlay.players[1].allocated = false;
	EXPECT_LT(large, 20 * small) << small << " s for 2,000 templates, " << large << " s for 20,000";
	ASSERT_EQ(localTemplates.size(), 20000u);
	EXPECT_EQ(localTemplates.front().id, "T100000");
	EXPECT_EQ(localTemplates.back().id, "T119999");
}

TEST_F(Templates, ReplacedTemplatesStayValidUntilCleared)
{
	DROID_TEMPLATE design = makeTemplate(R"({"body": "Light", "propulsion": "Wheels"})");
	design.multiPlayerID = 77;
	DROID_TEMPLATE *first = copyTemplateForPlayer(2, design);
	design.name = "second";
	DROID_TEMPLATE *second = copyTemplateForPlayer(2, design);
	EXPECT_NE(first, second);
	EXPECT_EQ(findTemplateByMultiPlayerId(77), second);
	EXPECT_EQ(first->multiPlayerID, 77u); // still readable
	EXPECT_EQ(addTemplate(11, std::make_unique<DROID_TEMPLATE>()), nullptr);
	clearTemplates(2);
	EXPECT_EQ(findTemplateByMultiPlayerId(77), nullptr);
}
