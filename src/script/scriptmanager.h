// The one script manager: every script instance of a level, their timers, groups and the map labels,
// readied when a level starts, updated every tick and shut down with the level.
#pragma once

#include "lib/netplay/netconstants.h"
#include "script/api/scriptinginstance.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Keeps the state behind all scripts in one scripting_engine, reached through instance(): a timer
// list with an index by id, one group map per script instance, and the labels by name. setTimer
// makes a timer and loadScriptStates rebuilds saved ones; both put them into the same list, from
// which runTimers calls those that are due. Timers and group maps refer to script instances by
// plain pointer and do not own them. Saved entries find their instance by player and script name,
// so the instances must exist before loadScriptStates is called.
struct BASE_OBJECT;
struct DROID;
struct STRUCTURE;
struct RESEARCH;
class VxString;

// Backend data kept with a timer; told once when its timer is destroyed.
class timerAdditionalData
{
public:
	// Virtual because a timerNode owns its data through a pointer to this base and deletes the
	// derived backend object through it.
	virtual ~timerAdditionalData() = default;
	// Called from the destructor of timerNode with the timer's id and its bound object. The object
	// is looked up at that moment from type, id and player, so an implementation cannot rely on
	// getting the object the timer was set with.
	virtual void onTimerDestroyed(uint64_t, BASE_OBJECT *) {}
};

// The life of a timer: a repeating one keeps its type, while a one-shot goes from ONCE to
// ONCE_FIRED when runTimers finds it due and is erased at the start of the next runTimers. REMOVED
// is set on a node just before it leaves the list, for holders that still share it.
enum timerType
{
	// These numbers are written to saved games as the timer's "type", so changing one changes the
	// meaning of existing saves.
	TIMER_KIND_REPEATING = 0,
	TIMER_KIND_ONCE = 1,
	TIMER_KIND_ONCE_FIRED = 2,
	TIMER_KIND_REMOVED = 3,
};

// Script object kinds of labels and generic values (the script constants).
enum SCRIPT_TYPE
{
	// The values start above 0 to 2, the range isObject() takes for game objects, so a single type
	// field can hold either sort without overlap.
	SCRIPT_POSITION = 4,
	SCRIPT_AREA = 5,
	SCRIPT_PLAYER = 6,
	SCRIPT_RESEARCH = 7,
	SCRIPT_GROUP = 8,
	SCRIPT_RADIUS = 9,
};

// A label's value as scripts give and get it; places in tiles.
struct generic_script_object
{
	int32_t x = 0, y = 0, x2 = 0, y2 = 0;
	// With type at -1 a fresh value answers false to every is... question below.
	int32_t id = -1, player = -1, type = -1;

	static generic_script_object fromPosition(int x, int y);
	static generic_script_object fromArea(int x1, int y1, int x2, int y2);
	static generic_script_object fromRadius(int x, int y, int radius);
	static generic_script_object fromGroup(int group);
	static generic_script_object fromObject(const BASE_OBJECT *psObj);

	bool isPosition() const { return type == SCRIPT_POSITION; }
	bool isArea() const { return type == SCRIPT_AREA; }
	bool isRadius() const { return type == SCRIPT_RADIUS; }
	bool isGroup() const { return type == SCRIPT_GROUP; }
	// The cast folds the lower bound into one comparison: -1 becomes 4294967295 and fails, while
	// 0, 1 and 2 pass.
	bool isObject() const { return static_cast<unsigned>(type) <= 2; }

	std::pair<int, int> getPosition() const;
	std::vector<int> getArea() const;
	std::vector<int> getRadius() const;
	int getGroupId() const;
	BASE_OBJECT *getObject() const;
};

struct timerNodeSnapshot;

class scripting_engine
{
public:
	// Shared by the timers list and, while callbacks run, by the list of due timers in runTimers,
	// so a node can outlive its removal from the engine for the rest of that pass.
	struct timerNode
	{
		uint64_t timerID = 0;
		TimerFunc callback;
		std::string timerName;
		// Not owned. Saving and snapshots call through this pointer, so an instance's timers must
		// be gone before the instance is destroyed.
		vxapi::scripting_instance *instance = nullptr;
		// Id of the bound object, or -1 for none. An id is kept instead of a pointer, so the
		// object is looked up afresh for each call and nothing dangles when it dies.
		int32_t baseobj = -1;
		int32_t objectType = 4;
		std::unique_ptr<timerAdditionalData> additionalData;
		// Absolute game time at which the timer is next due, not the time left.
		uint32_t frame = 0;
		// Interval added to the current game time on each run; with 0 a repeating timer is due on
		// every runTimers.
		int32_t ms = 0;
		int32_t player = -1;
		int32_t calls = 0;
		timerType type = TIMER_KIND_REPEATING;

		timerNode() = default;
		// A copy would need a second owner for additionalData, and its destructor would announce
		// the same timer's end again.
		timerNode(const timerNode &) = delete;
		timerNode &operator=(const timerNode &) = delete;
		~timerNode();
	};

	struct GROUPMAP
	{
		// Keyed by object, so within one script instance an object belongs to at most one group.
		// The keys are plain pointers, so an object has to be taken out before it is freed.
		std::unordered_map<const BASE_OBJECT *, int> objectToGroup;
		// The same membership seen from the group's side; it must change together with
		// objectToGroup. Only objectToGroup is written to saved games.
		std::unordered_map<int, std::unordered_set<const BASE_OBJECT *>> groupToObjects;
		// Saved along with the groups and put back on load, so that numbering carries on from
		// where it stood.
		int lastNewGroupId = 0;

		int newGroupID();
		void insertObjectIntoGroup(const BASE_OBJECT *psObj, int groupId);
		std::optional<int> removeObjectFromGroup(const BASE_OBJECT *psObj);
		std::vector<const BASE_OBJECT *> getGroupObjects(int groupId) const;
	};
	using ENGINEMAP = std::map<vxapi::scripting_instance *, std::unique_ptr<GROUPMAP>>;

	struct LabelRecord
	{
		int32_t pos1x = 0, pos1y = 0;
		int32_t pos2x = 0, pos2y = 0;
		int32_t id = 0;
		int32_t type = 0;
		int32_t player = 0;
		int32_t subscriber = 0;
		std::vector<uint32_t> members;
		int32_t triggered = 0;
	};
	struct LabelInfo
	{
		std::string label, type, trigger, owner, subscriber;
	};

	// Carries an area either as a label name or as four coordinates; isLabel tells which. For a
	// label the coordinates stay at -1, and for coordinates the label stays empty.
	struct area_by_values_or_area_label_lookup
	{
		area_by_values_or_area_label_lookup() = default;
		// Explicit, so a plain string is not silently taken for an area.
		explicit area_by_values_or_area_label_lookup(const std::string &label) : isLabel(true), label(label) {}
		area_by_values_or_area_label_lookup(int x1, int y1, int x2, int y2) : x1(x1), y1(y1), x2(x2), y2(y2) {}
		bool isLabel = false;
		std::string label;
		int32_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
	};

	class DebugInterface
	{
	public:
		std::unordered_map<vxapi::scripting_instance *, nlohmann::json> debug_GetGlobalsSnapshot() const;
		std::vector<timerNodeSnapshot> debug_GetTimersSnapshot() const;
		std::vector<LabelInfo> debug_GetLabelInfo() const;
		void markAllLabels(bool onlyActive) const;
		void showLabel(const std::string &label, bool clearOld, bool jump) const;
	};

	static scripting_engine &instance();

	// Manager
	vxapi::scripting_instance *loadPlayerScript(const VxString &path, int player, AIDifficulty difficulty);
	void prepareLabels();
	bool updateScripts();
	bool shutdownScripts();
	bool unregisterFunctions(vxapi::scripting_instance *instance);
	// Loading counts on a null result for a player and script name that match no instance, and
	// then skips the saved entry.
	vxapi::scripting_instance *findInstanceForPlayer(int player, const VxString &scriptName) const;
	void logFunctionPerformance(vxapi::scripting_instance *instance, const std::string &function, int ticks);
	// The map stays owned by groupMaps. Callers check the result for null before using it.
	GROUPMAP *getGroupMap(vxapi::scripting_instance *instance);
	std::unordered_map<vxapi::scripting_instance *, nlohmann::json> debug_GetGlobalsSnapshot() const;

	// Timers
	uint64_t getNextAvailableTimerID();
	uint64_t setTimer(vxapi::scripting_instance *instance, const TimerFunc &timerFunc, int player, int milliseconds,
	                  const std::string &timerName, const BASE_OBJECT *obj, timerType type,
	                  std::unique_ptr<timerAdditionalData> additionalParam);
	// For a node that already carries its id, as on load; setTimer picks a fresh id instead. The
	// id must not be in use.
	void addTimerNode(std::shared_ptr<timerNode> node);
	bool removeTimersByName(vxapi::scripting_instance *instance, const std::string &timerName, int player);
	// Timers and queued calls of one instance that have not run out.
	size_t timerCount(const vxapi::scripting_instance *instance) const;
	void removeTimersByObject(const BASE_OBJECT *psObj);
	void runTimers();
	std::vector<timerNodeSnapshot> debug_GetTimersSnapshot() const;

	// Groups
	void removeFromGroup(vxapi::scripting_instance *instance, GROUPMAP *psMap, const BASE_OBJECT *psObj);
	bool groupAddObject(const BASE_OBJECT *psObj, int groupId, vxapi::scripting_instance *instance);
	int newGroup(const vxapi::execution_context &context);
	void groupAdd(const vxapi::execution_context &context, int groupId, const BASE_OBJECT *psObj);
	void groupAddDroid(const vxapi::execution_context &context, int groupId, const DROID *psDroid);
	void groupAddArea(const vxapi::execution_context &context, int groupId, int x1, int y1, int x2, int y2);
	std::vector<const BASE_OBJECT *> enumGroup(const vxapi::execution_context &context, int groupId);
	int groupSize(const vxapi::execution_context &context, int groupId);

	// Saved games
	void saveScriptStates(const char *filename);
	void saveGroups(nlohmann::json &result, vxapi::scripting_instance *instance);
	// Adds to what is already there: timers and group members present before the call are not
	// cleared first.
	void loadScriptStates(const char *filename);

	// Labels
	void addLabel(const vxapi::execution_context &context, const generic_script_object &value, const std::string &label,
	              std::optional<int> trigger);
	int removeLabel(const vxapi::execution_context &context, const std::string &label);
	void resetLabel(const vxapi::execution_context &context, const std::string &labelName,
	                std::optional<int> playerFilter);
	std::vector<std::string> enumLabels(const vxapi::execution_context &context, std::optional<int> filterLabelType);
	std::optional<std::string> getLabelJS(const vxapi::execution_context &context,
	                                      const vxapi::game_object_identifier &obj);
	std::optional<std::string> _findMatchingLabel(const vxapi::game_object_identifier &obj) const;
	generic_script_object getObject(const vxapi::execution_context &context, const vxapi::object_request &request);
	generic_script_object getObjectFromLabel(const vxapi::execution_context &context, const std::string &label);
	std::vector<const BASE_OBJECT *> enumAreaJS(const vxapi::execution_context &context,
	                                            const area_by_values_or_area_label_lookup &area,
	                                            std::optional<int> playerFilter, std::optional<bool> seen);
	std::vector<const BASE_OBJECT *> enumAreaByLabel(const vxapi::execution_context &context, const std::string &label,
	                                                 std::optional<int> playerFilter, std::optional<bool> seen);
	std::vector<const BASE_OBJECT *> _enumAreaWorldCoords(const vxapi::execution_context &context, int x1, int y1,
	                                                      int x2, int y2, std::optional<int> playerFilter,
	                                                      std::optional<bool> seen);
	void hackMarkTiles_ByLabel(const vxapi::execution_context &context, const std::string &label);
	void showLabel(const std::string &label, bool clearOld, bool jump);
	void markAllLabels(bool onlyActive);
	bool areaLabelCheck(DROID *psDroid);
	std::pair<bool, int> seenLabelCheck(vxapi::scripting_instance *instance, const BASE_OBJECT *seen,
	                                    const BASE_OBJECT *viewer);
	bool triggerEventSeen(BASE_OBJECT *psViewer, BASE_OBJECT *psSeen);
	// Whether triggerEventSeen would do anything now: only a label makes a sighting an event.
	bool sightingsWanted() const;
	bool loadLabels(const char *filename, const std::unordered_map<uint32_t, uint32_t> &fixedMapToGeneratedId,
	                const std::unordered_map<uint32_t, uint32_t> *perPlayerIdRemap, bool fromSaveGame);
	bool writeLabels(const char *filename);
	std::vector<LabelInfo> debug_GetLabelInfo() const;

	// Start and oil positions as script globals.
	static nlohmann::json constructStartPositions();
	static nlohmann::json constructDerrickPositions();

	std::map<std::string, LabelRecord> labels;
	ENGINEMAP groupMaps;
	// In order of creation, which is also the order in which timers due in the same tick are
	// called. It must be a list: timerIDMap stores iterators into it, and those survive inserting
	// and erasing other nodes.
	std::list<std::shared_ptr<timerNode>> timers;
	// Raised before use, so the first id given out is 1 and the 0 of a blank timerNode is not
	// issued.
	uint64_t lastIssuedTimerID = 0;
	// Index into timers by id. Whatever adds to or erases from the list must do the same here, or
	// an id is handed out twice or an iterator outlives its node.
	std::unordered_map<uint64_t, std::list<std::shared_ptr<timerNode>>::iterator> timerIDMap;

private:
	// Private, so that instance() is the way to get the engine and no second set of timers, groups
	// and labels comes about.
	scripting_engine() = default;
};

// A copy of a timer's plain values for display, which stays readable after the timer has gone. The
// defaults, type REMOVED and the largest possible frame, are what a snapshot made without a node
// shows.
struct timerNodeSnapshot
{
	timerNodeSnapshot() = default;
	explicit timerNodeSnapshot(const std::shared_ptr<scripting_engine::timerNode> &node);

	uint64_t timerID = 0;
	std::string timerName;
	vxapi::scripting_instance *instance = nullptr;
	int32_t baseobj = -1;
	int32_t objectType = 4;
	uint32_t frame = UINT32_MAX;
	int32_t ms = -1;
	int32_t player = -1;
	int32_t calls = 0;
	timerType type = TIMER_KIND_REMOVED;
	// Describes the callback as JSON, since the callable itself cannot be shown; null when the
	// timer has no instance.
	nlohmann::json timerFunctionRestoreInfo;
};

// The manager's state beside the object, shared by its source files.
const std::vector<std::unique_ptr<vxapi::scripting_instance>> &scriptInstancesInOrder();
bool scriptsAreReady();
// The selection changed this tick; its event goes out with the next script update.
bool selectionChangedPending();
void clearSelectionChangedPending();

// Free functions for the rest of the game.
bool initialiseScriptEngine();
bool prepareScripts(bool loadGame);
bool updateScripts();
bool shutdownScripts();
vxapi::scripting_instance *loadPlayerScript(const VxString &path, int player, AIDifficulty difficulty);
bool loadScriptForSelectedPlayer(const VxString &path);
// Opens the script debugger, read-only when the local player's own slot is a spectator slot.
void jsShowDebug();
// The console line that tells the player a computer player now plays for them.
void announceSelectedAI(const VxString &path);
void loadSelectedAI(const VxString &path, int player, AIDifficulty difficulty);
// Script calls that ended in an uncaught exception since the program started; a launch compares the count before
// and after its start events.
uint64_t scriptUncaughtExceptionCount();
void countScriptUncaughtException();
// Forwards to the engine and returns true whatever happens inside, as does loadScriptStates.
bool saveScriptStates(const char *filename);
bool loadScriptStates(const char *filename);

// Labels for the game.
bool triggerEventArea(DROID *psDroid);
bool triggerEventSeen(BASE_OBJECT *psViewer, BASE_OBJECT *psSeen);
bool sightingsWanted();
bool loadLabels(const char *filename, const std::unordered_map<uint32_t, uint32_t> &fixedMapToGeneratedId,
                const std::unordered_map<uint32_t, uint32_t> *perPlayerIdRemap, bool fromSaveGame);
bool writeLabels(const char *filename);
// The tile's debug highlight bit, set by the tile-marking script functions.
constexpr uint8_t TILE_HIGHLIGHT = 0x01;
void scriptClearTileMarks();
