/*
 * Exercises the research rules through their global tables: which topics a player may start, how a
 * lab's requests are first recorded and then applied, what a completed topic announces, and how
 * upgrade percentages change body stats. Topics are looked up by id, and their index then selects
 * the matching entry in a player's research list. Hooks, the selected player, the game time and
 * the calculation mode are globals as well, so a test that changes them has to leave them usable
 * for the next one. The upgrade tests bring their own body tables and run topics that are never
 * entered in the research table.
 */
#include "src/mission/viewdata.h"
#include "src/objects/controlhooks.h"
#include "src/objects/objexternal.h"
#include "src/objects/viewnotify.h"
#include "src/stats/gameentityrules.h"
#include "src/stats/componentfiles.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/stats/researchcontrol.h"
#include "src/stats/researchresult.h"
#include "src/stats/stats.h"
#include "src/structure/structuredef.h"

#include <gtest/gtest.h>
#include <list>
#include <nlohmann/json.hpp>

namespace
{
// Every test starts from the same four topics: A, B and C form a chain in which each needs the one
// before, and D stands alone as the control. TearDown resets only the research tables and
// bMultiPlayer, so a test that touches other globals restores them itself.
class ResearchControlTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Clears what an earlier test left behind, because topics, player lists and the
		// calculation mode are global and outlive a fixture object.
		researchReleaseAll();
		ASSERT_TRUE(researchInitVars());
		const auto doc = nlohmann::json::parse(R"({
			"A": {"name": "A", "researchPoints": 10},
			"B": {"name": "B", "researchPoints": 20, "requiredResearch": ["A"]},
			"C": {"name": "C", "researchPoints": 30, "requiredResearch": ["B"], "keyTopic": 1},
			"D": {"name": "D", "researchPoints": 40}
		})");
		ASSERT_TRUE(loadResearch(doc, "test.json"));
	}
	void TearDown() override
	{
		researchReleaseAll();
		bMultiPlayer = false;
	}
	static size_t idx(const char *id) { return getResearch(id)->index; }
	// Gives a reference into the live list, so tests can both check and force a state. The id must
	// name a loaded topic, since idx() dereferences the lookup result.
	static PlayerResearchState &state(unsigned player, const char *id) { return playerResearchLists[player][idx(id)]; }
};

TEST_F(ResearchControlTest, AvailabilityFollowsPrerequisitesEnablingAndDisabling)
{
	EXPECT_FALSE(researchTopicAvailable(idx("A"), 0, ModeQueue)); // no prerequisites: only when enabled
	EXPECT_TRUE(enableResearch(getResearch("A"), 0));
	EXPECT_TRUE(researchTopicAvailable(idx("A"), 0, ModeQueue));
	EXPECT_FALSE(researchTopicAvailable(idx("B"), 0, ModeQueue));
	// Completing A takes it off player 0's offer and opens B, whose only prerequisite it is.
	// Player 1 has completed nothing, so B stays closed there.
	researchResult(static_cast<uint32_t>(idx("A")), 0, false, nullptr);
	EXPECT_FALSE(researchTopicAvailable(idx("A"), 0, ModeQueue));
	EXPECT_TRUE(researchTopicAvailable(idx("B"), 0, ModeQueue));
	EXPECT_FALSE(researchTopicAvailable(idx("B"), 1, ModeQueue));

	// A key topic is offered in campaign games only when enabled or cancelled.
	researchResult(static_cast<uint32_t>(idx("B")), 0, false, nullptr);
	EXPECT_FALSE(researchTopicAvailable(idx("C"), 0, ModeQueue));
	bMultiPlayer = true;
	EXPECT_TRUE(researchTopicAvailable(idx("C"), 0, ModeQueue));

	// C is the only topic open to player 0 by now: A and B are done and D was never enabled. A
	// last argument of 0 still yields C, so it does not ask for an empty list.
	EXPECT_EQ(collectAvailableResearch(0, std::nullopt, 1).size(), 1u);
	EXPECT_EQ(collectAvailableResearch(0, std::nullopt, 0), (std::vector<uint16_t>{static_cast<uint16_t>(idx("C"))}));
	// The topic passed as second argument is returned although nothing here enabled D for player
	// 12.
	EXPECT_EQ(collectAvailableResearch(12, uint16_t(idx("D")), 5),
	          (std::vector<uint16_t>{static_cast<uint16_t>(idx("D"))}));

	// Disabling takes no player: it follows the chain from A to B and C, and player 7, who never
	// touched these topics, sees the result. D does not depend on A and keeps 0.
	disableResearchAndDependents(idx("A"));
	for (const char *id : {"A", "B", "C"})
	{
		EXPECT_EQ(state(7, id).possible, 2) << id;
	}
	EXPECT_EQ(state(7, "D").possible, 0);
	// Enabling a disabled topic reports success but leaves possible at 2. Only the cancelled
	// status set below makes A available again, even though it is still disabled.
	EXPECT_TRUE(enableResearch(getResearch("A"), 3));
	EXPECT_EQ(state(3, "A").possible, 2);
	state(3, "A").ResearchStatus = CANCELLED_RESEARCH;
	EXPECT_TRUE(researchTopicAvailable(idx("A"), 3, ModeImmediate));
}

// ModeQueue only notes what was asked for in the pending fields, and ModeImmediate carries it out.
// The same lab goes through hold, release and cancel, so each step depends on the state the
// previous one left.
TEST_F(ResearchControlTest, FacilityRequestsRecordPendingStateThenApply)
{
	STRUCTURE_STATS labStats;
	labStats.type = REF_RESEARCH;
	STRUCTURE lab(1, 2);
	lab.pStructureType = &labStats;
	FUNCTIONALITY functionality;
	lab.pFunctionality = &functionality;
	auto &data = functionality.researchFacility;
	data.psSubject = getResearch("D");
	// The time must differ from 0, because timeStartHold uses 0 for a lab that is not held.
	gameTime = 1234;

	holdResearch(&lab, ModeQueue);
	EXPECT_EQ(data.pendingSubject, getResearch("D"));
	EXPECT_EQ(data.pendingState, 2);
	EXPECT_EQ(data.pendingMessages, 1);
	powerInitPlayers();
	// With no power in store the request for 50 is refused and stays queued, which gives the hold
	// below an entry to remove.
	setPower(2, 0);
	EXPECT_FALSE(requestWholePowerFor(&lab, 50));
	holdResearch(&lab, ModeImmediate);
	EXPECT_EQ(data.timeStartHold, 1234u);
	EXPECT_EQ(getQueuedPower(2), 0); // a held lab gives up its place in the power queue
	releaseResearch(&lab, ModeImmediate);
	EXPECT_EQ(data.timeStartHold, 0u);

	cancelResearch(&lab, ModeQueue);
	EXPECT_EQ(state(2, "D").ResearchStatus, CANCELLED_RESEARCH_PENDING);
	EXPECT_EQ(data.pendingState, 3);
	// Queues the lab again, since the hold removed its first entry. Cancelling has to clear this
	// one too, or it would go on holding back later requests of player 2.
	EXPECT_FALSE(requestWholePowerFor(&lab, 50));
	cancelResearch(&lab, ModeImmediate);
	EXPECT_EQ(state(2, "D").ResearchStatus, 0); // no points: no trace of the topic
	EXPECT_EQ(getQueuedPower(2), 0);
	EXPECT_EQ(data.psSubject, nullptr);

	// The cancel above cleared the subject, so it is set again. With 5 points already earned the
	// topic must end as CANCELLED_RESEARCH, whereas with none its status went back to 0.
	data.psSubject = getResearch("D");
	state(2, "D").currentPoints = 5;
	cancelResearch(&lab, ModeImmediate);
	EXPECT_EQ(state(2, "D").ResearchStatus, CANCELLED_RESEARCH);
	gameTime = 0;
	// functionality is declared after lab and is therefore destroyed first. Clearing the pointers
	// means lab refers to neither local object when its own turn comes.
	lab.pFunctionality = nullptr;
	lab.pStructureType = nullptr;
}

// What completing a topic tells: the research message goes to its player, the console line only to the one at the
// screen, and nothing at all when the completion is not displayed (a saved game being restored).
TEST_F(ResearchControlTest, CompletedResearchIsAnnouncedOnlyWhenDisplayed)
{
	VIEW_DATA report;
	asResearch[idx("A")].pViewData = &report;
	asResearch[idx("D")].techCode = TC_MINOR;
	std::vector<std::pair<unsigned, VIEW_DATA *>> messages;
	std::vector<std::string> lines;
	int messageRefreshes = 0;
	// A list, because the hook hands out the address of the element it just added, and adding to a
	// list never moves the elements already there.
	std::list<MESSAGE> made;
	// The hooks the tests after this one find as they were.
	const auto installedAddMessage = controlHooks().addMessage;
	const auto installedConsoleLine = viewNotifications().consoleLine;
	const auto installedMessagesChanged = viewNotifications().messagesChanged;
	// Takes the place of message creation: the caller receives a blank message and fills it in,
	// which is why the report pointer is checked on the stored element after the call.
	controlHooks().addMessage = [&](MESSAGE_TYPE type, bool proximity, unsigned player)
	{
		EXPECT_EQ(type, MSG_RESEARCH);
		EXPECT_FALSE(proximity);
		made.emplace_back();
		messages.emplace_back(player, nullptr);
		return &made.back();
	};
	viewNotifications().consoleLine = [&](const std::string &text, int justification, int player)
	{
		EXPECT_EQ(justification, 0);
		EXPECT_EQ(player, -1);
		lines.push_back(text);
	};
	viewNotifications().messagesChanged = [&] { ++messageRefreshes; };
	selectedPlayer = 0;
	struct Case
	{
		const char *topic;
		uint8_t player;
		bool display;
		size_t messages;
		const char *line;
	};
	// A is completed for three different players, so each case meets a topic not yet completed by
	// that player. Player 1 gets the message but no console line, as player 0 is the selected one.
	const Case cases[] = {
	    {"A", 0, true, 1, "Research completed: A"},
	    {"A", 1, true, 1, nullptr},
	    {"A", 2, false, 0, nullptr},
	    {"D", 0, true, 0, "Research completed: D"}, // a minor topic has no report
	};
	for (const Case &c : cases)
	{
		messages.clear();
		lines.clear();
		made.clear();
		messageRefreshes = 0;
		researchResult(static_cast<uint32_t>(idx(c.topic)), c.player, c.display, nullptr);
		EXPECT_TRUE(IsResearchCompleted(&state(c.player, c.topic))) << c.topic << " " << int(c.player);
		// Stops the test on a wrong count, because the checks below read the first element of both
		// containers.
		ASSERT_EQ(made.size(), c.messages) << c.topic << " " << int(c.player);
		EXPECT_EQ(messageRefreshes, int(c.messages));
		if (c.messages)
		{
			EXPECT_EQ(messages[0].first, c.player);
			EXPECT_EQ(made.front().pViewData, &report);
		}
		EXPECT_EQ(lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{})
		    << c.topic << " " << int(c.player);
	}
	// The test's lambdas capture its local variables by reference, so they must be gone from the
	// global hooks before those variables are.
	controlHooks().addMessage = installedAddMessage;
	viewNotifications().consoleLine = installedConsoleLine;
	viewNotifications().messagesChanged = installedMessagesChanged;
}

TEST_F(ResearchControlTest, EnablingForTheSelectedPlayerUpdatesTheResearchButton)
{
	unsigned count = 2;
	std::vector<unsigned> flashes;
	// Stands for the number of topics on the button before enabling. It stays at 2, so the value
	// passed to the flash hook shows that the earlier count was handed on.
	viewNotifications().researchButtonCount = [&] { return count; };
	viewNotifications().researchButtonFlash = [&](unsigned previous) { flashes.push_back(previous); };
	selectedPlayer = 1;
	EXPECT_TRUE(enableResearch(getResearch("A"), 0));
	EXPECT_TRUE(flashes.empty()) << "another player's topics leave the button alone";
	EXPECT_TRUE(enableResearch(getResearch("A"), 1));
	EXPECT_EQ(flashes, std::vector<unsigned>{2}) << "the button compares with the count noted before";
	viewNotifications().researchButtonCount = nullptr;
	viewNotifications().researchButtonFlash = nullptr;
	selectedPlayer = 0;
}

// Two bodies of one class in the stats tables; the base values come from the "Stats" view written here.
struct BodyRules
{
	// Holds the base values that percentages are taken from. They stay at 25 while the bodies'
	// current values change, so repeated upgrades do not compound.
	nlohmann::json stats;
	vxapi::PerPlayerUpgrades upgrades;

	void load()
	{
		ASSERT_TRUE(loadBodyStats(nlohmann::json::parse(R"({"ZNULLBODY": {"size": "LIGHT"},
			"LightBody": {"name": "Light", "size": "LIGHT", "armourKinetic": 25, "class": "Droids"},
			"HeavyBody": {"name": "Heavy", "size": "HEAVY", "armourKinetic": 25, "class": "Droids"}})"),
		                          "body.json"));
		for (const char *name : {"Light", "Heavy"})
		{
			stats["Body"][name] = {{"Armour", 25u}, {"Thermal", 0}, {"BodyClass", "Droids"}};
		}
		stats["Body"][""] = {{"Armour", 0u}, {"Thermal", 0}, {"BodyClass", ""}};
		upgrades = vxapi::getUpgradesObject();
	}
	// Current values of player 0. Index 0 belongs to ZNULLBODY, so 1 and 2 reach the two real
	// bodies. The reference is valid only until the body table is reloaded or released.
	static BodyUpgrade &current(int index) { return asBodyStats[size_t(index)].upgrade[0]; }
};

TEST_F(ResearchControlTest, UpgradesRoundPerCalculationMode)
{
	BodyRules rules;
	rules.load();
	BodyUpgrade &light = BodyRules::current(1), &heavy = BodyRules::current(2);
	RESEARCH topic;
	topic.id = "T";
	topic.results = nlohmann::json::parse(R"([{"class":"Body","parameter":"Armour","value":10},
	                                          {"class":"Body","parameter":"Thermal","value":500},
	                                          {"class":"Body","value":1}])");
	// Compat rounds at every application: 10% of 25 is 2.5, which counts as 3 each time. Thermal
	// stays 0 because 500% of a base of 0 is 0, and the entry without a parameter must do no harm.
	researchCalculationMode = ResearchCalculationMode::Compat;
	applyResearchUpgrades(&topic, 0, rules.stats, rules.upgrades);
	applyResearchUpgrades(&topic, 0, rules.stats, rules.upgrades);
	EXPECT_EQ(light.armourKinetic, 31); // 25 + 3 + 3
	EXPECT_EQ(light.armourHeat, 0);
	EXPECT_EQ(asBodyStats[1].upgrade[1].armourKinetic, 25);             // another player's values stay
	EXPECT_EQ(getNumBodyClassArmourUpgrades(0, BodyClass::Droids), 2u); // one grade per topic, not per body

	// Starts the second half afresh: both the state kept from earlier results and the 31 stored in
	// the body have to go.
	researchResetResultState(true);
	light.armourKinetic = 25;
	// Improved adds up the percentages before it rounds: 10 + 10 makes 20% of 25, which is 5. The
	// two topics of -10 then bring the sum back to 0 and the value exactly to 25.
	researchCalculationMode = ResearchCalculationMode::Improved;
	applyResearchUpgrades(&topic, 0, rules.stats, rules.upgrades);
	applyResearchUpgrades(&topic, 0, rules.stats, rules.upgrades);
	EXPECT_EQ(light.armourKinetic, 30); // 25 + 500 / 100
	RESEARCH down;
	down.id = "Down";
	down.results = nlohmann::json::parse(R"([{"class":"Body","parameter":"Armour","value":-10}])");
	applyResearchUpgrades(&down, 0, rules.stats, rules.upgrades);
	applyResearchUpgrades(&down, 0, rules.stats, rules.upgrades);
	EXPECT_EQ(light.armourKinetic, 25);

	// An unsigned value never goes below zero.
	researchCalculationMode = ResearchCalculationMode::Compat;
	// The loss is taken from the base, not from the current value: 20% of 25 is 5, and 2 - 5 would
	// be -3, so the result stops at 0.
	heavy.armourKinetic = 2;
	RESEARCH crush;
	crush.id = "Crush";
	crush.results = nlohmann::json::parse(R"([{"class":"Body","parameter":"Armour","value":-20}])");
	applyResearchUpgrades(&crush, 0, rules.stats, rules.upgrades);
	EXPECT_EQ(heavy.armourKinetic, 0);
	researchCalculationMode = ResearchCalculationMode::Unset;
	releaseComponentStats();
}

// A modder's body stats with a number for the class: it is read as text, as every text value of the file is, so an
// armour upgrade applies and its grade is kept under that text instead of stopping the game.
TEST_F(ResearchControlTest, ABodyClassWrittenAsANumberIsReadAsText)
{
	ASSERT_TRUE(loadBodyStats(nlohmann::json::parse(R"({"ZNULLBODY": {"size": "LIGHT"},
		"OddBody": {"name": "Odd", "size": "LIGHT", "armourKinetic": 20, "class": 1}})"),
	                          "body.json"));
	// Built from the loaded tables and not by hand, so the converted class text is followed all
	// the way from the file to the upgrade.
	const nlohmann::json stats = vxapi::constructStatsObject();
	ASSERT_EQ(stats["Body"]["Odd"]["BodyClass"], "1");
	RESEARCH topic;
	topic.id = "T";
	topic.results = nlohmann::json::parse(R"([{"class":"Body","parameter":"Armour","value":10}])");
	researchCalculationMode = ResearchCalculationMode::Compat;
	vxapi::PerPlayerUpgrades upgrades = vxapi::getUpgradesObject();
	EXPECT_NO_THROW(applyResearchUpgrades(&topic, 0, stats, upgrades));
	// 20 plus 10% of 20 gives 22. The grade is not counted for Droids, since this body's class is
	// the text 1.
	EXPECT_EQ(asBodyStats[1].upgrade[0].armourKinetic, 22);
	EXPECT_EQ(getNumBodyClassArmourUpgrades(0, BodyClass::Droids), 0u);
	researchCalculationMode = ResearchCalculationMode::Unset;
	researchResetResultState(true);
	releaseComponentStats();
}
} // namespace
