// Research topics: the research document, prerequisites, cycles, categories and the config group.
#include "ruleset_fixture.h"

#include "stats/research.h"

using nlohmann::json;

namespace
{
// Topics name components of the rule set and keep pointers to them. The rule set is therefore
// loaded before any research document, and the topics are released before the components.
class Research : public ::testing::Test
{
protected:
	void SetUp() override
	{
		loadTestRuleset();
		researchInitVars();
	}
	void TearDown() override
	{
		researchReleaseAll();
		releaseComponentStats();
	}
};
} // namespace

// Unknown names are tolerated here: the components called Missing and the prerequisite R-Nope are
// dropped, and the document still loads.
TEST_F(Research, TopicsAndPrerequisites)
{
	ASSERT_TRUE(loadResearch(json::parse(R"({
		"_config_": {"calculationMode": "improved"},
		"R-A": {"name": "A", "researchPoints": 100, "resultComponents": [" Gun ", "Missing"], "techCode": 256},
		"R-B": {"name": "B", "requiredResearch": ["R-A", "R-Nope"], "techCode": 2, "disabledWhen": 64,
		        "replacedComponents": [" Gun : Bomb ", "Gun:Bomb:Gun", "Gun:Missing"], "iconID": "IMAGE_CANNON"},
		"R-C": {"name": "C", "requiredResearch": "R-B", "keyTopic": 3}
	})"), "research.json"));
	ASSERT_EQ(asResearch.size(), 3u);
	EXPECT_EQ(researchCalculationMode, ResearchCalculationMode::Improved);
	const RESEARCH &a = asResearch[0], &b = asResearch[1], &c = asResearch[2];
	EXPECT_EQ(a.ref, STAT_RESEARCH + 0);
	EXPECT_EQ(c.ref, STAT_RESEARCH + 2);
	ASSERT_EQ(a.resultComponents.size(), 1u);
	EXPECT_EQ(a.resultComponents[0]->id, "Gun");
	EXPECT_EQ(a.techCode, TC_MAJOR); // 256 keeps its low 8 bits
	EXPECT_EQ(b.techCode, TC_MINOR);
	EXPECT_EQ(b.disabledWhen, 64);
	// Prerequisites are stored as indices into asResearch, so R-A becomes 0.
	EXPECT_EQ(b.requiredResearch, std::vector<uint16_t>{0});
	// Spaces around names are ignored, so the first entry gives the pair Gun and Bomb. The entry
	// with three parts and the one with an unknown component add nothing.
	ASSERT_EQ(b.replacedComponents.size(), 1u);
	EXPECT_EQ(b.replacedComponents[0].second->id, "Bomb");
	EXPECT_EQ(b.iconID, 104);
	// A keyTopic of 3 is not accepted as a flag and is stored as 0.
	EXPECT_EQ(c.keyTopic, 0);
	// The prerequisite comes first and the dependent topic second. R-C names only R-B, so the link
	// to R-A is found by going through R-B, and a topic does not count as its own prerequisite.
	EXPECT_TRUE(isTransitivePrerequisite(0, 2));
	EXPECT_FALSE(isTransitivePrerequisite(2, 0));
	EXPECT_FALSE(isTransitivePrerequisite(1, 1));
	// Each player's list has one entry per topic, which is what lets a topic index be used on it
	// directly.
	for (const auto &list : playerResearchLists)
	{
		EXPECT_EQ(list.size(), 3u);
	}
	EXPECT_EQ(getResearch("R-C"), &asResearch[2]);
	EXPECT_EQ(getResearch("R-X"), nullptr);
	EXPECT_EQ(researchIconIndexFromImage(106), -1);
	EXPECT_EQ(researchIconIndexFromImage(319), 19);
}

// Forty diamonds of topics in a row, each pair of middle topics needing the one before: 2^40 routes lead from
// the last topic back to the first, so the check must visit each topic once instead of each route.
TEST_F(Research, PrerequisiteCheckVisitsEachTopicOnce)
{
	json doc = json::object();
	std::string previous = "R-0";
	doc[previous] = json::object();
	// Each round adds a left, a right and a joining topic, which makes 1 + 3 * 40 = 121 topics in
	// all.
	for (int i = 1; i <= 40; ++i)
	{
		const std::string left = "R-" + std::to_string(i) + "L", right = "R-" + std::to_string(i) + "R";
		const std::string joint = "R-" + std::to_string(i);
		doc[left] = {{"requiredResearch", {previous}}};
		doc[right] = {{"requiredResearch", {previous}}};
		// The json object sorts its keys, so R-1 is read before the R-1L and R-1R it needs.
		// Prerequisites must therefore resolve whatever the order in the document.
		doc[joint] = {{"requiredResearch", {left, right}}};
		previous = joint;
	}
	ASSERT_TRUE(loadResearch(doc, "research.json"));
	const auto index = [](const char *id)
	{
		const RESEARCH *r = getResearch(id);
		EXPECT_NE(r, nullptr) << id;
		// Falls back to 0 after the failure is recorded, so that no pointer difference is taken
		// from null.
		return r ? size_t(r - asResearch.data()) : 0;
	};
	EXPECT_TRUE(isTransitivePrerequisite(index("R-0"), index("R-40")));
	EXPECT_FALSE(isTransitivePrerequisite(index("R-40"), index("R-0")));
	EXPECT_FALSE(isTransitivePrerequisite(index("R-40R"), index("R-40L"))); // side by side: no route either way
}

// Unlike an unknown prerequisite, each of these rejects the whole document: an unknown mode, a
// topic needing itself, a cycle of two, points or power too large (65536 is one more than 16 bits
// hold), and an unknown statID.
TEST_F(Research, FailuresEndTheLoad)
{
	for (const char *doc : {R"({"_config_": {"calculationMode": "fast"}})",
	                        R"({"R-A": {"requiredResearch": ["R-A"]}})",
	                        R"({"R-A": {"requiredResearch": ["R-B"]}, "R-B": {"requiredResearch": ["R-A"]}})",
	                        R"({"R-A": {"researchPoints": 65536}})", R"({"R-A": {"researchPower": 70000}})",
	                        R"({"R-A": {"statID": "NoSuchStat"}})"})
	{
		EXPECT_FALSE(loadResearch(json::parse(doc), "research.json")) << doc;
		// Empties the tables so that a rejected document cannot influence how the next one is
		// judged.
		researchReleaseAll();
	}
}

// The first mode read stays in force: the second document loads, but its compat is ignored.
// Releasing the research forgets the mode, and a document without a config group then gets Compat.
TEST_F(Research, ConfigModeIsRememberedAcrossDocuments)
{
	ASSERT_TRUE(loadResearch(json::parse(R"({"_config_": {"calculationMode": "improved"}})"), "a.json"));
	EXPECT_TRUE(asResearch.empty());
	ASSERT_TRUE(loadResearch(json::parse(R"({"_config_": {"calculationMode": "compat"}})"), "b.json"));
	EXPECT_EQ(researchCalculationMode, ResearchCalculationMode::Improved);
	researchReleaseAll();
	ASSERT_TRUE(loadResearch(json::parse(R"({"R-A": {}})"), "c.json"));
	EXPECT_EQ(researchCalculationMode, ResearchCalculationMode::Compat);
}

TEST_F(Research, Categories)
{
	// R-2 is written before R-3 but needs it, so positions must come from the prerequisites and
	// not from the order of the document.
	ASSERT_TRUE(loadResearch(json::parse(R"({
		"R-1": {"category": "Line"}, "R-2": {"category": "Line", "requiredResearch": ["R-3"]},
		"R-3": {"category": "Line", "requiredResearch": ["R-1"]},
		"R-4": {"category": "Split"}, "R-5": {"category": "Split"}, "R-6": {"category": "Solo"}
	})"), "research.json"));
	// Line: R-1 -> R-3 -> R-2
	EXPECT_EQ(asResearch[0].categoryPosition, 1);
	EXPECT_EQ(asResearch[2].categoryPosition, 2);
	EXPECT_EQ(asResearch[1].categoryPosition, 3);
	EXPECT_EQ(asResearch[1].categorySize, 3);
	// Two unrelated topics are no valid category.
	EXPECT_TRUE(asResearch[3].category.empty());
	EXPECT_EQ(asResearch[4].categorySize, 0);
	EXPECT_EQ(asResearch[5].categoryPosition, 1);
	EXPECT_EQ(asResearch[5].categorySize, 1);
}

// Releasing the topics keeps self-repair and the default components. Only researchInitVars()
// clears them, so a fresh start needs that call as well.
TEST_F(Research, SelfRepairAndDefaultsSurviveRelease)
{
	enableSelfRepair(3);
	aDefaultSensor[3] = 1;
	researchReleaseAll();
	EXPECT_TRUE(selfRepairEnabled(3));
	EXPECT_EQ(aDefaultSensor[3], 1);
	EXPECT_FALSE(selfRepairEnabled(11));
	researchInitVars();
	EXPECT_FALSE(selfRepairEnabled(3));
	EXPECT_EQ(aDefaultSensor[3], 0);
}
