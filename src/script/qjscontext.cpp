// The execution context of API calls from QuickJS scripts.
#include "script/qjscontext.h"

#include "script/qjsinstance.h"

#include "lib/framework/debug.h"

void quickjs_execution_context::reportScriptError(const char *condition, int line, const char *function) const
{
	JS_ThrowReferenceError(ctx, "%s failed in %s at line %d", condition, function, line);
}

vxapi::scripting_instance *quickjs_execution_context::ownerInstance() const
{
	return instanceForContext(ctx);
}

std::function<void(int)> quickjs_execution_context::getNamedScriptCallback(const std::string &func) const
{
	// The callback is kept by the interface (a reticule button) past the script's end; it calls only a script that
	// still runs.
	const uint64_t serial = instanceForContext(ctx)->serial();
	return [serial, func](int value)
	{
		quickjs_scripting_instance *instance = instanceForSerial(serial);
		if (instance == nullptr)
		{
			debug(LOG_SCRIPT, "Not calling %s: the script that asked for it has ended", func.c_str());
			return;
		}
		std::vector<JSValue> args{JS_NewInt32(instance->context(), value)};
		JS_FreeValue(instance->context(), callFunction(instance->context(), func, args));
	};
}

void quickjs_execution_context::doNotSaveGlobal(const std::string &global) const
{
	instanceForContext(ctx)->addDoNotSaveGlobal(global);
}
