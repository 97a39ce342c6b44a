// The QuickJS backend's script instance (internal to the script engine).
#pragma once

#include "script/scriptmanager.h"

#include <quickjs/quickjs.h>

#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

class ScriptBlockPool;
// What one context's conversions of game objects share: the property names as atoms, the class of the objects
// and the texts last taken from the stats (see qjsobjects.cpp).
struct ObjectNames;

class quickjs_scripting_instance : public vxapi::scripting_instance
{
public:
	quickjs_scripting_instance(int player, const std::string &scriptName, const std::string &scriptPath);
	~quickjs_scripting_instance() override;

	bool loadScript(const std::string &path);
	bool registerFunctions(const std::string &scriptName);

	bool readyInstanceForExecution() override;
	bool saveScriptGlobals(nlohmann::json &result) override;
	bool loadScriptGlobals(const nlohmann::json &result) override;
	nlohmann::json saveTimerFunction(uint64_t timerID, std::string timerName,
	                                 const timerAdditionalData *additionalParam) override;
	std::pair<TimerFunc, std::unique_ptr<timerAdditionalData>>
	restoreTimerFunction(const nlohmann::json &timerFunctionData) override;
	nlohmann::json debugGetAllScriptGlobals() override;
	std::unordered_map<std::string, int> debugGetScriptGlobalSpecialStringValues() override;
	bool debugEvaluateCommand(const std::string &text) override;
	void updateGameTime(uint32_t gameTime) override;
	void updateGroupSizes(int group, int size) override;
	void setSpecifiedGlobalVariables(const nlohmann::json &variables, vxapi::GlobalVariableFlags flags) override;
	void setSpecifiedGlobalVariable(const std::string &name, const nlohmann::json &value,
	                                vxapi::GlobalVariableFlags flags) override;

	bool handle_eventGameInit() override;
	bool handle_eventStartLevel() override;
	bool handle_eventMissionTimeout() override;
	bool handle_eventVideoDone() override;
	bool handle_eventGameLoaded() override;
	bool handle_eventGameSaving() override;
	bool handle_eventGameSaved() override;
	bool handle_eventLaunchTransporter() override;
	bool handle_eventTransporterLaunch(const BASE_OBJECT *psTransport) override;
	bool handle_eventReinforcementsArrived() override;
	bool handle_eventTransporterArrived(const BASE_OBJECT *psTransport) override;
	bool handle_eventTransporterExit(const BASE_OBJECT *psObj) override;
	bool handle_eventTransporterDone(const BASE_OBJECT *psTransport) override;
	bool handle_eventTransporterLanded(const BASE_OBJECT *psTransport) override;
	bool handle_eventTransporterEmbarked(const BASE_OBJECT *psTransport) override;
	bool handle_eventTransporterDisembarked(const BASE_OBJECT *psTransport) override;
	bool handle_eventDeliveryPointMoving(const BASE_OBJECT *psStruct) override;
	bool handle_eventDeliveryPointMoved(const BASE_OBJECT *psStruct) override;
	bool handle_eventDesignBody() override;
	bool handle_eventDesignPropulsion() override;
	bool handle_eventDesignWeapon() override;
	bool handle_eventDesignCommand() override;
	bool handle_eventDesignSystem() override;
	bool handle_eventDesignQuit() override;
	bool handle_eventMenuBuildSelected() override;
	bool handle_eventMenuResearchSelected() override;
	bool handle_eventMenuBuild() override;
	bool handle_eventMenuResearch() override;
	bool handle_eventMenuDesign() override;
	bool handle_eventMenuManufacture() override;
	bool handle_eventSelectionChanged(const std::vector<const BASE_OBJECT *> &objects) override;
	bool handle_eventObjectRecycled(const BASE_OBJECT *psObj) override;
	bool handle_eventPlayerLeft(int player) override;
	bool handle_eventCheatMode(bool entered) override;
	bool handle_eventDroidIdle(const DROID *psDroid) override;
	bool handle_eventDroidBuilt(const DROID *psDroid, std::optional<const STRUCTURE *> psFactory) override;
	bool handle_eventStructureBuilt(const STRUCTURE *psStruct, std::optional<const DROID *> psDroid) override;
	bool handle_eventStructureDemolish(const STRUCTURE *psStruct, std::optional<const DROID *> psDroid) override;
	bool handle_eventStructureReady(const STRUCTURE *psStruct) override;
	bool handle_eventStructureUpgradeStarted(const STRUCTURE *psStruct) override;
	bool handle_eventDroidRankGained(const DROID *psDroid, int rankNum) override;
	bool handle_eventAttacked(const BASE_OBJECT *psVictim, const BASE_OBJECT *psAttacker) override;
	bool handle_eventResearched(const vxapi::researchResult &research,
	                            vxapi::event_nullable_ptr<const STRUCTURE> psStruct, int player) override;
	bool handle_eventDestroyed(const BASE_OBJECT *psVictim) override;
	bool handle_eventPickup(const FEATURE *psFeat, const DROID *psDroid) override;
	bool handle_eventObjectSeen(const BASE_OBJECT *psViewer, const BASE_OBJECT *psSeen) override;
	bool handle_eventGroupSeen(const BASE_OBJECT *psViewer, int groupId) override;
	bool handle_eventObjectTransfer(const BASE_OBJECT *psObj, int from) override;
	bool handle_eventChat(int from, int to, const char *message) override;
	bool handle_eventQuickChat(int from, int to, int messageEnum, bool teamSpecific) override;
	bool handle_eventBeacon(int x, int y, int from, int to, std::optional<const char *> message) override;
	bool handle_eventBeaconRemoved(int from, int to) override;
	bool handle_eventGroupLoss(const BASE_OBJECT *psObj, int group, int size) override;
	bool handle_eventArea(const std::string &label, const DROID *psDroid) override;
	bool handle_eventDesignCreated(const DROID_TEMPLATE *psTemplate) override;
	bool handle_eventAllianceOffer(uint8_t from, uint8_t to) override;
	bool handle_eventAllianceAccepted(uint8_t from, uint8_t to) override;
	bool handle_eventAllianceBroken(uint8_t from, uint8_t to) override;
	bool handle_eventSyncRequest(int from, int reqId, int x, int y, const BASE_OBJECT *psObj,
	                             const BASE_OBJECT *psObj2) override;

	JSContext *context() const { return ctx; }
	// Tells this instance from every other one of the run, even one made later at the same address.
	uint64_t serial() const { return instanceSerial; }
	JSValue globalObject() const { return globalObj; }
	const std::string &filePath() const { return scriptFilePath; }
	void addDoNotSaveGlobal(const std::string &name) { doNotSaveGlobals.insert(name); }
	bool isDoNotSaveGlobal(const std::string &name) const { return doNotSaveGlobals.count(name) != 0; }
	void addNamespacePrefix(const std::string &prefix) { namespacePrefixes.push_back(prefix); }
	const std::vector<std::string> &getNamespacePrefixes() const { return namespacePrefixes; }
	ObjectNames *objectNames() const { return objectNaming; }

	// Guards one entry from the game into the script: the outermost entry resets the run budget and holds
	// the script to its own memory limit, below the headroom kept for the engine's conversions.
	struct ScriptEntry
	{
		explicit ScriptEntry(quickjs_scripting_instance &instance);
		~ScriptEntry();
		quickjs_scripting_instance &instance;
	};
	// Charges work done for the running script, in steps of about one engine instruction; false once this
	// entry's budget is spent. Work outside any entry is not charged.
	bool chargeSteps(double steps);
	void chargeAllocation(double steps, const JSMallocState *state)
	{
		heap = state;
		chargeSteps(steps);
	}
	// A script that ran past its budget too often is no longer called.
	bool isDisabled() const { return disabled; }
	// Where the engine's small blocks come from; null: all from malloc.
	ScriptBlockPool *blockPool() const { return blocks; }

private:
	bool fireEvent(const char *name, std::vector<JSValue> args);
	static int interruptHandler(JSRuntime *rt, void *opaque);
	void paceCollection();

	JSRuntime *rt = nullptr;
	JSContext *ctx = nullptr;
	uint64_t instanceSerial = 0;
	JSValue globalObj = JS_UNDEFINED;
	JSValue compiledScriptObj = JS_UNINITIALIZED;
	std::string scriptFilePath;
	std::unordered_set<std::string> doNotSaveGlobals;
	std::vector<std::string> namespacePrefixes;
	ObjectNames *objectNaming = nullptr;
	int entryDepth = 0;
	double stepsUsed = 0;
	bool budgetSpent = false;
	uint32_t overruns = 0;
	bool disabled = false;
	// The engine's allocation totals (as of its latest allocation) and the size at which the next cycle
	// collection runs.
	const JSMallocState *heap = nullptr;
	size_t collectAt = 0;
	ScriptBlockPool *blocks = nullptr;
};

// Every engine context and the instance it belongs to.
extern std::map<JSContext *, quickjs_scripting_instance *> contextToInstanceMap;
quickjs_scripting_instance *instanceForContext(JSContext *ctx);
// The live instance of that serial, or null once it has ended.
quickjs_scripting_instance *instanceForSerial(uint64_t serial);

// Calls the script's global function by name (namespace prefixes first); the result belongs to the caller.
JSValue callFunction(JSContext *ctx, const std::string &function, std::vector<JSValue> &args);
std::string QuickJS_GetExceptionString(JSContext *ctx);
// The value's text in UTF-8 (all its bytes); the fallback when it has none.
std::string QuickJS_ToStdString(JSContext *ctx, JSValueConst value, const char *fallback = "");
bool QuickJS_EnumerateObjectProperties(JSContext *ctx, JSValueConst obj,
                                       const std::function<void(const char *key, JSAtom atom)> &func,
                                       bool enumerableOnly = true);
int32_t JSValueToInt32(JSContext *ctx, JSValueConst object, const char *name);
uint32_t JSValueToUint32(JSContext *ctx, JSValueConst object, const char *name);
std::string JSValueToStdString(JSContext *ctx, JSValueConst object, const char *name);
// Defines a property with exactly the given attributes; the value passes to the engine.
void QuickJS_DefinePropertyValue(JSContext *ctx, JSValueConst obj, const char *name, JSValue value, int flags);
// The factory of this backend; null when the script cannot be loaded.
vxapi::scripting_instance *createQuickJSScriptingInstance(const VxString &path, int player, int difficulty);

// Script values <-> JSON.
JSValue mapJsonToQuickJSValue(JSContext *ctx, const nlohmann::json &instance, int propertyFlags);
struct JSToJsonContext
{
	JSContext *ctx = nullptr;
	std::vector<JSValue> visitStack;
	bool skipConstructors = false;
	bool isReset() const { return visitStack.empty(); }
};
nlohmann::json vx_qjs_to_json(JSToJsonContext &jsctx, JSValueConst value);

// Game objects as script values, made with what the context's conversions share (null: no context).
ObjectNames *newObjectNames(JSContext *ctx);
void freeObjectNames(JSContext *ctx, ObjectNames *names);
// The id, player and kind of an object a conversion made, read without asking the engine; false for any other
// value (a script's own object names its game object through its properties).
bool convertedObjectIdentity(JSValueConst value, int32_t &id, int32_t &player, int32_t &type);
JSValue convObj(const BASE_OBJECT *psObj, JSContext *ctx);
JSValue convDroid(const DROID *psDroid, JSContext *ctx);
JSValue convStructureObject(const STRUCTURE *psStruct, JSContext *ctx);
JSValue convFeature(const FEATURE *psFeature, JSContext *ctx);
JSValue convMax(const BASE_OBJECT *psObj, JSContext *ctx);
JSValue convTemplate(const DROID_TEMPLATE *psTemplate, JSContext *ctx);
JSValue convResearchTopic(const RESEARCH *psResearch, JSContext *ctx, int player);

// The built-in functions and the timer call of this backend.
extern const JSCFunctionListEntry builtinFunctionList[];
extern const int builtinFunctionCount;
TimerFunc makeQuickJSTimerCallable(JSContext *ctx, const std::string &funcName);
class quickjs_timer_additionaldata : public timerAdditionalData
{
public:
	explicit quickjs_timer_additionaldata(std::string stringArg) : stringArg(std::move(stringArg)) {}
	std::string stringArg;
};

// The "Upgrades" global; the exception marker when it cannot be built.
JSValue constructUpgradesQuickJSValue(JSContext *ctx);
