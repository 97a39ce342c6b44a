// Feature records of a save: the stats name and the base fields, one member per feature in list order.
#include "src/save/featurefile.h"

#include "lib/framework/debug.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/save/jsonsave.h"
#include "src/save/objectfields.h"
#include "src/save/objectrecords.h"
#include "src/script/startpositions.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

using nlohmann::json;

// Turns the current feature list into JSON records and builds features from such a file again.
// Writing numbers the records by their place in the list. Loading skips, with an error logged, a
// record whose stats are unknown or whose feature cannot be built, and goes on with the next. The
// features it did build are collected on the way, so that the feature and oil lists can be put
// back into record order at the end.
bool writeFeatureFile(const char *fileName)
{
	json document = json::object();
	size_t counter = 0;
	for (const FEATURE *psFeature : apsFeatures)
	{
		json record = json::object();
		record["name"] = psFeature->psStats ? psFeature->psStats->id : std::string();
		writeSaveObject(record, psFeature);
		document[objectRecordKey("feature_", counter++)] = std::move(record);
	}
	return saveJSONToFile(document, fileName);
}

bool loadSaveFeature2(const char *fileName)
{
	const auto document = parseObjectFile(fileName, "feature");
	if (!document)
	{
		return false;
	}
	const std::vector<const json *> records = objectRecords(*document);
	debug(LOG_SAVE, "Loading new style features (%zu found)", records.size());
	std::vector<FEATURE *> placed, oil;
	size_t counted = 0;
	for (const json *record : records)
	{
		// A quit ends the load with false: the features built so far stay, and the ordering at the
		// end does not run.
		if (loadStoppedByQuit(counted++))
		{
			return false;
		}
		const std::string name = recordText(*record, "name");
		int32_t position[3];
		recordTriple(*record, "position", position);
		const int statsIndex = featureStatsIndexById(name.c_str());
		if (statsIndex < 0)
		{
			debug(LOG_ERROR, "This feature no longer exists - %s", name.c_str());
			continue;
		}
		FEATURE_STATS *psStats = &asFeatureStats[size_t(statsIndex)];
		const uint32_t id = savedObjectId(*record, fileName);
		// Saved ids count from 1; a record whose id reads as 0 gets a new one.
		FEATURE *psFeature = id >= 1 ? buildFeature(psStats, position[0], position[1], true, id)
		                             : buildFeatureNewId(psStats, position[0], position[1], true);
		if (psFeature == nullptr)
		{
			debug(LOG_ERROR, "Unable to create feature %s", name.c_str());
			continue;
		}
		placed.push_back(psFeature);
		if (psStats->subType == FEAT_OIL_RESOURCE)
		{
			oil.push_back(psFeature);
			scriptAddDerrickPos(psFeature->pos.x, psFeature->pos.y);
		}
		int32_t rotation[3];
		recordTriple(*record, "rotation", rotation);
		// The casts wrap modulo 65536, so a saved angle of -16384 becomes 49152.
		psFeature->rot.direction = uint16_t(rotation[0]);
		psFeature->rot.pitch = uint16_t(rotation[1]);
		psFeature->rot.roll = uint16_t(rotation[2]);
		psFeature->player = uint8_t(getPlayer(*record));
		loadSaveObject(*record, psFeature);
		psFeature->body = uint32_t(healthValue(*record, int(psStats->hitpoints)));
	}
	// A saved game goes on as it was: the lists keep the order the records were written in.
	keepRecordOrder(apsFeatures, placed);
	keepRecordOrder(apsOilResources, oil);
	return true;
}
