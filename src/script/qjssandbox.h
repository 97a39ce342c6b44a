// The script sandbox of the QuickJS backend (internal to the script engine): features refused before a script
// runs, run-time compilation locked outside campaigns, native work charged to the run budget, and teardown.
#pragma once

#include <quickjs/quickjs.h>

#include <string>

// Compiles the text (NUL after `length` bytes) as a classic script without running it. A text that uses what no
// script may here, an async function, arrow, method or generator (and so `await`) or import(), is refused as one
// that does not compile is: the result is JS_EXCEPTION and `error` says why.
JSValue compileScript(JSContext *ctx, const char *text, size_t length, const char *fileName, std::string &error);
// For a text that compiles: why it cannot run here, or empty.
std::string refusedScriptFeature(JSContext *ctx, const char *text, size_t length, const char *fileName);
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
