// The QuickJS instance's event handlers: each turns the event's arguments into script values and calls the
// script function of the event's name.
#include "script/qjsinstance.h"

#include "lib/framework/debug.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/structure/structuredef.h"

namespace
{
// Converts an object for use as an event argument: a null pointer becomes script null and anything
// else goes through convMax. The caller owns the returned value. It can be JS_EXCEPTION when the
// conversion fails, and that must be passed on as it is, since fireEvent looks for it before it
// calls the script.
JSValue objectOrNull(JSContext *ctx, const BASE_OBJECT *psObj)
{
	return psObj ? convMax(psObj, ctx) : JS_NULL;
}

// Keeps two kinds of absence apart for the script: an empty optional gives undefined, while an
// optional that holds a null pointer gives null.
template <typename T> JSValue optionalObject(JSContext *ctx, const std::optional<const T *> &psObj)
{
	if (!psObj.has_value())
	{
		return JS_UNDEFINED;
	}
	return objectOrNull(ctx, *psObj);
}
} // namespace

// Defines the handler of an event without arguments. The method name and the script function name
// come from the same token, so they cannot drift apart: eventGameInit yields handle_eventGameInit,
// which fires "eventGameInit". The result is true even if the script has no such function, because
// fireEvent does not report that.
#define VX_SIMPLE_EVENT(name)                                                                                          \
	bool quickjs_scripting_instance::handle_##name()                                                                   \
	{                                                                                                                  \
		return fireEvent(#name, {});                                                                                   \
	}
// As above for an event about one object. The converted value is handed over to fireEvent, which
// frees its arguments whether or not the script was called, so a handler must not free them again.
#define VX_OBJECT_EVENT(name)                                                                                          \
	bool quickjs_scripting_instance::handle_##name(const BASE_OBJECT *psObj)                                           \
	{                                                                                                                  \
		return fireEvent(#name, {objectOrNull(ctx, psObj)});                                                           \
	}

VX_SIMPLE_EVENT(eventGameInit)
VX_SIMPLE_EVENT(eventStartLevel)
VX_SIMPLE_EVENT(eventMissionTimeout)
VX_SIMPLE_EVENT(eventVideoDone)
VX_SIMPLE_EVENT(eventGameLoaded)
VX_SIMPLE_EVENT(eventGameSaving)
VX_SIMPLE_EVENT(eventGameSaved)
VX_SIMPLE_EVENT(eventLaunchTransporter)
VX_OBJECT_EVENT(eventTransporterLaunch)
VX_SIMPLE_EVENT(eventReinforcementsArrived)
VX_OBJECT_EVENT(eventTransporterArrived)
VX_OBJECT_EVENT(eventTransporterExit)
VX_OBJECT_EVENT(eventTransporterDone)
VX_OBJECT_EVENT(eventTransporterLanded)
VX_OBJECT_EVENT(eventTransporterEmbarked)
VX_OBJECT_EVENT(eventTransporterDisembarked)
VX_OBJECT_EVENT(eventDeliveryPointMoving)
VX_OBJECT_EVENT(eventDeliveryPointMoved)
VX_SIMPLE_EVENT(eventDesignBody)
VX_SIMPLE_EVENT(eventDesignPropulsion)
VX_SIMPLE_EVENT(eventDesignWeapon)
VX_SIMPLE_EVENT(eventDesignCommand)
VX_SIMPLE_EVENT(eventDesignSystem)
VX_SIMPLE_EVENT(eventDesignQuit)
VX_SIMPLE_EVENT(eventMenuBuildSelected)
VX_SIMPLE_EVENT(eventMenuResearchSelected)
VX_SIMPLE_EVENT(eventMenuBuild)
VX_SIMPLE_EVENT(eventMenuResearch)
VX_SIMPLE_EVENT(eventMenuDesign)
VX_SIMPLE_EVENT(eventMenuManufacture)
VX_OBJECT_EVENT(eventObjectRecycled)

bool quickjs_scripting_instance::handle_eventSelectionChanged(const std::vector<const BASE_OBJECT *> &objects)
{
	// The loop walks its own copy of the list, so a change to the caller's vector during the
	// conversions cannot disturb it. Only the pointers are copied; the objects must stay alive
	// until the loop ends.
	const std::vector<const BASE_OBJECT *> copy = objects;
	JSValue array = JS_NewArray(ctx);
	// Stops as soon as the array is JS_EXCEPTION, either because JS_NewArray failed or because an
	// element below did.
	for (uint32_t i = 0; i < copy.size() && !JS_IsException(array); ++i)
	{
		// A null entry keeps its place as a null element, so script indices match those of the
		// list.
		JSValue element = objectOrNull(ctx, copy[i]);
		if (JS_IsException(element))
		{
			// One object that cannot be converted gives up the whole event. Freeing the array also
			// releases the elements already stored in it. The error stays pending, because
			// fireEvent reads it for its log message when it finds JS_EXCEPTION among the
			// arguments.
			JS_FreeValue(ctx, array);
			array = JS_EXCEPTION; // reported by the handler
		}
		else if (JS_DefinePropertyValueUint32(ctx, array, i, element, JS_PROP_C_W_E) < 0)
		{
			if (debugPartEnabled[LOG_ERROR])
			{
				debug_log(__LINE__, LOG_ERROR, "box", "Failed to define property value vector[%u]", i);
			}
			// JS_DefinePropertyValueUint32 has already released the element, even on failure, so
			// only the pending error is left to clear; otherwise it would still be pending when
			// the script function is called. The event goes on with a hole: if index 1 of three
			// fails, the script gets elements 0 and 2 and reads undefined at 1.
			JS_FreeValue(ctx, JS_GetException(ctx));
		}
	}
	return fireEvent("eventSelectionChanged", {array});
}

bool quickjs_scripting_instance::handle_eventPlayerLeft(int player)
{
	return fireEvent("eventPlayerLeft", {JS_NewInt32(ctx, player)});
}

bool quickjs_scripting_instance::handle_eventCheatMode(bool entered)
{
	return fireEvent("eventCheatMode", {JS_NewBool(ctx, entered)});
}

bool quickjs_scripting_instance::handle_eventDroidIdle(const DROID *psDroid)
{
	return fireEvent("eventDroidIdle", {objectOrNull(ctx, psDroid)});
}

bool quickjs_scripting_instance::handle_eventDroidBuilt(const DROID *psDroid,
                                                        std::optional<const STRUCTURE *> psFactory)
{
	// Without a factory the second argument is still passed, as undefined, so the script function
	// always receives two.
	return fireEvent("eventDroidBuilt", {objectOrNull(ctx, psDroid), optionalObject(ctx, psFactory)});
}

bool quickjs_scripting_instance::handle_eventStructureBuilt(const STRUCTURE *psStruct,
                                                            std::optional<const DROID *> psDroid)
{
	return fireEvent("eventStructureBuilt", {objectOrNull(ctx, psStruct), optionalObject(ctx, psDroid)});
}

bool quickjs_scripting_instance::handle_eventStructureDemolish(const STRUCTURE *psStruct,
                                                               std::optional<const DROID *> psDroid)
{
	return fireEvent("eventStructureDemolish", {objectOrNull(ctx, psStruct), optionalObject(ctx, psDroid)});
}

bool quickjs_scripting_instance::handle_eventStructureReady(const STRUCTURE *psStruct)
{
	return fireEvent("eventStructureReady", {objectOrNull(ctx, psStruct)});
}

bool quickjs_scripting_instance::handle_eventStructureUpgradeStarted(const STRUCTURE *psStruct)
{
	return fireEvent("eventStructureUpgradeStarted", {objectOrNull(ctx, psStruct)});
}

bool quickjs_scripting_instance::handle_eventDroidRankGained(const DROID *psDroid, int rankNum)
{
	return fireEvent("eventDroidRankGained", {objectOrNull(ctx, psDroid), JS_NewInt32(ctx, rankNum)});
}

bool quickjs_scripting_instance::handle_eventAttacked(const BASE_OBJECT *psVictim, const BASE_OBJECT *psAttacker)
{
	// If just one of the two conversions fails, the function is not called, and fireEvent still
	// frees the value that was made.
	return fireEvent("eventAttacked", {objectOrNull(ctx, psVictim), objectOrNull(ctx, psAttacker)});
}

bool quickjs_scripting_instance::handle_eventResearched(const vxapi::researchResult &research,
                                                        vxapi::event_nullable_ptr<const STRUCTURE> psStruct, int player)
{
	// The topic is converted for research.player, whose research state it shows. The player
	// argument is passed separately as the third value and is not used for the conversion.
	JSValue topic = research.research ? convResearchTopic(research.research, ctx, research.player) : JS_NULL;
	// The structure arrives in a nullable pointer, not an optional, so a missing one is null here
	// and not undefined as in eventStructureBuilt.
	return fireEvent("eventResearched", {topic, objectOrNull(ctx, psStruct.ptr), JS_NewInt32(ctx, player)});
}

bool quickjs_scripting_instance::handle_eventDestroyed(const BASE_OBJECT *psVictim)
{
	return fireEvent("eventDestroyed", {objectOrNull(ctx, psVictim)});
}

bool quickjs_scripting_instance::handle_eventPickup(const FEATURE *psFeat, const DROID *psDroid)
{
	return fireEvent("eventPickup", {convFeature(psFeat, ctx), objectOrNull(ctx, psDroid)});
}

bool quickjs_scripting_instance::handle_eventObjectSeen(const BASE_OBJECT *psViewer, const BASE_OBJECT *psSeen)
{
	return fireEvent("eventObjectSeen", {objectOrNull(ctx, psViewer), objectOrNull(ctx, psSeen)});
}

bool quickjs_scripting_instance::handle_eventGroupSeen(const BASE_OBJECT *psViewer, int groupId)
{
	return fireEvent("eventGroupSeen", {objectOrNull(ctx, psViewer), JS_NewInt32(ctx, groupId)});
}

bool quickjs_scripting_instance::handle_eventObjectTransfer(const BASE_OBJECT *psObj, int from)
{
	return fireEvent("eventObjectTransfer", {objectOrNull(ctx, psObj), JS_NewInt32(ctx, from)});
}

bool quickjs_scripting_instance::handle_eventChat(int from, int to, const char *message)
{
	return fireEvent("eventChat", {JS_NewInt32(ctx, from), JS_NewInt32(ctx, to), JS_NewString(ctx, message)});
}

bool quickjs_scripting_instance::handle_eventQuickChat(int from, int to, int messageEnum, bool teamSpecific)
{
	return fireEvent("eventQuickChat", {JS_NewInt32(ctx, from), JS_NewInt32(ctx, to), JS_NewInt32(ctx, messageEnum),
	                                    JS_NewBool(ctx, teamSpecific)});
}

bool quickjs_scripting_instance::handle_eventBeacon(int x, int y, int from, int to, std::optional<const char *> message)
{
	// The test is on the pointer, not the text: an absent or null message becomes undefined, while
	// an empty message still reaches the script as an empty string.
	JSValue text = message.has_value() && *message ? JS_NewString(ctx, *message) : JS_UNDEFINED;
	return fireEvent("eventBeacon",
	                 {JS_NewInt32(ctx, x), JS_NewInt32(ctx, y), JS_NewInt32(ctx, from), JS_NewInt32(ctx, to), text});
}

bool quickjs_scripting_instance::handle_eventBeaconRemoved(int from, int to)
{
	return fireEvent("eventBeaconRemoved", {JS_NewInt32(ctx, from), JS_NewInt32(ctx, to)});
}

bool quickjs_scripting_instance::handle_eventGroupLoss(const BASE_OBJECT *psObj, int group, int size)
{
	return fireEvent("eventGroupLoss", {objectOrNull(ctx, psObj), JS_NewInt32(ctx, group), JS_NewInt32(ctx, size)});
}

bool quickjs_scripting_instance::handle_eventArea(const std::string &label, const DROID *psDroid)
{
	// The area's label is part of the function name, so each label has a handler of its own: label
	// "Base" calls eventAreaBase. The match is exact, including case.
	const std::string name = "eventArea" + label;
	debug(LOG_SCRIPT, "Triggering %s for %s", name.c_str(), scriptName().c_str());
	return fireEvent(name.c_str(), {objectOrNull(ctx, psDroid)});
}

bool quickjs_scripting_instance::handle_eventDesignCreated(const DROID_TEMPLATE *psTemplate)
{
	// Templates have their own converter, so the null test of objectOrNull is repeated here.
	return fireEvent("eventDesignCreated", {psTemplate ? convTemplate(psTemplate, ctx) : JS_NULL});
}

bool quickjs_scripting_instance::handle_eventAllianceOffer(uint8_t from, uint8_t to)
{
	// The uint8_t players widen to int, so the script sees numbers from 0 to 255 and not
	// characters.
	return fireEvent("eventAllianceOffer", {JS_NewInt32(ctx, from), JS_NewInt32(ctx, to)});
}

bool quickjs_scripting_instance::handle_eventAllianceAccepted(uint8_t from, uint8_t to)
{
	return fireEvent("eventAllianceAccepted", {JS_NewInt32(ctx, from), JS_NewInt32(ctx, to)});
}

bool quickjs_scripting_instance::handle_eventAllianceBroken(uint8_t from, uint8_t to)
{
	return fireEvent("eventAllianceBroken", {JS_NewInt32(ctx, from), JS_NewInt32(ctx, to)});
}

bool quickjs_scripting_instance::handle_eventSyncRequest(int from, int reqId, int x, int y, const BASE_OBJECT *psObj,
                                                         const BASE_OBJECT *psObj2)
{
	// Both objects may be null; each keeps its position, so psObj2 is the sixth argument even when
	// psObj is null.
	return fireEvent("eventSyncRequest", {JS_NewInt32(ctx, from), JS_NewInt32(ctx, reqId), JS_NewInt32(ctx, x),
	                                      JS_NewInt32(ctx, y), objectOrNull(ctx, psObj), objectOrNull(ctx, psObj2)});
}
