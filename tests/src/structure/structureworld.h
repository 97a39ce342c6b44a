// A small world for structure tests: a flat 32 by 32 map, one table of structure stats, components for
// templates, power and fresh factory numbers.
#pragma once

#include <list>

#include "../objects/objects_fixture.h"
#include "../stats/ruleset_fixture.h"

#include "lib/framework/trig.h"
#include "src/map/mapgrid.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droidlife.h"
#include "src/objects/unitcounts.h"
#include "src/stats/power.h"
#include "src/stats/template.h"
#include "src/structure/construction.h"
#include "src/structure/deliverypoint.h"
#include "src/structure/factory.h"
#include "src/structure/structurestats.h"
#include "src/structure/structurestatsfile.h"

class StructureWorld : public ObjectWorld
{
protected:
	enum Kind
	{
		DEMOLISH,
		FACTORY,
		LAB,
		GENERATOR,
		DERRICK,
		WALL,
		TOWER,
		FACTORY_MODULE,
		PAD,
		KIND_COUNT
	};

	void SetUp() override
	{
		ObjectWorld::SetUp();
		trigInitialise();
		loadTestRuleset();
		resetAlliances();
		bMultiPlayer = false;
		mapGridCreate(32, 32);
		for (int32_t y = 0; y < 32; ++y)
		{
			for (int32_t x = 0; x < 32; ++x)
			{
				mapTile(x, y)->tileExploredBits = 0xffff;
			}
		}
		struct Row
		{
			STRUCTURE_TYPE type;
			int width, breadth;
			uint32_t points, power, hitpoints;
		};
		const Row rows[KIND_COUNT] = {
		    {REF_DEMOLISH, 1, 1, 0, 0, 1},
		    {REF_FACTORY, 3, 3, 500, 100, 1000},
		    {REF_RESEARCH, 2, 2, 400, 100, 800},
		    {REF_POWER_GEN, 2, 2, 400, 80, 800},
		    {REF_RESOURCE_EXTRACTOR, 1, 1, 200, 50, 400},
		    {REF_WALL, 1, 1, 100, 20, 900},
		    {REF_DEFENSE, 1, 1, 250, 60, 700},
		    {REF_FACTORY_MODULE, 3, 3, 300, 90, 1},
		    {REF_REARM_PAD, 1, 1, 100, 40, 500},
		};
		asStructureStats.clear();
		// What a level's start resets, an earlier game having left its own: the unit limits its scripts set, the
		// factory numbers and production runs, and the unit counters.
		structureInitVars();
		countUpdate(false);
		asStructureStats.resize(KIND_COUNT);
		for (int i = 0; i < KIND_COUNT; ++i)
		{
			STRUCTURE_STATS &s = asStructureStats[i];
			s.ref = STAT_STRUCTURE + uint32_t(i);
			s.id = s.name = "S" + std::to_string(i);
			s.type = rows[i].type;
			s.baseWidth = rows[i].width;
			s.baseBreadth = rows[i].breadth;
			s.buildPoints = rows[i].points;
			s.buildPower = rows[i].power;
			s.base.hitpoints = rows[i].hitpoints;
			s.base.production = 100;
			s.base.research = 20;
			s.base.power = 100;
			std::fill(std::begin(s.upgrade), std::end(s.upgrade), s.base);
		}
		factoryModuleStat = FACTORY_MODULE;
		powerInitPlayers();
		setPower(0, 1000);
		setPower(1, 1000);
	}

	void TearDown() override
	{
		freeAllFlagPositions();
		ObjectWorld::TearDown();
		asStructureStats.clear();
		factoryModuleStat = 0;
		mapGridCreate(0, 0);
		freeAllTemplates();
	}

	STRUCTURE_STATS *stats(Kind kind) { return &asStructureStats[kind]; }

	// A structure placed at a tile (its centre) and built at once.
	STRUCTURE *place(Kind kind, int32_t tx, int32_t ty, unsigned player = 0, bool complete = true)
	{
		STRUCTURE *s = buildStructureNewId(stats(kind), tx * 128 + 64, ty * 128 + 64, player, true);
		if (s != nullptr && complete)
		{
			buildingComplete(s);
		}
		return s;
	}

	// A unit of the design given as template JSON, at a world position, in its owner's list.
	DROID *designedUnit(const char *json, int32_t x, int32_t y, unsigned player)
	{
		designs.push_back(makeTemplate(json));
		DROID *d = reallyBuildDroid(&designs.back(), {x, y, 0}, player, false);
		addDroid(d, apsDroidLists);
		return d;
	}

	static void tick() { gameTime += deltaGameTime; }

	std::list<DROID_TEMPLATE> designs;
};
