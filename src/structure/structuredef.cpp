// The building record's storage, checks and footprint.
#include "structure/structuredef.h"

#include <algorithm>
#include <cstring>

#include "objects/objdebug.h"
#include "objects/objexternal.h"
#include "objects/synclinewriter.h"
#include "stats/research.h"
#include "stats/template.h"

// Supplies the basics that other structure code builds on: ownership of the functionality block,
// questions about a building's condition, the container, sanity checks, the tile footprint and the
// line written to the sync log. The destructor deletes the functionality, so a block must belong
// to one structure only. Several queries accept a structure without stats and give a neutral
// answer, while the bounds and resistance functions need the stats. For the sync log,
// _syncDebugStructure gathers numbers into a StructureSyncRecord and writeStructureSyncLine turns
// such a record into text.
STRUCTURE::~STRUCTURE()
{
	delete pFunctionality;
	pFunctionality = nullptr;
}

bool STRUCTURE::isFactory() const
{
	// Callers that may hold a structure without stats, such as removeStruct and
	// _syncDebugStructure, test for them first to keep this assertion quiet.
	ASSERT_OR_RETURN(false, pStructureType != nullptr, "Invalid structureType!");
	return (pStructureType->type == REF_FACTORY || pStructureType->type == REF_CYBORG_FACTORY ||
	        pStructureType->type == REF_VTOL_FACTORY);
}

// The limit comes from the player's upgrades, so raising the hitpoints makes an untouched building
// count as damaged unless its body is raised too.
bool STRUCTURE::isDamaged() const
{
	return body < structureBody();
}

// Only factories and research facilities can be busy here; a repair facility at work on a unit
// still reports idle.
bool STRUCTURE::isIdle() const
{
	checkStructure(this, __FILE__, __func__, 4);
	if (pFunctionality == nullptr || pStructureType == nullptr)
	{
		return true;
	}
	if (isFactory())
	{
		return pFunctionality->factory.psSubject == nullptr;
	}
	if (pStructureType->type == REF_RESEARCH)
	{
		return pFunctionality->researchFacility.psSubject == nullptr;
	}
	return true;
}

bool isBlueprint(const BASE_OBJECT *psObject)
{
	return psObject != nullptr && psObject->type == OBJ_STRUCTURE &&
	       static_cast<const STRUCTURE *>(psObject)->isBlueprint();
}

StructContainer &structureStorage()
{
	// Built at the first call, so code that runs during static initialisation in other sources can
	// already use it.
	static StructContainer structContainer;
	return structContainer;
}

bool structureHasTurretSensor(const STRUCTURE *psStructure)
{
	return psStructure->pStructureType != nullptr && psStructure->pStructureType->pSensor != nullptr &&
	       psStructure->pStructureType->pSensor->location == LOC_TURRET;
}

// Targets are checked in turn with recurse lowered by one, and a negative value ends the chain.
// Without that limit, two structures aiming at each other could be followed forever.
void checkStructure(const STRUCTURE *psStructure, const char *location, const char *function, int recurse)
{
	if (recurse < 0)
	{
		return;
	}
	ASSERT_HELPER(psStructure != nullptr, location, function, "CHECK_STRUCTURE: NULL pointer");
	// The check above reports the null but may let execution go on, so this return protects the
	// reads below.
	if (psStructure == nullptr)
	{
		return;
	}
	ASSERT_HELPER(psStructure->id != 0, location, function, "CHECK_STRUCTURE: Structure with ID 0");
	ASSERT_HELPER(psStructure->type == OBJ_STRUCTURE, location, function, "CHECK_STRUCTURE: No structure (type num %u)",
	              (unsigned)psStructure->type);
	ASSERT_HELPER(psStructure->player < MAX_PLAYERS, location, function,
	              "CHECK_STRUCTURE: Out of bound player num (%u)", (unsigned)psStructure->player);
	if (psStructure->pStructureType != nullptr)
	{
		ASSERT_HELPER(psStructure->pStructureType->type < NUM_DIFF_BUILDINGS, location, function,
		              "CHECK_STRUCTURE: Out of bound structure type (%u)", (unsigned)psStructure->pStructureType->type);
	}
	ASSERT_HELPER(psStructure->numWeaps <= MAX_WEAPONS, location, function,
	              "CHECK_STRUCTURE: Out of bound weapon count (%u)", (unsigned)psStructure->numWeaps);
	for (const BASE_OBJECT *psTarget : psStructure->psTarget)
	{
		if (psTarget != nullptr)
		{
			checkObject(psTarget, location, function, recurse - 1);
		}
	}
}

namespace
{
// The format of a structure's sync line. Its record keeps the values the format takes, as 32-bit numbers in the
// format's order, under the format's own text: the checksum is the one the formatted line would give.
constexpr char kStructureSyncFormat[] =
    "%c structure%d = p%d;pos(%d,%d,%d),status%d,type%d,%c%.0d,bld%d,body%d";

struct StructureSyncRecord
{
	// Characters are widened to int32_t so that all fields have one size and the record has no
	// gaps.
	int32_t mark, id, player, pos[3], status, type, letter, number, built, body;
};
// The twelve are nine single values and the three of pos. A new field also needs a place in the
// format, in the writer and in the value list of _syncDebugStructure, in the same order.
static_assert(sizeof(StructureSyncRecord) == 12 * sizeof(int32_t));

size_t writeStructureSyncLine(const void *payload, char *text)
{
	StructureSyncRecord r;
	// Copied out because the payload arrives as untyped bytes, whose alignment is not relied on.
	std::memcpy(&r, payload, sizeof(r));
	SyncLineWriter w;
	w.objectStart(r.mark, "structure", r.id, r.player, r.pos);
	w.text(",status");
	w.num(r.status);
	w.text(",type");
	w.num(r.type);
	w.ch(',');
	w.ch(char(r.letter));
	if (r.number != 0) // "%.0d" writes nothing for zero
	{
		w.num(r.number);
	}
	w.text(",bld");
	w.num(r.built);
	w.text(",body");
	w.num(r.body);
	return w.finishInto(text);
}

constexpr SyncRecordType kStructureSyncRecord{kStructureSyncFormat, writeStructureSyncLine};
} // namespace

void _syncDebugStructure(const char *function, const STRUCTURE *psStructure, char ch)
{
	// On a wrong type a plain line is logged and nothing specific to structures is read.
	if (psStructure->type != OBJ_STRUCTURE)
	{
		ASSERT(false, "%c Broken psStruct->type %u!", ch, unsigned(psStructure->type));
		syncLogLine(function, "Broken psStruct->type %u!", unsigned(psStructure->type));
		return;
	}
	// A blank and zero stand for no work. A research facility on a topic with ref 12 writes
	// \",r12,bld\", an idle one \", ,bld\".
	char letter = ' ';
	int number = 0;
	const FUNCTIONALITY *psFunction = psStructure->pFunctionality;
	const STRUCTURE_TYPE kind =
	    psStructure->pStructureType != nullptr ? psStructure->pStructureType->type : REF_GENERIC;
	if (psFunction != nullptr && psStructure->pStructureType != nullptr && psStructure->isFactory() &&
	    psFunction->factory.psSubject != nullptr)
	{
		letter = 'p';
		number = int(psFunction->factory.psSubject->multiPlayerID);
	}
	else if (psFunction != nullptr && kind == REF_RESEARCH && psFunction->researchFacility.psSubject != nullptr)
	{
		letter = 'r';
		number = int(psFunction->researchFacility.psSubject->ref);
	}
	else if (psFunction != nullptr && kind == REF_REPAIR_FACILITY && psFunction->repairFacility.psObj != nullptr)
	{
		letter = '+';
		number = int(psFunction->repairFacility.psObj->id);
	}
	// The values of StructureSyncRecord in its order, as the format's conversions take them: characters and numbers
	// alike as int.
	syncLogRecordValues<StructureSyncRecord>(
	    function, kStructureSyncRecord, int32_t(ch), int32_t(psStructure->id), int32_t(psStructure->player),
	    int32_t(psStructure->pos.x), int32_t(psStructure->pos.y), int32_t(psStructure->pos.z),
	    int32_t(psStructure->status), int32_t(kind), int32_t(letter), int32_t(number),
	    int32_t(psStructure->currentBuildPts), int32_t(psStructure->body));
}

StructureBounds structureStatsBounds(const STRUCTURE_STATS *stats, int32_t x, int32_t y, uint16_t direction)
{
	Vector2i size = statsFootprint(stats, direction);
	// Shifting by 7 divides by 128, the width of a tile. At x = 1344, tile 10, a size of 3 starts
	// at 10 - 1 = 9 and covers 9 to 11; at x = 1280 a size of 2 also starts at 9 and covers 9 and
	// 10.
	Vector2i map{(x >> 7) - size.x / 2, (y >> 7) - size.y / 2};
	return {map, size};
}

StructureBounds structureBounds(const STRUCTURE *psStructure)
{
	return structureStatsBounds(psStructure->pStructureType, psStructure->pos.x, psStructure->pos.y,
	                            psStructure->rot.direction);
}

// Looked up on each call, so an upgrade takes effect at once on buildings already standing.
uint32_t STRUCTURE::structureBody() const
{
	return pStructureType != nullptr ? pStructureType->upgrade[player].hitpoints : 0;
}

// In multiplayer games the repair and research steps pause while a structure's resistance is below
// this value. The player is used as an index without a check.
int32_t structStatsResistance(const STRUCTURE_STATS *psStats, unsigned player)
{
	return psStats->upgrade[player].resistance;
}
