// The script sandbox of the QuickJS backend (internal to the script engine): features refused before a script
// runs, run-time compilation locked outside campaigns, native work charged to the run budget, and teardown.
#pragma once

#include <quickjs/quickjs.h>

#include <string>

// Why the script text cannot run here, or empty: async functions and generators and import() are refused.
std::string refusedScriptFeature(const char *text, size_t length);
// `Function(...)` and the generator function constructor throw instead of compiling code.
void lockRunTimeCompilation(JSContext *ctx);
// Replaces the built-in methods whose one call can walk a whole text or array with ones that charge the walk
// to the calling script's run budget first.
void chargeNativeWork(JSContext *ctx);
// Charges native work to the instance of the context; false (with an uncatchable exception pending) when the
// run budget is spent.
bool chargeScriptWork(JSContext *ctx, double steps);
// The engine's allocation functions, charging each allocation to the instance given as the runtime's opaque.
extern const JSMallocFunctions chargedMallocFunctions;
// Frees the runtime; when objects outlived their context, reports them and keeps the runtime instead of
// letting the engine abort. True when the runtime was freed.
bool freeRuntimeReportingLeaks(JSRuntime *rt);
void QJSRuntimeFree_LeakHandler_Error(const char *description);
