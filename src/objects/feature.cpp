// Feature kinds and single features: loading, placing, damage, removal and the per-tick update.
#include "objects/feature.h"

#include <cstring>

#include "objects/objdebug.h"
#include "objects/objexternal.h"

std::vector<FEATURE_STATS> asFeatureStats;
FEATURE_STATS *oilResourceStats = nullptr;

FEATURE::FEATURE(uint32_t id, FEATURE_STATS const *psStats)
	: BASE_OBJECT(OBJ_FEATURE, id, PLAYER_FEATURE), psStats(psStats)
{
}

void featureStatsShutdown()
{
	asFeatureStats.clear();
	oilResourceStats = nullptr;
}

int featureStatsIndexById(const char *id)
{
	for (size_t i = 0; i < asFeatureStats.size(); ++i)
	{
		if (asFeatureStats[i].id == id)
		{
			return int(i);
		}
	}
	return -1;
}

StructureBounds featureStatsBounds(const FEATURE_STATS *psStats, int32_t x, int32_t y)
{
	Vector2i size{psStats->width, psStats->breadth};
	Vector2i map{(x >> 7) - size.x / 2, (y >> 7) - size.y / 2};
	return {map, size};
}

StructureBounds featureBounds(const FEATURE *psFeature)
{
	return featureStatsBounds(psFeature->psStats, psFeature->pos.x, psFeature->pos.y);
}

void _syncDebugFeature(const char *function, const FEATURE *psFeature, char ch)
{
	if (psFeature->type != OBJ_FEATURE)
	{
		ASSERT(false, "%c Broken psFeature->type %u!", ch, (unsigned)psFeature->type);
		syncLogLine(function, "Broken psFeature->type %u!", (unsigned)psFeature->type);
	}
	syncLogLine(function, "%c feature%d = p%d;pos(%d,%d,%d),subtype%d,damageable%d,body%d", ch, (int)psFeature->id,
	            (int)psFeature->player, psFeature->pos.x, psFeature->pos.y, psFeature->pos.z,
	            psFeature->psStats != nullptr ? (int)psFeature->psStats->subType : -1,
	            psFeature->psStats != nullptr ? (int)psFeature->psStats->damageable : 0, (int)psFeature->body);
}
