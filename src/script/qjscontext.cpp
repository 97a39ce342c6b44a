// The execution context of API calls from QuickJS scripts.
#include "script/qjscontext.h"

#include "script/qjsinstance.h"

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
	JSContext *context = ctx;
	return [context, func](int value)
	{
		std::vector<JSValue> args{JS_NewInt32(context, value)};
		JS_FreeValue(context, callFunction(context, func, args));
	};
}

void quickjs_execution_context::doNotSaveGlobal(const std::string &global) const
{
	instanceForContext(ctx)->addDoNotSaveGlobal(global);
}
