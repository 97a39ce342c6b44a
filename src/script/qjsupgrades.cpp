// The "Upgrades" global: per player, class and entity, one accessor per upgradable property whose getter
// and setter read and write the game's upgraded value at once.
#include "script/qjscontext.h"
#include "script/qjsinstance.h"

#include "lib/framework/debug.h"
#include "stats/gameentityrules.h"
#include "src/objects/baseobject.h"

namespace
{
// data: player, type, index, name — the same values the accessor carries as its own properties.
struct Address
{
	int32_t player = 0;
	int32_t type = 0;
	uint32_t index = 0;
	std::string name;
};

// Unpacks the four data values in the order in which newAccessor() packs them. The two must stay
// in step, since the slots are read by position alone.
Address addressOf(JSContext *ctx, JSValue *data)
{
	Address address;
	JS_ToInt32(ctx, &address.player, data[0]);
	JS_ToInt32(ctx, &address.type, data[1]);
	JS_ToUint32(ctx, &address.index, data[2]);
	address.name = QuickJS_ToStdString(ctx, data[3]);
	return address;
}

// Serves as the getter of every property: what it reads is chosen by data, not by the object it is
// called on. The value is built anew from JSON on each read, so changing the inside of a returned
// array does not reach the game; only an assignment through the setter does.
JSValue js_stats_get(JSContext *ctx, JSValueConst, int, JSValueConst *, int, JSValue *data)
{
	const Address a = addressOf(ctx, data);
	quickjs_execution_context context(ctx);
	return mapJsonToQuickJSValue(ctx, vxapi::getUpgradeStats(context, a.player, a.name, a.type, a.index),
	                             JS_PROP_C_W_E);
}

JSValue js_stats_set(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv, int, JSValue *data)
{
	const Address a = addressOf(ctx, data);
	quickjs_execution_context context(ctx);
	JSToJsonContext jsctx{ctx, {}, true};
	nlohmann::json value;
	try
	{
		value = argc >= 1 ? vx_qjs_to_json(jsctx, argv[0]) : nlohmann::json();
	}
	catch (const std::runtime_error &e)
	{
		debug(LOG_ERROR, "Failed to convert input value to json with error: %s", e.what());
		// The conversion reports failure with a C++ exception, which must not pass through the
		// engine's C frames. It becomes a script TypeError here, and the game's value is left as
		// it was.
		return JS_ThrowTypeError(ctx, "Failed to convert input value to json with error: %s", e.what());
	}
	vxapi::setUpgradeStats(context, a.player, a.name, a.type, a.index, value);
	// Read back rather than echoed, so the result is what the game now holds, not what the script
	// passed in.
	return mapJsonToQuickJSValue(ctx, vxapi::getUpgradeStats(context, a.player, a.name, a.type, a.index),
	                             JS_PROP_C_W_E);
}

// An accessor function carrying its address as data and as its own hidden properties.
JSValue newAccessor(JSContext *ctx, JSCFunctionData *func, int length, int player, int type, unsigned index,
                    const std::string &name)
{
	JSValue data[4] = {JS_NewInt32(ctx, player), JS_NewInt32(ctx, type), JS_NewUint32(ctx, index),
	                   JS_NewStringLen(ctx, name.data(), name.size())};
	// QuickJS takes its own references to the data values, so the four made here still belong to
	// this function and are freed below, whether or not the accessor could be created.
	JSValue accessor = JS_NewCFunctionData(ctx, func, length, 0, 4, data);
	if (!JS_IsException(accessor))
	{
		// Defining a property consumes its value, hence a duplicate for each. Flags of 0 make
		// these properties read-only, fixed and hidden from enumeration.
		JS_DefinePropertyValueStr(ctx, accessor, "player", JS_DupValue(ctx, data[0]), 0);
		JS_DefinePropertyValueStr(ctx, accessor, "type", JS_DupValue(ctx, data[1]), 0);
		JS_DefinePropertyValueStr(ctx, accessor, "index", JS_DupValue(ctx, data[2]), 0);
		JS_DefinePropertyValueStr(ctx, accessor, "name", JS_DupValue(ctx, data[3]), 0);
	}
	for (JSValue &value : data)
	{
		JS_FreeValue(ctx, value);
	}
	return accessor;
}
} // namespace

// Builds result[player][class][entity] with a getter and setter per property. The caller owns the
// returned value; JS_EXCEPTION comes back when an atom or accessor could not be made.
JSValue constructUpgradesQuickJSValue(JSContext *ctx)
{
	const vxapi::PerPlayerUpgrades upgrades = vxapi::getUpgradesObject();
	JSValue result = JS_NewArray(ctx);
	for (size_t player = 0; player < upgrades.size(); ++player)
	{
		ASSERT(player < MAX_PLAYERS, "Invalid player index");
		JSValue playerObj = JS_NewObject(ctx);
		for (const auto &entityClass : upgrades[player].kinds)
		{
			JSValue classObj = JS_NewObject(ctx);
			for (const auto &[statsName, entity] : entityClass.second)
			{
				JSValue entityObj = JS_NewObject(ctx);
				for (const auto &property : entity.getProperties())
				{
					JSAtom atom = JS_NewAtom(ctx, property.first.c_str());
					JSValue getter = newAccessor(ctx, js_stats_get, 0, entity.getPlayer(), property.second,
					                             entity.getIndex(), property.first);
					JSValue setter = newAccessor(ctx, js_stats_set, 1, entity.getPlayer(), property.second,
					                             entity.getIndex(), property.first);
					// Objects not yet attached to a parent are freed one by one; whatever was
					// finished earlier hangs on one of them and goes with it.
					if (atom == JS_ATOM_NULL || JS_IsException(getter) || JS_IsException(setter))
					{
						ASSERT(atom != JS_ATOM_NULL, "Failed to create atom: %s", property.first.c_str());
						JS_FreeAtom(ctx, atom);
						JS_FreeValue(ctx, getter);
						JS_FreeValue(ctx, setter);
						JS_FreeValue(ctx, entityObj);
						JS_FreeValue(ctx, classObj);
						JS_FreeValue(ctx, playerObj);
						JS_FreeValue(ctx, result);
						return JS_EXCEPTION;
					}
					// Takes over getter and setter but not the atom, which is freed separately.
					JS_DefinePropertyGetSet(ctx, entityObj, atom, getter, setter,
					                        JS_PROP_ENUMERABLE | JS_PROP_CONFIGURABLE);
					JS_FreeAtom(ctx, atom);
				}
				// Ownership moves to the parent at each level, so entityObj must not be freed
				// after this.
				JS_DefinePropertyValueStr(ctx, classObj, statsName.c_str(), entityObj, JS_PROP_ENUMERABLE);
			}
			JS_DefinePropertyValueStr(ctx, playerObj, entityClass.first.c_str(), classObj, JS_PROP_ENUMERABLE);
		}
		JS_DefinePropertyValueUint32(ctx, result, static_cast<uint32_t>(player), playerObj, JS_PROP_ENUMERABLE);
	}
	return result;
}
