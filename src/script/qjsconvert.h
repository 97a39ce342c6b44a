// Argument and result conversion for the API wrappers, and the generic wrapper itself (internal to the
// script engine). A wrapper fills an operation's parameters from the script's arguments left to right,
// calls it with a context for this call and turns its result into a script value. Errors never throw into
// the script: they are raised as pending reference errors and the call still returns a normal value.
#pragma once

#include "script/qjscontext.h"
#include "script/qjsinstance.h"
#include "script/qjssandbox.h"

#include "lib/framework/debug.h"
#include "script/api/apienum.h"
#include "src/map/gateway.h"
#include "src/multiplay/objectlookup.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/structure/structuredef.h"

#include <cmath>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace vxqjs
{
// Logs "No such … id %d belonging to player %d" and raises the conversion error for argument `position`.
void reportMissingObject(JSContext *ctx, const char *kind, const char *var, int id, int player, size_t position,
                         const char *function);

template <typename T> struct unbox;

// The "id", "player" and (when asked for) "type" that name a game object: read straight from an object a
// conversion made, else through the engine as the script's own object has them.
inline void objectIdentity(JSContext *ctx, JSValueConst value, int32_t &id, int32_t &player, int32_t &type,
                           bool withType)
{
	if (convertedObjectIdentity(value, id, player, type))
	{
		return;
	}
	id = JSValueToInt32(ctx, value, "id");
	player = JSValueToInt32(ctx, value, "player");
	if (withType)
	{
		type = JSValueToInt32(ctx, value, "type");
	}
}

template <> struct unbox<int>
{
	int operator()(size_t &idx, JSContext *ctx, int argc, JSValueConst *argv, const char *)
	{
		if (idx >= static_cast<size_t>(argc))
		{
			return 0;
		}
		int32_t value = 0;
		if (!debugAssert(JS_ToInt32(ctx, &value, argv[idx++]) == 0, "Failed"))
		{
			return 0;
		}
		return value;
	}
};

template <> struct unbox<unsigned int>
{
	unsigned int operator()(size_t &idx, JSContext *ctx, int argc, JSValueConst *argv, const char *)
	{
		if (idx >= static_cast<size_t>(argc))
		{
			return 0;
		}
		uint32_t value = 0;
		if (!debugAssert(JS_ToUint32(ctx, &value, argv[idx++]) == 0, "Failed"))
		{
			return 0;
		}
		return value;
	}
};

template <> struct unbox<double>
{
	double operator()(size_t &idx, JSContext *ctx, int argc, JSValueConst *argv, const char *)
	{
		if (idx >= static_cast<size_t>(argc))
		{
			return 0;
		}
		double value = 0;
		if (!debugAssert(JS_ToFloat64(ctx, &value, argv[idx++]) == 0, "Failed"))
		{
			return NAN;
		}
		return value;
	}
};

template <> struct unbox<float>
{
	float operator()(size_t &idx, JSContext *ctx, int argc, JSValueConst *argv, const char *name)
	{
		return static_cast<float>(unbox<double>()(idx, ctx, argc, argv, name));
	}
};

template <> struct unbox<bool>
{
	bool operator()(size_t &idx, JSContext *ctx, int argc, JSValueConst *argv, const char *)
	{
		if (idx >= static_cast<size_t>(argc))
		{
			return false;
		}
		return JS_ToBool(ctx, argv[idx++]) > 0;
	}
};

// An argument's text as the API takes it, up to its first NUL byte; empty when the engine cannot convert the
// value, whose exception then stays pending for the script, as every failed conversion's does.
inline std::string argumentText(JSContext *ctx, JSValueConst value)
{
	size_t length = 0;
	const char *text = JS_ToCStringLen(ctx, &length, value);
	if (!text)
	{
		return std::string();
	}
	std::string result(text, length);
	JS_FreeCString(ctx, text);
	return result.substr(0, result.find('\0'));
}

template <> struct unbox<std::string>
{
	std::string operator()(size_t &idx, JSContext *ctx, int argc, JSValueConst *argv, const char *)
	{
		if (idx >= static_cast<size_t>(argc))
		{
			return std::string();
		}
		return argumentText(ctx, argv[idx++]);
	}
};

template <typename T> struct unbox<std::optional<T>>
{
	std::optional<T> operator()(size_t &idx, JSContext *ctx, int argc, JSValueConst *argv, const char *name)
	{
		if (idx >= static_cast<size_t>(argc))
		{
			return std::nullopt;
		}
		return unbox<T>()(idx, ctx, argc, argv, name);
	}
};

template <> struct unbox<DROID *>
{
	DROID *operator()(size_t &idx, JSContext *ctx, int argc, JSValueConst *argv, const char *function)
	{
		if (idx >= static_cast<size_t>(argc))
		{
			return nullptr;
		}
		int32_t id = 0, player = 0, type = 0;
		objectIdentity(ctx, argv[idx++], id, player, type, false);
		// Found on the map, off world, aboard a transporter or (player 0) in limbo: scripts keep naming such units.
		auto *psDroid = static_cast<DROID *>(objectFromTypeAndId(OBJ_DROID, id, player));
		if (!psDroid)
		{
			reportMissingObject(ctx, "droid", "psDroid", id, player, idx, function);
		}
		return psDroid;
	}
};
template <> struct unbox<const DROID *> : unbox<DROID *>
{
};

template <> struct unbox<STRUCTURE *>
{
	STRUCTURE *operator()(size_t &idx, JSContext *ctx, int argc, JSValueConst *argv, const char *function)
	{
		if (idx >= static_cast<size_t>(argc))
		{
			return nullptr;
		}
		int32_t id = 0, player = 0, type = 0;
		objectIdentity(ctx, argv[idx++], id, player, type, false);
		STRUCTURE *psStruct = lookupObjectByIdForPlayer(static_cast<uint32_t>(id), static_cast<uint32_t>(player));
		if (!psStruct)
		{
			reportMissingObject(ctx, "structure", "psStruct", id, player, idx, function);
		}
		return psStruct;
	}
};
template <> struct unbox<const STRUCTURE *> : unbox<STRUCTURE *>
{
};

template <> struct unbox<BASE_OBJECT *>
{
	BASE_OBJECT *operator()(size_t &idx, JSContext *ctx, int argc, JSValueConst *argv, const char *function)
	{
		if (idx >= static_cast<size_t>(argc))
		{
			return nullptr;
		}
		int32_t id = 0, player = 0, type = 0;
		objectIdentity(ctx, argv[idx++], id, player, type, true);
		BASE_OBJECT *psObj = objectFromTypeAndId(type, id, player);
		if (!psObj)
		{
			reportMissingObject(ctx, "object", "psObj", id, player, idx, function);
		}
		return psObj;
	}
};
template <> struct unbox<const BASE_OBJECT *> : unbox<BASE_OBJECT *>
{
};

template <> struct unbox<vxapi::string_or_string_list>
{
	vxapi::string_or_string_list operator()(size_t &idx, JSContext *ctx, int argc, JSValueConst *argv, const char *)
	{
		vxapi::string_or_string_list result;
		if (idx >= static_cast<size_t>(argc))
		{
			return result;
		}
		JSValueConst value = argv[idx++];
		if (JS_IsArray(ctx, value) > 0)
		{
			JSValue lengthValue = JS_GetPropertyStr(ctx, value, "length");
			uint64_t length = 0;
			if (JS_ToIndex(ctx, &length, lengthValue) == 0)
			{
				// Each element is charged to the script's run budget, at a rate that keeps the texts of one call
				// to a few megabytes: an array may claim billions of elements.
				constexpr double STEPS_PER_TEXT = 1000;
				for (uint32_t i = 0; i < length && chargeScriptWork(ctx, STEPS_PER_TEXT); ++i)
				{
					JSValue element = JS_GetPropertyUint32(ctx, value, i);
					result.strings.push_back(argumentText(ctx, element));
					JS_FreeValue(ctx, element);
				}
			}
			JS_FreeValue(ctx, lengthValue);
		}
		else
		{
			result.strings.push_back(argumentText(ctx, value));
		}
		return result;
	}
};

template <> struct unbox<vxapi::va_list<vxapi::string_or_string_list>>
{
	vxapi::va_list<vxapi::string_or_string_list> operator()(size_t &idx, JSContext *ctx, int argc, JSValueConst *argv,
	                                                        const char *name)
	{
		vxapi::va_list<vxapi::string_or_string_list> result;
		while (idx < static_cast<size_t>(argc))
		{
			const size_t before = idx;
			result.va_list.push_back(unbox<vxapi::string_or_string_list>()(idx, ctx, argc, argv, name));
			if (idx == before)
			{
				++idx;
			}
		}
		return result;
	}
};

template <> struct unbox<vxapi::va_list_treat_as_strings>
{
	vxapi::va_list_treat_as_strings operator()(size_t &idx, JSContext *ctx, int argc, JSValueConst *argv, const char *)
	{
		vxapi::va_list_treat_as_strings result;
		while (idx < static_cast<size_t>(argc))
		{
			size_t length = 0;
			const char *text = JS_ToCStringLen(ctx, &length, argv[idx]);
			if (!text)
			{
				break;
			}
			result.strings.emplace_back(text, length);
			JS_FreeCString(ctx, text);
			++idx;
		}
		return result;
	}
};

template <> struct unbox<vxapi::reservedParam>
{
	vxapi::reservedParam operator()(size_t &idx, JSContext *, int argc, JSValueConst *, const char *)
	{
		if (idx < static_cast<size_t>(argc))
		{
			++idx;
		}
		return {};
	}
};

template <> struct unbox<vxapi::STRUCTURE_TYPE_or_statsName_string>
{
	vxapi::STRUCTURE_TYPE_or_statsName_string operator()(size_t &idx, JSContext *ctx, int argc, JSValueConst *argv,
	                                                     const char *name)
	{
		vxapi::STRUCTURE_TYPE_or_statsName_string result;
		if (idx >= static_cast<size_t>(argc))
		{
			return result;
		}
		if (JS_IsNumber(argv[idx]))
		{
			result.type = unbox<int>()(idx, ctx, argc, argv, name);
		}
		else
		{
			result.statsName = unbox<std::string>()(idx, ctx, argc, argv, name);
			result.isStatsName = true;
		}
		return result;
	}
};

// Results.
inline JSValue box(bool value, JSContext *ctx)
{
	return JS_NewBool(ctx, value);
}
inline JSValue box(int value, JSContext *ctx)
{
	return JS_NewInt32(ctx, value);
}
inline JSValue box(unsigned int value, JSContext *ctx)
{
	return JS_NewUint32(ctx, value);
}
inline JSValue box(double value, JSContext *ctx)
{
	return JS_NewFloat64(ctx, value);
}
inline JSValue box(float value, JSContext *ctx)
{
	return JS_NewFloat64(ctx, value);
}
inline JSValue box(const std::string &value, JSContext *ctx)
{
	return JS_NewStringLen(ctx, value.data(), value.size());
}
inline JSValue box(const DROID *psDroid, JSContext *ctx)
{
	return psDroid ? convDroid(psDroid, ctx) : JS_NULL;
}
inline JSValue box(const STRUCTURE *psStruct, JSContext *ctx)
{
	return psStruct ? convStructureObject(psStruct, ctx) : JS_NULL;
}
inline JSValue box(const FEATURE *psFeature, JSContext *ctx)
{
	return convFeature(psFeature, ctx);
}
inline JSValue box(const BASE_OBJECT *psObj, JSContext *ctx)
{
	return convMax(psObj, ctx);
}
inline JSValue box(const nlohmann::json &value, JSContext *ctx)
{
	return mapJsonToQuickJSValue(ctx, value, JS_PROP_C_W_E);
}
// A research topic with the player whose started and done states it shows.
inline JSValue box(const vxapi::researchResult &value, JSContext *ctx)
{
	return convResearchTopic(value.research, ctx, value.player);
}
// A design made for the script alone; freed after the conversion.
inline JSValue box(const std::unique_ptr<DROID_TEMPLATE> &psTemplate, JSContext *ctx)
{
	return psTemplate ? convTemplate(psTemplate.get(), ctx) : JS_NULL;
}
// A unit made for the script alone; freed after the conversion.
inline JSValue box(const std::unique_ptr<DROID> &psDroid, JSContext *ctx)
{
	return psDroid ? convDroid(psDroid.get(), ctx) : JS_NULL;
}
// A tile position: { "type": 4, "x", "y" }.
inline JSValue box(const vxapi::scr_position &value, JSContext *ctx)
{
	JSValue result = JS_NewObject(ctx);
	QuickJS_DefinePropertyValue(ctx, result, "type", JS_NewInt32(ctx, SCRIPT_POSITION), JS_PROP_C_W_E);
	QuickJS_DefinePropertyValue(ctx, result, "x", JS_NewInt32(ctx, value.x), JS_PROP_C_W_E);
	QuickJS_DefinePropertyValue(ctx, result, "y", JS_NewInt32(ctx, value.y), JS_PROP_C_W_E);
	return result;
}
// A tile area: { "type": 5, "x", "y", "x2", "y2" }, in this order.
inline JSValue box(const vxapi::scr_area &value, JSContext *ctx)
{
	JSValue result = JS_NewObject(ctx);
	QuickJS_DefinePropertyValue(ctx, result, "type", JS_NewInt32(ctx, SCRIPT_AREA), JS_PROP_C_W_E);
	QuickJS_DefinePropertyValue(ctx, result, "x", JS_NewInt32(ctx, value.x), JS_PROP_C_W_E);
	QuickJS_DefinePropertyValue(ctx, result, "y", JS_NewInt32(ctx, value.y), JS_PROP_C_W_E);
	QuickJS_DefinePropertyValue(ctx, result, "x2", JS_NewInt32(ctx, value.x2), JS_PROP_C_W_E);
	QuickJS_DefinePropertyValue(ctx, result, "y2", JS_NewInt32(ctx, value.y2), JS_PROP_C_W_E);
	return result;
}
// A gateway: its two corner tiles.
inline JSValue box(const MAP_GATEWAY *gateway, JSContext *ctx)
{
	JSValue result = JS_NewObject(ctx);
	QuickJS_DefinePropertyValue(ctx, result, "x1", JS_NewInt32(ctx, gateway->x1), JS_PROP_C_W_E);
	QuickJS_DefinePropertyValue(ctx, result, "y1", JS_NewInt32(ctx, gateway->y1), JS_PROP_C_W_E);
	QuickJS_DefinePropertyValue(ctx, result, "x2", JS_NewInt32(ctx, gateway->x2), JS_PROP_C_W_E);
	QuickJS_DefinePropertyValue(ctx, result, "y2", JS_NewInt32(ctx, gateway->y2), JS_PROP_C_W_E);
	return result;
}
template <typename T> JSValue box(const std::optional<T> &value, JSContext *ctx)
{
	return value.has_value() ? box(*value, ctx) : JS_UNDEFINED;
}
template <typename Container> JSValue boxList(const Container &items, JSContext *ctx, const char *what)
{
	JSValue array = JS_NewArray(ctx);
	uint32_t i = 0;
	for (const auto &item : items)
	{
		if (JS_IsException(array))
		{
			break;
		}
		// An element that cannot be made or defined (the heap at its limit) is left out with its error pending;
		// the others still reach the script.
		JSValue element = box(item, ctx);
		if (JS_IsException(element) || JS_DefinePropertyValueUint32(ctx, array, i, element, JS_PROP_C_W_E) < 0)
		{
			debug(LOG_ERROR, "Failed to define property value %s[%u]", what, i);
		}
		++i;
	}
	return array;
}
template <typename T> JSValue box(const std::vector<T> &items, JSContext *ctx)
{
	return boxList(items, ctx, "vector");
}
template <typename T> JSValue box(const std::list<T> &items, JSContext *ctx)
{
	return boxList(items, ctx, "list");
}

// The generic wrapper over an operation that takes the execution context first.
template <typename R, typename... Args>
JSValue wrap_(R (*operation)(const vxapi::execution_context &, Args...), JSContext *ctx, [[maybe_unused]] int argc,
              [[maybe_unused]] JSValueConst *argv, [[maybe_unused]] const char *name)
{
	quickjs_execution_context context(ctx);
	[[maybe_unused]] size_t idx = 0;
	// Braced initialisation converts the arguments strictly left to right.
	std::tuple<std::decay_t<Args>...> args{unbox<std::decay_t<Args>>()(idx, ctx, argc, argv, name)...};
	if constexpr (std::is_void_v<R>)
	{
		std::apply([&](auto &...a) { operation(context, a...); }, args);
		return JS_UNDEFINED;
	}
	else
	{
		return box(std::apply([&](auto &...a) { return operation(context, a...); }, args), ctx);
	}
}
} // namespace vxqjs

// A native function of the engine's generic kind over an operation; `name` is its qualified name.
#define VX_JS_WRAP(operation, name)                                                                                    \
	[](JSContext *ctx, JSValueConst, int argc, JSValueConst *argv) -> JSValue                                          \
	{ return vxqjs::wrap_(operation, ctx, argc, argv, name); }
