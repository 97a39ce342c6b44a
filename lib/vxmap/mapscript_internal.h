// Shared between the map-script runner and its script functions.
#pragma once

#include "lib/vxmap/mapscript.h"

#include <random>

namespace VxMap
{

struct MapScriptContext
{
	std::shared_ptr<Map> map;
	std::mt19937 rng;
	LoggingProtocol *logger = nullptr;
	size_t nativeBytes = 0; // copies held outside the engine, counted against its memory limit
};

MapScriptContext *mapScriptContext(JSContext *ctx);
bool VX_QJS_IsArray(JSContext *ctx, JSValueConst value);

JSValue runMap_generateFractalValueNoise(JSContext *ctx, JSValueConst this_val, int argc, JSValueConst *argv);

} // namespace VxMap

// A failed check logs from the native function and throws "<condition> failed in <function> at line <n>".
#define SCRIPT_ASSERT(ctx, context, functionName, condition, ...)                                                      \
	do                                                                                                                 \
	{                                                                                                                  \
		if (!(condition))                                                                                              \
		{                                                                                                              \
			VXMAP_LOG_AS((context)->logger, Error, functionName, __VA_ARGS__);                                         \
			return JS_ThrowReferenceError(ctx, "%s failed in %s at line %d", #condition, functionName, __LINE__);      \
		}                                                                                                              \
	} while (0)
