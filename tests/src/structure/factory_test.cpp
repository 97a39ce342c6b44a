// Which templates each factory kind may build.
#include "../stats/ruleset_fixture.h"

#include "src/multiplay/multiplay.h"
#include "src/structure/factory.h"
#include "src/structure/structuredef.h"
#include "tests/src/data/datatest.h"

namespace
{
// Runs a table of template and factory pairs through validTemplateForFactory and checks both the
// answer and the logged refusal. The ruleset is loaded first, because the templates name its
// parts. One factory structure serves all rows: the loop changes only its stats type and the
// multiplayer flag before each call.
TEST(Factory, EachKindBuildsOnlyItsTemplates)
{
	loadTestRuleset();
	const DROID_TEMPLATE tank =
	    makeTemplate(R"({"name":"Tank","type":"WEAPON","body":"Light","propulsion":"Wheels","weapons":["Gun"]})");
	const DROID_TEMPLATE vtol =
	    makeTemplate(R"({"name":"Vtol","type":"WEAPON","body":"Light","propulsion":"Rotor","weapons":["Bomb"]})");
	const DROID_TEMPLATE cyborg =
	    makeTemplate(R"({"name":"Borg","type":"CYBORG","body":"Light","propulsion":"Wheels"})");
	// Shares the Rotor with the vtol, yet its rows turn on the multiplayer flag: the same factory
	// kind refuses it in campaign and accepts it in multiplayer.
	const DROID_TEMPLATE lifter =
	    makeTemplate(R"({"name":"Lifter","type":"TRANSPORTER","body":"Light","propulsion":"Rotor"})");
	struct Case
	{
		const DROID_TEMPLATE *psTemplate;
		STRUCTURE_TYPE factory;
		bool multiplayer;
		bool expected;
		// Null for accepted pairs, where the log is not checked.
		const char *refusal;
	};
	const Case cases[] = {
	    {&tank, REF_FACTORY, false, true, nullptr},
	    {&tank, REF_CYBORG_FACTORY, false, false, "Can only build cyborg in cyborg factory, not droidType 0 in Bay."},
	    {&tank, REF_VTOL_FACTORY, false, false, "Can only build vtol in vtol factory, not in Bay."},
	    {&vtol, REF_VTOL_FACTORY, false, true, nullptr},
	    {&vtol, REF_FACTORY, false, false, "Cannot build vtol except in vtol factory, not in Bay."},
	    {&cyborg, REF_CYBORG_FACTORY, false, true, nullptr},
	    {&cyborg, REF_FACTORY, false, false, "Cannot build cyborg except in cyborg factory, not in Bay."},
	    {&lifter, REF_VTOL_FACTORY, false, false, "Cannot build transporter in campaign."},
	    {&lifter, REF_VTOL_FACTORY, true, true, nullptr},
	};
	STRUCTURE_STATS stats;
	stats.name = "Bay";
	STRUCTURE factory(1, 0);
	factory.pStructureType = &stats;
	for (const Case &c : cases)
	{
		stats.type = c.factory;
		bMultiPlayer = c.multiplayer;
		// A new capture per row, so a message from an earlier row can't satisfy this one.
		datatest::LogCapture log;
		EXPECT_EQ(validTemplateForFactory(c.psTemplate, &factory, true), c.expected)
		    << c.psTemplate->name << " in kind " << c.factory;
		if (c.refusal)
		{
			EXPECT_TRUE(log.contains(LOG_ERROR, c.refusal)) << c.refusal;
		}
	}
	// The last row leaves the global flag true, so it is put back for later tests.
	bMultiPlayer = false;
	// Detaches the local stats before the structure is destroyed.
	factory.pStructureType = nullptr;
	releaseComponentStats();
}
} // namespace
