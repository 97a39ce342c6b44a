// Script tests in a small local game with the test rule set, a 16 x 16 map and two structure kinds; orders given
// by scripts travel through the game queues as in a real game.
#pragma once

#include "../multiplay/gamequeue_fixture.h"
#include "../stats/ruleset_fixture.h"
#include "script_fixture.h"

#include "lib/ivis_opengl/imd.h"
#include "src/stats/availability.h"
#include "src/map/gateway.h"
#include "src/map/mapgrid.h"
#include "src/map/visibility.h"
#include "src/objects/objmem.h"
#include "src/structure/structurestats.h"

class ScriptWorldTest : public ScriptTestOn<LocalGame>
{
protected:
	void SetUp() override
	{
		// Spotters outlive the scripts that add them; ones left by earlier tests of the process belong to their maps.
		visRemoveAllSpotters();
		ScriptTestOn<LocalGame>::SetUp();
		loadTestRuleset();
		mapGridCreate(16, 16);
		mapGridFinish();
		asStructureStats.resize(3);
		asStructureStats[0].id = asStructureStats[0].name = "A0LightFactory";
		asStructureStats[0].type = REF_FACTORY;
		asStructureStats[0].baseWidth = asStructureStats[0].baseBreadth = 2;
		asStructureStats[1].id = "A0ADemolishStructure";
		asStructureStats[1].type = REF_DEMOLISH;
		asStructureStats[2].id = "A0ResearchFacility";
		asStructureStats[2].type = REF_RESEARCH;
		for (size_t i = 0; i < asStructureStats.size(); ++i)
		{
			asStructureStats[i].ref = STAT_STRUCTURE + static_cast<uint32_t>(i);
		}
		allocStructureAvailability();
		asFeatureStats.resize(1);
		asFeatureStats[0].id = "Tree";
		asFeatureStats[0].model = &treeModel;
	}
	void TearDown() override
	{
		featureStatsShutdown();
		freeAllFlagPositions(); // a factory a test builds leaves its assembly point for later tests otherwise
		freeStructureAvailability();
		asStructureStats.clear();
		gwFreeAllGateways();
		visRemoveAllSpotters();
		mapGridCreate(0, 0);
		ScriptTestOn<LocalGame>::TearDown();
	}
	iIMDBaseShape treeModel{std::make_unique<iIMDShape>(), "", ""};
	// A wheeled unit, armed when asked.
	DROID *unit(unsigned player, DROID_TYPE type = DROID_WEAPON, bool armed = false)
	{
		DROID *d = makeDroid(player, type);
		d->asBits[COMP_PROPULSION] = static_cast<uint8_t>(getCompIndexByName(COMP_PROPULSION, "Wheels"));
		d->pos = {300, 300, 0};
		if (type == DROID_CONSTRUCT)
		{
			d->asBits[COMP_CONSTRUCT] = static_cast<uint8_t>(getCompIndexByName(COMP_CONSTRUCT, "Arm"));
		}
		if (armed)
		{
			d->numWeaps = 1;
			d->asWeaps[0].nStat = static_cast<uint32_t>(getCompIndexByName(COMP_WEAPON, "Gun"));
		}
		return d;
	}
};
