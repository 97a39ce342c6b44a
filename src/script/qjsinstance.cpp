// One script in a QuickJS runtime and context of its own: loading, readying, calling its functions,
// engine globals and teardown. A script stuck in a loop or allocating without end is stopped by a run
// budget and a memory limit.
#include "script/qjsinstance.h"

#include "script/qjsblocks.h"
#include "script/qjssandbox.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/pathinfo.h"
#include "lib/framework/vxstring.h"
#include "src/data/datahash.h"
#include "src/data/levels.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/viewnotify.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

std::map<JSContext *, quickjs_scripting_instance *> contextToInstanceMap;

namespace
{
// Memory one script may allocate, and the room above it kept for the engine's own conversions of game objects
// into script values, so that a script at its limit cannot make those fail.
constexpr size_t SCRIPT_MEMORY_LIMIT = 256u * 1024u * 1024u;
constexpr size_t ENGINE_MEMORY_HEADROOM = 16u * 1024u * 1024u;
// Steps (about one engine instruction each) one call from the game may take. The engine polls every 10000
// instructions and calls; native work and allocation are charged by their size. Counted the same way on
// every machine, never by the clock.
constexpr double SCRIPT_RUN_BUDGET = 5e8;
constexpr double STEPS_PER_POLL = 10000;
// Calls past the budget after which a script is no longer called.
constexpr uint32_t SCRIPT_MAX_OVERRUNS = 3;
// Cycle collection. Every collection walks all live objects, the context's built-in ones included, while a
// computer player's think leaves its lists of converted objects in cycles of closures: collecting whenever the
// heap grew by half walked those built-ins hundreds of times a game minute. The heap now grows by at least
// COLLECTION_HEADROOM between collections, which run when a call from the game returns; the engine's own
// collection still runs inside a call that allocates COLLECTION_SAFETY_MARGIN past that point.
constexpr size_t COLLECTION_HEADROOM = 16u * 1024u * 1024u;
constexpr size_t COLLECTION_SAFETY_MARGIN = 32u * 1024u * 1024u;

} // namespace

std::string QuickJS_ToStdString(JSContext *ctx, JSValueConst value, const char *fallback)
{
	size_t length = 0;
	const char *text = JS_ToCStringLen(ctx, &length, value);
	if (!text)
	{
		JS_FreeValue(ctx, JS_GetException(ctx));
		return fallback;
	}
	std::string result(text, length);
	JS_FreeCString(ctx, text);
	return result;
}

quickjs_scripting_instance *instanceForContext(JSContext *ctx)
{
	return contextToInstanceMap.at(ctx);
}

quickjs_scripting_instance *instanceForSerial(uint64_t serial)
{
	for (const auto &[context, instance] : contextToInstanceMap)
	{
		if (instance->serial() == serial)
		{
			return instance;
		}
	}
	return nullptr;
}

quickjs_scripting_instance::ScriptEntry::ScriptEntry(quickjs_scripting_instance &instance) : instance(instance)
{
	if (instance.entryDepth++ == 0)
	{
		instance.stepsUsed = 0;
		instance.budgetSpent = false;
		JS_SetMemoryLimit(instance.rt, SCRIPT_MEMORY_LIMIT);
	}
}

quickjs_scripting_instance::ScriptEntry::~ScriptEntry()
{
	if (--instance.entryDepth == 0)
	{
		JS_SetMemoryLimit(instance.rt, SCRIPT_MEMORY_LIMIT + ENGINE_MEMORY_HEADROOM);
		instance.paceCollection();
	}
}

void quickjs_scripting_instance::paceCollection()
{
	if (!heap)
	{
		return;
	}
	if (heap->malloc_size >= collectAt)
	{
		JS_RunGC(rt);
		const size_t live = heap->malloc_size;
		collectAt = live + std::max(live / 2, COLLECTION_HEADROOM);
	}
	// Set again after every call: a collection the engine ran by itself lowered it.
	JS_SetGCThreshold(rt, collectAt + COLLECTION_SAFETY_MARGIN);
}

bool quickjs_scripting_instance::chargeSteps(double steps)
{
	if (entryDepth == 0)
	{
		return true;
	}
	stepsUsed += steps;
	if (stepsUsed <= SCRIPT_RUN_BUDGET)
	{
		return true;
	}
	if (!budgetSpent)
	{
		budgetSpent = true;
		debug(LOG_ERROR, "Script %s stopped: it ran past its budget of %.0f steps in one call", scriptFilePath.c_str(),
		      SCRIPT_RUN_BUDGET);
		if (++overruns >= SCRIPT_MAX_OVERRUNS && !disabled)
		{
			disabled = true;
			debug(LOG_ERROR, "Script %s disabled: it ran past its budget %u times", scriptFilePath.c_str(), overruns);
		}
	}
	return false;
}

int quickjs_scripting_instance::interruptHandler(JSRuntime *, void *opaque)
{
	return static_cast<quickjs_scripting_instance *>(opaque)->chargeSteps(STEPS_PER_POLL) ? 0 : 1;
}

bool chargeScriptWork(JSContext *ctx, double steps)
{
	auto it = contextToInstanceMap.find(ctx);
	if (it == contextToInstanceMap.end() || it->second->chargeSteps(steps))
	{
		return true;
	}
	JS_ThrowInternalError(ctx, "interrupted");
	JSValue exception = JS_GetException(ctx);
	JS_SetUncatchableError(ctx, exception, true);
	JS_Throw(ctx, exception);
	return false;
}

quickjs_scripting_instance::quickjs_scripting_instance(int player, const std::string &scriptName,
                                                       const std::string &scriptPath)
    : vxapi::scripting_instance(player, scriptName, scriptPath)
{
	static uint64_t lastSerial = 0;
	instanceSerial = ++lastSerial;
	blocks = newScriptBlockPool();
	rt = JS_NewRuntime2(&chargedMallocFunctions, this);
	heap = nullptr; // the runtime's first allocation saw totals of its own, copied into the runtime since
	ASSERT(rt != nullptr, "JS_NewRuntime failed?");
	if (!rt)
	{
		return;
	}
	JS_SetMemoryLimit(rt, SCRIPT_MEMORY_LIMIT + ENGINE_MEMORY_HEADROOM);
	JS_SetInterruptHandler(rt, &quickjs_scripting_instance::interruptHandler, this);
	JS_SetCanBlock(rt, false); // Atomics.wait would stop the game
	ctx = JS_NewContextRaw(rt);
	ASSERT(ctx != nullptr, "JS_NewContext failed?");
	if (!ctx)
	{
		return;
	}
	JS_AddIntrinsicBaseObjects(ctx);
	JS_AddIntrinsicDate(ctx);
	// The engine compiles through its eval machinery; only campaign scripts get the script function "eval".
	JS_AddIntrinsicEval(ctx);
	JS_AddIntrinsicRegExp(ctx);
	JS_AddIntrinsicJSON(ctx);
	JS_AddIntrinsicProxy(ctx);
	JS_AddIntrinsicMapSet(ctx);
	JS_AddIntrinsicTypedArrays(ctx);
	globalObj = JS_GetGlobalObject(ctx);
	if (game.type != LEVEL_TYPE::CAMPAIGN)
	{
		JSAtom evalAtom = JS_NewAtom(ctx, "eval");
		JS_DeleteProperty(ctx, globalObj, evalAtom, 0);
		JS_FreeAtom(ctx, evalAtom);
		lockRunTimeCompilation(ctx);
	}
	chargeNativeWork(ctx);
	objectNaming = newObjectNames(ctx);
	contextToInstanceMap.emplace(ctx, this);
}

quickjs_scripting_instance::~quickjs_scripting_instance()
{
	contextToInstanceMap.erase(ctx);
	debug(LOG_INFO, "Destroying [%d]:%s/%s", player(), scriptPath().c_str(), scriptName().c_str());
	ASSERT(ctx != nullptr, "context is null??");
	if (ctx)
	{
		if (!JS_IsUninitialized(compiledScriptObj))
		{
			JS_FreeValue(ctx, compiledScriptObj);
		}
		freeObjectNames(ctx, objectNaming);
		objectNaming = nullptr;
		// An error an API call left pending would otherwise count as an object the script leaked.
		JS_FreeValue(ctx, JS_GetException(ctx));
		JS_FreeValue(ctx, globalObj);
		JS_FreeContext(ctx);
	}
	ASSERT(rt != nullptr, "runtime is null??");
	// A runtime kept alive for its leaked objects keeps its blocks too.
	if (!rt || freeRuntimeReportingLeaks(rt))
	{
		deleteScriptBlockPool(blocks);
	}
}

bool quickjs_scripting_instance::loadScript(const std::string &path)
{
	if (!ctx)
	{
		return false;
	}
	std::vector<char> bytes;
	if (!loadFileToBufferVector(path.c_str(), bytes, true, false))
	{
		debug(LOG_ERROR, "Failed to read script file \"%s\"", path.c_str());
		return false;
	}
	if (!isHostAI())
	{
		calcDataHash(bytes.data(), bytes.size(), DATA_SCRIPT);
	}
	scriptFilePath = path;
	bytes.push_back('\0');
	std::string error;
	compiledScriptObj = compileScript(ctx, bytes.data(), bytes.size() - 1, path.c_str(), error);
	if (JS_IsException(compiledScriptObj))
	{
		debug(LOG_ERROR, "Syntax / compilation error in %s: %s", path.c_str(), error.c_str());
		compiledScriptObj = JS_UNINITIALIZED;
		return false;
	}
	JS_SetPropertyFunctionList(ctx, globalObj, builtinFunctionList, builtinFunctionCount);
	if (!registerFunctions(scriptName()))
	{
		debug(LOG_ERROR, "Failed to register script functions for: %s", path.c_str());
		JS_FreeValue(ctx, compiledScriptObj);
		compiledScriptObj = JS_UNINITIALIZED;
		return false;
	}
	QuickJS_EnumerateObjectProperties(
	    ctx, globalObj, [this](const char *key, JSAtom) { doNotSaveGlobals.insert(key); }, false);
	return true;
}

bool quickjs_scripting_instance::readyInstanceForExecution()
{
	ASSERT_OR_RETURN(false, !JS_IsUninitialized(compiledScriptObj), "compiledScriptObj is uninitialized");
	JSValue code = compiledScriptObj;
	compiledScriptObj = JS_UNINITIALIZED;
	ScriptEntry entry(*this);
	JSValue result = JS_EvalFunction(ctx, code);
	if (JS_IsException(result))
	{
		const std::string error = QuickJS_GetExceptionString(ctx);
		debug(LOG_ERROR, "Syntax / compilation error in %s: %s", scriptFilePath.c_str(), error.c_str());
		return false;
	}
	JS_FreeValue(ctx, result);
	return true;
}

std::string QuickJS_GetExceptionString(JSContext *ctx)
{
	JSValue exception = JS_GetException(ctx);
	std::string result = QuickJS_ToStdString(ctx, exception, "[failed to convert object to string]");
	if (JS_IsError(ctx, exception))
	{
		JSValue stack = JS_GetPropertyStr(ctx, exception, "stack");
		if (!JS_IsUndefined(stack))
		{
			result += "\n" + QuickJS_ToStdString(ctx, stack, "[failed to convert object to string]");
		}
		JS_FreeValue(ctx, stack);
	}
	JS_FreeValue(ctx, exception);
	return result;
}

JSValue callFunction(JSContext *ctx, const std::string &function, std::vector<JSValue> &args)
{
	quickjs_scripting_instance *instance = instanceForContext(ctx);
	if (instance->isDisabled())
	{
		return JS_UNDEFINED;
	}
	quickjs_scripting_instance::ScriptEntry entry(*instance);
	// Copied: a prefixed function may register more prefixes.
	const std::vector<std::string> prefixes = instance->getNamespacePrefixes();
	for (const std::string &prefix : prefixes)
	{
		JSValue prefixed = JS_GetPropertyStr(ctx, instance->globalObject(), (prefix + function).c_str());
		const bool isFunction = JS_IsFunction(ctx, prefixed);
		JS_FreeValue(ctx, prefixed);
		if (isFunction)
		{
			JS_FreeValue(ctx, callFunction(ctx, prefix + function, args));
		}
	}
	JSValue func = JS_GetPropertyStr(ctx, instance->globalObject(), function.c_str());
	if (!JS_IsFunction(ctx, func))
	{
		JS_FreeValue(ctx, func);
		debug(LOG_SCRIPT, "called function (%s) not defined", function.c_str());
		return JS_FALSE;
	}
	const auto start = std::chrono::steady_clock::now();
	JSValue result = JS_Call(ctx, func, JS_UNDEFINED, static_cast<int>(args.size()), args.data());
	const auto elapsed = std::chrono::steady_clock::now() - start;
	JS_FreeValue(ctx, func);
	scripting_engine::instance().logFunctionPerformance(
	    instance, function, static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
	if (!JS_IsException(result))
	{
		return result;
	}
	JSValue exception = JS_GetException(ctx);
	std::string report;
	if (JS_IsError(ctx, exception))
	{
		JSValue name = JS_GetPropertyStr(ctx, exception, "name");
		JSValue message = JS_GetPropertyStr(ctx, exception, "message");
		JSValue stack = JS_GetPropertyStr(ctx, exception, "stack");
		report = QuickJS_ToStdString(ctx, name, "<unknown error name>") + " - \"" +
		         QuickJS_ToStdString(ctx, message, "<no message>") + "\":: \n";
		if (!JS_IsUndefined(stack))
		{
			report += QuickJS_ToStdString(ctx, stack, "");
		}
		JS_FreeValue(ctx, name);
		JS_FreeValue(ctx, message);
		JS_FreeValue(ctx, stack);
	}
	countScriptUncaughtException();
	ASSERT(false, "Uncaught exception calling function \"%s\": %s", function.c_str(), report.c_str());
	JS_FreeValue(ctx, exception);
	return JS_UNDEFINED;
}

bool quickjs_scripting_instance::fireEvent(const char *name, std::vector<JSValue> args)
{
	debug(LOG_SCRIPT, "Triggering %s for %s", name, scriptName().c_str());
	if (std::any_of(args.begin(), args.end(), [](JSValueConst arg) { return JS_IsException(arg); }))
	{
		// The heap is at its limit: the event is lost for this script, the game goes on.
		const std::string error = QuickJS_GetExceptionString(ctx);
		debug(LOG_ERROR, "%s: could not convert the arguments of %s: %s", scriptFilePath.c_str(), name,
		      error.c_str());
	}
	else
	{
		JS_FreeValue(ctx, callFunction(ctx, name, args));
	}
	for (JSValue &arg : args)
	{
		JS_FreeValue(ctx, arg);
	}
	return true;
}

bool QuickJS_EnumerateObjectProperties(JSContext *ctx, JSValueConst obj,
                                       const std::function<void(const char *key, JSAtom atom)> &func,
                                       bool enumerableOnly)
{
	ASSERT_OR_RETURN(false, JS_IsObject(obj), "obj is not a JS object");
	JSPropertyEnum *properties = nullptr;
	uint32_t count = 0;
	const int flags = JS_GPN_STRING_MASK | JS_GPN_SYMBOL_MASK | (enumerableOnly ? JS_GPN_ENUM_ONLY : 0);
	if (JS_GetOwnPropertyNames(ctx, &properties, &count, obj, flags) != 0)
	{
		debug(LOG_ERROR, "JS_GetOwnPropertyNames failed");
		JS_FreeValue(ctx, JS_GetException(ctx));
		return false;
	}
	for (uint32_t i = 0; i < count; ++i)
	{
		const char *key = JS_AtomToCString(ctx, properties[i].atom);
		if (!key)
		{
			debug(LOG_INFO, "JS_AtomToCString returned null?");
			continue;
		}
		func(key, properties[i].atom);
		JS_FreeCString(ctx, key);
	}
	for (uint32_t i = 0; i < count; ++i)
	{
		JS_FreeAtom(ctx, properties[i].atom);
	}
	js_free(ctx, properties);
	return true;
}

int32_t JSValueToInt32(JSContext *ctx, JSValueConst object, const char *name)
{
	JSValue value = JS_GetPropertyStr(ctx, object, name);
	int32_t result = 0;
	if (!debugAssert(JS_ToInt32(ctx, &result, value) == 0, "Failed"))
	{
		result = 0;
	}
	JS_FreeValue(ctx, value);
	return result;
}

uint32_t JSValueToUint32(JSContext *ctx, JSValueConst object, const char *name)
{
	JSValue value = JS_GetPropertyStr(ctx, object, name);
	uint32_t result = 0;
	if (!debugAssert(JS_ToUint32(ctx, &result, value) == 0, "Failed"))
	{
		result = 0;
	}
	JS_FreeValue(ctx, value);
	return result;
}

std::string JSValueToStdString(JSContext *ctx, JSValueConst object, const char *name)
{
	JSValue value = JS_GetPropertyStr(ctx, object, name);
	std::string result = QuickJS_ToStdString(ctx, value, "");
	JS_FreeValue(ctx, value);
	return result;
}

void QuickJS_DefinePropertyValue(JSContext *ctx, JSValueConst obj, const char *name, JSValue value, int flags)
{
	if (JS_IsException(obj))
	{
		JS_FreeValue(ctx, value);
		return;
	}
	JSAtom atom = JS_NewAtom(ctx, name);
	if (!debugAssert(atom != JS_ATOM_NULL, "Failed to create atom: %s", name))
	{
		JS_FreeValue(ctx, value);
		return;
	}
	JS_DefinePropertyValue(ctx, obj, atom, value, flags);
	JS_FreeAtom(ctx, atom);
}

void quickjs_scripting_instance::setSpecifiedGlobalVariables(const nlohmann::json &variables,
                                                             vxapi::GlobalVariableFlags flags)
{
	ASSERT_OR_RETURN(, variables.is_object(), "setSpecifiedGlobalVariables expects a JSON object");
	for (auto it = variables.begin(); it != variables.end(); ++it)
	{
		setSpecifiedGlobalVariable(it.key(), it.value(), flags);
	}
}

void quickjs_scripting_instance::setSpecifiedGlobalVariable(const std::string &name, const nlohmann::json &value,
                                                            vxapi::GlobalVariableFlags flags)
{
	ASSERT(!name.empty(), "Empty key");
	const int propertyFlags =
	    (flags & 3) == vxapi::ReadOnly ? JS_PROP_ENUMERABLE : JS_PROP_ENUMERABLE | JS_PROP_WRITABLE;
	JSValue jsValue = mapJsonToQuickJSValue(ctx, value, propertyFlags);
	JS_DefinePropertyValueStr(ctx, globalObj, name.c_str(), jsValue, propertyFlags);
	if (flags & vxapi::DoNotSave)
	{
		doNotSaveGlobals.insert(name);
	}
}

void quickjs_scripting_instance::updateGameTime(uint32_t gameTime)
{
	const int result = JS_DefinePropertyValueStr(ctx, globalObj, "gameTime", JS_NewUint32(ctx, gameTime),
	                                             JS_PROP_WRITABLE | JS_PROP_ENUMERABLE);
	ASSERT(result >= 1, "Failed to update gameTime");
	if (result < 0)
	{
		JS_FreeValue(ctx, JS_GetException(ctx));
	}
}

void quickjs_scripting_instance::updateGroupSizes(int group, int size)
{
	JSValue groupSizes = JS_GetPropertyStr(ctx, globalObj, "groupSizes");
	if (JS_IsObject(groupSizes))
	{
		JS_DefinePropertyValueStr(ctx, groupSizes, std::to_string(group).c_str(), JS_NewInt32(ctx, size),
		                          JS_PROP_C_W_E);
	}
	JS_FreeValue(ctx, groupSizes);
}

bool quickjs_scripting_instance::debugEvaluateCommand(const std::string &text)
{
	ScriptEntry entry(*this);
	std::string error;
	JSValue compiled = compileScript(ctx, text.c_str(), text.size(), "<debug_evaluate_command>", error);
	if (JS_IsException(compiled))
	{
		debug(LOG_ERROR, "Syntax error in %s: %s", text.c_str(), error.c_str());
		return false;
	}
	JSValue result = JS_EvalFunction(ctx, compiled);
	if (JS_IsException(result))
	{
		const std::string error = QuickJS_GetExceptionString(ctx);
		debug(LOG_ERROR, "Uncaught exception in %s: %s", text.c_str(), error.c_str());
		return false;
	}
	const std::string shown = QuickJS_ToStdString(ctx, result, "");
	JS_FreeValue(ctx, result);
	// The line is cut where the console cuts a formatted line.
	notifyConsoleLine(shown.substr(0, 499), CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
	return true;
}

vxapi::scripting_instance *createQuickJSScriptingInstance(const VxString &path, int player, int)
{
	const VxPathInfo info = VxPathInfo::fromPlatformIndependentPath(path.toUtf8());
	auto instance = std::make_unique<quickjs_scripting_instance>(player, info.baseName(), info.path());
	if (!instance->loadScript(path.toUtf8()))
	{
		return nullptr;
	}
	return instance.release();
}
