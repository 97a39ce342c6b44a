// Building records of a save: stats, base fields, weapons, build state, and what each kind of building is doing.
#include "src/save/structfile.h"

#include "lib/framework/debug.h"
#include "lib/framework/jsonvariant.h"
#include "src/map/mapgrid.h"
#include "src/map/tilestructure.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/missionlists.h"
#include "src/save/jsonsave.h"
#include "src/save/objectfields.h"
#include "src/save/objectrecords.h"
#include "src/script/startpositions.h"
#include "src/stats/research.h"
#include "src/stats/stats.h"
#include "src/stats/template.h"
#include "src/structure/construction.h"
#include "src/structure/deliverypoint.h"
#include "src/structure/factory.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>

using nlohmann::json;

namespace
{
// Saves the buildings of all players as JSON records and rebuilds them in two passes.
// writeStructFile makes one record per building through writeStructure, which leaves the data
// special to a kind to writeFunctionality. loadSaveStructure2 builds the structures again, fills
// in their state and, once all of them stand, restores which derrick feeds which generator slot.
// loadSaveStructurePointers comes later and sets weapon targets, commanders, and repair and rearm
// targets, which need the objects they name to exist. Writers and readers share only the key
// texts, so a key must change on both sides together.
json triple(const Vector3i &v)
{
	return json::array({v.x, v.y, v.z});
}

// The kinds accepted here are written and read through the factory member of FUNCTIONALITY, so a
// kind added to the list must keep its data there.
bool isFactoryKind(STRUCTURE_TYPE type)
{
	return type == REF_FACTORY || type == REF_CYBORG_FACTORY || type == REF_VTOL_FACTORY;
}

// Pointers mean nothing in a file, so an object is named by the three values savedObjectLookup
// takes. psObj must not be null; the callers test it, and a missing key then tells the loader that
// there was no target.
void writeReference(json &record, const std::string &prefix, const BASE_OBJECT *psObj)
{
	record[prefix + "/id"] = psObj->id;
	record[prefix + "/player"] = psObj->player;
	record[prefix + "/type"] = int(psObj->type);
}

void writeFactory(json &r, const STRUCTURE *psStruct)
{
	const auto &factory = psStruct->pFunctionality->factory;
	r["modules"] = psStruct->capacity;
	r["Factory/productionLoops"] = factory.productionLoops;
	r["Factory/timeStarted"] = factory.timeStarted;
	r["Factory/buildPointsRemaining"] = factory.buildPointsRemaining;
	r["Factory/timeStartHold"] = factory.timeStartHold;
	r["Factory/loopsPerformed"] = factory.loopsPerformed;
	r["Factory/secondaryOrder"] = factory.secondaryOrder;
	if (factory.psSubject != nullptr)
	{
		// A design is named by its multiPlayerID, which readFactory hands to
		// findTemplateByMultiPlayerId. Without a subject the key is left out, and the loader
		// leaves psSubject alone.
		r["Factory/template"] = factory.psSubject->multiPlayerID;
	}
	if (const FLAG_POSITION *psFlag = factory.psAssemblyPoint)
	{
		r["Factory/assemblyPoint/pos"] = triple(psFlag->coords);
		if (psFlag->selected)
		{
			r["Factory/assemblyPoint/selected"] = true;
		}
		r["Factory/assemblyPoint/number"] = psFlag->factoryInc;
	}
	if (factory.psCommander != nullptr)
	{
		// No type is written, unlike in writeReference: the loader looks a commander up as a droid
		// in every case.
		r["Factory/commander/id"] = factory.psCommander->id;
		r["Factory/commander/player"] = factory.psCommander->player;
	}
	// Only the production player's factories have runs; the accessor gives none for the others.
	const ProductionList *run = factoryProductionRun(psStruct, false);
	const size_t entries = run != nullptr ? run->size() : 0;
	// Written even when it is 0, as it tells readProductionRuns how many numbered entries to look
	// for. An entry without a design still gets its number, so the numbering has no gaps.
	r["Factory/productionRuns"] = entries;
	for (size_t e = 0; e < entries; ++e)
	{
		const std::string prefix = "Factory/Run/" + std::to_string(e);
		r[prefix + "/quantity"] = (*run)[e].quantity;
		r[prefix + "/built"] = (*run)[e].built;
		if ((*run)[e].psTemplate != nullptr)
		{
			r[prefix + "/template"] = (*run)[e].psTemplate->multiPlayerID;
		}
	}
	r["productToGroup"] = psStruct->productToGroup;
}

void writeFunctionality(json &r, const STRUCTURE *psStruct)
{
	const FUNCTIONALITY *psFunction = psStruct->pFunctionality;
	if (psFunction == nullptr)
	{
		return;
	}
	const STRUCTURE_TYPE type = psStruct->pStructureType->type;
	if (isFactoryKind(type))
	{
		writeFactory(r, psStruct);
	}
	else if (type == REF_POWER_GEN)
	{
		r["modules"] = psStruct->capacity;
		// Which derrick feeds which slot: the links depend on the order generators and derricks were finished in,
		// which a load cannot rebuild, and the next derrick lost or built goes to the slot they leave free.
		json links = json::array();
		for (const auto &slot : psFunction->powerGenerator.apResExtractors)
		{
			// An empty slot is written as 0 so that the ids after it keep their positions in the
			// list.
			links.push_back(slot != nullptr ? slot->id : 0);
		}
		r["PowerGen/extractors"] = links;
	}
	else if (type == REF_RESEARCH)
	{
		r["modules"] = psStruct->capacity;
		// Written with or without a subject, but the loader uses it only when the record also
		// names a research target it knows.
		r["Research/timeStartHold"] = psFunction->researchFacility.timeStartHold;
		if (const RESEARCH *psSubject = psFunction->researchFacility.psSubject)
		{
			r["Research/target"] = psSubject->id;
		}
	}
	else if (type == REF_WALL || type == REF_GATE)
	{
		r["Wall/type"] = psFunction->wall.type;
	}
	else if (type == REF_REPAIR_FACILITY)
	{
		if (psFunction->repairFacility.psObj != nullptr)
		{
			writeReference(r, "Repair/target", psFunction->repairFacility.psObj);
		}
		if (const FLAG_POSITION *psFlag = psFunction->repairFacility.psDeliveryPoint)
		{
			r["Repair/deliveryPoint/pos"] = triple(psFlag->coords);
			if (psFlag->selected)
			{
				r["Repair/deliveryPoint/selected"] = true;
			}
		}
	}
	else if (type == REF_REARM_PAD)
	{
		r["Rearm/timeStarted"] = psFunction->rearmPad.timeStarted;
		r["Rearm/timeLastUpdated"] = psFunction->rearmPad.timeLastUpdated;
		if (psFunction->rearmPad.psObj != nullptr)
		{
			writeReference(r, "Rearm/target", psFunction->rearmPad.psObj);
		}
	}
}

json writeStructure(const STRUCTURE *psStruct)
{
	json r = json::object();
	r["name"] = psStruct->pStructureType->id;
	writeSaveObject(r, psStruct);
	if (psStruct->resistance > 0)
	{
		r["resistance"] = psStruct->resistance;
	}
	if (psStruct->status != STATUS_BUILT)
	{
		// Left out for a finished building; the loader takes a missing status as STATUS_BUILT.
		r["status"] = int(psStruct->status);
	}
	r["weapons"] = psStruct->numWeaps;
	for (unsigned i = 0; i < psStruct->numWeaps && i < MAX_WEAPONS; ++i)
	{
		const WEAPON &weapon = psStruct->asWeaps[i];
		const WEAPON_STATS *psStats = weapon.nStat < asWeaponStats.size() ? &asWeaponStats[weapon.nStat] : nullptr;
		// These keys count from 1, while the target keys below count from 0. A weapon index
		// outside the stats table is written as an empty name.
		r["parts/weapon/" + std::to_string(i + 1)] = psStats != nullptr ? psStats->id : std::string();
	}
	writeWeaponSlots(r, psStruct->asWeaps, psStruct->numWeaps);
	for (unsigned i = 0; i < psStruct->numWeaps && i < MAX_WEAPONS; ++i)
	{
		// Objects already marked as dead are left out, since the loader refuses a target that has
		// died and the slot would raise an assertion there.
		if (psStruct->psTarget[i] != nullptr && psStruct->psTarget[i]->died == 0)
		{
			writeReference(r, "target/" + std::to_string(i), psStruct->psTarget[i]);
		}
	}
	r["currentBuildPts"] = psStruct->currentBuildPts;
	// When it last regained resistance or repaired itself: the next step comes that long after it.
	if (psStruct->lastResistance != 0)
	{
		r["lastResistance"] = psStruct->lastResistance;
	}
	// The build work it took this tick: a site nobody worked on decays on the next one.
	if (psStruct->status != STATUS_BUILT)
	{
		r["buildRate"] = psStruct->buildRate;
	}
	writeFunctionality(r, psStruct);
	return r;
}

// The cast keeps the low 32 bits, so a value of -1 in the file arrives as 4294967295 and is not
// refused. Callers that need a range must check it themselves.
uint32_t recordUnsigned(const json &record, const char *key, uint32_t fallback)
{
	return uint32_t(recordInt(record, key, fallback));
}

// Modules come back by being built again at the position of their building, not by setting a
// number; readFunctionality sets capacity to 0 beforehand for this reason. A count of zero or
// less, or a building without module stats, adds nothing. The count is not limited here, so
// callers bound it first.
void addModules(STRUCTURE *psStruct, int64_t count)
{
	STRUCTURE_STATS *moduleStats = getModuleStat(psStruct);
	for (int64_t i = 0; moduleStats != nullptr && i < count; ++i)
	{
		buildStructureNewId(moduleStats, psStruct->pos.x, psStruct->pos.y, psStruct->player, true);
	}
}

// A factory takes a module while it has at most two, so three is the most it holds.
constexpr int64_t MOST_FACTORY_MODULES = 3;

// A production run holds one entry per design, so no run is longer than the designs the players have.
int64_t mostRunEntries()
{
	// Adds up the designs of all players, so the limit is generous for a single factory. The comma
	// expression in the callback counts the design and then returns true.
	int64_t designs = 0;
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		enumerateTemplates(player, [&designs](DROID_TEMPLATE *) { return ++designs, true; });
	}
	return designs;
}

// The module and run counts of a factory record drive the loops that rebuild it: a count past what a factory holds
// comes only from a broken or hostile file, and would hang the load or use up its memory.
bool factoryCountsFit(const std::string &key, const json &record)
{
	// Checked before the building is placed: a false result makes buildFromRecord drop the whole
	// record, not just the extra entries. Three modules pass and four do not. A negative count
	// also passes, but the loops it drives then run zero times.
	const int64_t modules = recordInt(record, "modules", 0);
	if (modules > MOST_FACTORY_MODULES)
	{
		debug(LOG_ERROR, "%s: a factory holds at most %lld modules, not %lld", key.c_str(),
		      static_cast<long long>(MOST_FACTORY_MODULES), static_cast<long long>(modules));
		return false;
	}
	const int64_t runs = recordInt(record, "Factory/productionRuns", 0);
	if (const int64_t most = mostRunEntries(); runs > most)
	{
		debug(LOG_ERROR, "%s: a production run holds at most %lld entries, one per design, not %lld", key.c_str(),
		      static_cast<long long>(most), static_cast<long long>(runs));
		return false;
	}
	return true;
}

void readProductionRuns(const json &record, STRUCTURE *psStruct)
{
	ProductionList *run = factoryProductionRun(psStruct, true);
	if (run == nullptr)
	{
		return;
	}
	for (int64_t e = 0; e < recordInt(record, "Factory/productionRuns", 0); ++e)
	{
		const std::string prefix = "Factory/Run/" + std::to_string(e);
		ProductionItem item;
		item.quantity = int32_t(recordInt(record, (prefix + "/quantity").c_str(), 0));
		item.built = int32_t(recordInt(record, (prefix + "/built").c_str(), 0));
		// An entry saved without a design is added without one. An entry that names an unknown
		// design is dropped, and the later ones move up: with entries 0, 1 and 2 and an unknown
		// design in 1, the run ends up holding 0 and 2.
		if (record.contains(prefix + "/template"))
		{
			const uint32_t templateId = recordUnsigned(record, (prefix + "/template").c_str(), 0);
			item.psTemplate = findTemplateByMultiPlayerId(templateId);
			if (!debugAssert(item.psTemplate != nullptr, "No template found for template ID %u for %s (%u)", templateId,
			                 objDescription(psStruct), psStruct->id))
			{
				continue;
			}
		}
		run->push_back(item);
	}
}

// A delivery point goes back on its tile at the height it stood at: where a building has levelled the ground
// since it was placed, the ground under it is lower or higher now, and the game that was saved kept the point where
// it was.
void placeSavedFlag(FLAG_POSITION *psFlag, const int32_t pos[3], unsigned player)
{
	setAssemblyPoint(psFlag, pos[0], pos[1], player, false);
	// Set after setAssemblyPoint so that the saved height is the one that remains. Values outside
	// the range are pulled to its ends, so -5 becomes 0.
	psFlag->coords.z = std::clamp<int32_t>(pos[2], 0, TILE_MAX_HEIGHT + 10);
}

void readFactory(const json &record, STRUCTURE *psStruct, int64_t modules)
{
	auto &factory = psStruct->pFunctionality->factory;
	// Each field falls back to the value the new building already has, so a key missing from the
	// record leaves it unchanged. The narrow casts keep only the low 8 bits: 256 would become 0.
	factory.productionLoops = uint8_t(recordUnsigned(record, "Factory/productionLoops", factory.productionLoops));
	factory.timeStarted = recordUnsigned(record, "Factory/timeStarted", factory.timeStarted);
	factory.buildPointsRemaining =
	    int32_t(recordInt(record, "Factory/buildPointsRemaining", factory.buildPointsRemaining));
	factory.timeStartHold = recordUnsigned(record, "Factory/timeStartHold", factory.timeStartHold);
	factory.loopsPerformed = uint8_t(recordUnsigned(record, "Factory/loopsPerformed", factory.loopsPerformed));
	factory.secondaryOrder = recordUnsigned(record, "Factory/secondaryOrder", factory.secondaryOrder);
	addModules(psStruct, modules);
	if (record.contains("Factory/template"))
	{
		factory.psSubject = findTemplateByMultiPlayerId(recordUnsigned(record, "Factory/template", 0));
	}
	if (record.contains("Factory/assemblyPoint/pos") && factory.psAssemblyPoint != nullptr)
	{
		int32_t pos[3];
		recordTriple(record, "Factory/assemblyPoint/pos", pos);
		placeSavedFlag(factory.psAssemblyPoint, pos, psStruct->player);
		factory.psAssemblyPoint->selected = savedFlag(record, "Factory/assemblyPoint/selected");
	}
	if (record.contains("Factory/assemblyPoint/number") && factory.psAssemblyPoint != nullptr)
	{
		factory.psAssemblyPoint->factoryInc = uint8_t(recordUnsigned(record, "Factory/assemblyPoint/number", 0));
	}
	readProductionRuns(record, psStruct);
	// Unlike the fields above, a missing group does not keep the building's present value but
	// becomes 255.
	psStruct->productToGroup = uint8_t(recordUnsigned(record, "productToGroup", 255));
}

void readFunctionality(const json &record, STRUCTURE *psStruct)
{
	// References to other objects, such as a commander or a repair target, are not read here;
	// loadSaveStructurePointers sets them in its own pass. Buildings without functionality get
	// only their capacity cleared.
	const int64_t modules = recordInt(record, "modules", 0);
	psStruct->capacity = 0;
	FUNCTIONALITY *psFunction = psStruct->pFunctionality;
	const STRUCTURE_TYPE type = psStruct->pStructureType->type;
	if (psFunction == nullptr)
	{
		return;
	}
	if (isFactoryKind(type))
	{
		readFactory(record, psStruct, modules);
	}
	else if (type == REF_POWER_GEN)
	{
		// Any count other than zero becomes one module, so a large number in the file cannot drive
		// the loop in addModules.
		addModules(psStruct, modules != 0 ? 1 : 0);
	}
	else if (type == REF_RESEARCH)
	{
		addModules(psStruct, modules != 0 ? 1 : 0);
		// Cleared first, so that a record without a target, or with a topic that getResearch does
		// not know, leaves the facility without a subject and without a hold time.
		psFunction->researchFacility.psSubject = nullptr;
		psFunction->researchFacility.timeStartHold = 0;
		if (record.contains("Research/target"))
		{
			const std::string topic = recordText(record, "Research/target");
			RESEARCH *psResearch = getResearch(topic.c_str());
			if (psResearch == nullptr)
			{
				debug(LOG_ERROR, "Unknown research - %s", topic.c_str());
				debug(LOG_ERROR, "Failed to look up research target %s", topic.c_str());
			}
			else
			{
				psFunction->researchFacility.psSubject = psResearch;
				psFunction->researchFacility.timeStartHold = recordUnsigned(record, "Research/timeStartHold", 0);
			}
		}
	}
	else if (type == REF_WALL || type == REF_GATE)
	{
		psFunction->wall.type = int32_t(recordInt(record, "Wall/type", 0));
		const std::vector<iIMDBaseShape *> &models = psStruct->pStructureType->pIMD;
		if (!models.empty())
		{
			// The wall type also selects the model, held within the list: with four models, type 7
			// shows the one at index 3. A negative type turns into a huge unsigned number and so
			// picks the last model too.
			psStruct->sDisplay.imd = models[std::min<size_t>(uint32_t(psFunction->wall.type), models.size() - 1)];
		}
	}
	else if (type == REF_REPAIR_FACILITY)
	{
		if (record.contains("Repair/deliveryPoint/pos") && psFunction->repairFacility.psDeliveryPoint != nullptr)
		{
			int32_t pos[3];
			recordTriple(record, "Repair/deliveryPoint/pos", pos);
			FLAG_POSITION *psFlag = psFunction->repairFacility.psDeliveryPoint;
			placeSavedFlag(psFlag, pos, psStruct->player);
			psFlag->selected = savedFlag(record, "Repair/deliveryPoint/selected");
		}
	}
	else if (type == REF_REARM_PAD)
	{
		psFunction->rearmPad.timeStarted =
		    recordUnsigned(record, "Rearm/timeStarted", psFunction->rearmPad.timeStarted);
		psFunction->rearmPad.timeLastUpdated =
		    recordUnsigned(record, "Rearm/timeLastUpdated", psFunction->rearmPad.timeLastUpdated);
	}
}

void keepSavedHeight(const json &record, STRUCTURE *psStruct)
{
	const auto pos = record.find("position");
	// Only a position of exactly three entries with a whole number as the third is used; otherwise
	// the building keeps the height it got when it was built. The value is clamped before the cast
	// so that it fits 32 bits.
	if (pos != record.end() && pos->is_array() && pos->size() == 3 && (*pos)[2].is_number_integer())
	{
		keepSavedStructureHeight(psStruct,
		                         int32_t(std::clamp<int64_t>((*pos)[2].get<int64_t>(), INT32_MIN, INT32_MAX)));
	}
}

// A generator's saved derrick slots, restored once every building of the file stands.
struct SavedPowerLinks
{
	STRUCTURE *psGen;
	// Per slot: the saved id (0 for an empty slot), or the saved value as written when it is no id at all (a
	// text, a fraction, a negative number) or is missing.
	std::array<std::variant<uint32_t, std::string>, 4> derricks;
};

std::optional<SavedPowerLinks> readPowerLinks(const json &record, STRUCTURE *psGen)
{
	const auto links = record.find("PowerGen/extractors");
	if (links == record.end() || !links->is_array())
	{
		return std::nullopt; // an older save: the links the load made stay
	}
	SavedPowerLinks saved{psGen, {}};
	for (size_t slot = 0; slot < saved.derricks.size(); ++slot)
	{
		// A list shorter than four leaves its missing slots marked with a text, which
		// restorePowerLinks reports and treats as no id. Entries beyond the fourth are ignored.
		if (slot >= links->size())
		{
			saved.derricks[slot] = std::string("nothing");
			continue;
		}
		const json &id = (*links)[slot];
		// Only an unsigned whole number that fits 32 bits counts as an id, 0 included. Everything
		// else is kept as text for the error message, cut to 40 characters so that a long value
		// does not flood the log.
		if (id.is_number_unsigned() && id.get<uint64_t>() <= UINT32_MAX)
			saved.derricks[slot] = uint32_t(id.get<uint64_t>());
		else
			saved.derricks[slot] = id.dump().substr(0, 40);
	}
	return saved;
}

// Cuts the link on both sides: every slot of the linked generator that holds the derrick, then the
// derrick's own pointer. Clearing just one side would leave a generator and a derrick that
// disagree. The derrick must have functionality; callers get theirs from finishedDerrick or from a
// generator slot.
void unlinkDerrick(STRUCTURE *psDerrick)
{
	auto &gen = psDerrick->pFunctionality->resourceExtractor.psPowerGen;
	if (auto *psGen = static_cast<STRUCTURE *>(gen.get()); psGen != nullptr && psGen->pFunctionality != nullptr)
	{
		for (auto &slot : psGen->pFunctionality->powerGenerator.apResExtractors)
		{
			if (slot == psDerrick)
			{
				slot = nullptr;
			}
		}
	}
	gen = nullptr;
}

// The finished derrick of the player with the id; null when there is none.
STRUCTURE *finishedDerrick(unsigned player, uint32_t id)
{
	for (STRUCTURE *psDerrick : apsExtractorLists[player])
	{
		if (psDerrick->id == id && psDerrick->pFunctionality != nullptr && psDerrick->status == STATUS_BUILT &&
		    psDerrick->died == 0)
		{
			return psDerrick;
		}
	}
	return nullptr;
}

// Puts each saved generator's derricks back in the slots they fed, in place of the links the load made in file
// order; a slot saved empty is left empty. A slot whose saved value names no finished derrick of the generator's
// player keeps the link the load made, as a save without the list does, and the load says which; a derrick named
// twice feeds the first slot that names it.
void restorePowerLinks(const std::vector<SavedPowerLinks> &saved)
{
	// named holds the derrick to put into a slot, kept marks a slot to leave alone. With saved
	// values 12, 0, 99 and a text, and only derrick 12 finished, slot 0 is named, slot 1 will be
	// emptied, and slots 2 and 3 are kept and reported. All ids are resolved before any link
	// changes.
	std::vector<std::array<STRUCTURE *, 4>> named(saved.size());
	std::vector<std::array<bool, 4>> kept(saved.size());
	for (size_t g = 0; g < saved.size(); ++g)
	{
		const SavedPowerLinks &links = saved[g];
		std::string broken;
		for (size_t slot = 0; slot < links.derricks.size(); ++slot)
		{
			named[g][slot] = nullptr;
			kept[g][slot] = false;
			if (const uint32_t *id = std::get_if<uint32_t>(&links.derricks[slot]))
			{
				if (*id == 0)
					continue;
				named[g][slot] = finishedDerrick(links.psGen->player, *id);
				if (named[g][slot] != nullptr)
					continue;
				broken += (broken.empty() ? "" : ", ") + std::to_string(slot) + ": " + std::to_string(*id);
			}
			else
			{
				broken += (broken.empty() ? "" : ", ") + std::to_string(slot) + ": " +
				          std::get<std::string>(links.derricks[slot]);
			}
			kept[g][slot] = true;
		}
		if (!broken.empty())
		{
			debug(LOG_ERROR,
			      "Generator %u: saved power links name no derrick (slot %s); those slots keep the links the load made",
			      links.psGen->id, broken.c_str());
		}
	}
	// Every slot that is not kept is emptied, for all generators, before the first derrick is
	// placed. Doing both in one pass could let the clearing of a later generator undo a link just
	// made for an earlier one.
	for (size_t g = 0; g < saved.size(); ++g)
	{
		auto &slots = saved[g].psGen->pFunctionality->powerGenerator.apResExtractors;
		for (size_t slot = 0; slot < std::size(slots) && slot < kept[g].size(); ++slot)
		{
			if (kept[g][slot])
				continue;
			if (auto *psDerrick = static_cast<STRUCTURE *>(slots[slot].get()); psDerrick != nullptr)
			{
				unlinkDerrick(psDerrick);
			}
			// unlinkDerrick empties this slot only if the derrick's own pointer leads to this
			// generator, so the slot is cleared here in any case.
			slots[slot] = nullptr;
		}
	}
	std::set<const STRUCTURE *> placed;
	for (size_t g = 0; g < saved.size(); ++g)
	{
		STRUCTURE *psGen = saved[g].psGen;
		for (size_t slot = 0; slot < named[g].size(); ++slot)
		{
			STRUCTURE *psDerrick = named[g][slot];
			if (psDerrick == nullptr)
				continue;
			// The set spans all generators, so the first slot in file order wins even against
			// another generator. The losing slot stays empty, as it was cleared above.
			if (!placed.insert(psDerrick).second)
			{
				debug(LOG_ERROR, "Derrick %u feeds generator %u twice", psDerrick->id, psGen->id);
				continue;
			}
			// The load may have put this derrick into a slot that is kept, here or at another
			// generator. Without the unlink it would then sit in two slots at once.
			unlinkDerrick(psDerrick);
			psGen->pFunctionality->powerGenerator.apResExtractors[slot] = psDerrick;
			psDerrick->pFunctionality->resourceExtractor.psPowerGen = psGen;
		}
	}
}

// Checks a record and places its building, or returns null so that the caller skips this record
// and goes on with the next. Every refusal comes before buildStructureDir, so a refused record
// leaves nothing on the map.
STRUCTURE *buildFromRecord(const char *fileName, const std::string &key, const json &record)
{
	const int player = getPlayer(record);
	if (player < 0 || player >= MAX_PLAYERS)
	{
		debug(LOG_ERROR, "%s has no valid player", key.c_str());
		return nullptr;
	}
	int64_t id = recordInt(record, "id", -1);
	int32_t pos[3], rot[3];
	recordTriple(record, "position", pos);
	recordTriple(record, "rotation", rot);
	const std::string name = recordText(record, "name");
	const int32_t index = structStatsIndexByName(name.c_str());
	if (!debugAssert(index >= 0, "This structure no longer exists - %s", name.c_str()))
	{
		return nullptr;
	}
	STRUCTURE_STATS *psStats = &asStructureStats[size_t(index)];
	if (isFactoryKind(psStats->type) && !factoryCountsFit(key, record))
	{
		return nullptr;
	}
	// A module needs its building to stand on the tile already, so the record of the building must
	// come before that of the module.
	if (structStatsIsModule(psStats) && getTileStructure(map_coord(pos[0]), map_coord(pos[1])) == nullptr)
	{
		debug(LOG_ERROR, "No owning structure for module - %s for player - %d", name.c_str(), player);
		return nullptr;
	}
	const int tx = map_coord(pos[0]), ty = map_coord(pos[1]);
	// Both limits are inclusive: on a map 64 tiles wide, tile columns 3 to 61 are accepted.
	if (tx < 3 || tx > mapWidth - 3 || ty < 3 || ty > mapHeight - 3)
	{
		debug(LOG_ERROR, "Structure %s (%s), coord too near the edge of the map", name.c_str(), key.c_str());
		return nullptr;
	}
	// A module is built onto the structure that holds it, which keeps its own id.
	id = structStatsIsModule(psStats) ? id : int64_t(savedObjectId(record, fileName));
	// An id outside 1 to UINT32_MAX is replaced by a fresh one. For a module without an id the
	// default of -1 ends up here.
	if (id < 1 || id > int64_t(UINT32_MAX))
	{
		id = generateSynchronisedObjectId();
	}
	STRUCTURE *psStruct =
	    buildStructureDir(psStats, pos[0], pos[1], uint16_t(rot[0]), unsigned(player), true, uint32_t(id));
	ASSERT(psStruct != nullptr, "Unable to create structure");
	return psStruct;
}
} // namespace

bool writeStructFile(const char *fileName)
{
	json document = json::object();
	// Runs on across the players instead of starting again for each, so that no two buildings
	// share a record key.
	size_t counter = 0;
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		for (const STRUCTURE *psStruct : apsStructLists[player])
		{
			if (!debugAssert(psStruct->pStructureType != nullptr, "Structure has null pStructureType??"))
			{
				continue;
			}
			document[objectRecordKey("structure_", counter++)] = writeStructure(psStruct);
		}
	}
	return saveJSONToFile(document, fileName);
}

bool loadSaveStructure2(const char *fileName)
{
	const auto document = parseObjectFile(fileName, "structure");
	if (!document)
	{
		return false;
	}
	// Done only after the file has been parsed, so a file that cannot be read leaves the present
	// flags in place. It must precede the loop, in which new buildings get their delivery points.
	freeAllFlagPositions();
	// Collects the buildings in the order of their records, by the player they ended up with; the
	// lists are put into this order at the end.
	std::vector<STRUCTURE *> placed[MAX_PLAYERS];
	std::vector<SavedPowerLinks> powerLinks;
	size_t counted = 0;
	for (const auto &member : document->items())
	{
		// When the player quits during the load, the function stops with false and leaves the
		// buildings placed so far.
		if (loadStoppedByQuit(counted++))
		{
			return false;
		}
		const json &record = member.value();
		if (!record.is_object())
		{
			continue;
		}
		STRUCTURE *psStruct = buildFromRecord(fileName, member.key(), record);
		if (psStruct == nullptr)
		{
			continue;
		}
		placed[psStruct->player].push_back(psStruct);
		loadSaveObject(record, psStruct);
		if (psStruct->pStructureType->type == REF_HQ)
		{
			scriptSetStartPos(int(psStruct->player), psStruct->pos.x, psStruct->pos.y);
		}
		else if (psStruct->pStructureType->type == REF_RESOURCE_EXTRACTOR)
		{
			scriptAddDerrickPos(psStruct->pos.x, psStruct->pos.y);
		}
		psStruct->resistance = int16_t(recordInt(record, "resistance", psStruct->resistance));
		readFunctionality(record, psStruct);
		// Comes after readFunctionality, so that structureBody, the fallback for a record without
		// health, is asked once the modules are on. The same order holds for the build points
		// below.
		psStruct->body = uint32_t(healthValue(record, int(psStruct->structureBody())));
		psStruct->currentBuildPts =
		    recordUnsigned(record, "currentBuildPts", structureBuildPointsToCompletion(*psStruct));
		readWeaponSlots(record, psStruct->asWeaps, psStruct->pStructureType->numWeaps);
		psStruct->status = static_cast<STRUCT_STATUS>(recordInt(record, "status", STATUS_BUILT));
		if (psStruct->status == STATUS_BUILT)
		{
			buildingComplete(psStruct);
		}
		keepSavedHeight(record, psStruct);
		psStruct->lastResistance = recordUnsigned(record, "lastResistance", psStruct->lastResistance);
		psStruct->buildRate = int32_t(recordInt(record, "buildRate", psStruct->buildRate));
		// Only finished generators are collected. The functionality test matters because
		// restorePowerLinks uses that pointer without testing it again.
		if (psStruct->pStructureType->type == REF_POWER_GEN && psStruct->status == STATUS_BUILT &&
		    psStruct->pFunctionality != nullptr)
		{
			if (auto links = readPowerLinks(record, psStruct))
			{
				powerLinks.push_back(*links);
			}
		}
	}
	// Waits for the end of the loop, since the record of a derrick may come after that of the
	// generator it feeds.
	restorePowerLinks(powerLinks);
	// A saved game goes on as it was: each list keeps the order its records were written in.
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		keepRecordOrder(apsStructLists[player], placed[player]);
		std::vector<STRUCTURE *> extractors;
		for (STRUCTURE *psStruct : placed[player])
		{
			if (psStruct->pStructureType->type == REF_RESOURCE_EXTRACTOR)
			{
				extractors.push_back(psStruct);
			}
		}
		// The extractor list is separate from the structure list and needs its own ordering, made
		// from the same records.
		keepRecordOrder(apsExtractorLists[player], extractors);
	}
	// Runs last, when every factory of the file stands and has its saved assembly point number.
	rebuildFactoryNumbers();
	return true;
}

// Second pass over the same file: finds each record's building in the given lists by player and
// id, and sets the pointers to other objects. The objects named must already be loaded, otherwise
// the lookups find nothing. A file that cannot be read is passed over silently.
void loadSaveStructurePointers(const char *fileName, PerPlayerStructureLists &lists)
{
	const auto document = parseJsonFile(fileName);
	if (!document || !document->is_object())
	{
		return;
	}
	const bool missionLists = &lists == &mission.apsStructLists;
	std::array<std::unordered_map<uint32_t, STRUCTURE *>, MAX_PLAYERS> byId;
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		for (STRUCTURE *candidate : lists[player])
		{
			// emplace keeps the first building when two share an id. The table saves a walk
			// through the player's list for every record.
			byId[player].emplace(candidate->id, candidate);
		}
	}
	size_t counted = 0;
	for (const json *record : objectRecords(*document))
	{
		if (loadStoppedByQuit(counted++))
		{
			return;
		}
		const int player = getPlayer(*record);
		const int64_t id = recordInt(*record, "id", -1);
		// The range test comes before the cast, which would otherwise fold a large id onto a
		// smaller one and match the wrong building. Records whose building was refused in the
		// first pass find no match and are skipped below.
		if (player < 0 || player >= MAX_PLAYERS || id < 0 || id > int64_t(UINT32_MAX))
		{
			continue;
		}
		const auto found = byId[player].find(uint32_t(id));
		STRUCTURE *psStruct = found != byId[player].end() ? found->second : nullptr;
		if (psStruct == nullptr)
		{
			continue;
		}
		for (int slot = 0; slot < MAX_WEAPONS; ++slot)
		{
			const std::string prefix = "target/" + std::to_string(slot);
			if (!record->contains(prefix + "/id"))
			{
				continue;
			}
			const int64_t targetId = recordInt(*record, (prefix + "/id").c_str(), -1);
			const int64_t targetPlayer = recordInt(*record, (prefix + "/player").c_str(), -1);
			const int64_t targetType = recordInt(*record, (prefix + "/type").c_str(), 0);
			if (!debugAssert(targetId >= 0 && targetPlayer >= 0, "Bad ID"))
			{
				continue;
			}
			BASE_OBJECT *target = savedObjectLookup(targetId, targetPlayer, targetType);
			// Only a dead target is refused. A lookup that finds nothing passes this test, so the
			// slot is set to null and the assertion below reports it.
			if (!debugAssert(target == nullptr || target->died == 0, "setStructureTarget set dead target"))
			{
				continue;
			}
			psStruct->psTarget[slot] = target;
			psStruct->asWeaps[slot].origin = 0;
			ASSERT(target != nullptr, "Failed to find target");
		}
		FUNCTIONALITY *psFunction = psStruct->pFunctionality;
		const STRUCTURE_TYPE type = psStruct->pStructureType->type;
		if (record->contains("Factory/commander/id") &&
		    debugAssert(isFactoryKind(type) && psFunction != nullptr, "Bad type"))
		{
			const int64_t commanderId = recordInt(*record, "Factory/commander/id", -1);
			const int64_t commanderPlayer = recordInt(*record, "Factory/commander/player", -1);
			if (debugAssert(commanderId >= 0 && commanderPlayer >= 0,
			                "Bad commander ID %d for player %d for building %u", int(commanderId), int(commanderPlayer),
			                psStruct->id))
			{
				auto *commander = static_cast<DROID *>(savedObjectLookup(commanderId, commanderPlayer, OBJ_DROID));
				ASSERT(commander != nullptr, "Commander %d not found for building %u", int(commanderId), psStruct->id);
				// A factory in the mission lists gets just the pointer, while one in other lists
				// goes through assignFactoryCommandDroid.
				if (missionLists)
				{
					psFunction->factory.psCommander = commander;
				}
				else
				{
					assignFactoryCommandDroid(psStruct, commander);
				}
			}
		}
		if (record->contains("Repair/target/id") &&
		    debugAssert(type == REF_REPAIR_FACILITY && psFunction != nullptr, "Bad type"))
		{
			const int64_t kind = recordInt(*record, "Repair/target/type", 0);
			const int64_t targetId = recordInt(*record, "Repair/target/id", -1);
			const int64_t targetPlayer = recordInt(*record, "Repair/target/player", -1);
			// Cleared before the ids are checked, so that a bad id leaves the facility without a
			// target instead of with an earlier one.
			psFunction->repairFacility.psObj = nullptr;
			if (debugAssert(targetId >= 0 && targetPlayer >= 0, "Bad repair ID %d for player %d for building %u",
			                int(targetId), int(targetPlayer), psStruct->id))
			{
				psFunction->repairFacility.psObj = savedObjectLookup(targetId, targetPlayer, kind);
				ASSERT(psFunction->repairFacility.psObj != nullptr, "Repair target %d not found for building %u",
				       int(targetId), psStruct->id);
			}
		}
		if (record->contains("Rearm/target/id") &&
		    debugAssert(type == REF_REARM_PAD && psFunction != nullptr, "Bad type"))
		{
			const int64_t targetId = recordInt(*record, "Rearm/target/id", -1);
			const int64_t targetPlayer = recordInt(*record, "Rearm/target/player", -1);
			psFunction->rearmPad.psObj = nullptr;
			if (debugAssert(targetId >= 0 && targetPlayer >= 0, "Bad rearm ID %d for player %d for building %u",
			                int(targetId), int(targetPlayer), psStruct->id))
			{
				// Looked up as a droid whatever type the record holds, unlike the repair target
				// above, which uses its saved type.
				psFunction->rearmPad.psObj = savedObjectLookup(targetId, targetPlayer, OBJ_DROID);
				ASSERT(psFunction->rearmPad.psObj != nullptr, "Rearm target %d not found for building %u",
				       int(targetId), psStruct->id);
			}
		}
	}
}
