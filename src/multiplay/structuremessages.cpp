// Game messages about structures and research: production and research requests of a structure
// (GAME_STRUCTUREINFO), research status (GAME_RESEARCHSTATUS), a finished building (GAME_BUILDFINISHED), firing the
// laser satellite (GAME_LASSAT) and the debug removal of a structure (GAME_DEBUG_REMOVE_STRUCTURE).
//
// GAME_STRUCTUREINFO: u8 player, u32 structure id, u8 action, and for manufacture the design (designcoder.h).
// GAME_RESEARCHSTATUS: u8 player, bool start, u32 facility id or 0, u32 topic index.
// GAME_BUILDFINISHED: u8 player, u32 structure id, u32 stats index, i32 x, i32 y, u16 direction.
// GAME_LASSAT: u8 player, u32 satellite id, u32 target id, u8 target player.
// GAME_DEBUG_REMOVE_STRUCTURE: u32 structure id.
#include "src/multiplay/structuremessages.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/syncdebug.h"
#include "objects/objmem.h"
#include "objects/viewnotify.h"
#include "src/droid/projectile.h"
#include "src/multiplay/designcoder.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/objectlookup.h"
#include "src/script/scriptevents.h"
#include "src/stats/research.h"
#include "src/stats/researchcontrol.h"
#include "src/stats/templaterules.h"
#include "src/stats/templatevalidation.h"
#include "src/structure/construction.h"
#include "src/structure/factory.h"
#include "src/structure/structuredamage.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"
#include "src/structure/structurestats.h"
#include "stats/template.h"

#include <memory>

namespace
{
// Turns local actions on structures and research into game messages and applies such messages when
// they are received. The send functions change no more than a pending mark; the work is done in
// the recv functions. Those decode the whole message first and check the sender's right to act for
// the player before they change a structure, and they return false when they refuse it. Facilities
// and factories count the requests still on their way, and the receiving side lowers that count as
// they arrive.
bool isResearchFacility(const STRUCTURE *psStruct)
{
	// Testing pFunctionality here lets callers use researchFacility without another check. Null
	// gives false, so the result of a failed lookup can be passed straight in.
	return psStruct && psStruct->pStructureType && psStruct->pStructureType->type == REF_RESEARCH &&
	       psStruct->pFunctionality;
}

// Covers the three types whose production is handled through pFunctionality->factory, and makes
// sure that pointer is set. Null gives false.
bool isFactory(const STRUCTURE *psStruct)
{
	if (!psStruct || !psStruct->pStructureType || !psStruct->pFunctionality)
	{
		return false;
	}
	const STRUCTURE_TYPE type = psStruct->pStructureType->type;
	return type == REF_FACTORY || type == REF_CYBORG_FACTORY || type == REF_VTOL_FACTORY;
}

// A request has been applied: the facility's count of requests on their way drops, and with none left its
// pending state is cleared.
void researchRequestArrived(STRUCTURE *psStruct)
{
	auto &lab = psStruct->pFunctionality->researchFacility;
	// The test keeps the count from dropping below zero when a message arrives that wasn't counted
	// here. With two requests on their way, the first arrival leaves 1 and the pending subject
	// stays; the second leaves 0 and clears it.
	if (lab.pendingMessages > 0)
	{
		--lab.pendingMessages;
	}
	if (lab.pendingMessages == 0)
	{
		lab.pendingSubject = nullptr;
		lab.pendingState = 0;
	}
}

// A peer could otherwise send a new design id with every message and grow the player's designs without end.
constexpr size_t kMaxDesignsPerPlayer = 1024;

// The player's copy of a design that came in a message: its own design with that id, or a new one kept with the
// player's designs so that a factory can hold on to it; null when the player already has as many as it may.
DROID_TEMPLATE *designForPlayer(unsigned player, const DROID_TEMPLATE &design)
{
	DROID_TEMPLATE *found = nullptr;
	size_t designs = 0;
	// The walk is told to stop at a match, so the count may be incomplete then. It is used only
	// when nothing matched, and in that case the callback has seen all the designs.
	enumerateTemplates(static_cast<int>(player),
	                   [&](DROID_TEMPLATE *psTemplate)
	                   {
		                   ++designs;
		                   if (psTemplate->multiPlayerID == design.multiPlayerID)
		                   {
			                   found = psTemplate;
			                   return false;
		                   }
		                   return true;
	                   });
	if (found)
	{
		// The stored design is returned unchanged; what the message says about it isn't copied
		// over, so a factory already building it isn't affected.
		return found;
	}
	// A player with 1023 designs can still get one more; at 1024 a new id is refused, while known
	// ids still work.
	if (designs >= kMaxDesignsPerPlayer)
	{
		return nullptr;
	}
	// The design passed in is a local variable of recvStructureInfo and ends with that call, so a
	// factory needs a copy that the player's design list owns.
	auto copy = std::make_unique<DROID_TEMPLATE>(design);
	copy->enabled = true;
	return addTemplate(static_cast<int>(player), std::move(copy));
}
} // namespace

// Puts the request in the game queue and leaves the structure as it is; recvStructureInfo makes
// the change. The design is needed for manufacture and ignored for the other actions.
void sendStructureInfoMessage(STRUCTURE *psStruct, StructureInfoAction action, DROID_TEMPLATE *psTempl)
{
	ASSERT_OR_RETURN(, psStruct != nullptr, "No structure");
	ASSERT_OR_RETURN(, action != STRUCTUREINFO_MANUFACTURE || psTempl != nullptr, "Manufacture without a design");
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_STRUCTUREINFO);
	NETuint8_t(w, static_cast<uint8_t>(psStruct->player));
	NETuint32_t(w, psStruct->id);
	NETuint8_t(w, static_cast<uint8_t>(action));
	// Written for this action alone, and recvStructureInfo reads it under the same condition. The
	// two must match, or the rest of the message is misread.
	if (action == STRUCTUREINFO_MANUFACTURE)
	{
		encodeDesign(w, *psTempl);
	}
	NETend(w);
}

// Applies a production or research request. The two research actions are finished first and
// return; what is left must be for a factory. The calls that do the work get ModeImmediate, so
// they act now instead of sending another message.
bool recvStructureInfo(NETQUEUE queue)
{
	uint8_t player = 0, action = 0;
	uint32_t structId = 0;
	DROID_TEMPLATE design;
	// Stays true for actions that carry no design. An unknown design isn't refused at once, so
	// that decoding can finish and the sender and structure are checked first.
	bool designKnown = true;
	MessageReader r = NETbeginDecodePlain(queue, GAME_STRUCTUREINFO);
	NETuint8_t(r, player);
	NETuint32_t(r, structId);
	NETuint8_t(r, action);
	if (action == STRUCTUREINFO_MANUFACTURE)
	{
		designKnown = decodeDesign(r, design);
	}
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_STRUCTUREINFO from %u is cut", unsigned(queue.index));
		return false;
	}
	if (!mayActForPlayer(queue.index, player))
	{
		debug(LOG_WARNING, "Structure info (by %u) for wrong player (%u).", unsigned(queue.index), unsigned(player));
		syncLogLine("recvStructureInfo", "Wrong player.");
		return false;
	}
	// This relies on STRUCTUREINFO_RELEASERESEARCH being the highest action: one added after it
	// would be refused here.
	if (action > STRUCTUREINFO_RELEASERESEARCH)
	{
		debug(LOG_WARNING, "GAME_STRUCTUREINFO: unknown action %u", unsigned(action));
		return false;
	}
	STRUCTURE *psStruct = IdToStruct(structId, player);
	if (psStruct == nullptr)
	{
		debug(LOG_WARNING, "GAME_STRUCTUREINFO: no structure %u of player %u", structId, unsigned(player));
		return false;
	}
	syncLogLine("recvStructureInfo", "structure%u action %u", structId, unsigned(action));
	if (action == STRUCTUREINFO_HOLDRESEARCH || action == STRUCTUREINFO_RELEASERESEARCH)
	{
		if (!isResearchFacility(psStruct))
		{
			debug(LOG_WARNING, "GAME_STRUCTUREINFO: structure %u is not a research facility", structId);
			return false;
		}
		// The pending state is settled before the action itself is applied.
		researchRequestArrived(psStruct);
		if (action == STRUCTUREINFO_HOLDRESEARCH)
		{
			holdResearch(psStruct, ModeImmediate);
		}
		else
		{
			releaseResearch(psStruct, ModeImmediate);
		}
		return true;
	}
	if (!isFactory(psStruct))
	{
		debug(LOG_WARNING, "GAME_STRUCTUREINFO: structure %u is not a factory", structId);
		return false;
	}
	if (action == STRUCTUREINFO_MANUFACTURE && !designKnown)
	{
		debug(LOG_WARNING, "GAME_STRUCTUREINFO from %u names an unknown design", unsigned(queue.index));
		return false;
	}
	auto &factory = psStruct->pFunctionality->factory;
	// The same countdown as in researchRequestArrived, on the factory's own fields. It comes
	// before the design is validated, so a request refused for its design still counts as arrived.
	if (factory.pendingMessages > 0)
	{
		--factory.pendingMessages;
	}
	if (factory.pendingMessages == 0)
	{
		factory.pendingSubject = nullptr;
		factory.pendingState = 0;
	}
	// The two research actions have already returned and can't reach this switch.
	switch (action)
	{
	case STRUCTUREINFO_MANUFACTURE:
	{
		// True where the three design checks are skipped: outside multiplayer and for the
		// scavenger player.
		const bool checked = !bMultiPlayer || int(player) == scavengerPlayer();
		// The design must be valid in itself, fit this kind of factory and be researched by the
		// player. One failure is enough to refuse it, before it can be added to the player's
		// designs.
		if (!checked && (!intValidTemplate(&design, nullptr, false, int(player)) ||
		                 !validTemplateForFactory(&design, psStruct, false) ||
		                 !researchedTemplate(&design, player, true, false)))
		{
			debug(LOG_WARNING, "GAME_STRUCTUREINFO: design \"%s\" cannot be built by factory %u of player %u",
			      design.name.c_str(), structId, unsigned(player));
			return false;
		}
		// The factory must be given the player's stored design and not the local one, which is
		// gone when this function returns.
		DROID_TEMPLATE *psDesign = designForPlayer(player, design);
		if (psDesign == nullptr)
		{
			debug(LOG_WARNING, "GAME_STRUCTUREINFO: player %u has too many designs for another", unsigned(player));
			return false;
		}
		structSetManufacture(psStruct, psDesign, ModeImmediate);
		break;
	}
	case STRUCTUREINFO_CANCELPRODUCTION:
		cancelProduction(psStruct, ModeImmediate, false);
		break;
	case STRUCTUREINFO_HOLDPRODUCTION:
		holdProduction(psStruct, ModeImmediate);
		break;
	case STRUCTUREINFO_RELEASEPRODUCTION:
		releaseProduction(psStruct, ModeImmediate);
		break;
	default:
		break;
	}
	return true;
}

// Announces the start or cancel of a topic. The result is true even when nothing was sent.
bool sendResearchStatusChange(STRUCTURE *psBuilding, uint32_t topicIndex, uint8_t player, bool start)
{
	// Players that this machine isn't responsible for are left to others, and no message goes out
	// while gameTime is below 5: 4 sends nothing, 5 does.
	if (!myResponsibility(player) || gameTime < 5)
	{
		return true;
	}
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_RESEARCHSTATUS);
	NETuint8_t(w, player);
	NETbool(w, start);
	// An id of 0 stands for no facility. recvResearchStatus accepts that for a cancel, while a
	// start needs a real one.
	NETuint32_t(w, psBuilding ? psBuilding->id : 0);
	NETuint32_t(w, topicIndex);
	NETend(w);
	// Marks a start as pending until the message is applied, and drops an earlier pending cancel.
	// The other status bits stay as they are. A cancel leaves the status alone here.
	if (start && player < MAX_PLAYERS && topicIndex < asResearch.size())
	{
		uint8_t &status = playerResearchLists[player][topicIndex].ResearchStatus;
		status = static_cast<uint8_t>((status & ~CANCELLED_RESEARCH_PENDING) | STARTED_RESEARCH_PENDING);
	}
	return true;
}

// Starts or cancels the topic a research-status message names, once the message has been checked.
static bool applyResearchStatus(uint8_t player, bool start, STRUCTURE *psBuilding, uint32_t topic)
{
	syncLogLine("recvResearchStatus", "player%u %s topic %u at %u", unsigned(player), start ? "starts" : "cancels",
	            topic, psBuilding != nullptr ? psBuilding->id : 0u);
	// The caller has already checked that the topic is in range and that the building, if there is
	// one, is a research facility with its functionality set.
	PlayerResearchState &state = playerResearchLists[player][topic];
	// The request has arrived, so the mark set by sendResearchStatusChange goes, even if the topic
	// then turns out to be unavailable.
	if (start)
	{
		state.ResearchStatus &= static_cast<uint8_t>(~RESBITS_PENDING_ONLY);
	}
	if (psBuilding)
	{
		researchRequestArrived(psBuilding);
	}
	if (!start)
	{
		// A cancel without a facility looks for the one that is working on the topic.
		STRUCTURE *psLab = psBuilding ? psBuilding : findResearchingFacility(player, topic);
		// Cancels only if the lab is still on this topic. If it has moved on to another by the
		// time the message arrives, that work must not be stopped; the message still counts as
		// applied.
		if (psLab && psLab->pFunctionality->researchFacility.psSubject == &asResearch[topic])
		{
			cancelResearch(psLab, ModeImmediate);
		}
		return true;
	}
	if (!psBuilding)
	{
		debug(LOG_WARNING, "GAME_RESEARCHSTATUS: a start names no facility");
		return false;
	}
	auto &lab = psBuilding->pFunctionality->researchFacility;
	// A lab busy with another topic gives that up first, while one already on this topic is left
	// alone. Since this precedes the availability test, a lab that had to give up its work stays
	// idle if the new topic isn't available.
	if (lab.psSubject != nullptr && lab.psSubject != &asResearch[topic])
	{
		cancelResearch(psBuilding, ModeImmediate);
	}
	// Returns true, because the message itself was in order: the topic may, for example, have been
	// taken by someone else while the request was on its way.
	if (!researchTopicAvailable(topic, player, ModeImmediate))
	{
		debug(LOG_SYNC, "Topic %u is not available to player %u", topic, unsigned(player));
		return true;
	}
	lab.psSubject = &asResearch[topic];
	lab.timeStartHold = 0;
	// Keeps the RESEARCHED bits, sets STARTED_RESEARCH and drops the rest, so no pending or
	// cancelled mark outlives the start.
	state.ResearchStatus = static_cast<uint8_t>((state.ResearchStatus & RESEARCHED) | STARTED_RESEARCH);
	return true;
}

// Checks sender, topic and facility, then leaves the change to applyResearchStatus, which relies
// on these checks.
bool recvResearchStatus(NETQUEUE queue)
{
	uint8_t player = 0;
	bool start = false;
	uint32_t facilityId = 0, topic = 0;
	MessageReader r = NETbeginDecodePlain(queue, GAME_RESEARCHSTATUS);
	NETuint8_t(r, player);
	NETbool(r, start);
	NETuint32_t(r, facilityId);
	NETuint32_t(r, topic);
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_RESEARCHSTATUS from %u is cut", unsigned(queue.index));
		return false;
	}
	if (!mayActForPlayer(queue.index, player))
	{
		debug(LOG_WARNING, "Research status (by %u) for wrong player (%u).", unsigned(queue.index), unsigned(player));
		syncLogLine("recvResearchStatus", "Wrong player.");
		return false;
	}
	// Has to come before the topic is used as an index into asResearch and the player's research
	// list.
	if (topic >= asResearch.size())
	{
		debug(LOG_WARNING, "GAME_RESEARCHSTATUS: invalid topic %u (max %zu)", topic, asResearch.size());
		return false;
	}
	STRUCTURE *psBuilding = nullptr;
	// Zero skips the lookup. Another id must belong to a research facility of this player; an id
	// that isn't found gives null, which isResearchFacility turns down.
	if (facilityId != 0)
	{
		psBuilding = IdToStruct(facilityId, player);
		if (!isResearchFacility(psBuilding))
		{
			debug(LOG_WARNING, "GAME_RESEARCHSTATUS: no research facility %u of player %u", facilityId,
			      unsigned(player));
			return false;
		}
	}
	// A start or a cancel changes which facilities are idle and which topics are taken, by the local player or an
	// ally, so the research button's attention flash follows the change.
	const unsigned previousCount = researchButtonCount();
	// The result is kept so that the button is updated before returning, for a refused start as
	// well.
	const bool applied = applyResearchStatus(player, start, psBuilding, topic);
	notifyResearchButtonFlash(previousCount);
	return applied;
}

void SendBuildFinished(const STRUCTURE *psStruct)
{
	ASSERT_OR_RETURN(, psStruct != nullptr && psStruct->pStructureType != nullptr, "No structure");
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_BUILDFINISHED);
	NETuint8_t(w, static_cast<uint8_t>(psStruct->player));
	NETuint32_t(w, psStruct->id);
	// Pointers mean nothing on another machine, so the type is sent as its position in
	// asStructureStats: a pointer to the fourth entry gives 3. pStructureType must point into that
	// array.
	NETuint32_t(w, static_cast<uint32_t>(psStruct->pStructureType - asStructureStats.data()));
	NETint32_t(w, psStruct->pos.x);
	NETint32_t(w, psStruct->pos.y);
	NETuint16_t(w, psStruct->rot.direction);
	NETend(w);
}

// Completes a structure that exists here, or first places it if the id isn't known, using the
// type, position and direction from the message.
bool recvBuildFinished(NETQUEUE queue)
{
	uint8_t player = 0;
	uint32_t structId = 0, statsIndex = 0;
	int32_t x = 0, y = 0;
	uint16_t direction = 0;
	MessageReader r = NETbeginDecodePlain(queue, GAME_BUILDFINISHED);
	NETuint8_t(r, player);
	NETuint32_t(r, structId);
	NETuint32_t(r, statsIndex);
	NETint32_t(r, x);
	NETint32_t(r, y);
	NETuint16_t(r, direction);
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_BUILDFINISHED from %u is cut", unsigned(queue.index));
		return false;
	}
	if (!mayActForPlayer(queue.index, player))
	{
		debug(LOG_WARNING, "Build finished (by %u) for wrong player (%u).", unsigned(queue.index), unsigned(player));
		return false;
	}
	if (statsIndex >= asStructureStats.size())
	{
		debug(LOG_WARNING, "GAME_BUILDFINISHED: unknown structure stats %u", statsIndex);
		return false;
	}
	STRUCTURE *psStruct = IdToStruct(structId, player);
	if (psStruct == nullptr)
	{
		// The new structure gets a freshly generated id and not the one in the message, which is
		// why the log line below prints psStruct->id.
		psStruct = buildStructureDir(&asStructureStats[statsIndex], x, y, direction, player, false,
		                             generateSynchronisedObjectId());
		if (psStruct == nullptr)
		{
			debug(LOG_WARNING, "GAME_BUILDFINISHED: structure %u could not be placed at (%d, %d)", structId, x, y);
			return false;
		}
	}
	syncLogLine("recvBuildFinished", "structure%u of %u finished", psStruct->id, unsigned(player));
	// A structure that is already built is left alone, so a repeated message doesn't fire the
	// script event twice. It is completed before the event, so scripts find it finished.
	if (psStruct->status != STATUS_BUILT)
	{
		buildingComplete(psStruct);
		triggerEventStructBuilt(psStruct, nullptr);
	}
	return true;
}

// Fires one satellite per call: the first selected one in the player's list. With none selected,
// nothing is sent.
void orderStructureObj(uint32_t player, BASE_OBJECT *psObj)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player: %u", player);
	ASSERT_OR_RETURN(, psObj != nullptr, "No target");
	for (STRUCTURE *psStruct : apsStructLists[player])
	{
		if (structIsSelectedLasSat(psStruct))
		{
			sendLasSat(uint8_t(player), psStruct, psObj);
			return;
		}
	}
}

void sendLasSat(uint8_t player, const STRUCTURE *psStruct, const BASE_OBJECT *psObj)
{
	ASSERT_OR_RETURN(, psStruct != nullptr && psObj != nullptr, "No satellite or target");
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_LASSAT);
	NETuint8_t(w, player);
	NETuint32_t(w, psStruct->id);
	NETuint32_t(w, psObj->id);
	// The target's owner goes along so that recvLasSat can tell whether the id still belongs to
	// the same player.
	NETuint8_t(w, static_cast<uint8_t>(psObj->player));
	NETend(w);
}

// Checks the satellite and the target, then launches the shot and records it on the weapon.
bool recvLasSat(NETQUEUE queue)
{
	uint8_t player = 0, targetPlayer = 0;
	uint32_t satelliteId = 0, targetId = 0;
	MessageReader r = NETbeginDecodePlain(queue, GAME_LASSAT);
	NETuint8_t(r, player);
	NETuint32_t(r, satelliteId);
	NETuint32_t(r, targetId);
	NETuint8_t(r, targetPlayer);
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_LASSAT from %u is cut", unsigned(queue.index));
		return false;
	}
	if (!mayActForPlayer(queue.index, player))
	{
		debug(LOG_WARNING, "LasSat (by %u) for wrong player (%u).", unsigned(queue.index), unsigned(player));
		syncLogLine("recvLasSat", "Wrong player.");
		return false;
	}
	STRUCTURE *psStruct = IdToStruct(satelliteId, player);
	// The weapon count matters because asWeaps[0] is used below without another test.
	if (psStruct == nullptr || !psStruct->pStructureType || psStruct->pStructureType->type != REF_LASSAT ||
	    psStruct->numWeaps == 0)
	{
		debug(LOG_WARNING, "GAME_LASSAT: no laser satellite %u of player %u", satelliteId, unsigned(player));
		return false;
	}
	// A target that was destroyed or changed owner since the message was sent is refused: sent as
	// player 2's and now player 4's, it doesn't match. The null test comes before the owner is
	// read.
	if (targetPlayer >= MAX_PLAYER_SLOTS || getBaseObjFromId(targetId) == nullptr ||
	    getBaseObjFromId(targetId)->player != targetPlayer)
	{
		debug(LOG_WARNING, "GAME_LASSAT: no target %u of player %u", targetId, unsigned(targetPlayer));
		return false;
	}
	syncLogLine("recvLasSat", "satellite%u fires at %u", satelliteId, targetId);
	BASE_OBJECT *psTarget = getBaseObjFromId(targetId);
	// The satellite's shot comes from the sky: it has no attacker on the map.
	projLaunch(&psStruct->asWeaps[0], nullptr, player, psTarget->pos, psTarget, true, 0);
	psStruct->asWeaps[0].lastFired = gameTime;
	psStruct->asWeaps[0].ammo = 1;
	return true;
}

// The message holds no player; recvDestroyStructure takes the owner from the structure it finds.
void SendDestroyStructure(const STRUCTURE *psStruct)
{
	ASSERT_OR_RETURN(, psStruct != nullptr, "No structure");
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_DEBUG_REMOVE_STRUCTURE);
	NETuint32_t(w, psStruct->id);
	NETend(w);
}

bool recvDestroyStructure(NETQUEUE queue)
{
	uint32_t id = 0;
	MessageReader r = NETbeginDecodePlain(queue, GAME_DEBUG_REMOVE_STRUCTURE);
	NETuint32_t(r, id);
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_DEBUG_REMOVE_STRUCTURE from %u is cut", unsigned(queue.index));
		return false;
	}
	// The owner isn't known yet, so the search covers all players. The right to act can therefore
	// be checked only after the lookup, unlike in the other receivers here.
	STRUCTURE *psStruct = IdToStruct(id, ANYPLAYER);
	if (psStruct == nullptr)
	{
		debug(LOG_WARNING, "GAME_DEBUG_REMOVE_STRUCTURE: no structure %u", id);
		return false;
	}
	if (!mayActForPlayer(queue.index, psStruct->player))
	{
		debug(LOG_WARNING, "Remove structure (by %u) for wrong player (%u).", unsigned(queue.index),
		      unsigned(psStruct->player));
		return false;
	}
	syncLogLine("recvDestroyStructure", "structure%u removed", id);
	if (!removeStruct(psStruct, true))
	{
		debug(LOG_WARNING, "Failed to remove structure for player %u.", unsigned(psStruct->player));
		return false;
	}
	return true;
}
