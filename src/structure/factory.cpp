// Factory production.
#include "src/structure/factory.h"
#include "objects/controlhooks.h"

#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/syncdebug.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "src/droid/action.h"
#include "src/droid/cmddroid.h"
#include "src/droid/combat.h"
#include "src/droid/order.h"
#include "src/droid/orderdef.h"
#include "src/map/mapgrid.h"
#include "src/map/pathfinding.h"
#include "src/objects/multiplaystate.h"
#include "src/objects/consolekinds.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/group.h"
#include "src/objects/missionlists.h"
#include "src/objects/objmem.h"
#include "src/objects/offworld.h"
#include "src/objects/selection.h"
#include "src/objects/unitcounts.h"
#include "src/objects/unitstats.h"
#include "src/objects/viewnotify.h"
#include "src/stats/power.h"
#include "src/stats/stats.h"
#include "src/stats/template.h"
#include "src/stats/templaterules.h"
#include "src/structure/construction.h"
#include "src/structure/deliverypoint.h"
#include "src/structure/structuredef.h"
#include "src/structure/unitlimits.h"

namespace
{
bool hasLiftPropulsion(const DROID_TEMPLATE *psTemplate)
{
	const PROPULSION_STATS *propulsion = psTemplate->getPropulsionStats();
	return propulsion && propulsion->propulsionType == PROPULSION_TYPE_LIFT;
}

// A factory with this many loops repeats its run without counting down; the values 1 to 8 are real
// counts.
constexpr uint8_t LOOPS_FOREVER = 9;
constexpr int32_t MAX_IN_RUN = 9;
constexpr uint32_t LIMIT_MESSAGE_INTERVAL = 40000;

// Indexed by factory kind and then by the number on the factory's flag, not by structure. The runs
// all belong to productionPlayer, and another player's factory has none.
std::vector<ProductionList> factoryProductionLists[NUM_FACTORY_TYPES];
// Zero means that no message has been shown yet, which lets the next one through at once.
uint32_t lastLimitMessageTime = 0;

bool isFactoryStructure(const STRUCTURE *psStruct)
{
	return psStruct != nullptr && psStruct->pStructureType != nullptr && psStruct->isFactory() &&
	       psStruct->pFunctionality != nullptr;
}

// The run of the factory, or null when it has none (another player's factory, or a number past the table).
ProductionList *productionRun(const STRUCTURE *psFactory, bool grow)
{
	if (psFactory->player != productionPlayer)
	{
		return nullptr;
	}
	const FLAG_POSITION *psFlag = psFactory->pFunctionality->factory.psAssemblyPoint;
	if (psFlag == nullptr || psFlag->factoryType >= NUM_FACTORY_TYPES)
	{
		return nullptr;
	}
	std::vector<ProductionList> &table = factoryProductionLists[psFlag->factoryType];
	if (psFlag->factoryInc >= table.size())
	{
		if (!grow)
		{
			return nullptr;
		}
		// Growing the table can move the runs, so a run pointer fetched earlier must not be used
		// after a call with grow. Number 3 in an empty table makes four runs, three of them empty.
		table.resize(psFlag->factoryInc + 1u);
	}
	return &table[psFlag->factoryInc];
}

ProductionList::iterator runEntry(ProductionList &run, const DROID_TEMPLATE *psTemplate)
{
	// Templates are compared by multiPlayerID rather than by address, so a copy of a template
	// finds the entry of the original. A null template matches nothing.
	return std::find_if(run.begin(), run.end(),
	                    [&](const ProductionItem &item)
	                    {
		                    return psTemplate != nullptr && item.psTemplate != nullptr &&
		                           item.psTemplate->multiPlayerID == psTemplate->multiPlayerID;
	                    });
}

// True while a finished unit would find no room with the factory's commander. This holds back
// production in single player only, and a commander without a group counts as having no members.
bool factoryCommanderGroupFull(const STRUCTURE *psStructure)
{
	const auto &factory = psStructure->pFunctionality->factory;
	if (bMultiPlayer || factory.psCommander == nullptr || factory.psSubject == nullptr)
	{
		return false;
	}
	// Units that will not join the group (indirect fire, VTOLs) never wait for room in it.
	const DROID_TEMPLATE *psTemplate = factory.psSubject;
	if (templateIsIndirect(psTemplate))
	{
		return false;
	}
	const PROPULSION_STATS *psPropulsion = psTemplate->getPropulsionStats();
	if (psPropulsion != nullptr && psPropulsion->propulsionType == PROPULSION_TYPE_LIFT)
	{
		return false;
	}
	const DROID *psCommander = factory.psCommander;
	const unsigned members = psCommander->psGroup != nullptr ? psCommander->psGroup->getNumMembers() : 0;
	return members >= cmdDroidGroupLimit(psCommander);
}

void limitMessage(const STRUCTURE *psStructure, const char *text)
{
	if (psStructure->player != selectedPlayer)
	{
		return;
	}
	// At least 40000 units of gameTime pass between two messages. The halted factory asks again at
	// each step, and without the interval it would fill the console.
	if (lastLimitMessageTime == 0 || gameTime - lastLimitMessageTime >= LIMIT_MESSAGE_INTERVAL)
	{
		notifyConsoleLine(text, CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
		lastLimitMessageTime = gameTime;
	}
}

bool hasBuiltCommandRelay(unsigned player, bool offWorld)
{
	const auto &list = offWorld ? mission.apsStructLists[player] : apsStructLists[player];
	for (const STRUCTURE *psStruct : list)
	{
		if (psStruct->status == STATUS_BUILT && psStruct->pStructureType != nullptr &&
		    psStruct->pStructureType->type == REF_COMMAND_RELAY)
		{
			return true;
		}
	}
	return false;
}

// Gives the bit of factory number 0, which assignFactoryCommandDroid shifts left by the real
// number: number 2 of an ordinary factory gives 0x200 << 2, or 0x800. The kind it sets follows the
// same numbering as the flags.
uint32_t commanderBit(const STRUCTURE *psStruct, int &kind)
{
	switch (psStruct->pStructureType->type)
	{
	case REF_CYBORG_FACTORY:
		kind = 1;
		return 0x4000;
	case REF_VTOL_FACTORY:
		kind = 2;
		return 0x1000000;
	case REF_FACTORY:
		kind = 0;
		return 0x200;
	default:
		ASSERT(false, "unknown factory type");
		kind = 0;
		return 0x200;
	}
}
} // namespace

// The rules run both ways: cyborgs and VTOLs need their own factory, and those factories accept
// nothing else. logRefusal changes only where the reason is logged, not the answer.
bool validTemplateForFactory(const DROID_TEMPLATE *psTemplate, STRUCTURE *psFactory, bool logRefusal)
{
	ASSERT_OR_RETURN(false, psTemplate != nullptr, "Invalid template!");
	ASSERT_OR_RETURN(false, psFactory && psFactory->pStructureType, "Invalid factory!");
	const code_part part = logRefusal ? LOG_ERROR : LOG_NEVER;
	const char *factoryName = psFactory->pStructureType->name.c_str();
	const STRUCTURE_TYPE kind = psFactory->pStructureType->type;
	if (!bMultiPlayer && isTransporter(psTemplate->droidType))
	{
		debug(part, "Cannot build transporter in campaign.");
		return false;
	}
	// Cyborgs are sorted out first, so their propulsion is not asked about in the rule that
	// follows.
	if (isCyborg(psTemplate->droidType))
	{
		if (kind != REF_CYBORG_FACTORY)
		{
			debug(part, "Cannot build cyborg except in cyborg factory, not in %s.", factoryName);
			return false;
		}
	}
	else if (hasLiftPropulsion(psTemplate) && kind != REF_VTOL_FACTORY)
	{
		debug(part, "Cannot build vtol except in vtol factory, not in %s.", factoryName);
		return false;
	}
	if (kind == REF_CYBORG_FACTORY && !isCyborg(psTemplate->droidType))
	{
		debug(part, "Can only build cyborg in cyborg factory, not droidType %d in %s.",
		      static_cast<int>(psTemplate->droidType), factoryName);
		return false;
	}
	if (kind == REF_VTOL_FACTORY && !hasLiftPropulsion(psTemplate))
	{
		debug(part, "Can only build vtol in vtol factory, not in %s.", factoryName);
		return false;
	}
	return true;
}

ProductionItem factoryProductionEntry(const STRUCTURE *psFactory, const DROID_TEMPLATE *psTemplate)
{
	if (!isFactoryStructure(psFactory) || psTemplate == nullptr)
	{
		return {};
	}
	ProductionList *run = productionRun(psFactory, false);
	if (run == nullptr)
	{
		return {};
	}
	auto it = runEntry(*run, psTemplate);
	return it != run->end() ? *it : ProductionItem{};
}

ProductionList *factoryProductionRun(const STRUCTURE *psFactory, bool grow)
{
	return isFactoryStructure(psFactory) ? productionRun(psFactory, grow) : nullptr;
}

void clearProductionRuns(int player)
{
	for (auto &table : factoryProductionLists)
	{
		table.clear();
	}
	// The runs carry no owner of their own, so the player may change only together with emptying
	// them.
	productionPlayer = uint32_t(player);
}

void refundFactoryBuildPower(STRUCTURE *psBuilding)
{
	ASSERT_OR_RETURN(, isFactoryStructure(psBuilding), "structure not a factory");
	auto &factory = psBuilding->pFunctionality->factory;
	// The price is taken when the first build points are made, so a full count of remaining points
	// means that nothing has been paid. With 100 points needed, 100 left refunds nothing and 99
	// left refunds the whole price.
	if (factory.psSubject != nullptr && factory.buildPointsRemaining < int32_t(templateBuildPoints(factory.psSubject)))
	{
		addPower(psBuilding->player, int32_t(calcPower(factory.psSubject)));
	}
}

// ModeQueue sends the order and notes in the pending fields what is to come; the factory itself
// changes when the order is applied in another mode. A null template leaves the factory without a
// subject and skips the checks.
bool structSetManufacture(STRUCTURE *psStruct, DROID_TEMPLATE *psTempl, OrderApplyMode mode)
{
	ASSERT_OR_RETURN(false, isFactoryStructure(psStruct), "structure not a factory");
	auto &factory = psStruct->pFunctionality->factory;
	if (psTempl != nullptr && bMultiPlayer && int(psStruct->player) != scavengerPlayer())
	{
		const bool valid = validTemplateForFactory(psTempl, psStruct, true) &&
		                   researchedTemplate(psTempl, psStruct->player, true, true);
		ASSERT_OR_RETURN(false, valid, "Wrong template for player %d factory, type %d.", int(psStruct->player),
		                 int(psStruct->pStructureType->type));
	}
	if (mode == ModeQueue)
	{
		control::sendStructureInfoMessage(psStruct, STRUCTUREINFO_MANUFACTURE, psTempl);
		factory.pendingSubject = psTempl;
		// In the pending state 1 stands for producing, 2 for held and 3 for cancelled.
		// factoryProdAdjust relies on it to judge the factory by orders that are still on their
		// way.
		factory.pendingState = 1;
		++factory.pendingMessages;
		return true;
	}
	// The refund looks at the old subject and its remaining points, so it has to come before both
	// are replaced.
	refundFactoryBuildPower(psStruct);
	factory.psSubject = psTempl;
	if (psTempl != nullptr)
	{
		if (psStruct->player != selectedPlayer)
		{
			factory.productionLoops = 1;
		}
		factory.timeStarted = 0;
		factory.timeStartHold = 0;
		// At least one point is left to do, so even a template without build points goes through
		// the progress part of factoryProductionStep.
		factory.buildPointsRemaining = std::max<int32_t>(int32_t(templateBuildPoints(psTempl)), 1);
	}
	return true;
}

void holdProduction(STRUCTURE *psBuilding, OrderApplyMode mode)
{
	ASSERT_OR_RETURN(, isFactoryStructure(psBuilding), "structure not a factory");
	auto &factory = psBuilding->pFunctionality->factory;
	if (mode == ModeQueue)
	{
		control::sendStructureInfoMessage(psBuilding, STRUCTUREINFO_HOLDPRODUCTION);
		// With no newer subject waiting, the hold concerns the template in production, so that one
		// is noted as pending.
		if (factory.pendingSubject == nullptr)
		{
			factory.pendingSubject = factory.psSubject;
		}
		factory.pendingState = 2;
		++factory.pendingMessages;
		return;
	}
	if (factory.psSubject != nullptr)
	{
		factory.timeStartHold = gameTime;
		if (psBuilding->player == selectedPlayer)
		{
			audio_PlayTrack(ID_SOUND_BEEP1);
		}
	}
	// A held factory must not go on waiting for power, so its request is withdrawn, even if there
	// was no subject to hold.
	delPowerRequest(psBuilding);
}

void releaseProduction(STRUCTURE *psBuilding, OrderApplyMode mode)
{
	ASSERT_OR_RETURN(, isFactoryStructure(psBuilding), "structure not a factory");
	auto &factory = psBuilding->pFunctionality->factory;
	if (mode == ModeQueue)
	{
		control::sendStructureInfoMessage(psBuilding, STRUCTUREINFO_RELEASEPRODUCTION);
		// After a queued cancel the subject is empty on purpose. Filling it in from psSubject
		// would bring back the template that is about to be cancelled.
		if (factory.pendingSubject == nullptr && factory.pendingState != 3)
		{
			factory.pendingSubject = factory.psSubject;
		}
		if (factory.pendingSubject != nullptr)
		{
			factory.pendingState = 1;
		}
		++factory.pendingMessages;
		return;
	}
	if (factory.psSubject != nullptr && factory.timeStartHold != 0)
	{
		if (factory.timeStarted != 0)
		{
			// The start moves forward by the length of the pause. Started at 1000, held at 4000
			// and released at 9000, it becomes 6000, so 3000 have passed just as when the hold
			// began.
			factory.timeStarted += gameTime - factory.timeStartHold;
		}
		factory.timeStartHold = 0;
	}
}

void cancelProduction(STRUCTURE *psBuilding, OrderApplyMode mode, bool clearRun)
{
	ASSERT_OR_RETURN(, isFactoryStructure(psBuilding), "structure not a factory");
	auto &factory = psBuilding->pFunctionality->factory;
	// The run is emptied at once, even in ModeQueue, because it is local to productionPlayer. Only
	// the change to the factory waits for the queued order.
	if (psBuilding->player == productionPlayer && clearRun)
	{
		if (ProductionList *run = productionRun(psBuilding, false))
		{
			run->clear();
		}
		factory.productionLoops = 0;
	}
	if (mode == ModeQueue)
	{
		control::sendStructureInfoMessage(psBuilding, STRUCTUREINFO_CANCELPRODUCTION);
		factory.pendingSubject = nullptr;
		factory.pendingState = 3;
		++factory.pendingMessages;
		return;
	}
	refundFactoryBuildPower(psBuilding);
	factory.psSubject = nullptr;
	delPowerRequest(psBuilding);
}

// Counts one finished unit of psTemplate and returns what to build next, or null when the run is
// over. An entry with quantity 3 and built 1 goes to 2 and is returned again; at 3 it is full, and
// the first unfinished entry in the list follows.
DROID_TEMPLATE *factoryProdUpdate(STRUCTURE *psStructure, DROID_TEMPLATE *psTemplate)
{
	ASSERT_OR_RETURN(nullptr, isFactoryStructure(psStructure), "structure not a factory");
	ProductionList *run = productionRun(psStructure, false);
	if (run == nullptr)
	{
		return nullptr;
	}
	auto &factory = psStructure->pFunctionality->factory;
	auto it = runEntry(*run, psTemplate);
	if (it != run->end())
	{
		const int32_t before = it->built;
		it->built = std::min(it->quantity, it->built + 1);
		if (before + 1 < it->quantity)
		{
			return psTemplate;
		}
		// Without loops left a full entry is no longer needed and goes. With loops it stays,
		// because the next pass starts from it again.
		if (factory.productionLoops == 0)
		{
			run->erase(it);
		}
	}
	for (const ProductionItem &item : *run)
	{
		if (item.built < item.quantity)
		{
			return item.psTemplate;
		}
	}
	// All entries are full, so a new pass begins with the counts back at zero. productionLoops
	// counts the passes still to come: 2 gives three passes in all, the last one running with 0
	// loops and erasing its entries as they fill.
	if (!run->empty() && factory.productionLoops > 0)
	{
		if (factory.productionLoops != LOOPS_FOREVER)
		{
			--factory.productionLoops;
		}
		for (ProductionItem &item : *run)
		{
			item.built = 0;
		}
		return run->front().psTemplate;
	}
	if (factory.productionLoops == 0)
	{
		run->clear();
	}
	if (run->empty() && factory.productionLoops != LOOPS_FOREVER)
	{
		factory.productionLoops = 0;
	}
	return nullptr;
}

void factoryStartNextInRun(STRUCTURE *psBuilding, DROID_TEMPLATE *psFinished, OrderApplyMode mode)
{
	DROID_TEMPLATE *psNext = factoryProdUpdate(psBuilding, psFinished);
	if (psNext != nullptr)
	{
		// The next template is queued whatever mode is passed in; mode reaches only the cancel.
		// Another player's factory has no run here, so it takes the cancel branch.
		structSetManufacture(psBuilding, psNext, ModeQueue);
	}
	else
	{
		cancelProduction(psBuilding, mode, true);
	}
}

void factoryProdAdjust(STRUCTURE *psStructure, DROID_TEMPLATE *psTemplate, bool add)
{
	ASSERT_OR_RETURN(, isFactoryStructure(psStructure), "structure not a factory");
	ASSERT_OR_RETURN(, psStructure->player == productionPlayer, "called for incorrect player");
	ASSERT_OR_RETURN(, psTemplate != nullptr, "NULL template");
	ProductionList *run = productionRun(psStructure, true);
	ASSERT_OR_RETURN(, run != nullptr, "factory has no delivery point");
	auto &factory = psStructure->pFunctionality->factory;
	auto it = runEntry(*run, psTemplate);
	if (it != run->end())
	{
		// Without loops the units already built are taken out, so the entry shows what is left:
		// quantity 5 with 2 built, plus one, becomes 4 with 0 built. With loops the same click
		// gives 6 with 2 built.
		const int32_t quantity = it->quantity + (add ? 1 : -1) - (factory.productionLoops == 0 ? it->built : 0);
		it->built = std::min(quantity, factory.productionLoops == 0 ? 0 : it->built);
		it->quantity = quantity;
		// The count wraps round: going below 1 or above 9 removes the entry, and taking one off a
		// template that is not in the run starts it at 9.
		if (quantity < 1 || quantity > MAX_IN_RUN)
		{
			run->erase(it);
		}
	}
	else
	{
		run->push_back({add ? 1 : MAX_IN_RUN, 0, psTemplate});
	}
	if (run->empty() && factory.productionLoops != LOOPS_FOREVER)
	{
		factory.productionLoops = 0;
	}
	// A queued subject outranks the one in production, since it will have replaced it by the time
	// new orders arrive.
	DROID_TEMPLATE *current = factory.pendingSubject != nullptr ? factory.pendingSubject : factory.psSubject;
	const ProductionItem entry = factoryProductionEntry(psStructure, current);
	// Equal counts mean that no unit of the current template is left to make, for instance after
	// its entry was lowered, so the factory moves on to the next entry or stops.
	if (entry.built == entry.quantity)
	{
		if (DROID_TEMPLATE *psNext = factoryProdUpdate(psStructure, current))
		{
			structSetManufacture(psStructure, psNext, ModeQueue);
		}
		else
		{
			cancelProduction(psStructure, ModeQueue, true);
		}
	}
	else
	{
		// The factory counts as busy if it is producing, held or about to be either. Otherwise the
		// template just clicked becomes its subject.
		const bool startPending = factory.pendingState == 1 || factory.pendingState == 2 ||
		                          (factory.pendingState == 0 && factory.psSubject != nullptr);
		if (!startPending)
		{
			structSetManufacture(psStructure, psTemplate, ModeQueue);
		}
	}
	// Changing the run also wakes a held factory. The pending state is read afresh here, because
	// the calls above may have changed it.
	if (factory.pendingState == 2 || (factory.pendingState == 0 && factory.timeStartHold != 0))
	{
		releaseProduction(psStructure, ModeQueue);
	}
}

void factoryLoopAdjust(STRUCTURE *psStruct, bool add)
{
	ASSERT_OR_RETURN(, isFactoryStructure(psStruct), "structure is not a factory");
	ASSERT_OR_RETURN(, psStruct->player == selectedPlayer, "should only be called for selectedPlayer");
	uint8_t &loops = psStruct->pFunctionality->factory.productionLoops;
	if (add)
	{
		// The setting goes round in a circle: one more than 9 is 0, and one less than 0 is 9.
		loops = loops == LOOPS_FOREVER ? 0 : uint8_t(std::min<int>(loops + 1, LOOPS_FOREVER));
	}
	else
	{
		loops = loops == 0 ? LOOPS_FOREVER : uint8_t(loops - 1);
	}
}

bool droidLimitReached(unsigned player)
{
	// Units on the map, on a mission and inside transporters count together. The sum is made in 64
	// bits so it cannot wrap, and a negative limit is treated as 0, which is always reached.
	const uint64_t units =
	    uint64_t(getNumDroids(player)) + getNumMissionDroids(player) + getNumTransporterDroids(player);
	return units >= uint64_t(std::max(getMaxDroids(player), 0));
}

// Reports the first limit that stops the current subject, the total before the limits of its kind.
// The answer counts for every player, while limitMessage shows the text to the local one alone.
// Without a subject only the total is checked.
bool checkHaltOnMaxUnitsReached(STRUCTURE *psStructure, bool offWorld)
{
	const DROID_TEMPLATE *psTempl = psStructure->pFunctionality->factory.psSubject;
	const unsigned player = psStructure->player;
	char text[300] = {};
	bool halt = false;
	if (droidLimitReached(player))
	{
		snprintf(text, sizeof(text), "%s",
		         _("Can't build any more units, Unit Limit Reached \u2014 Production Halted"));
		halt = true;
	}
	else if (psTempl != nullptr)
	{
		const DROID_TYPE kind = templateDroidType(psTempl);
		if ((kind == DROID_CONSTRUCT || kind == DROID_CYB_CONSTRUCT) &&
		    int64_t(getNumConstructorDroids(player)) >= getMaxConstructors(player))
		{
			snprintf(text, sizeof(text),
			         _("Can't build any more \"%s\", Construction Unit Limit Reached \u2014 Production Halted"),
			         psTempl->name.c_str());
			halt = true;
		}
		else if (kind == DROID_COMMAND && !hasBuiltCommandRelay(player, offWorld))
		{
			// A commander needs a finished relay. For a factory off world the search goes through
			// the mission's structure lists instead of those of the current map.
			snprintf(text, sizeof(text),
			         _("Can't build \"%s\" without a Command Relay Center \u2014 Production Halted"),
			         psTempl->name.c_str());
			halt = true;
		}
		else if (kind == DROID_COMMAND && int64_t(getNumCommandDroids(player)) >= getMaxCommanders(player))
		{
			snprintf(text, sizeof(text), _("Can't build \"%s\", Commander Limit Reached \u2014 Production Halted"),
			         psTempl->name.c_str());
			halt = true;
		}
	}
	if (halt)
	{
		limitMessage(psStructure, text);
	}
	return halt;
}

bool placeDroid(STRUCTURE *psStructure, const DROID_TEMPLATE *psTempl, uint32_t *droidX, uint32_t *droidY)
{
	const StructureBounds b = structureBounds(psStructure);
	// The search covers the footprint and one tile around it. A building of 2 by 2 tiles at (5, 5)
	// gives 4 to 7 on both axes. The right and bottom limits may equal the map size, which is why
	// tileOnMap is asked below.
	const int32_t left = std::max(b.map.x - 1, 0);
	const int32_t right = std::min(mapWidth, b.map.x + b.size.x);
	const int32_t top = std::max(b.map.y - 1, 0);
	const int32_t bottom = std::min(mapHeight, b.map.y + b.size.y);
	// Shifting by 0x6000 centres each quarter on a main direction: direction 0 wraps to 0xA000 and
	// gives quadrant 2. The reference points are in twelfths of a tile; with left 4 and bottom 7
	// that one is (64, 87), so tile (5, 7) at distance 7 beats (6, 7) at 11.
	const int quadrant = uint16_t(psStructure->rot.direction - 0x6000) >> 14;
	const int32_t refX[4] = {12 * right - 16, 12 * left - 3, 12 * left + 16, 12 * right + 3};
	const int32_t refY[4] = {12 * top - 3, 12 * top + 16, 12 * bottom + 3, 12 * bottom - 16};
	const int32_t rx = refX[quadrant], ry = refY[quadrant];
	const PROPULSION_STATS *psProp = psTempl != nullptr ? psTempl->getPropulsionStats() : nullptr;
	PROPULSION_TYPE propulsion = psProp != nullptr ? psProp->propulsionType : PROPULSION_TYPE_WHEELED;
	// A VTOL leaves the factory on the ground, so its tile is judged as for a wheeled unit and not
	// by the rules for flying.
	if (propulsion == PROPULSION_TYPE_LIFT)
	{
		propulsion = PROPULSION_TYPE_WHEELED;
	}
	bool found = false;
	int32_t bestX = 0, bestY = 0;
	// Compares by the sum of both axis distances, then by lower x, then by lower y, so the choice
	// does not depend on the order in which tiles are visited.
	auto better = [&](int32_t x, int32_t y)
	{
		const int32_t d = std::abs(12 * x - rx) + std::abs(12 * y - ry);
		const int32_t bd = std::abs(12 * bestX - rx) + std::abs(12 * bestY - ry);
		if (d != bd)
		{
			return d < bd;
		}
		if (12 * x - rx != 12 * bestX - rx)
		{
			return 12 * x - rx < 12 * bestX - rx;
		}
		return 12 * y - ry < 12 * bestY - ry;
	};
	for (int32_t y = top; y <= bottom; ++y)
	{
		for (int32_t x = left; x <= right; ++x)
		{
			if (!tileOnMap(x, y) || fpathIsTileBlocking(x, y, propulsion))
			{
				debug(LOG_NEVER, "failed - blocked");
				continue;
			}
			bool vacant = true;
			for (unsigned p = 0; p < unsigned(MAX_PLAYERS) && vacant; ++p)
			{
				for (const DROID *psDroid : apsDroidLists[p])
				{
					if (map_coord(psDroid->pos.x) == x && map_coord(psDroid->pos.y) == y)
					{
						vacant = false;
						break;
					}
				}
			}
			debug(LOG_NEVER, vacant ? "succeeded" : "failed - not vacant");
			if (vacant && (!found || better(x, y)))
			{
				found = true;
				bestX = x;
				bestY = y;
			}
		}
	}
	if (!found)
	{
		return false;
	}
	// Puts the unit on the side of its tile that faces the middle of the searched area. Between 4
	// and 7, tile 5 lies below the middle and gets offset 127, tile 7 lies above it and gets 1,
	// and a tile right in the middle gets its centre.
	auto edge = [](int32_t t, int32_t lo, int32_t hi) {
		return 2 * t < lo + hi ? TILE_UNITS * t + 127 : 2 * t > lo + hi ? TILE_UNITS * t + 1 : TILE_UNITS * t + 64;
	};
	*droidX = uint32_t(edge(bestX, left, right));
	*droidY = uint32_t(edge(bestY, top, bottom));
	return true;
}

void setFactorySecondaryState(DROID *psDroid, STRUCTURE *psStructure)
{
	ASSERT_OR_RETURN(, isFactoryStructure(psStructure), "structure not a factory");
	if (psDroid == nullptr || !myResponsibility(psStructure->player))
	{
		return;
	}
	const uint32_t wanted = psStructure->pFunctionality->factory.secondaryOrder;
	const struct
	{
		SECONDARY_ORDER order;
		uint32_t mask;
	} orders[] = {{SECORDER_ATTACK_RANGE, 0x3},
	              {SECORDER_REPAIR_LEVEL, 0xC},
	              {SECORDER_ATTACK_LEVEL, 0x30},
	              {SECORDER_CIRCLE, 0x400100},
	              {SECORDER_HALT, 0xC0}};
	for (const auto &o : orders)
	{
		// Only settings that differ are sent, which saves a queued order for each one the new unit
		// already has. The mask limits the comparison to the bits of that one setting.
		if ((wanted & o.mask) != (psDroid->secondaryOrder & o.mask))
		{
			secondarySetState(psDroid, o.order, wanted & o.mask, ModeQueue);
		}
	}
}

// On false *ppsDroid is null and no unit has been added, so the production step can try again
// later with the same subject.
bool structPlaceDroid(STRUCTURE *psStructure, DROID_TEMPLATE *psTempl, DROID **ppsDroid)
{
	*ppsDroid = nullptr;
	uint32_t x = 0, y = 0;
	if (!placeDroid(psStructure, psTempl, &x, &y))
	{
		debug(LOG_NEVER, "Droid placement failed");
		return false;
	}
	debug(LOG_NEVER, "Placing new droid at (%d,%d)", int(x), int(y));
	auto &factory = psStructure->pFunctionality->factory;
	INITIAL_DROID_ORDERS init;
	init.secondaryOrder = factory.secondaryOrder;
	if (factory.psAssemblyPoint != nullptr)
	{
		init.moveToX = factory.psAssemblyPoint->coords.x;
		init.moveToY = factory.psAssemblyPoint->coords.y;
	}
	init.factoryId = psStructure->id;
	// Messages are off while the unit is built, and the old setting is restored before the null
	// test so that a failed build cannot leave them off.
	const bool messages = bMultiMessages;
	bMultiMessages = false;
	DROID *psNew = buildDroid(psTempl, int32_t(x), int32_t(y), psStructure->player, false, &init, psStructure->rot);
	bMultiMessages = messages;
	if (psNew == nullptr)
	{
		return false;
	}
	const bool toCommander = factory.psCommander != nullptr && myResponsibility(psStructure->player);
	if (psStructure->productToGroup != 255)
	{
		psNew->group = psStructure->productToGroup;
		// A unit bound for a commander does not gather its group mates. Construction units do so
		// even then, because they get no commander order further down.
		if (!toCommander || psNew->droidType == DROID_CONSTRUCT || psNew->droidType == DROID_CYB_CONSTRUCT)
		{
			notifyControlGroupsChanged(psNew->group);
			collectGroupMates(psNew);
		}
	}
	setFactorySecondaryState(psNew, psStructure);
	addPlacementPuffs(psNew->pos.x, psNew->pos.y);
	addDroid(psNew, apsDroidLists);
	*ppsDroid = psNew;
	if (psNew->player == selectedPlayer)
	{
		audio_EnqueueTrack(ID_SOUND_UNIT_PRODUCED);
		notifyRefreshPanels();
	}
	adjustDroidCount(psNew, 1);
	DROID *psNewCommander = nullptr;
	// A commander built by a factory that already serves one takes over its place. The old one is
	// released here and the new one assigned at the end, and the new commander gets no move order.
	if (psNew->droidType == DROID_COMMAND && factory.psCommander != nullptr)
	{
		assignFactoryCommandDroid(psStructure, nullptr);
		psNewCommander = psNew;
	}
	if (psNew->isVtol())
	{
		moveToRearm(psNew);
	}
	if (psNewCommander == nullptr)
	{
		if (toCommander)
		{
			DROID *psCommander = factory.psCommander;
			if (psNew->isTransporter())
			{
				orderDroidLoc(psNew, DORDER_MOVE, psCommander->pos.x, psCommander->pos.y, ModeQueue);
			}
			else if (psNew->isVtol())
			{
				orderDroidObj(psNew, DORDER_FIRESUPPORT, psCommander, ModeQueue);
			}
			else if (psNew->droidType != DROID_CONSTRUCT && psNew->droidType != DROID_CYB_CONSTRUCT)
			{
				orderDroidObj(psNew, DORDER_COMMANDERSUPPORT, psCommander, ModeQueue);
			}
		}
		else
		{
			// The flag is looked up in the player's list by number and kind, so a flag that has
			// been taken off the list gives no destination.
			const FLAG_POSITION *psFlag = nullptr;
			const FLAG_POSITION *own = factory.psAssemblyPoint;
			for (const FLAG_POSITION *psCandidate : apsFlagPositions[psStructure->player])
			{
				if (own != nullptr && psCandidate->factoryInc == own->factoryInc &&
				    psCandidate->factoryType == own->factoryType)
				{
					psFlag = psCandidate;
					break;
				}
			}
			if (psFlag == nullptr)
			{
				ASSERT(false, "No flag found for %s at (%d, %d)", objDescription(psStructure), psStructure->pos.x,
				       psStructure->pos.y);
			}
			else
			{
				// A VTOL lands beside the flag rather than on it.
				Vector2i pos{psFlag->coords.x, psFlag->coords.y};
				if (psNew->isVtol())
				{
					actionVTOLLandingPos(psNew, &pos);
				}
				orderDroidLoc(psNew, DORDER_MOVE, pos.x, pos.y, ModeQueue);
			}
		}
	}
	else
	{
		assignFactoryCommandDroid(psStructure, psNewCommander);
	}
	return true;
}

void factoryProductionStep(STRUCTURE *psStructure, bool offWorld)
{
	ASSERT_OR_RETURN(, isFactoryStructure(psStructure), "structure not a factory");
	auto &factory = psStructure->pFunctionality->factory;
	// A dead commander is let go before anything below reads its group or position. Releasing it
	// also puts the factory's flag back.
	if (factory.psCommander != nullptr && isDead(factory.psCommander))
	{
		syncLogLine(__func__, "Factory %u commander %u died", psStructure->id, factory.psCommander->id);
		assignFactoryCommandDroid(psStructure, nullptr);
	}
	if (factory.psSubject == nullptr || factory.timeStartHold != 0)
	{
		return;
	}
	// In multiplayer a factory whose resistance has been worn down stands still until it is back
	// at the full value.
	if (bMultiPlayer &&
	    psStructure->resistance < structStatsResistance(psStructure->pStructureType, psStructure->player))
	{
		return;
	}
	if (factory.timeStarted == 0)
	{
		// The limits are tested before work starts and again before the unit comes out, since
		// other factories may have used up the room in the meantime.
		if (factoryCommanderGroupFull(psStructure) || checkHaltOnMaxUnitsReached(psStructure, offWorld))
		{
			return;
		}
		factory.timeStarted = gameTime;
	}
	DROID_TEMPLATE *psTempl = factory.psSubject;
	if (factory.buildPointsRemaining > 0)
	{
		const auto &upgrade = psStructure->pStructureType->upgrade[psStructure->player];
		const int64_t rate = int64_t(psStructure->capacity) * upgrade.moduleProduction + upgrade.production;
		// The difference of two rounded totals keeps the fractions that rounding each step would
		// lose. At rate 10 with steps of 25, the steps from 0, 25 and 50 give 0 and the one from
		// 75 gives 1, which makes one point in 100.
		int64_t progress = (int64_t(gameTime) + deltaGameTime) * rate / 1000 - int64_t(gameTime) * rate / 1000;
		// The whole price is asked for once, when the first points are due. While it is refused
		// the remaining points stay at the full count, so each later step asks again.
		if (factory.buildPointsRemaining == int32_t(templateBuildPoints(psTempl)) && progress > 0 &&
		    !requestWholePowerFor(psStructure, calcPower(psTempl)))
		{
			progress = 0;
		}
		factory.buildPointsRemaining -= int32_t(progress);
		if (factory.buildPointsRemaining > 0)
		{
			return;
		}
	}
	// Returning here leaves no build points to do. The next step skips the progress part, pays
	// nothing more and just tries again to bring the unit out.
	if (factoryCommanderGroupFull(psStructure) || checkHaltOnMaxUnitsReached(psStructure, offWorld))
	{
		return;
	}
	DROID *psNew = nullptr;
	if (offWorld)
	{
		psNew = buildMissionDroid(psTempl, map_coord(psStructure->pos.x), map_coord(psStructure->pos.y),
		                          psStructure->player);
		if (psNew == nullptr)
		{
			return;
		}
		psNew->secondaryOrder = psNew->secondaryOrderPending = factory.secondaryOrder;
		setFactorySecondaryState(psNew, psStructure);
		ASSERT(psStructure->died == 0, "setDroidBase: Set dead target");
		psNew->psBaseStruct = psStructure;
	}
	else if (!structPlaceDroid(psStructure, psTempl, &psNew))
	{
		return;
	}
	factory.timeStarted = 0;
	// The subject has to be gone before the next call. Its cancel refunds a subject whose points
	// have been worked off, so a finished unit would otherwise be paid back.
	factory.psSubject = nullptr;
	factoryStartNextInRun(psStructure, psTempl, ModeImmediate);
	cbNewDroid(psStructure, psNew);
}

void resetUnitLimitMessageTime()
{
	lastLimitMessageTime = 0;
}

void cbNewDroid(STRUCTURE *psFactory, DROID *psDroid)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "no droid assigned for CALL_NEWDROID callback");
	control::triggerEventDroidBuilt(psDroid, psFactory);
}

// Replaces the factory's commander, and null just releases the old one. The factory's flag is on
// the player's list while there is no commander and off it while there is one, as units then go to
// the commander.
void assignFactoryCommandDroid(STRUCTURE *psStruct, DROID *psCommander)
{
	ASSERT_OR_RETURN(, isFactoryStructure(psStruct), "structure not a factory");
	auto &factory = psStruct->pFunctionality->factory;
	int kind = 0;
	const uint32_t bit = commanderBit(psStruct, kind);
	FLAG_POSITION *psOwnFlag = factory.psAssemblyPoint;
	if (factory.psCommander != nullptr)
	{
		if (psOwnFlag != nullptr)
		{
			secondarySetState(factory.psCommander, SECORDER_CLEAR_PRODUCTION, bit << psOwnFlag->factoryInc, ModeQueue);
		}
		factory.psCommander = nullptr;
		if (psOwnFlag != nullptr && psOwnFlag->coords.x != ~0)
		{
			// Off world the home factories and their flags wait in the mission's lists, swapped back on return.
			addFlagPositionToList(psOwnFlag, missionIsOffworld() ? mission.apsFlagPosLists : apsFlagPositions);
		}
	}
	if (psCommander == nullptr)
	{
		return;
	}
	// The old commander has already been released at this point, so a refused assignment off world
	// leaves the factory with none.
	ASSERT_OR_RETURN(, !missionIsOffworld(), "cannot assign a commander to a factory when off world");
	auto &flags = apsFlagPositions[psStruct->player];
	for (auto it = flags.begin(); it != flags.end();)
	{
		// The iterator moves on before the flag is removed, because the removal takes the current
		// element out of the list being walked.
		FLAG_POSITION *psFlag = *it++;
		if (psOwnFlag == nullptr || psFlag->factoryInc != psOwnFlag->factoryInc || psFlag->factoryType != kind)
		{
			continue;
		}
		// The factory still points to its own flag and needs it when the commander leaves, so that
		// one is only taken off the list. Other records with the same number and kind go through
		// removeFlagPosition.
		if (psFlag == psOwnFlag)
		{
			removeFlagPositionFromList(psFlag);
		}
		else
		{
			removeFlagPosition(psFlag);
		}
	}
	factory.psCommander = psCommander;
	debug(LOG_INFO, "Assigned commander %d to factory %d", int(psCommander->id), int(psStruct->id));
}

void clearCommandDroidFactory(DROID *psDroid)
{
	ASSERT_OR_RETURN(, selectedPlayer < unsigned(MAX_PLAYERS), "invalid selectedPlayer: %u", selectedPlayer);
	// The mission's lists are searched as well, so that a commander is also released from
	// factories waiting at home during an off-world mission. Only the selected player's factories
	// are covered.
	for (auto *list : {&apsStructLists[selectedPlayer], &mission.apsStructLists[selectedPlayer]})
	{
		for (STRUCTURE *psStruct : *list)
		{
			if (isFactoryStructure(psStruct) && psStruct->pFunctionality->factory.psCommander == psDroid)
			{
				assignFactoryCommandDroid(psStruct, nullptr);
			}
		}
	}
}

uint8_t countAssignableFactories(unsigned player, uint32_t factoryType)
{
	ASSERT_OR_RETURN(0, player == selectedPlayer, "%s should only be called for selectedPlayer", __func__);
	return uint8_t(factoryNumbersInUseCount(player, uint8_t(factoryType)));
}

bool checkFactoryExists(unsigned player, uint32_t factoryType, unsigned number)
{
	ASSERT_OR_RETURN(false, player < unsigned(MAX_PLAYERS), "Invalid player");
	// The range is tested before the type is narrowed to 8 bits; otherwise 256 would turn into 0
	// and pass for an ordinary factory.
	ASSERT_OR_RETURN(false, factoryType < unsigned(NUM_FACTORY_TYPES), "Invalid factoryType");
	return factoryNumberInUse(player, uint8_t(factoryType), number);
}
