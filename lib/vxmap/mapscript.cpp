// Runs game.js in a fresh, limited QuickJS instance with a few globals that build the map.
#include "lib/vxmap/mapscript_internal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>

namespace VxMap
{

namespace
{

// Turns a script into a Map. runMapScript creates a runtime and a context, has compileScript
// produce the code, defines the globals and runs it under limits on memory, stack and time. The
// script calls back into functions such as gameRand and setMapData, which find the random
// generator, the logger and the map through the MapScriptContext stored as the context's opaque
// pointer. Failures in reading the script's data travel as a pending exception; if the script does
// not catch it, runMapScript logs it and returns null.
constexpr size_t SCRIPT_MEMORY_LIMIT = 104857600;
constexpr size_t SCRIPT_STACK_LIMIT = 524288;
// chargeNative accepts a charge only if the engine could still allocate this many bytes
// afterwards.
constexpr size_t SCRIPT_ENGINE_HEADROOM = 65536;
// In microseconds and compared with greater-than, so the handler asks for a stop once 30 seconds
// have passed.
constexpr int64_t SCRIPT_TIME_LIMIT_US = 29999999;
// readPlayer tests for less than this, so the highest player number is 10.
constexpr int32_t MAX_PLAYERS = 11;

// The leak callback has no argument of its own: the logger of the run whose runtime is being released.
// Releases are serialised so that two runs never share it.
LoggingProtocol *leakLogger = nullptr;
std::mutex runtimeReleaseMutex;

// Releases the runtime, reporting what is still alive. The engine aborts on freeing a runtime that still
// holds objects, so such a runtime is reported and kept rather than freed.
void releaseRuntime(JSRuntime *rt, LoggingProtocol *logger)
{
	std::lock_guard<std::mutex> lock(runtimeReleaseMutex);
	leakLogger = logger;
	// Objects that refer to each other in a cycle outlive reference counting until the collector
	// runs, so this has to come before the count.
	JS_RunGC(rt);
	JSMemoryUsage usage{};
	JS_ComputeMemoryUsage(rt, &usage);
	// The contexts have to be freed by now, as their built-in objects would be counted here.
	if (usage.obj_count == 0 && usage.js_func_count == 0)
	{
		JS_FreeRuntime(rt);
	}
	else
	{
		QJSRuntimeFree_LeakHandler_Warning(
		    (std::to_string(usage.obj_count) + " objects and " + std::to_string(usage.js_func_count) + " functions")
		        .c_str());
	}
	leakLogger = nullptr;
}

struct InterruptState
{
	std::chrono::steady_clock::time_point start;
};

// QuickJS calls this from time to time while a script runs; a non-zero return ends the script with
// an exception that its own catch blocks cannot stop. The steady clock keeps changes of the system
// time out of the measurement.
int interruptHandler(JSRuntime *, void *opaque)
{
	auto *state = static_cast<InterruptState *>(opaque);
	auto elapsed =
	    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - state->start);
	return elapsed.count() > SCRIPT_TIME_LIMIT_US ? 1 : 0;
}

// The conversion can run a toString method of the script and so can throw. The text is copied
// before JS_FreeCString releases the engine's buffer.
std::string valueToString(JSContext *ctx, JSValueConst value)
{
	const char *str = JS_ToCString(ctx, value);
	if (str == nullptr)
	{
		// A failed conversion leaves its own exception pending; drop it.
		JS_FreeValue(ctx, JS_GetException(ctx));
		return "[failed to convert object to string]";
	}
	std::string result = str;
	JS_FreeCString(ctx, str);
	return result;
}

// JS_GetException takes the pending exception out of the engine and hands over its ownership, so
// it is freed at the end. For Error objects the stack follows on a new line; if reading it throws,
// that second exception is dropped and the message stands alone.
std::string exceptionText(JSContext *ctx)
{
	JSValue exception = JS_GetException(ctx);
	std::string text = valueToString(ctx, exception);
	if (JS_IsError(ctx, exception))
	{
		JSValue stack = JS_GetPropertyStr(ctx, exception, "stack");
		if (JS_IsException(stack))
		{
			JS_FreeValue(ctx, JS_GetException(ctx));
		}
		else if (!JS_IsUndefined(stack))
		{
			text += "\n" + valueToString(ctx, stack);
		}
		JS_FreeValue(ctx, stack);
	}
	JS_FreeValue(ctx, exception);
	return text;
}

JSValue runMap_gameRand(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	MapScriptContext *context = mapScriptContext(ctx);
	if (context == nullptr)
	{
		return JS_ThrowInternalError(ctx, "Unable to acquire context information");
	}
	// Drawn before the argument is looked at, so the generator advances by one step whatever the
	// script passes.
	uint32_t result = context->rng();
	if (argc >= 1)
	{
		int32_t limit = 0;
		// With 17 drawn and a limit of 5 the result is 2. A limit of 0, which must not reach the
		// modulo, or one that cannot be converted leaves the full 32-bit number. A negative limit
		// acts as a large unsigned one.
		if (JS_ToInt32(ctx, &limit, argv[0]) == 0 && limit != 0)
		{
			result %= static_cast<uint32_t>(limit);
		}
		else
		{
			JS_FreeValue(ctx, JS_GetException(ctx));
		}
	}
	return JS_NewUint32(ctx, result);
}

// An argument that cannot be converted is logged as empty text and the script goes on; a wrong
// number of arguments is an error.
JSValue runMap_log(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	MapScriptContext *context = mapScriptContext(ctx);
	if (context == nullptr)
	{
		return JS_ThrowInternalError(ctx, "Unable to acquire context information");
	}
	SCRIPT_ASSERT(ctx, context, "runMap_log", argc == 1, "Must have one parameter");
	std::string text;
	const char *str = JS_ToCString(ctx, argv[0]);
	if (str != nullptr)
	{
		text = str;
		JS_FreeCString(ctx, str);
	}
	else
	{
		JS_FreeValue(ctx, JS_GetException(ctx));
	}
	VXMAP_LOG_AS(context->logger, Info, "runMap_log", "game.js: \"%s\"", text.c_str());
	return JS_UNDEFINED;
}

// Native copies of script values share the script's memory limit: the engine keeps what they leave, and
// still has room to go on (or to report running out). Otherwise an out-of-memory exception, nothing charged.
bool chargeNative(JSContext *ctx, MapScriptContext *context, size_t bytes)
{
	JSRuntime *rt = JS_GetRuntime(ctx);
	// The strict comparison keeps nativeBytes below the limit, so the subtraction cannot wrap
	// around.
	if (bytes < SCRIPT_MEMORY_LIMIT - context->nativeBytes)
	{
		// The engine's limit is lowered first; the trial allocation then shows whether the engine,
		// with what it already uses, still fits. With 4857600 bytes charged and 10000000 more
		// requested, the engine is left 90000000.
		JS_SetMemoryLimit(rt, SCRIPT_MEMORY_LIMIT - context->nativeBytes - bytes);
		if (void *room = js_malloc_rt(rt, SCRIPT_ENGINE_HEADROOM))
		{
			js_free_rt(rt, room);
			// Charges add up over the run; nothing here takes them back when a vector releases old
			// storage.
			context->nativeBytes += bytes;
			return true;
		}
		// The charge is refused, so the engine gets back the limit it had before.
		JS_SetMemoryLimit(rt, SCRIPT_MEMORY_LIMIT - context->nativeBytes);
	}
	JS_ThrowOutOfMemory(ctx);
	return false;
}

// Reads an integer property; a missing one reads as 0. False with the exception pending when conversion throws.
bool getInt32Property(JSContext *ctx, JSValueConst obj, const char *name, int32_t &out)
{
	JSValue value = JS_GetPropertyStr(ctx, obj, name);
	if (JS_IsException(value))
	{
		return false;
	}
	// JS_ToInt32 wraps as JavaScript does: 4294967295 arrives as -1. Callers check their ranges on
	// the wrapped value.
	const bool ok = JS_ToInt32(ctx, &out, value) == 0;
	JS_FreeValue(ctx, value);
	return ok;
}

// Fills the fields every placement has; returns JS_UNDEFINED on success, else the exception.
template <typename Record>
JSValue readBaseObject(JSContext *ctx, MapScriptContext *context, JSValueConst obj, Record &record, const char *kind)
{
	static constexpr const char *functionName = "runMap_setMapData";
	JSValue nameVal = JS_GetPropertyStr(ctx, obj, "name");
	if (JS_IsException(nameVal))
	{
		return JS_EXCEPTION;
	}
	// A missing name is undefined and converts to the text "undefined". A conversion that throws
	// is dropped and leaves the record's name as it was, whereas a getter that throws ends the
	// whole read.
	const char *name = JS_ToCString(ctx, nameVal);
	JS_FreeValue(ctx, nameVal);
	if (name != nullptr)
	{
		record.name = name;
		JS_FreeCString(ctx, name);
	}
	else
	{
		JS_FreeValue(ctx, JS_GetException(ctx));
	}

	JSValue position = JS_GetPropertyStr(ctx, obj, "position");
	if (JS_IsException(position))
	{
		return JS_EXCEPTION;
	}
	// Anything but an array is passed over, and the record keeps its default position.
	if (VX_QJS_IsArray(ctx, position))
	{
		uint64_t arrayLen = 0;
		const bool bGotArrayLength = QuickJS_GetArrayLength(ctx, position, arrayLen);
		// SCRIPT_ASSERT leaves the function when its condition fails, so the array has to be freed
		// before it.
		if (!(bGotArrayLength && (arrayLen == 2)))
		{
			JS_FreeValue(ctx, position);
		}
		SCRIPT_ASSERT(ctx, context, functionName, bGotArrayLength && (arrayLen == 2),
		              "position array length must equal 2; actual length is: %llu",
		              static_cast<unsigned long long>(arrayLen));
		int32_t xy[2] = {0, 0};
		for (uint32_t k = 0; k < 2; ++k)
		{
			JSValue element = JS_GetPropertyUint32(ctx, position, k);
			// The conversion is skipped when reading the element threw. Freeing an exception value
			// does nothing, so one JS_FreeValue serves both cases.
			const bool ok = !JS_IsException(element) && JS_ToInt32(ctx, &xy[k], element) == 0;
			JS_FreeValue(ctx, element);
			if (!ok)
			{
				JS_FreeValue(ctx, position);
				return JS_EXCEPTION;
			}
		}
		record.position = WorldPos{xy[0], xy[1]};
	}
	JS_FreeValue(ctx, position);

	int32_t direction = 0;
	if (!getInt32Property(ctx, obj, "direction", direction))
	{
		return JS_EXCEPTION;
	}
	// The range is checked on the 32-bit value, before the cast: 65536 would otherwise become 0.
	SCRIPT_ASSERT(ctx, context, functionName,
	              direction >= 0 && direction <= static_cast<int32_t>(std::numeric_limits<uint16_t>::max()),
	              "Invalid direction (%d) for %s", direction, kind);
	record.direction = static_cast<uint16_t>(direction);
	return JS_UNDEFINED;
}

// Structures and droids: "player" from -1 (scavengers) to MAX_PLAYERS - 1; a missing one is player 0.
JSValue readPlayer(JSContext *ctx, MapScriptContext *context, JSValueConst obj, int8_t &player, const char *kind)
{
	static constexpr const char *functionName = "runMap_setMapData";
	// The text of an asserted condition goes into the message, so renaming sd.player changes what
	// the script's author reads.
	struct
	{
		int32_t player = 0;
	} sd;
	if (!getInt32Property(ctx, obj, "player", sd.player))
	{
		return JS_EXCEPTION;
	}
	SCRIPT_ASSERT(ctx, context, functionName, sd.player >= -1 && sd.player < MAX_PLAYERS, "Invalid player (%d) for %s",
	              sd.player, kind);
	player = static_cast<int8_t>(sd.player);
	return JS_UNDEFINED;
}

JSValue readStructure(JSContext *ctx, MapScriptContext *context, JSValueConst obj, Structure &record)
{
	static constexpr const char *functionName = "runMap_setMapData";
	JSValue base = readBaseObject(ctx, context, obj, record, "structure");
	if (JS_IsException(base))
	{
		return base;
	}
	int32_t modulesValue = 0;
	if (!getInt32Property(ctx, obj, "modules", modulesValue))
	{
		return JS_EXCEPTION;
	}
	// As unsigned, a negative number becomes huge, so one comparison refuses both ends. It is
	// strict: 254 passes, 255 does not.
	const uint32_t modules = static_cast<uint32_t>(modulesValue);
	SCRIPT_ASSERT(ctx, context, functionName, modules < static_cast<uint32_t>(std::numeric_limits<uint8_t>::max()),
	              "Invalid modules (%u) for structure", modules);
	record.modules = static_cast<uint8_t>(modules);
	return readPlayer(ctx, context, obj, record.player, "structure");
}

JSValue readDroid(JSContext *ctx, MapScriptContext *context, JSValueConst obj, Droid &record)
{
	JSValue base = readBaseObject(ctx, context, obj, record, "droid");
	if (JS_IsException(base))
	{
		return base;
	}
	return readPlayer(ctx, context, obj, record.player, "droid");
}

JSValue readFeature(JSContext *ctx, MapScriptContext *context, JSValueConst obj, Feature &record)
{
	return readBaseObject(ctx, context, obj, record, "feature");
}

// Reads the elements one by one through reader and appends them to out without clearing it. After
// an exception the records read before it stay there. Callers limit length to 65535, so casting
// the index to 32 bits loses nothing.
template <typename Record, typename Reader>
JSValue readObjectList(JSContext *ctx, JSValueConst array, uint64_t length, std::vector<Record> &out,
                       MapScriptContext *context, Reader reader)
{
	for (uint64_t i = 0; i < length; ++i)
	{
		JSValue element = JS_GetPropertyUint32(ctx, array, static_cast<uint32_t>(i));
		if (JS_IsException(element))
		{
			return JS_EXCEPTION;
		}
		// Built outside the vector because reader can run getters of the script, which may call
		// setMapData and grow the same vector; a reference into it would then dangle.
		Record record;
		JSValue result = reader(ctx, context, element, record);
		JS_FreeValue(ctx, element);
		if (JS_IsException(result))
		{
			return result;
		}
		if (out.size() == out.capacity())
		{
			// Growth is charged before it is allocated, so a refused charge leaves the vector as
			// it was. The requested capacity goes 16, 32, 64 and so on.
			const size_t grow = std::max<size_t>(16, out.capacity());
			if (!chargeNative(ctx, context, grow * sizeof(Record)))
			{
				return JS_EXCEPTION;
			}
			out.reserve(out.capacity() + grow);
		}
		// The characters of the name are not part of sizeof(Record) and are charged by their
		// number.
		if (!chargeNative(ctx, context, record.name.size()))
		{
			return JS_EXCEPTION;
		}
		out.push_back(std::move(record));
	}
	return JS_UNDEFINED;
}

// Reads element i of an array as a 32-bit integer; false with the exception pending when it throws.
bool getArrayInt32(JSContext *ctx, JSValueConst array, uint32_t index, int32_t &out)
{
	JSValue element = JS_GetPropertyUint32(ctx, array, index);
	if (JS_IsException(element))
	{
		return false;
	}
	const bool ok = JS_ToInt32(ctx, &out, element) == 0;
	JS_FreeValue(ctx, element);
	return ok;
}

// Checks the argument types first, then writes size, tiles, structures, droids and features
// straight into context->map. Nothing is rolled back: parts written before an exception stay, also
// for a script that catches it and goes on.
JSValue runMap_setMapData(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	static constexpr const char *functionName = "runMap_setMapData";
	MapScriptContext *context = mapScriptContext(ctx);
	if (context == nullptr)
	{
		return JS_ThrowInternalError(ctx, "Unable to acquire context information");
	}
	SCRIPT_ASSERT(ctx, context, functionName, argc == 7, "Must have 7 parameters");
	JSValueConst jsVal_mapWidth = argv[0];
	JSValueConst jsVal_mapHeight = argv[1];
	JSValueConst texture = argv[2];
	JSValueConst height = argv[3];
	JSValueConst structures = argv[4];
	JSValueConst droids = argv[5];
	JSValueConst features = argv[6];
	SCRIPT_ASSERT(ctx, context, functionName, JS_IsNumber(jsVal_mapWidth), "mapWidth must be number");
	SCRIPT_ASSERT(ctx, context, functionName, JS_IsNumber(jsVal_mapHeight), "mapHeight must be number");
	SCRIPT_ASSERT(ctx, context, functionName, VX_QJS_IsArray(ctx, texture), "texture must be array");
	SCRIPT_ASSERT(ctx, context, functionName, VX_QJS_IsArray(ctx, height), "height must be array");
	SCRIPT_ASSERT(ctx, context, functionName, VX_QJS_IsArray(ctx, structures), "structures must be array");
	SCRIPT_ASSERT(ctx, context, functionName, VX_QJS_IsArray(ctx, droids), "droids must be array");
	SCRIPT_ASSERT(ctx, context, functionName, VX_QJS_IsArray(ctx, features), "features must be array");

	std::shared_ptr<MapData> mapData = context->map->mapData();
	int32_t width = 0, heightValue = 0;
	// Both arguments are known to be numbers here, so the conversion cannot throw and its result
	// is not tested.
	JS_ToInt32(ctx, &width, jsVal_mapWidth);
	JS_ToInt32(ctx, &heightValue, jsVal_mapHeight);
	// A negative size turns into a number above two billion, which leaves it to the upper bounds
	// below to refuse it.
	mapData->width = static_cast<uint32_t>(width);
	mapData->height = static_cast<uint32_t>(heightValue);
	// The condition's text is part of the thrown message, so it keeps its spelling.
	// clang-format off
	SCRIPT_ASSERT(ctx, context, functionName,
	              mapData->width > 1 && mapData->height > 1 && (uint64_t)mapData->width*mapData->height <= MAP_MAXAREA,
	              "Map size out of bounds");
	// clang-format on
	SCRIPT_ASSERT(ctx, context, functionName, mapData->width <= MAP_MAXWIDTH, "Map width too large");
	SCRIPT_ASSERT(ctx, context, functionName, mapData->height <= MAP_MAXHEIGHT, "Map height too large");
	// The area check has to come before this 32-bit product; it multiplies in 64 bits so that an
	// overflowing size cannot pass as a small one.
	const uint32_t tileCount = mapData->width * mapData->height;
	// Only capacity gained by the resize is charged, so a second call with the same size costs
	// nothing more.
	const size_t tileCapacity = mapData->mMapTiles.capacity();
	mapData->mMapTiles.resize(tileCount);
	if (mapData->mMapTiles.capacity() > tileCapacity &&
	    !chargeNative(ctx, context, (mapData->mMapTiles.capacity() - tileCapacity) * sizeof(mapData->mMapTiles[0])))
	{
		return JS_EXCEPTION;
	}

	uint64_t arrayLen = 0;
	bool bGotArrayLength = QuickJS_GetArrayLength(ctx, texture, arrayLen);
	SCRIPT_ASSERT(ctx, context, functionName,
	              bGotArrayLength && (arrayLen == ((uint64_t)mapData->width * (uint64_t)mapData->height)),
	              "texture array length must equal (mapWidth * mapHeight); actual length is: %llu",
	              static_cast<unsigned long long>(arrayLen));
	bGotArrayLength = QuickJS_GetArrayLength(ctx, height, arrayLen);
	SCRIPT_ASSERT(ctx, context, functionName,
	              bGotArrayLength && (arrayLen == ((uint64_t)mapData->width * (uint64_t)mapData->height)),
	              "height array length must equal (mapWidth * mapHeight); actual length is: %llu",
	              static_cast<unsigned long long>(arrayLen));

	for (uint32_t i = 0; i < tileCount; ++i)
	{
		int32_t textureValue = 0, heightInt = 0;
		if (!getArrayInt32(ctx, texture, i, textureValue))
		{
			return JS_EXCEPTION;
		}
		// Negative values exceed 65535 once unsigned and are refused together with those that are
		// too large.
		const uint32_t textureUint32 = static_cast<uint32_t>(textureValue);
		SCRIPT_ASSERT(ctx, context, functionName, textureUint32 <= (uint32_t)std::numeric_limits<uint16_t>::max(),
		              "texture value exceeds uint16::max: %u", textureUint32);
		if (!getArrayInt32(ctx, height, i, heightInt))
		{
			return JS_EXCEPTION;
		}
		uint32_t heightUint32 = static_cast<uint32_t>(heightInt);
		// Heights are cut down rather than refused. A negative height is huge as unsigned and so
		// ends up at TILE_MAX_HEIGHT too.
		if (heightUint32 > TILE_MAX_HEIGHT)
		{
			VXMAP_LOG_AS(context->logger, Error, functionName, "tile height (%u) exceeds TILE_MAX_HEIGHT (%u)",
			             heightUint32, static_cast<unsigned>(TILE_MAX_HEIGHT));
			heightUint32 = TILE_MAX_HEIGHT;
		}
		// Getters run script code, which may call setMapData again and resize the tiles under us.
		if (i >= mapData->mMapTiles.size())
		{
			// Leaves the loop without an exception; the object lists below are still read.
			break;
		}
		mapData->mMapTiles[i].texture = static_cast<uint16_t>(textureUint32);
		mapData->mMapTiles[i].height = static_cast<uint16_t>(heightUint32);
	}

	bGotArrayLength = QuickJS_GetArrayLength(ctx, structures, arrayLen);
	SCRIPT_ASSERT(ctx, context, functionName,
	              bGotArrayLength && (arrayLen <= (uint64_t)std::numeric_limits<uint16_t>::max()),
	              "structures array length must be <= uint16::max; actual length is: %llu",
	              static_cast<unsigned long long>(arrayLen));
	JSValue result = readObjectList(ctx, structures, arrayLen, *context->map->mapStructures(), context, readStructure);
	if (JS_IsException(result))
	{
		return result;
	}
	// Each length is read just before its list, because getters run for the previous list may have
	// changed this array.
	bGotArrayLength = QuickJS_GetArrayLength(ctx, droids, arrayLen);
	SCRIPT_ASSERT(
	    ctx, context, functionName, bGotArrayLength && (arrayLen <= (uint64_t)std::numeric_limits<uint16_t>::max()),
	    "droids array length be <= uint16::max; actual length is: %llu", static_cast<unsigned long long>(arrayLen));
	result = readObjectList(ctx, droids, arrayLen, *context->map->mapDroids(), context, readDroid);
	if (JS_IsException(result))
	{
		return result;
	}
	bGotArrayLength = QuickJS_GetArrayLength(ctx, features, arrayLen);
	SCRIPT_ASSERT(
	    ctx, context, functionName, bGotArrayLength && (arrayLen <= (uint64_t)std::numeric_limits<uint16_t>::max()),
	    "features array length be <= uint16::max; actual length is: %llu", static_cast<unsigned long long>(arrayLen));
	result = readObjectList(ctx, features, arrayLen, *context->map->mapFeatures(), context, readFeature);
	if (JS_IsException(result))
	{
		return result;
	}
	return JS_NewBool(ctx, true);
}

// Compiles in a context of its own, the only one with the compiler, and hands the bytecode to `ctx`:
// the script's context has no eval, so neither eval nor the Function constructors can compile code.
JSValue compileScript(JSContext *ctx, const std::vector<char> &fileBuffer, const std::string &scriptPath,
                      LoggingProtocol *logger)
{
	JSContext *compiler = JS_NewContextRaw(JS_GetRuntime(ctx));
	if (compiler == nullptr)
	{
		VXMAP_LOG_AS(logger, Error, "runMapScript", "JS_NewLimitedContext failed");
		return JS_EXCEPTION;
	}
	JS_AddIntrinsicBaseObjects(compiler);
	JS_AddIntrinsicEval(compiler);
	// size() - 1 leaves out the closing zero, which the parser expects right behind the source;
	// runMapScript has checked that it is there. With COMPILE_ONLY the result is a code object and
	// nothing runs yet.
	JSValue compiled = JS_Eval(compiler, fileBuffer.data(), fileBuffer.size() - 1, scriptPath.c_str(),
	                           JS_EVAL_TYPE_GLOBAL | JS_EVAL_FLAG_COMPILE_ONLY);
	JSValue result = JS_EXCEPTION;
	if (JS_IsException(compiled))
	{
		VXMAP_LOG_AS(logger, Error, "runMapScript", "Syntax / compilation error in %s: %s", scriptPath.c_str(),
		             exceptionText(compiler).c_str());
	}
	else
	{
		size_t size = 0;
		// The compiled object belongs to the compiler context, so it is written out as bytes, from
		// which JS_ReadObject builds a new one in ctx.
		uint8_t *bytecode = JS_WriteObject(compiler, &size, compiled, JS_WRITE_OBJ_BYTECODE);
		JS_FreeValue(compiler, compiled);
		if (bytecode != nullptr)
		{
			result = JS_ReadObject(ctx, bytecode, size, JS_READ_OBJ_BYTECODE);
			js_free(compiler, bytecode);
		}
		if (JS_IsException(result))
		{
			// Null bytecode means that writing failed in the compiler context; otherwise reading
			// failed in ctx. The error text is fetched from the matching one.
			JSContext *failed = bytecode != nullptr ? ctx : compiler;
			VXMAP_LOG_AS(logger, Error, "runMapScript", "Syntax / compilation error in %s: %s", scriptPath.c_str(),
			             exceptionText(failed).c_str());
		}
	}
	// Comes after the last use of exceptionText(compiler); result was created in ctx and outlives
	// this context.
	JS_FreeContext(compiler);
	return result;
}

// Flags of 0 make the property read-only, non-enumerable and impossible to delete. The call takes
// over ownership of value, so it is not freed here.
void defineConstant(JSContext *ctx, JSValueConst global, const char *name, JSValue value)
{
	JS_DefinePropertyValueStr(ctx, global, name, value, 0);
}

// Unlike the constants, these properties can be overwritten or deleted by the script.
void defineFunction(JSContext *ctx, JSValueConst global, const char *name, JSCFunction *func, int length)
{
	JS_DefinePropertyValueStr(ctx, global, name, JS_NewCFunction(ctx, func, name, length),
	                          JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
}

} // namespace

// Null until runMapScript has set the pointer, a case the callbacks here answer with an internal
// error.
MapScriptContext *mapScriptContext(JSContext *ctx)
{
	return static_cast<MapScriptContext *>(JS_GetContextOpaque(ctx));
}

// JS_IsArray gives a negative number on error, which counts as not being an array.
bool VX_QJS_IsArray(JSContext *ctx, JSValueConst value)
{
	return JS_IsArray(ctx, value) > 0;
}

void QJSRuntimeFree_LeakHandler_Warning(const char *description)
{
	VXMAP_LOG(leakLogger, Warning, "QuickJS FreeRuntime leak: %s", description);
}

// An exception from reading or converting the length is dropped, so a caller that gets false has
// to raise its own, as the SCRIPT_ASSERT calls do.
bool QuickJS_GetArrayLength(JSContext *ctx, JSValueConst value, uint64_t &length)
{
	length = 0;
	if (!VX_QJS_IsArray(ctx, value))
	{
		return false;
	}
	JSValue lengthVal = JS_GetPropertyStr(ctx, value, "length");
	if (JS_IsException(lengthVal))
	{
		JS_FreeValue(ctx, JS_GetException(ctx));
		return false;
	}
	const bool ok = JS_ToIndex(ctx, &length, lengthVal) == 0;
	JS_FreeValue(ctx, lengthVal);
	if (!ok)
	{
		JS_FreeValue(ctx, JS_GetException(ctx));
	}
	return ok;
}

// Returns the map if the script ran to its end without an exception, else null. The engine keeps a
// pointer to the local MapScriptContext, which therefore has to outlast the JS context; both are
// released before this function returns.
std::shared_ptr<Map> runMapScript(const std::vector<char> &fileBuffer, const std::string &scriptPath, uint32_t seed,
                                  bool preview, LoggingProtocol *logger)
{
	MapScriptContext context;
	context.map = std::make_shared<Map>();
	context.rng.seed(seed);
	context.logger = logger;

	JSRuntime *rt = JS_NewRuntime();
	if (rt == nullptr)
	{
		VXMAP_LOG_AS(logger, Error, "runMapScript", "JS_NewRuntime failed");
		return nullptr;
	}
	// A raw context starts without built-ins. With just the base objects and Map and Set added
	// below, scripts have no Date, JSON, RegExp or Promise.
	JSContext *ctx = JS_NewContextRaw(rt);
	if (ctx == nullptr)
	{
		VXMAP_LOG_AS(logger, Error, "runMapScript", "JS_NewLimitedContext failed");
		JS_FreeRuntime(rt);
		return nullptr;
	}
	JS_AddIntrinsicBaseObjects(ctx);
	JS_AddIntrinsicMapSet(ctx);
	JSValue global = JS_GetGlobalObject(ctx);
	// Without the compiler it could only fail; scripts see no eval at all.
	JSAtom evalAtom = JS_NewAtom(ctx, "eval");
	JS_DeleteProperty(ctx, global, evalAtom, 0);
	JS_FreeAtom(ctx, evalAtom);
	std::shared_ptr<Map> result;

	// Wrapped in a lambda so that each early return still reaches the cleanup after it; result
	// stays null unless the last line runs.
	[&]()
	{
		if (fileBuffer.empty())
		{
			VXMAP_LOG_AS(logger, Error, "runMapScript", "fileBuffer is empty");
			return;
		}
		if (fileBuffer.back() != 0)
		{
			VXMAP_LOG_AS(logger, Error, "runMapScript", "fileBuffer must be null-terminated");
			return;
		}
		JSValue compiled = compileScript(ctx, fileBuffer, scriptPath, logger);
		if (JS_IsException(compiled))
		{
			// compileScript has already logged the reason.
			return;
		}
		defineConstant(ctx, global, "preview", JS_NewBool(ctx, preview));
		// The flip and rotation masks lie above the nine low bits that the preview uses as texture
		// index. For a texture of 0x3005, (texture & ROTMASK) >> ROTSHIFT gives 3.
		defineConstant(ctx, global, "XFLIP", JS_NewInt32(ctx, 0x8000));
		defineConstant(ctx, global, "YFLIP", JS_NewInt32(ctx, 0x4000));
		defineConstant(ctx, global, "ROTMASK", JS_NewInt32(ctx, 0x3000));
		defineConstant(ctx, global, "ROTSHIFT", JS_NewInt32(ctx, 12));
		defineConstant(ctx, global, "TRIFLIP", JS_NewInt32(ctx, 0x800));
		// Has to be set before the script runs, as the callbacks fetch their state from it.
		JS_SetContextOpaque(ctx, &context);
		defineFunction(ctx, global, "gameRand", runMap_gameRand, 0);
		defineFunction(ctx, global, "log", runMap_log, 1);
		defineFunction(ctx, global, "setMapData", runMap_setMapData, 7);
		defineFunction(ctx, global, "generateFractalValueNoise", runMap_generateFractalValueNoise, 6);

		JS_SetMaxStackSize(rt, SCRIPT_STACK_LIMIT);
		JS_SetMemoryLimit(rt, SCRIPT_MEMORY_LIMIT);
		// The clock starts here, so compiling does not count toward the time limit.
		InterruptState interrupt{std::chrono::steady_clock::now()};
		JS_SetInterruptHandler(rt, interruptHandler, &interrupt);
		// Consumes compiled, also when the script throws, so it is not freed afterwards.
		JSValue ret = JS_EvalFunction(ctx, compiled);
		// The handler points to interrupt, a local of this lambda, so it has to be removed before
		// the lambda returns.
		JS_SetInterruptHandler(rt, nullptr, nullptr);
		if (JS_IsException(ret))
		{
			// Lift the limits so the exception text can still be built after running out of memory.
			JS_SetMemoryLimit(rt, static_cast<size_t>(-1));
			VXMAP_LOG_AS(logger, Error, "runMapScript", "Uncaught exception in %s: %s", scriptPath.c_str(),
			             exceptionText(ctx).c_str());
			return;
		}
		JS_FreeValue(ctx, ret);
		result = context.map;
	}();

	// The order matters: first the global object, then the context, then the runtime, which
	// releaseRuntime frees only when no object is left.
	JS_FreeValue(ctx, global);
	JS_FreeContext(ctx);
	releaseRuntime(rt, logger);
	return result;
}

} // namespace VxMap
