// A world with the small test rule set loaded, for tests that build units from designs.
#pragma once

#include <list>

#include "../stats/ruleset_fixture.h"
#include "lib/framework/trig.h"
#include "lib/ivis_opengl/imd.h"
#include "droid/projectile.h"
#include "objects/droidlife.h"
#include "objects_fixture.h"

class UnitWorld : public ObjectWorld
{
protected:
	void SetUp() override
	{
		ObjectWorld::SetUp();
		trigInitialise(); // the start-up does this before any unit moves or turns
		loadTestRuleset();
		droidInit();
		projInitialise(); // as a new game: no shells in flight, every player's experience modifier at 100
	}
	void TearDown() override
	{
		ObjectWorld::TearDown();
		freeAllTemplates();
		modelShutdown();
	}
	// Builds a unit of the design given as template JSON and puts it in its owner's list.
	DROID *build(const char *json, unsigned player)
	{
		designs.push_back(makeTemplate(json));
		DROID *d = reallyBuildDroid(&designs.back(), {640, 640, 0}, player, false);
		addDroid(d, apsDroidLists);
		return d;
	}

	std::list<DROID_TEMPLATE> designs;
};
