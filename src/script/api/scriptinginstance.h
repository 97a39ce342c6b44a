// What every script backend is to the game: one script instance with its player, its event handlers and its
// saved state, and the context through which an API call learns its caller and reports script errors.
#pragma once

#include "stats/gameentityrules.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct BASE_OBJECT;
struct DROID;
struct STRUCTURE;
struct FEATURE;
struct RESEARCH;
struct DROID_TEMPLATE;

class timerAdditionalData;
using TimerFunc = std::function<void(uint64_t timerId, BASE_OBJECT *baseObject, timerAdditionalData *)>;

namespace vxapi
{
// Flags given with every engine global: the low two bits choose the access, 4 keeps it out of saved state.
enum GlobalVariableFlags : int
{
	ReadOnly = 1,
	ReadOnlyUpdatedFromApp = 2,
	DoNotSave = 4,
};

struct researchResult
{
	researchResult() = default;
	researchResult(const RESEARCH *research, int player) : research(research), player(player) {}
	const RESEARCH *research = nullptr;
	int player = -1;
};

template <typename T> struct event_nullable_ptr
{
	event_nullable_ptr() = default;
	event_nullable_ptr(T *p) : ptr(p) {}
	T *ptr = nullptr;
	operator T *() const { return ptr; }
};

// The game's events, in the game's event order; the names are the script function names with "handle_" in front.
class scripting_event_handling_interface
{
public:
	virtual ~scripting_event_handling_interface() = default;

	virtual bool handle_eventGameInit() = 0;
	virtual bool handle_eventStartLevel() = 0;
	virtual bool handle_eventMissionTimeout() { return false; }
	virtual bool handle_eventVideoDone() { return false; }
	virtual bool handle_eventGameLoaded() { return false; }
	virtual bool handle_eventGameSaving() { return false; }
	virtual bool handle_eventGameSaved() { return false; }
	virtual bool handle_eventLaunchTransporter() { return false; }
	virtual bool handle_eventTransporterLaunch(const BASE_OBJECT *) { return false; }
	virtual bool handle_eventReinforcementsArrived() { return false; }
	virtual bool handle_eventTransporterArrived(const BASE_OBJECT *) { return false; }
	virtual bool handle_eventTransporterExit(const BASE_OBJECT *) { return false; }
	virtual bool handle_eventTransporterDone(const BASE_OBJECT *) { return false; }
	virtual bool handle_eventTransporterLanded(const BASE_OBJECT *) { return false; }
	virtual bool handle_eventTransporterEmbarked(const BASE_OBJECT *) { return false; }
	virtual bool handle_eventTransporterDisembarked(const BASE_OBJECT *) { return false; }
	virtual bool handle_eventDeliveryPointMoving(const BASE_OBJECT *) { return false; }
	virtual bool handle_eventDeliveryPointMoved(const BASE_OBJECT *) { return false; }
	virtual bool handle_eventDesignBody() { return false; }
	virtual bool handle_eventDesignPropulsion() { return false; }
	virtual bool handle_eventDesignWeapon() { return false; }
	virtual bool handle_eventDesignCommand() { return false; }
	virtual bool handle_eventDesignSystem() { return false; }
	virtual bool handle_eventDesignQuit() { return false; }
	virtual bool handle_eventMenuBuildSelected() { return false; }
	virtual bool handle_eventMenuResearchSelected() { return false; }
	virtual bool handle_eventMenuBuild() { return false; }
	virtual bool handle_eventMenuResearch() { return false; }
	virtual bool handle_eventMenuDesign() { return false; }
	virtual bool handle_eventMenuManufacture() { return false; }
	virtual bool handle_eventSelectionChanged(const std::vector<const BASE_OBJECT *> &) { return false; }
	virtual bool handle_eventObjectRecycled(const BASE_OBJECT *psObj) = 0;
	virtual bool handle_eventPlayerLeft(int player) = 0;
	virtual bool handle_eventCheatMode(bool entered) = 0;
	virtual bool handle_eventDroidIdle(const DROID *psDroid) = 0;
	virtual bool handle_eventDroidBuilt(const DROID *psDroid, std::optional<const STRUCTURE *> psFactory) = 0;
	virtual bool handle_eventStructureBuilt(const STRUCTURE *psStruct, std::optional<const DROID *> psDroid) = 0;
	virtual bool handle_eventStructureDemolish(const STRUCTURE *psStruct, std::optional<const DROID *> psDroid) = 0;
	virtual bool handle_eventStructureReady(const STRUCTURE *psStruct) = 0;
	virtual bool handle_eventStructureUpgradeStarted(const STRUCTURE *psStruct) = 0;
	virtual bool handle_eventDroidRankGained(const DROID *psDroid, int rankNum) = 0;
	virtual bool handle_eventAttacked(const BASE_OBJECT *psVictim, const BASE_OBJECT *psAttacker) = 0;
	virtual bool handle_eventResearched(const researchResult &research, event_nullable_ptr<const STRUCTURE> psStruct,
	                                    int player) = 0;
	virtual bool handle_eventDestroyed(const BASE_OBJECT *psVictim) = 0;
	virtual bool handle_eventPickup(const FEATURE *psFeat, const DROID *psDroid) = 0;
	virtual bool handle_eventObjectSeen(const BASE_OBJECT *psViewer, const BASE_OBJECT *psSeen) = 0;
	virtual bool handle_eventGroupSeen(const BASE_OBJECT *psViewer, int groupId) = 0;
	virtual bool handle_eventObjectTransfer(const BASE_OBJECT *psObj, int from) = 0;
	virtual bool handle_eventChat(int from, int to, const char *message) = 0;
	virtual bool handle_eventQuickChat(int from, int to, int messageEnum, bool teamSpecific) = 0;
	virtual bool handle_eventBeacon(int x, int y, int from, int to, std::optional<const char *> message) = 0;
	virtual bool handle_eventBeaconRemoved(int from, int to) = 0;
	virtual bool handle_eventGroupLoss(const BASE_OBJECT *psObj, int group, int size) = 0;
	virtual bool handle_eventArea(const std::string &label, const DROID *psDroid) = 0;
	virtual bool handle_eventDesignCreated(const DROID_TEMPLATE *psTemplate) = 0;
	virtual bool handle_eventAllianceOffer(uint8_t from, uint8_t to) = 0;
	virtual bool handle_eventAllianceAccepted(uint8_t from, uint8_t to) = 0;
	virtual bool handle_eventAllianceBroken(uint8_t from, uint8_t to) = 0;
	virtual bool handle_eventSyncRequest(int from, int reqId, int x, int y, const BASE_OBJECT *psObj,
	                                     const BASE_OBJECT *psObj2) = 0;
};

class scripting_instance : public scripting_event_handling_interface
{
public:
	scripting_instance(int player, std::string scriptName, std::string scriptPath);
	~scripting_instance() override;
	scripting_instance(const scripting_instance &) = delete;
	scripting_instance &operator=(const scripting_instance &) = delete;

	// Runs the script's top level; false on failure.
	virtual bool readyInstanceForExecution() = 0;
	virtual bool saveScriptGlobals(nlohmann::json &result) = 0;
	virtual bool loadScriptGlobals(const nlohmann::json &result) = 0;
	virtual nlohmann::json saveTimerFunction(uint64_t timerID, std::string timerName,
	                                         const timerAdditionalData *additionalParam) = 0;
	// May throw a std::exception for bad data.
	virtual std::pair<TimerFunc, std::unique_ptr<timerAdditionalData>>
	restoreTimerFunction(const nlohmann::json &timerFunctionData) = 0;
	virtual nlohmann::json debugGetAllScriptGlobals() = 0;
	virtual std::unordered_map<std::string, int> debugGetScriptGlobalSpecialStringValues() { return {}; }
	virtual bool debugEvaluateCommand(const std::string &text) = 0;
	virtual void updateGameTime(uint32_t gameTime) = 0;
	virtual void updateGroupSizes(int group, int size) = 0;
	virtual void setSpecifiedGlobalVariables(const nlohmann::json &variables, GlobalVariableFlags flags) = 0;
	virtual void setSpecifiedGlobalVariable(const std::string &name, const nlohmann::json &value,
	                                        GlobalVariableFlags flags) = 0;

	int player() const { return m_player; }
	const std::string &scriptName() const { return m_scriptName; }
	const std::string &scriptPath() const { return m_scriptPath; }
	bool isReceivingAllEvents() const { return m_isReceivingAllEvents; }
	void setReceiveAllEvents(bool value) { m_isReceivingAllEvents = value; }

	// Appends to "logs/<scriptName>.<player>.log" in the write directory (the instance's own player unless one is
	// given); nothing when it cannot be opened.
	void dumpScriptLog(const std::string &info) const;
	void dumpScriptLog(const std::string &info, int player) const;
	// This machine is the host and runs the instance's slot as a computer player (or the scavengers).
	bool isHostAI() const;

	enum LoadFileSearchOptions : unsigned
	{
		ScriptPath_FileNameOnlyBackwardsCompat = 0x1,
		ScriptPath = 0x2,
		DataDir = 0x4,
		DataDir_ScriptsDir = 0x8,
		All = 0xF,
	};
	// Finds and reads a file a script includes; the first existing candidate of the search rules wins.
	bool loadFileForInclude(const std::string &filePath, std::string &foundPath, std::vector<char> &data,
	                        unsigned searchFlags) const;

	// Spotters this script made (those that may still exist, with their ranges) and every range it used: all are
	// bounded, since every spotter watches every tile of its range and every range builds a table that lasts for
	// the rest of the process.
	struct ScriptSpotter
	{
		uint32_t id;
		int range;
	};
	std::vector<ScriptSpotter> spotters;
	std::vector<int> spotterRanges;

private:
	int m_player;
	std::string m_scriptName;
	std::string m_scriptPath;
	bool m_isReceivingAllEvents = false;
};

// The context of one API call.
class execution_context : public execution_context_base
{
public:
	~execution_context() override = default;
	virtual scripting_instance *ownerInstance() const = 0;
	virtual std::function<void(int)> getNamedScriptCallback(const std::string &func) const = 0;
	virtual void doNotSaveGlobal(const std::string &global) const = 0;
	int player() const;
};

// An object named by kind (0 unit, 1 structure, 2 feature), id and player.
struct game_object_identifier
{
	int type = -1;
	int id = -1;
	int player = -1;
};

// What getObject looks for: nothing, a label, a map position or an object.
struct object_request
{
	enum class RequestType
	{
		INVALID_REQUEST,
		LABEL_REQUEST,
		MAPPOS_REQUEST,
		OBJECTID_REQUEST
	};
	object_request() = default;
	explicit object_request(const std::string &label) : requestType(RequestType::LABEL_REQUEST), str(label) {}
	object_request(int x, int y) : requestType(RequestType::MAPPOS_REQUEST), val1(x), val2(y) {}
	object_request(int type, int id, int player)
	    : requestType(RequestType::OBJECTID_REQUEST), val1(type), val2(id), val3(player)
	{
	}
	// Each asks for one kind; asked of another, it asserts and still answers with what it holds.
	const std::string &getLabel() const;
	std::pair<int, int> getMapPosition() const;
	game_object_identifier getObjectIDRequest() const;

	RequestType requestType = RequestType::INVALID_REQUEST;
	std::string str;
	int val1 = -1, val2 = -1, val3 = -1;
};

// Parameter kinds of the API functions.
struct string_or_string_list
{
	std::vector<std::string> strings;
};
template <typename T> struct va_list
{
	std::vector<T> va_list;
};
struct va_list_treat_as_strings
{
	std::vector<std::string> strings;
};
struct reservedParam
{
};
struct STRUCTURE_TYPE_or_statsName_string
{
	int type = -1; // a STRUCTURE_TYPE when statsName is empty
	std::string statsName;
	bool isStatsName = false;
};
struct label_or_position_values
{
	label_or_position_values() = default;
	explicit label_or_position_values(const std::string &label) : label(label) {}
	label_or_position_values(int x, int y) : x(x), y(y) {}
	label_or_position_values(int x, int y, int x2, int y2) : x(x), y(y), x2(x2), y2(y2) {}
	std::optional<std::string> label;
	std::optional<int> x, y, x2, y2;
};

// The local player's selected units, then its selected structures.
std::vector<const BASE_OBJECT *> enumSelected();
} // namespace vxapi

// The unit (kind 0) or structure (1) of a player, or the feature (2) of any owner, with that id; else null.
BASE_OBJECT *objectFromTypeAndId(int type, int id, int player);
