// The context of one API call from a QuickJS script (internal to the script engine).
#pragma once

#include "script/api/scriptinginstance.h"

#include <quickjs/quickjs.h>

class quickjs_execution_context : public vxapi::execution_context
{
public:
	explicit quickjs_execution_context(JSContext *ctx) : ctx(ctx) {}
	~quickjs_execution_context() override = default;

	void reportScriptError(const char *condition, int line, const char *function) const override;
	vxapi::scripting_instance *ownerInstance() const override;
	std::function<void(int)> getNamedScriptCallback(const std::string &func) const override;
	void doNotSaveGlobal(const std::string &global) const override;

private:
	JSContext *ctx;
};
