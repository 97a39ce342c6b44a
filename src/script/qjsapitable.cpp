// Registration of the script API: the table of every API function in registration order, with its declared
// argument count and its wrapper.
#include "script/qjsconvert.h"

#include "script/api/apidebug.h"
#include "script/api/apienum.h"
#include "script/api/apienvironment.h"
#include "script/api/apimission.h"
#include "script/api/apiorders.h"
#include "script/api/apipower.h"
#include "script/api/apiproduction.h"
#include "script/api/apiremoval.h"
#include "script/api/apiresearch.h"
#include "script/api/apiscript.h"
#include "script/api/apistructures.h"
#include "src/objects/viewnotify.h"
#include "src/stats/template.h"

namespace vxqjs
{
// Turns a failed object lookup into two reports: a log line for whoever reads the log, and a
// JavaScript ReferenceError for the script. It returns nothing, so control goes back to the
// calling conversion, which still has to produce some value.
void reportMissingObject(JSContext *ctx, const char *kind, const char *var, int id, int player, size_t position,
                         const char *function)
{
	debug(LOG_ERROR, "No such %s id %d belonging to player %d", kind, id, player);
	// This leaves the exception pending in the context; it does not unwind any C++ frames. The
	// text names the variable, the argument position and the API function, so the kind, id and
	// player appear only in the log line above.
	JS_ThrowReferenceError(ctx, "%s failed when converting argument %zu for %s", var, position, function);
}
} // namespace vxqjs

namespace
{
using namespace vxqjs;

// The label and group functions reach the script manager through this one accessor, whichever
// context calls them. The context argument they pass along is what tells the manager which script
// is asking.
scripting_engine &engine()
{
	return scripting_engine::instance();
}

// The script manager's own operations, in the shape the generic wrapper takes.
int op_removeLabel(const vxapi::execution_context &c, const std::string &label)
{
	// The op_ functions are free functions because the wrapper is given a plain function, while a
	// member of scripting_engine also needs an instance. The table pairs each with the name of the
	// operation it forwards to, not with its op_ name.
	return engine().removeLabel(c, label);
}
// The optional parameter keeps "no type given" apart from type 0 all the way to the script
// manager, so it must not be flattened to a plain int with a default here.
std::vector<std::string> op_enumLabels(const vxapi::execution_context &c, std::optional<int> type)
{
	return engine().enumLabels(c, type);
}
// Registered twice in the table, as "resetArea" and as "resetLabel", so a change here alters both
// script functions.
void op_resetLabel(const vxapi::execution_context &c, const std::string &label, std::optional<int> filter)
{
	engine().resetLabel(c, label, filter);
}
std::vector<const BASE_OBJECT *> op_enumGroup(const vxapi::execution_context &c, int group)
{
	return engine().enumGroup(c, group);
}
int op_newGroup(const vxapi::execution_context &c)
{
	return engine().newGroup(c);
}
void op_groupAddArea(const vxapi::execution_context &c, int group, int x1, int y1, int x2, int y2)
{
	engine().groupAddArea(c, group, x1, y1, x2, y2);
}
void op_groupAddDroid(const vxapi::execution_context &c, int group, const DROID *psDroid)
{
	engine().groupAddDroid(c, group, psDroid);
}
void op_groupAdd(const vxapi::execution_context &c, int group, const BASE_OBJECT *psObj)
{
	engine().groupAdd(c, group, psObj);
}
// Takes the context only to fit the common shape; the selection query itself needs none, and this
// one goes to vxapi rather than to the script manager.
std::vector<const BASE_OBJECT *> op_enumSelected(const vxapi::execution_context &)
{
	return vxapi::enumSelected();
}
int op_groupSize(const vxapi::execution_context &c, int group)
{
	return engine().groupSize(c, group);
}

// The operations that change the message list, then telling an open script debugger.
void op_hackAddMessage(const vxapi::execution_context &c, const std::string &name, int type, int player, bool immediate)
{
	vxapi::hackAddMessage(c, name, type, player, immediate);
	// The notice comes after the change, so that a debugger refreshing on it sees the new message
	// list and not the old one.
	notifyMessagesChanged();
}
void op_hackRemoveMessage(const vxapi::execution_context &c, const std::string &name, int type, int player)
{
	vxapi::hackRemoveMessage(c, name, type, player);
	notifyMessagesChanged();
}
bool op_removeBeacon(const vxapi::execution_context &c, int playerFilter)
{
	// The result is held in a local because the notice has to go out between the removal and the
	// return.
	const bool removed = vxapi::removeBeacon(c, playerFilter);
	// A call that removed nothing left the list as it was, so it sends no notice. The add and
	// remove message operations above return no such result and therefore notify on each call.
	if (removed)
	{
		notifyMessagesChanged();
	}
	return removed;
}
bool op_gameOverMessage(const vxapi::execution_context &c, bool won, std::optional<bool> backdrop,
                        std::optional<bool> outro)
{
	const bool result = vxapi::gameOverMessage(c, won, backdrop, outro);
	// Sent whatever the result is, unlike in op_removeBeacon: a false result here does not hold
	// the notice back.
	notifyMessagesChanged();
	return result;
}

// Converts one script argument by JavaScript's own ToInt32 rules. Fractions are cut off and large
// values wrap: 3.9 gives 3, 4294967301 gives 5, and undefined or NaN gives 0. The hand-written
// wrappers below use it where the generic one cannot pick between argument forms.
int32_t argInt(JSContext *ctx, JSValueConst value)
{
	int32_t result = 0;
	// JS_ToInt32 returns nonzero only when the conversion itself throws, as for a Symbol or an
	// object whose valueOf throws. The caller then gets 0, so it cannot tell this case from a real
	// 0 by the result.
	if (!debugAssert(JS_ToInt32(ctx, &result, value) == 0, "Failed"))
	{
		return 0;
	}
	return result;
}

// Builds the plain object by which scripts see a position, area, group or radius: a "type" number
// and then the given members in list order. The returned value is a new reference that belongs to
// the caller.
JSValue newPlace(JSContext *ctx, int type, std::initializer_list<std::pair<const char *, int>> members)
{
	JSValue value = JS_NewObject(ctx);
	// All three attributes are set (configurable, writable, enumerable), so a script can edit the
	// object, list its members and hand it back to js_addLabel, which reads the same property
	// names.
	QuickJS_DefinePropertyValue(ctx, value, "type", JS_NewInt32(ctx, type), JS_PROP_C_W_E);
	for (const auto &member : members)
	{
		QuickJS_DefinePropertyValue(ctx, value, member.first, JS_NewInt32(ctx, member.second), JS_PROP_C_W_E);
	}
	return value;
}

// Converts what a label or lookup stands for into a script value, chosen by its type. World
// objects go through convMax and the rest through newPlace. The OBJ_ and SCRIPT_ constants share
// this one switch, so their values must stay distinct. The member names must match those
// js_addLabel reads, or a value returned by getObject could no longer be labelled.
JSValue boxGenericScriptObject(JSContext *ctx, const generic_script_object &value)
{
	switch (value.type)
	{
	case OBJ_DROID:
	case OBJ_STRUCTURE:
	case OBJ_FEATURE:
		return convMax(value.getObject(), ctx);
	case SCRIPT_POSITION:
		return newPlace(ctx, SCRIPT_POSITION, {{"x", value.x}, {"y", value.y}});
	case SCRIPT_AREA:
		return newPlace(ctx, SCRIPT_AREA, {{"x", value.x}, {"y", value.y}, {"x2", value.x2}, {"y2", value.y2}});
	case SCRIPT_GROUP:
		return newPlace(ctx, SCRIPT_GROUP, {{"id", value.id}});
	case SCRIPT_RADIUS:
		// A radius has no field of its own here: it is kept in x2. A value with x 10, y 12 and x2
		// 5 becomes an object with x 10, y 12 and radius 5.
		return newPlace(ctx, SCRIPT_RADIUS, {{"x", value.x}, {"y", value.y}, {"radius", value.x2}});
	default:
		// A negative type yields null quietly, while a type of 0 or more that has no case above is
		// also logged. Either way the script receives null and no exception.
		if (value.type >= 0)
		{
			debug(LOG_SCRIPT, "Unsupported object label type: %d", value.type);
		}
		return JS_NULL;
	}
}

// Serves both "label" and "getObject". It is written by hand because the number of arguments
// selects the kind of request: one is a label, two or three are numbers handed on in the order
// given. With no arguments the request stays default-constructed, and arguments after the third
// are ignored.
JSValue js_getObject(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	quickjs_execution_context context(ctx);
	vxapi::object_request request;
	if (argc == 1)
	{
		// A lone argument is taken as a label whatever its type; there is no check for a string
		// here, unlike in js_enumArea.
		request = vxapi::object_request(QuickJS_ToStdString(ctx, argv[0]));
	}
	else if (argc == 2)
	{
		request = vxapi::object_request(argInt(ctx, argv[0]), argInt(ctx, argv[1]));
	}
	else if (argc >= 3)
	{
		request = vxapi::object_request(argInt(ctx, argv[0]), argInt(ctx, argv[1]), argInt(ctx, argv[2]));
	}
	return boxGenericScriptObject(ctx, engine().getObject(context, request));
}

// Builds the thing to be labelled from the script's object by its "type", then passes it on with
// the label and the optional trigger. This is the reverse of boxGenericScriptObject. The table
// declares two arguments, and the third is read only after a check of argc.
JSValue js_addLabel(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	quickjs_execution_context context(ctx);
	generic_script_object value;
	if (argc >= 1)
	{
		JSValueConst obj = argv[0];
		const int type = JSValueToInt32(ctx, obj, "type");
		// JS_GetPropertyStr hands over a reference of its own, so it has to be released below on
		// the single path through this block. A property that is absent comes back as undefined
		// and passes the assertion.
		JSValue triggered = JS_GetPropertyStr(ctx, obj, "triggered");
		ASSERT(!JS_IsNumber(triggered), "Not currently handling triggered property - does anything use this?");
		JS_FreeValue(ctx, triggered);
		// A type with no case here leaves the value default-constructed, and addLabel is still
		// called with it.
		switch (type)
		{
		case SCRIPT_POSITION:
			value = generic_script_object::fromPosition(JSValueToInt32(ctx, obj, "x"), JSValueToInt32(ctx, obj, "y"));
			break;
		case SCRIPT_AREA:
			value = generic_script_object::fromArea(JSValueToInt32(ctx, obj, "x"), JSValueToInt32(ctx, obj, "y"),
			                                        JSValueToInt32(ctx, obj, "x2"), JSValueToInt32(ctx, obj, "y2"));
			break;
		case SCRIPT_GROUP:
			// Only the group's id is taken from the object; its members are not read here.
			value = generic_script_object::fromGroup(JSValueToInt32(ctx, obj, "id"));
			break;
		case SCRIPT_RADIUS:
			// The third number is the "radius" property, the one boxGenericScriptObject fills from
			// x2, so a radius keeps its size when a script reads it and labels it again.
			value = generic_script_object::fromRadius(JSValueToInt32(ctx, obj, "x"), JSValueToInt32(ctx, obj, "y"),
			                                          JSValueToInt32(ctx, obj, "radius"));
			break;
		case OBJ_DROID:
		case OBJ_STRUCTURE:
		case OBJ_FEATURE:
		{
			const int id = JSValueToInt32(ctx, obj, "id");
			const int player = JSValueToInt32(ctx, obj, "player");
			// Of the script's object only type, id and player count. The game object is looked up
			// afresh from those three, and any other property the script set on it is ignored.
			BASE_OBJECT *psObj = objectFromTypeAndId(type, id, player);
			if (!psObj)
			{
				debug(LOG_ERROR, "Object id %d not found belonging to player %d", id, player);
				JS_ThrowReferenceError(ctx, "%s failed when converting argument %zu for %s", "psObj", size_t(1),
				                       "scripting_engine::addLabel");
			}
			value = generic_script_object::fromObject(psObj);
			break;
		}
		default:
			break;
		}
	}
	// A missing label becomes an empty string and is passed on as such, leaving the decision about
	// it to addLabel.
	const std::string label = argc >= 2 ? QuickJS_ToStdString(ctx, argv[1]) : std::string();
	std::optional<int> trigger;
	// The test is on the number of arguments, not on their value: leaving the third out keeps the
	// trigger empty, while an explicit undefined counts as given and becomes 0 through argInt.
	if (argc >= 3)
	{
		trigger = argInt(ctx, argv[2]);
	}
	engine().addLabel(context, value, label, trigger);
	return JS_UNDEFINED;
}

// Reads argv[0] without looking at argc. That relies on the declared length of 1 in the table:
// QuickJS fills the argument array with undefined up to a function's declared length, so the slot
// exists even for a call with no arguments. Lowering that length would break this.
JSValue js_getLabel(JSContext *ctx, JSValueConst, int, JSValueConst *argv)
{
	quickjs_execution_context context(ctx);
	vxapi::game_object_identifier identifier;
	identifier.id = JSValueToInt32(ctx, argv[0], "id");
	identifier.player = JSValueToInt32(ctx, argv[0], "player");
	identifier.type = JSValueToInt32(ctx, argv[0], "type");
	return box(engine().getLabelJS(context, identifier), ctx);
}

// The area comes either as one label or as four numbers, so the filter and the seen flag have no
// fixed position. The cursor `next` records how many arguments the area used up.
JSValue js_enumArea(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	quickjs_execution_context context(ctx);
	scripting_engine::area_by_values_or_area_label_lookup area;
	size_t next = 0;
	// The string test comes first because the count alone is ambiguous: a label followed by
	// further arguments could otherwise be taken for four coordinates.
	if (argc >= 1 && JS_IsString(argv[0]))
	{
		area = scripting_engine::area_by_values_or_area_label_lookup(QuickJS_ToStdString(ctx, argv[0]));
		// For a call such as enumArea("base", 2, true) the cursor is now 1, so the filter is
		// looked for at argv[1]. With four numbers first it would be looked for at argv[4].
		next = 1;
	}
	else if (argc >= 4)
	{
		area = scripting_engine::area_by_values_or_area_label_lookup(argInt(ctx, argv[0]), argInt(ctx, argv[1]),
		                                                             argInt(ctx, argv[2]), argInt(ctx, argv[3]));
		next = 4;
	}
	// The two reads share the cursor and so must stay in this order, filter before seen. They are
	// separate statements because C++ does not fix the order in which the arguments of one call
	// are evaluated.
	const std::optional<int> filter =
	    unbox<std::optional<int>>()(next, ctx, argc, argv, "scripting_engine::enumAreaJS");
	const std::optional<bool> seen =
	    unbox<std::optional<bool>>()(next, ctx, argc, argv, "scripting_engine::enumAreaJS");
	return box(engine().enumAreaJS(context, area, filter, seen), ctx);
}

// Collects the player's templates in a JavaScript array by way of a callback. Unlike its
// neighbours it insists on exactly one argument, which must already be a number; a numeric string
// such as "2" is turned down and not converted.
JSValue js_enumTemplates(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	if (argc != 1)
	{
		debug(LOG_ERROR, "Must have one parameter");
		JS_ThrowReferenceError(ctx, "%s failed in %s at line %d", "argc == 1", "js_enumTemplates", __LINE__);
		return JS_NULL;
	}
	if (!JS_IsNumber(argv[0]))
	{
		debug(LOG_ERROR, "Supplied parameter must be a player number");
		JS_ThrowReferenceError(ctx, "%s failed in %s at line %d", "JS_IsNumber(argv[0])", "js_enumTemplates", __LINE__);
		return JS_NULL;
	}
	const int player = argInt(ctx, argv[0]);
	JSValue result = JS_NewArray(ctx);
	// Serves as the next index and as the running count, so the elements are dense from 0 in the
	// order the enumeration delivers them. With no templates the script gets an empty array, not
	// null.
	uint32_t count = 0;
	enumerateTemplates(player,
	                   [&](DROID_TEMPLATE *psTemplate)
	                   {
		                   // Defining the property takes over the reference to the converted
		                   // template, so it must not be freed here. Flags of 0 make the elements
		                   // read-only and not enumerable: indexing and length work, but a
		                   // for...in loop skips them.
		                   JS_DefinePropertyValueUint32(ctx, result, count++, convTemplate(psTemplate, ctx), 0);
		                   return true;
	                   });
	return result;
}

// Chooses by argument count between a label, a single tile and a pair of corners.
JSValue js_hackMarkTiles(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	quickjs_execution_context context(ctx);
	// With no arguments this stays empty and is passed on that way, so the operation can tell "no
	// area" from the tile at 0, 0.
	std::optional<vxapi::label_or_position_values> area;
	if (argc == 1)
	{
		area = vxapi::label_or_position_values(QuickJS_ToStdString(ctx, argv[0]));
	}
	else if (argc == 2 || argc == 3)
	{
		// Three arguments mark the single tile of the first two: a lone second corner never reaches the
		// operation from a script, so its check that both corners are given serves only the game's own callers.
		area = vxapi::label_or_position_values(argInt(ctx, argv[0]), argInt(ctx, argv[1]));
	}
	else if (argc >= 4)
	{
		// Both corners are passed in the order given; they are not sorted here. Arguments beyond
		// the fourth are ignored.
		area = vxapi::label_or_position_values(argInt(ctx, argv[0]), argInt(ctx, argv[1]), argInt(ctx, argv[2]),
		                                       argInt(ctx, argv[3]));
	}
	vxapi::hackMarkTiles(context, area);
	return JS_UNDEFINED;
}

// An object named by the "id", "player" and "type" of a value, read whatever the value is: a missing property counts
// 0, and so does one that cannot be read (null and undefined have none), after the conversion's assertion.
vxapi::game_object_identifier objectIdentifier(JSContext *ctx, JSValueConst value)
{
	vxapi::game_object_identifier result;
	result.id = JSValueToInt32(ctx, value, "id");
	result.player = JSValueToInt32(ctx, value, "player");
	result.type = JSValueToInt32(ctx, value, "type");
	return result;
}

// Passes identifiers and not object pointers, so neither object is looked up here. Reading argv[0]
// and argv[1] depends on the declared length of 2 in the table, which makes QuickJS supply
// undefined for missing arguments.
JSValue js_addDroidToTransporter(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	quickjs_execution_context context(ctx);
	const vxapi::game_object_identifier transporter = objectIdentifier(ctx, argv[0]);
	// These starting values last only when the script passes nothing at all. With one argument the
	// branch below still runs, reads the undefined in argv[1] and leaves id, player and type at 0.
	vxapi::game_object_identifier droid{SCRIPT_POSITION, -1, -1};
	if (argc >= 1)
	{
		droid = objectIdentifier(ctx, argv[1]);
	}
	return box(vxapi::addDroidToTransporter(context, transporter, droid), ctx);
}

// Stands behind "addReticuleButton" and "removeReticuleButton". The names stay defined, so a
// script that calls them gets undefined and carries on, where an unknown name would throw and stop
// it.
JSValue js_doNothing(JSContext *, JSValueConst, int, JSValueConst *)
{
	return JS_UNDEFINED;
}

// One row of the table: everything newApiFunction needs to create a script function.
struct ApiEntry
{
	// Used twice: as the function's own name and as the property of the global object under which
	// scripts find it.
	const char *name;
	// Either a wrapper made by VX_JS_WRAP or one of the js_ functions above. Several rows may
	// share one, as the two setScroll rows do.
	JSCFunction *wrapper;
	// More than documentation: it is the function's visible "length" and also the number of
	// argument slots QuickJS guarantees. It is no upper limit, and argc still holds the real
	// count. A wrapper that reads argv[n] without checking argc needs a length of at least n + 1.
	int length;
};

// Every API function in registration order.
const ApiEntry apiFunctions[] = {
    {"_", VX_JS_WRAP(vxapi::translate, "vxapi::translate"), 1},
    {"dump", VX_JS_WRAP(vxapi::dump, "vxapi::dump"), 1},
    {"syncRandom", VX_JS_WRAP(vxapi::syncRandom, "vxapi::syncRandom"), 1},
    {"label", js_getObject, 1},
    {"getObject", js_getObject, 1},
    {"addLabel", js_addLabel, 2},
    {"removeLabel", VX_JS_WRAP(op_removeLabel, "scripting_engine::removeLabel"), 1},
    {"getLabel", js_getLabel, 1},
    {"enumLabels", VX_JS_WRAP(op_enumLabels, "scripting_engine::enumLabels"), 1},
    {"enumGateways", VX_JS_WRAP(vxapi::enumGateways, "vxapi::enumGateways"), 0},
    {"enumTemplates", js_enumTemplates, 1},
    {"makeTemplate", VX_JS_WRAP(vxapi::makeTemplate, "vxapi::makeTemplate"), 6},
    {"setAlliance", VX_JS_WRAP(vxapi::setAlliance, "vxapi::setAlliance"), 3},
    {"sendAllianceRequest", VX_JS_WRAP(vxapi::sendAllianceRequest, "vxapi::sendAllianceRequest"), 1},
    {"setAssemblyPoint", VX_JS_WRAP(vxapi::setAssemblyPoint, "vxapi::setAssemblyPoint"), 3},
    {"setSunPosition", VX_JS_WRAP(vxapi::setSunPosition, "vxapi::setSunPosition"), 3},
    {"setSunIntensity", VX_JS_WRAP(vxapi::setSunIntensity, "vxapi::setSunIntensity"), 9},
    {"setFogColour", VX_JS_WRAP(vxapi::setFogColour, "vxapi::setFogColour"), 3},
    {"setWeather", VX_JS_WRAP(vxapi::setWeather, "vxapi::setWeather"), 1},
    {"setSky", VX_JS_WRAP(vxapi::setSky, "vxapi::setSky"), 3},
    {"cameraSlide", VX_JS_WRAP(vxapi::cameraSlide, "vxapi::cameraSlide"), 2},
    {"cameraTrack", VX_JS_WRAP(vxapi::cameraTrack, "vxapi::cameraTrack"), 1},
    {"cameraZoom", VX_JS_WRAP(vxapi::cameraZoom, "vxapi::cameraZoom"), 2},
    {"resetArea", VX_JS_WRAP(op_resetLabel, "scripting_engine::resetLabel"), 1},
    {"resetLabel", VX_JS_WRAP(op_resetLabel, "scripting_engine::resetLabel"), 1},
    {"addSpotter", VX_JS_WRAP(vxapi::addSpotter, "vxapi::addSpotter"), 6},
    {"removeSpotter", VX_JS_WRAP(vxapi::removeSpotter, "vxapi::removeSpotter"), 1},
    {"syncRequest", VX_JS_WRAP(vxapi::syncRequest, "vxapi::syncRequest"), 3},
    {"replaceTexture", VX_JS_WRAP(vxapi::replaceTexture, "vxapi::replaceTexture"), 2},
    {"changePlayerColour", VX_JS_WRAP(vxapi::changePlayerColour, "vxapi::changePlayerColour"), 2},
    {"setHealth", VX_JS_WRAP(vxapi::setHealth, "vxapi::setHealth"), 2},
    {"useSafetyTransport", VX_JS_WRAP(vxapi::useSafetyTransport, "vxapi::useSafetyTransport"), 1},
    {"restoreLimboMissionData", VX_JS_WRAP(vxapi::restoreLimboMissionData, "vxapi::restoreLimboMissionData"), 0},
    {"getMultiTechLevel", VX_JS_WRAP(vxapi::getMultiTechLevel, "vxapi::getMultiTechLevel"), 0},
    {"setCampaignNumber", VX_JS_WRAP(vxapi::setCampaignNumber, "vxapi::setCampaignNumber"), 1},
    {"getMissionType", VX_JS_WRAP(vxapi::getMissionType, "vxapi::getMissionType"), 0},
    {"getRevealStatus", VX_JS_WRAP(vxapi::getRevealStatus, "vxapi::getRevealStatus"), 0},
    {"setRevealStatus", VX_JS_WRAP(vxapi::setRevealStatus, "vxapi::setRevealStatus"), 1},
    {"autoSave", VX_JS_WRAP(vxapi::autoSave, "vxapi::autoSave"), 0},
    {"hackNetOff", VX_JS_WRAP(vxapi::hackNetOff, "vxapi::hackNetOff"), 0},
    {"hackNetOn", VX_JS_WRAP(vxapi::hackNetOn, "vxapi::hackNetOn"), 0},
    {"hackAddMessage", VX_JS_WRAP(op_hackAddMessage, "vxapi::hackAddMessage"), 4},
    {"hackRemoveMessage", VX_JS_WRAP(op_hackRemoveMessage, "vxapi::hackRemoveMessage"), 3},
    {"hackGetObj", VX_JS_WRAP(vxapi::hackGetObj, "vxapi::hackGetObj"), 3},
    {"hackAssert", VX_JS_WRAP(vxapi::hackAssert, "vxapi::hackAssert"), 2},
    {"hackMarkTiles", js_hackMarkTiles, 1},
    {"receiveAllEvents", VX_JS_WRAP(vxapi::receiveAllEvents, "vxapi::receiveAllEvents"), 0},
    {"hackDoNotSave", VX_JS_WRAP(vxapi::hackDoNotSave, "vxapi::hackDoNotSave"), 1},
    {"hackPlayIngameAudio", VX_JS_WRAP(vxapi::hackPlayIngameAudio, "vxapi::hackPlayIngameAudio"), 0},
    {"hackStopIngameAudio", VX_JS_WRAP(vxapi::hackStopIngameAudio, "vxapi::hackStopIngameAudio"), 0},
    {"debug", VX_JS_WRAP(vxapi::debugOutputStrings, "vxapi::debugOutputStrings"), 1},
    {"console", VX_JS_WRAP(vxapi::console, "vxapi::console"), 1},
    {"clearConsole", VX_JS_WRAP(vxapi::clearConsole, "vxapi::clearConsole"), 0},
    {"structureIdle", VX_JS_WRAP(vxapi::structureIdle, "vxapi::structureIdle"), 1},
    {"enumStruct", VX_JS_WRAP(vxapi::enumStruct, "vxapi::enumStruct"), 0},
    {"enumStructOffWorld", VX_JS_WRAP(vxapi::enumStructOffWorld, "vxapi::enumStructOffWorld"), 0},
    {"enumDroid", VX_JS_WRAP(vxapi::enumDroid, "vxapi::enumDroid"), 0},
    {"enumGroup", VX_JS_WRAP(op_enumGroup, "scripting_engine::enumGroup"), 1},
    {"enumFeature", VX_JS_WRAP(vxapi::enumFeature, "vxapi::enumFeature"), 1},
    {"enumBlips", VX_JS_WRAP(vxapi::enumBlips, "vxapi::enumBlips"), 1},
    {"enumSelected", VX_JS_WRAP(op_enumSelected, "vxapi::enumSelected"), 0},
    {"enumResearch", VX_JS_WRAP(vxapi::enumResearch, "vxapi::enumResearch"), 0},
    {"enumRange", VX_JS_WRAP(vxapi::enumRange, "vxapi::enumRange"), 3},
    {"enumArea", js_enumArea, 1},
    {"getResearch", VX_JS_WRAP(vxapi::getResearch, "vxapi::getResearch"), 1},
    {"pursueResearch", VX_JS_WRAP(vxapi::pursueResearch, "vxapi::pursueResearch"), 2},
    {"findResearch", VX_JS_WRAP(vxapi::findResearch, "vxapi::findResearch"), 1},
    {"distBetweenTwoPoints", VX_JS_WRAP(vxapi::distBetweenTwoPoints, "vxapi::distBetweenTwoPoints"), 4},
    {"newGroup", VX_JS_WRAP(op_newGroup, "scripting_engine::newGroup"), 0},
    {"groupAddArea", VX_JS_WRAP(op_groupAddArea, "scripting_engine::groupAddArea"), 5},
    {"groupAddDroid", VX_JS_WRAP(op_groupAddDroid, "scripting_engine::groupAddDroid"), 2},
    {"groupAdd", VX_JS_WRAP(op_groupAdd, "scripting_engine::groupAdd"), 2},
    {"groupSize", VX_JS_WRAP(op_groupSize, "scripting_engine::groupSize"), 1},
    {"orderDroidLoc", VX_JS_WRAP(vxapi::orderDroidLoc, "vxapi::orderDroidLoc"), 4},
    {"playerPower", VX_JS_WRAP(vxapi::playerPower, "vxapi::playerPower"), 1},
    {"queuedPower", VX_JS_WRAP(vxapi::queuedPower, "vxapi::queuedPower"), 1},
    {"isStructureAvailable", VX_JS_WRAP(vxapi::isStructureAvailable, "vxapi::isStructureAvailable"), 1},
    {"pickStructLocation", VX_JS_WRAP(vxapi::pickStructLocation, "vxapi::pickStructLocation"), 4},
    {"structureCanFit", VX_JS_WRAP(vxapi::structureCanFit, "vxapi::structureCanFit"), 3},
    {"droidCanReach", VX_JS_WRAP(vxapi::droidCanReach, "vxapi::droidCanReach"), 3},
    {"propulsionCanReach", VX_JS_WRAP(vxapi::propulsionCanReach, "vxapi::propulsionCanReach"), 5},
    {"terrainType", VX_JS_WRAP(vxapi::terrainType, "vxapi::terrainType"), 2},
    {"tileIsBurning", VX_JS_WRAP(vxapi::tileIsBurning, "vxapi::tileIsBurning"), 2},
    {"orderDroidBuild", VX_JS_WRAP(vxapi::orderDroidBuild, "vxapi::orderDroidBuild"), 5},
    {"orderDroidObj", VX_JS_WRAP(vxapi::orderDroidObj, "vxapi::orderDroidObj"), 3},
    {"orderDroid", VX_JS_WRAP(vxapi::orderDroid, "vxapi::orderDroid"), 2},
    {"buildDroid", VX_JS_WRAP(vxapi::buildDroid, "vxapi::buildDroid"), 7},
    {"addDroid", VX_JS_WRAP(vxapi::addDroid, "vxapi::addDroid"), 9},
    {"addDroidToTransporter", js_addDroidToTransporter, 2},
    {"addFeature", VX_JS_WRAP(vxapi::addFeature, "vxapi::addFeature"), 3},
    {"componentAvailable", VX_JS_WRAP(vxapi::componentAvailable, "vxapi::componentAvailable"), 1},
    {"isVTOL", VX_JS_WRAP(vxapi::isVTOL, "vxapi::isVTOL"), 1},
    {"safeDest", VX_JS_WRAP(vxapi::safeDest, "vxapi::safeDest"), 3},
    {"activateStructure", VX_JS_WRAP(vxapi::activateStructure, "vxapi::activateStructure"), 1},
    {"chat", VX_JS_WRAP(vxapi::chat, "vxapi::chat"), 2},
    {"quickChat", VX_JS_WRAP(vxapi::quickChat, "vxapi::quickChat"), 2},
    {"getDroidPath", VX_JS_WRAP(vxapi::getDroidPath, "vxapi::getDroidPath"), 1},
    {"addBeacon", VX_JS_WRAP(vxapi::addBeacon, "vxapi::addBeacon"), 3},
    {"removeBeacon", VX_JS_WRAP(op_removeBeacon, "vxapi::removeBeacon"), 1},
    {"getDroidProduction", VX_JS_WRAP(vxapi::getDroidProduction, "vxapi::getDroidProduction"), 1},
    {"getDroidLimit", VX_JS_WRAP(vxapi::getDroidLimit, "vxapi::getDroidLimit"), 0},
    {"getExperienceModifier", VX_JS_WRAP(vxapi::getExperienceModifier, "vxapi::getExperienceModifier"), 1},
    {"setDroidLimit", VX_JS_WRAP(vxapi::setDroidLimit, "vxapi::setDroidLimit"), 2},
    {"setCommanderLimit", VX_JS_WRAP(vxapi::setCommanderLimit, "vxapi::setCommanderLimit"), 2},
    {"setConstructorLimit", VX_JS_WRAP(vxapi::setConstructorLimit, "vxapi::setConstructorLimit"), 2},
    {"setExperienceModifier", VX_JS_WRAP(vxapi::setExperienceModifier, "vxapi::setExperienceModifier"), 2},
    {"getWeaponInfo", VX_JS_WRAP(vxapi::getWeaponInfo, "vxapi::getWeaponInfo"), 1},
    {"enumCargo", VX_JS_WRAP(vxapi::enumCargo, "vxapi::enumCargo"), 1},
    {"centreView", VX_JS_WRAP(vxapi::centreView, "vxapi::centreView"), 2},
    {"playSound", VX_JS_WRAP(vxapi::playSound, "vxapi::playSound"), 1},
    {"gameOverMessage", VX_JS_WRAP(op_gameOverMessage, "vxapi::gameOverMessage"), 1},
    {"addGuideTopic", VX_JS_WRAP(vxapi::addGuideTopic, "vxapi::addGuideTopic"), 1},
    {"setStructureLimits", VX_JS_WRAP(vxapi::setStructureLimits, "vxapi::setStructureLimits"), 2},
    {"applyLimitSet", VX_JS_WRAP(vxapi::applyLimitSet, "vxapi::applyLimitSet"), 0},
    {"emitSound", VX_JS_WRAP(vxapi::emitSound, "vxapi::emitSound"), 3},
    {"setMissionTime", VX_JS_WRAP(vxapi::setMissionTime, "vxapi::setMissionTime"), 1},
    {"getMissionTime", VX_JS_WRAP(vxapi::getMissionTime, "vxapi::getMissionTime"), 0},
    {"setReinforcementTime", VX_JS_WRAP(vxapi::setReinforcementTime, "vxapi::setReinforcementTime"), 1},
    {"completeResearch", VX_JS_WRAP(vxapi::completeResearch, "vxapi::completeResearch"), 1},
    {"completeAllResearch", VX_JS_WRAP(vxapi::completeAllResearch, "vxapi::completeAllResearch"), 0},
    {"enableResearch", VX_JS_WRAP(vxapi::enableResearch, "vxapi::enableResearch"), 1},
    {"setPower", VX_JS_WRAP(vxapi::setPower, "vxapi::setPower"), 1},
    {"setPowerModifier", VX_JS_WRAP(vxapi::setPowerModifier, "vxapi::setPowerModifier"), 1},
    {"setPowerStorageMaximum", VX_JS_WRAP(vxapi::setPowerStorageMaximum, "vxapi::setPowerStorageMaximum"), 1},
    {"extraPowerTime", VX_JS_WRAP(vxapi::extraPowerTime, "vxapi::extraPowerTime"), 1},
    {"setTutorialMode", VX_JS_WRAP(vxapi::setTutorialMode, "vxapi::setTutorialMode"), 1},
    {"setDesign", VX_JS_WRAP(vxapi::setDesign, "vxapi::setDesign"), 1},
    {"enableTemplate", VX_JS_WRAP(vxapi::enableTemplate, "vxapi::enableTemplate"), 1},
    {"removeTemplate", VX_JS_WRAP(vxapi::removeTemplate, "vxapi::removeTemplate"), 1},
    {"setMiniMap", VX_JS_WRAP(vxapi::setMiniMap, "vxapi::setMiniMap"), 1},
    {"setReticuleButton", VX_JS_WRAP(vxapi::setReticuleButton, "vxapi::setReticuleButton"), 4},
    {"setReticuleFlash", VX_JS_WRAP(vxapi::setReticuleFlash, "vxapi::setReticuleFlash"), 2},
    {"showReticuleWidget", VX_JS_WRAP(vxapi::showReticuleWidget, "vxapi::showReticuleWidget"), 1},
    {"showInterface", VX_JS_WRAP(vxapi::showInterface, "vxapi::showInterface"), 0},
    {"hideInterface", VX_JS_WRAP(vxapi::hideInterface, "vxapi::hideInterface"), 0},
    {"addReticuleButton", js_doNothing, 1},
    {"removeReticuleButton", js_doNothing, 1},
    {"enableStructure", VX_JS_WRAP(vxapi::enableStructure, "vxapi::enableStructure"), 1},
    {"makeComponentAvailable", VX_JS_WRAP(vxapi::makeComponentAvailable, "vxapi::makeComponentAvailable"), 2},
    {"enableComponent", VX_JS_WRAP(vxapi::enableComponent, "vxapi::enableComponent"), 2},
    {"allianceExistsBetween", VX_JS_WRAP(vxapi::allianceExistsBetween, "vxapi::allianceExistsBetween"), 2},
    {"removeStruct", VX_JS_WRAP(vxapi::removeStruct, "vxapi::removeStruct"), 1},
    {"removeObject", VX_JS_WRAP(vxapi::removeObject, "vxapi::removeObject"), 1},
    {"setScrollParams", VX_JS_WRAP(vxapi::setScrollLimits, "vxapi::setScrollLimits"), 4},
    {"setScrollLimits", VX_JS_WRAP(vxapi::setScrollLimits, "vxapi::setScrollLimits"), 4},
    {"getScrollLimits", VX_JS_WRAP(vxapi::getScrollLimits, "vxapi::getScrollLimits"), 0},
    {"addStructure", VX_JS_WRAP(vxapi::addStructure, "vxapi::addStructure"), 4},
    {"getStructureLimit", VX_JS_WRAP(vxapi::getStructureLimit, "vxapi::getStructureLimit"), 1},
    {"countStruct", VX_JS_WRAP(vxapi::countStruct, "vxapi::countStruct"), 1},
    {"countDroid", VX_JS_WRAP(vxapi::countDroid, "vxapi::countDroid"), 0},
    {"loadLevel", VX_JS_WRAP(vxapi::loadLevel, "vxapi::loadLevel"), 1},
    {"setDroidExperience", VX_JS_WRAP(vxapi::setDroidExperience, "vxapi::setDroidExperience"), 2},
    {"donateObject", VX_JS_WRAP(vxapi::donateObject, "vxapi::donateObject"), 2},
    {"donatePower", VX_JS_WRAP(vxapi::donatePower, "vxapi::donatePower"), 2},
    {"setNoGoArea", VX_JS_WRAP(vxapi::setNoGoArea, "vxapi::setNoGoArea"), 5},
    {"startTransporterEntry", VX_JS_WRAP(vxapi::startTransporterEntry, "vxapi::startTransporterEntry"), 3},
    {"setTransporterExit", VX_JS_WRAP(vxapi::setTransporterExit, "vxapi::setTransporterExit"), 3},
    {"setObjectFlag", VX_JS_WRAP(vxapi::setObjectFlag, "vxapi::setObjectFlag"), 3},
    {"fireWeaponAtLoc", VX_JS_WRAP(vxapi::fireWeaponAtLoc, "vxapi::fireWeaponAtLoc"), 3},
    {"fireWeaponAtObj", VX_JS_WRAP(vxapi::fireWeaponAtObj, "vxapi::fireWeaponAtObj"), 2},
    {"transformPlayerToSpectator", VX_JS_WRAP(vxapi::transformPlayerToSpectator, "vxapi::transformPlayerToSpectator"),
     1},
    {"isSpectator", VX_JS_WRAP(vxapi::isSpectator, "vxapi::isSpectator"), 1},
    {"setGameStoryLogPlayerDataValue",
     VX_JS_WRAP(vxapi::setGameStoryLogPlayerDataValue, "vxapi::setGameStoryLogPlayerDataValue"), 3},
};
// Counts rows and not distinct operations, so aliases such as "label" and "getObject" add one
// each. Adding or dropping a row means changing this number too, which catches a row lost by
// accident at compile time.
static_assert(sizeof(apiFunctions) / sizeof(apiFunctions[0]) == 163, "every API function has an entry");

// The generic calling convention matches the JSCFunction signature of the wrappers (context, this,
// argc, argv). The final 0 is the magic number, which that convention does not pass on.
JSValue newApiFunction(JSContext *ctx, const ApiEntry &entry)
{
	return JS_NewCFunction2(ctx, entry.wrapper, entry.name, entry.length, JS_CFUNC_generic, 0);
}
} // namespace

// Fills a context's global object with "Upgrades" and then the table's functions. It stops at the
// first failure and returns false without removing what was already defined, so a context for
// which it failed is only partly set up. The script name is used for the log line alone.
bool quickjs_scripting_instance::registerFunctions(const std::string &name)
{
	debug(LOG_VX, "Loading functions for context %p, script %s", static_cast<void *>(ctx), name.c_str());
	JSValue upgrades = constructUpgradesQuickJSValue(ctx);
	// Checked before the value is stored, since an exception marker is not a real value and must
	// not become a property.
	ASSERT_OR_RETURN(false, !JS_IsException(upgrades), "Failure to create upgrades object");
	// Without the configurable flag a script can assign to "Upgrades" but cannot delete it. The
	// call takes over the reference, so `upgrades` must not be used or freed afterwards.
	JS_DefinePropertyValueStr(ctx, globalObj, "Upgrades", upgrades, JS_PROP_WRITABLE | JS_PROP_ENUMERABLE);
	// Rows are set in table order, and setting a name again replaces the earlier value, so a
	// duplicate name would leave only its last row in effect.
	for (const ApiEntry &entry : apiFunctions)
	{
		JSValue func = newApiFunction(ctx, entry);
		ASSERT_OR_RETURN(false, !JS_IsException(func), "Failure to create function: %s", entry.name);
		// JS_SetPropertyStr gives 1 on success, 0 when the property was refused and -1 on an
		// exception, so a plain test for nonzero would accept the exception. It releases `func` in
		// each of these cases, which is why the failure path has nothing to free.
		ASSERT_OR_RETURN(false, JS_SetPropertyStr(ctx, globalObj, entry.name, func) == 1,
		                 "Failure to register function property: %s", entry.name);
	}
	return true;
}
