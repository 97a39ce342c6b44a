/*
 * Checks when a player may use a unit template: its parts must be researched, and for a human in
 * multiplayer they must be designable too. The fixture loads the test ruleset before it allocates
 * the availability tables, because their sizes come from the component counts. Tests then change
 * global state, either the availability table through setAvailability or the designable flags of
 * the loaded stats. TearDown releases both and puts the multiplayer flag and slot 0 back.
 */
#include "ruleset_fixture.h"

#include "lib/netplay/netplayer.h"
#include "src/stats/availability.h"
#include "src/multiplay/multiplay.h"
#include "src/stats/templaterules.h"
#include "tests/src/data/datatest.h"

namespace
{
class TemplateRulesTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		bMultiPlayer = false;
		NetPlay.players[0].allocated = false; // slot 0 is a computer player until a test seats a human
		loadTestRuleset();
		for (int kind = 0; kind < COMP_NUMCOMPONENTS; ++kind)
		{
			allocComponentAvailability(kind, componentCount(static_cast<COMPONENT_TYPE>(kind)));
		}
	}
	void TearDown() override
	{
		freeComponentAvailability();
		releaseComponentStats();
		bMultiPlayer = false;
		NetPlay.players[0].allocated = false;
	}
	static void setAvailability(unsigned player, const char *id, uint8_t value)
	{
		// The id has to name a part of the test ruleset, as the result is used at once.
		const COMPONENT_STATS *stats = lookupStatsById(id);
		componentAvailability[player][stats->compType][stats->index] = value;
	}
};

TEST_F(TemplateRulesTest, ResearchedNeedsEveryPartAndRedundantOnlyWhenAllowed)
{
	const DROID_TEMPLATE tank =
	    makeTemplate(R"({"name":"Tank","type":"WEAPON","body":"Light","propulsion":"Wheels","weapons":["Gun"]})");
	// Freshly allocated entries count as not researched, even with superseded parts allowed by the
	// third argument.
	EXPECT_FALSE(researchedTemplate(&tank, 0, true, false));
	setAvailability(0, "Light", ITEM_AVAILABLE);
	setAvailability(0, "Wheels", ITEM_AVAILABLE);
	{
		datatest::LogCapture log;
		// The last argument turns on logging. Body and propulsion pass by now, so the message
		// names weapon 0.
		EXPECT_FALSE(researchedTemplate(&tank, 0, false, true));
		EXPECT_TRUE(log.contains(LOG_ERROR, "Tank : not researched weapon 0"));
	}
	setAvailability(0, "Gun", ITEM_AVAILABLE);
	EXPECT_TRUE(researchedTemplate(&tank, 0, false, false));
	setAvailability(0, "Light", ITEM_SUPERSEDED);
	EXPECT_FALSE(researchedTemplate(&tank, 0, false, false));
	EXPECT_TRUE(researchedTemplate(&tank, 0, true, false));
	// Player 11 is out of range and is refused.
	EXPECT_FALSE(researchedTemplate(&tank, 11, true, false));
}

TEST_F(TemplateRulesTest, DesignableOnlyMattersForHumansInMultiplayer)
{
	const DROID_TEMPLATE tank =
	    makeTemplate(R"({"name":"Tank","type":"WEAPON","body":"Light","propulsion":"Wheels","weapons":["Gun"]})");
	EXPECT_TRUE(designableTemplate(&tank, 0)); // single player
	bMultiPlayer = true;
	EXPECT_TRUE(designableTemplate(&tank, 0)); // computer slot
	NetPlay.players[0].allocated = true;
	datatest::LogCapture log;
	EXPECT_FALSE(designableTemplate(&tank, 0));
	EXPECT_TRUE(log.contains(LOG_ERROR, "Body \"Light\" for \"Tank\" cannot be designed"));
	for (const char *id : {"Light", "Wheels", "Gun"})
	{
		// The flag is set on the loaded stats themselves, so it lasts until TearDown releases
		// them.
		const_cast<COMPONENT_STATS *>(lookupStatsById(id))->designable = true;
	}
	EXPECT_TRUE(designableTemplate(&tank, 0));
	const DROID_TEMPLATE lifter =
	    makeTemplate(R"({"name":"Lifter","type":"TRANSPORTER","body":"Light","propulsion":"Rotor"})");
	const_cast<COMPONENT_STATS *>(lookupStatsById("Rotor"))->designable = true;
	// Light and Rotor are both designable here, so the refusal comes from the transporter rule
	// alone.
	EXPECT_FALSE(designableTemplate(&lifter, 0)); // a transporter body must be a non-designable "Transports" body
}
} // namespace
