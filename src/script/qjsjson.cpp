// Script values to JSON and back, and the instance's saved globals and timer callables built on them.
#include "script/qjsinstance.h"

#include "lib/framework/debug.h"
#include "lib/framework/jsonvariant.h"

#include <stdexcept>

namespace
{
// Deeper values are not converted: the conversions recurse, and a save or a script can nest without end.
constexpr size_t MAX_VALUE_DEPTH = 256;
// Steps charged to the script's run budget per value converted to JSON (the walk itself never polls).
constexpr double STEPS_PER_JSON_VALUE = 16;

JSValue jsonToValue(JSContext *ctx, const nlohmann::json &instance, int propertyFlags, size_t depth)
{
	switch (instance.type())
	{
	case nlohmann::json::value_t::object:
	case nlohmann::json::value_t::array:
	{
		if (depth >= MAX_VALUE_DEPTH)
		{
			debug(LOG_ERROR, "Value nested deeper than %zu levels: left undefined", MAX_VALUE_DEPTH);
			return JS_UNDEFINED;
		}
		const bool isObject = instance.is_object();
		JSValue result = isObject ? JS_NewObject(ctx) : JS_NewArray(ctx);
		if (JS_IsException(result))
		{
			return result;
		}
		uint32_t index = 0;
		for (auto it = instance.begin(); it != instance.end(); ++it, ++index)
		{
			JSValue element = jsonToValue(ctx, it.value(), propertyFlags, depth + 1);
			if (JS_IsException(element))
			{
				JS_FreeValue(ctx, result);
				return element;
			}
			const int defined = isObject ? JS_DefinePropertyValueStr(ctx, result, it.key().c_str(), element, propertyFlags)
			                             : JS_DefinePropertyValueUint32(ctx, result, index, element, propertyFlags);
			if (defined < 0)
			{
				JS_FreeValue(ctx, result);
				return JS_EXCEPTION;
			}
		}
		return result;
	}
	case nlohmann::json::value_t::string:
	{
		const std::string &text = instance.get_ref<const std::string &>();
		return JS_NewStringLen(ctx, text.data(), text.size());
	}
	case nlohmann::json::value_t::boolean:
		return JS_NewBool(ctx, instance.get<bool>());
	case nlohmann::json::value_t::number_integer:
		return JS_NewInt32(ctx, static_cast<int32_t>(instance.get<int64_t>()));
	case nlohmann::json::value_t::number_unsigned:
		return JS_NewUint32(ctx, static_cast<uint32_t>(instance.get<uint64_t>()));
	case nlohmann::json::value_t::number_float:
		return JS_NewFloat64(ctx, instance.get<double>());
	case nlohmann::json::value_t::binary:
		debug(LOG_ERROR, "Unexpected binary value type");
		return JS_UNDEFINED;
	case nlohmann::json::value_t::null:
	case nlohmann::json::value_t::discarded:
		break;
	}
	return JS_UNDEFINED;
}
} // namespace

JSValue mapJsonToQuickJSValue(JSContext *ctx, const nlohmann::json &instance, int propertyFlags)
{
	return jsonToValue(ctx, instance, propertyFlags, 0);
}

namespace
{
bool sameValue(JSValueConst a, JSValueConst b)
{
	return JS_VALUE_GET_TAG(a) == JS_VALUE_GET_TAG(b) && JS_VALUE_GET_PTR(a) == JS_VALUE_GET_PTR(b);
}

nlohmann::json compositeToJson(JSToJsonContext &jsctx, JSValueConst value)
{
	JSContext *ctx = jsctx.ctx;
	for (JSValueConst visited : jsctx.visitStack)
	{
		if (sameValue(visited, value))
		{
			throw std::runtime_error("Circular reference detected!");
		}
	}
	if (jsctx.visitStack.size() >= MAX_VALUE_DEPTH)
	{
		throw std::runtime_error("Nested deeper than " + std::to_string(MAX_VALUE_DEPTH) + " levels");
	}
	jsctx.visitStack.push_back(value);
	nlohmann::json result;
	if (JS_IsArray(ctx, value) > 0)
	{
		result = nlohmann::json::array();
		JSValue lengthValue = JS_GetPropertyStr(ctx, value, "length");
		uint64_t length = 0;
		if (JS_ToIndex(ctx, &length, lengthValue) == 0)
		{
			for (uint32_t i = 0; i < length; ++i)
			{
				JSValue element = JS_GetPropertyUint32(ctx, value, i);
				if (JS_IsException(element))
				{
					// As an object leaves out the one property it cannot read: the element is lost, the rest of the
					// value is kept, and the later elements keep their places.
					JS_FreeValue(ctx, JS_GetException(ctx));
					debug(LOG_INFO, "Got an exception trying to get the value of element %u?", i);
					if (auto it = contextToInstanceMap.find(ctx);
					    it != contextToInstanceMap.end() && !it->second->chargeSteps(STEPS_PER_JSON_VALUE))
					{
						JS_FreeValue(ctx, lengthValue);
						throw std::runtime_error("ran past the run budget");
					}
					result.push_back(nullptr);
					continue;
				}
				try
				{
					result.push_back(vx_qjs_to_json(jsctx, element));
				}
				catch (...)
				{
					JS_FreeValue(ctx, element);
					JS_FreeValue(ctx, lengthValue);
					throw;
				}
				JS_FreeValue(ctx, element);
			}
		}
		else
		{
			JS_FreeValue(ctx, JS_GetException(ctx));
		}
		JS_FreeValue(ctx, lengthValue);
	}
	else
	{
		result = nlohmann::json::object();
		std::exception_ptr failure;
		QuickJS_EnumerateObjectProperties(
		    ctx, value,
		    [&](const char *key, JSAtom atom)
		    {
			    if (failure)
			    {
				    return;
			    }
			    JSValue property = JS_GetProperty(ctx, value, atom);
			    if (JS_IsException(property))
			    {
				    JS_FreeValue(ctx, JS_GetException(ctx));
				    debug(LOG_INFO, "Got an exception trying to get the value of \"%s\"?", key);
				    return;
			    }
			    if (JS_IsConstructor(ctx, property))
			    {
				    if (!jsctx.skipConstructors)
				    {
					    result[key] = "<constructor>";
				    }
				    JS_FreeValue(ctx, property);
				    return;
			    }
			    try
			    {
				    result[key] = vx_qjs_to_json(jsctx, property);
			    }
			    catch (...)
			    {
				    failure = std::current_exception();
			    }
			    JS_FreeValue(ctx, property);
		    },
		    false);
		if (failure)
		{
			std::rethrow_exception(failure);
		}
	}
	jsctx.visitStack.pop_back();
	return result;
}
} // namespace

nlohmann::json vx_qjs_to_json(JSToJsonContext &jsctx, JSValueConst value)
{
	JSContext *ctx = jsctx.ctx;
	if (auto it = contextToInstanceMap.find(ctx);
	    it != contextToInstanceMap.end() && !it->second->chargeSteps(STEPS_PER_JSON_VALUE))
	{
		throw std::runtime_error("ran past the run budget");
	}
	const int tag = JS_VALUE_GET_TAG(value);
	if (tag == JS_TAG_INT)
	{
		int32_t result = 0;
		if (JS_ToInt32(ctx, &result, value) != 0)
		{
			debug(LOG_SCRIPT, "Failed to convert to int32_t");
		}
		return result;
	}
	if (JS_IsBool(value))
	{
		return JS_ToBool(ctx, value) > 0;
	}
	if (JS_IsNull(value) || JS_IsUndefined(value))
	{
		return nullptr;
	}
	if (JS_IsNumber(value))
	{
		double result = 0;
		if (JS_ToFloat64(ctx, &result, value) != 0)
		{
			debug(LOG_SCRIPT, "Failed to convert to double");
		}
		return result;
	}
	if (JS_IsString(value))
	{
		return QuickJS_ToStdString(ctx, value);
	}
	if (JS_IsConstructor(ctx, value))
	{
		return jsctx.skipConstructors ? nlohmann::json(nullptr) : nlohmann::json("<constructor>");
	}
	if (JS_IsObject(value))
	{
		return compositeToJson(jsctx, value);
	}
	const std::string result = QuickJS_ToStdString(ctx, value);
	return result.empty() ? nlohmann::json(nullptr) : nlohmann::json(result);
}

namespace
{
// Walks the enumerable globals; `skip` says which to leave out. Getters and proxy traps run script code
// here: each global is read and converted under a run budget of its own, so one that never ends is left out
// and the others are still saved.
template <typename Skip, typename Store>
void walkGlobals(quickjs_scripting_instance &instance, JSToJsonContext &jsctx, const Skip &skip, const Store &store)
{
	JSContext *ctx = instance.context();
	JSValueConst globalObj = instance.globalObject();
	QuickJS_EnumerateObjectProperties(ctx, globalObj,
	                                  [&](const char *key, JSAtom atom)
	                                  {
		                                  quickjs_scripting_instance::ScriptEntry entry(instance);
		                                  JSValue value = JS_GetProperty(ctx, globalObj, atom);
		                                  if (JS_IsException(value))
		                                  {
			                                  JS_FreeValue(ctx, JS_GetException(ctx));
			                                  debug(LOG_INFO, "Got an exception trying to get the value of \"%s\"?",
			                                        key);
			                                  return;
		                                  }
		                                  if (!skip(key, value))
		                                  {
			                                  store(key, value);
		                                  }
		                                  jsctx.visitStack.clear();
		                                  JS_FreeValue(ctx, value);
	                                  });
}
} // namespace

bool quickjs_scripting_instance::saveScriptGlobals(nlohmann::json &result)
{
	JSToJsonContext jsctx{ctx, {}, true};
	walkGlobals(
	    *this, jsctx,
	    [&](const char *key, JSValueConst value)
	    { return isDoNotSaveGlobal(key) || JS_IsFunction(ctx, value) || JS_IsConstructor(ctx, value); },
	    [&](const char *key, JSValueConst value)
	    {
		    try
		    {
			    result[key] = vx_qjs_to_json(jsctx, value);
			    ASSERT(jsctx.isReset(), "JSToJsonContext has non-empty stack!");
		    }
		    catch (const std::runtime_error &e)
		    {
			    jsctx.visitStack.clear();
			    debug(LOG_ERROR, "%s: Failed to convert global \"%s\" to json with error: %s", filePath().c_str(), key,
			          e.what());
		    }
	    });
	return true;
}

bool quickjs_scripting_instance::loadScriptGlobals(const nlohmann::json &result)
{
	ASSERT_OR_RETURN(false, result.is_object(), "Can't load script globals from non-json-object");
	for (auto it = result.begin(); it != result.end(); ++it)
	{
		JSValue value = mapJsonToQuickJSValue(ctx, it.value(), JS_PROP_C_W_E);
		const int defined = JS_DefinePropertyValueStr(ctx, globalObj, it.key().c_str(), value,
		                                              JS_PROP_WRITABLE | JS_PROP_ENUMERABLE | JS_PROP_THROW);
		if (defined < 0)
		{
			const std::string error = QuickJS_GetExceptionString(ctx);
			debug(LOG_SCRIPT, "[script: %s] Failed to load script global: \"%s\"; %s", scriptName().c_str(),
			      it.key().c_str(), error.c_str());
		}
		else if (defined == 0)
		{
			debug(LOG_SCRIPT, "[script: %s] Failed to load script global: \"%s\"", scriptName().c_str(),
			      it.key().c_str());
		}
	}
	return true;
}

nlohmann::json quickjs_scripting_instance::saveTimerFunction(uint64_t, std::string timerName,
                                                             const timerAdditionalData *additionalParam)
{
	nlohmann::json result = nlohmann::json::object();
	result["function"] = timerName;
	if (const auto *data = dynamic_cast<const quickjs_timer_additionaldata *>(additionalParam))
	{
		result["stringArg"] = data->stringArg;
	}
	return result;
}

std::pair<TimerFunc, std::unique_ptr<timerAdditionalData>>
quickjs_scripting_instance::restoreTimerFunction(const nlohmann::json &timerFunctionData)
{
	auto textOf = [&](const char *key)
	{
		if (!timerFunctionData.is_object() || !timerFunctionData.contains(key))
		{
			return std::string();
		}
		return json_variant(timerFunctionData.at(key)).toVxString().toUtf8();
	};
	const std::string funcName = textOf("function");
	if (funcName.empty())
	{
		throw std::runtime_error("Invalid timer restore data");
	}
	return {makeQuickJSTimerCallable(ctx, funcName),
	        std::make_unique<quickjs_timer_additionaldata>(textOf("stringArg"))};
}

nlohmann::json quickjs_scripting_instance::debugGetAllScriptGlobals()
{
	nlohmann::json result = nlohmann::json::object();
	JSToJsonContext jsctx{ctx, {}, false};
	walkGlobals(
	    *this, jsctx,
	    [&](const char *key, JSValueConst value)
	    {
		    const std::string name(key);
		    if (name == "Stats" || name == "Upgrades")
		    {
			    return false;
		    }
		    return isDoNotSaveGlobal(name) || JS_IsFunction(ctx, value);
	    },
	    [&](const char *key, JSValueConst value)
	    {
		    try
		    {
			    result[key] = vx_qjs_to_json(jsctx, value);
			    ASSERT(jsctx.isReset(), "JSToJsonContext has non-empty stack!");
		    }
		    catch (const std::runtime_error &e)
		    {
			    debug(LOG_ERROR, "[D] %s: Failed to convert global \"%s\" to json with error: %s", filePath().c_str(),
			          key, e.what());
			    result[key] = "<ERROR: OBJECT WITH CIRCULAR REFERENCES>";
		    }
	    });
	return result;
}

std::unordered_map<std::string, int> quickjs_scripting_instance::debugGetScriptGlobalSpecialStringValues()
{
	return {{"<constructor>", 0}};
}
