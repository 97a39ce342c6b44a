// The ten functions every script has before its API: timers and queued calls, profiling, includes,
// namespaces and call-stack inspection.
#include "script/qjsinstance.h"
#include "script/qjssandbox.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "src/objects/baseobject.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <unordered_set>
#include <vector>

namespace
{
// The count is taken per script instance, over repeating timers and queued calls together.
// scheduleTimer refuses a new entry once this many are pending.
constexpr size_t SCRIPT_MAX_TIMERS = 4096;

// A failed check: the message on the error part, a reference error naming the native raised, and null so the
// script goes on.
#define BUILTIN_CHECK_IN(native, expr, ...)                                                                            \
	do                                                                                                                 \
	{                                                                                                                  \
		if (!(expr))                                                                                                   \
		{                                                                                                              \
			debug(LOG_ERROR, __VA_ARGS__);                                                                             \
			JS_ThrowReferenceError(ctx, "%s failed in %s at line %d", #expr, native, __LINE__);                        \
			return JS_NULL;                                                                                            \
		}                                                                                                              \
	} while (0)
// For natives whose own C++ name suits the message. scheduleTimer passes a name to
// BUILTIN_CHECK_IN instead, because __func__ there would name the shared helper and not
// js_setTimer or js_queue.
#define BUILTIN_CHECK(expr, ...) BUILTIN_CHECK_IN(__func__, expr, __VA_ARGS__)

bool strEndsWith(const std::string &text, const char *suffix)
{
	// The size test must come first: for a text shorter than the suffix, the unsigned subtraction
	// would wrap to a huge offset and compare would throw. With "a.js" and ".js" the comparison
	// starts at offset 1.
	const std::string end(suffix);
	return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A global of the calling script, released when it goes out of scope.
class GlobalValue
{
public:
	// The property read hands over a reference of its own, which the destructor gives back. A name
	// the global object lacks gives undefined, so callers must test what they get.
	GlobalValue(JSContext *ctx, const std::string &name)
	    : ctx(ctx), value(JS_GetPropertyStr(ctx, instanceForContext(ctx)->globalObject(), name.c_str()))
	{
	}
	~GlobalValue() { JS_FreeValue(ctx, value); }
	// A copy would hold the same single reference and release it a second time.
	GlobalValue(const GlobalValue &) = delete;
	GlobalValue &operator=(const GlobalValue &) = delete;
	// The converted value is only borrowed. It must not be freed by the user or kept beyond this
	// object's scope.
	operator JSValueConst() const { return value; }

private:
	JSContext *ctx;
	JSValue value;
};

int scriptPlayer(JSContext *ctx)
{
	// Read from the script's global object at each call, not cached, so a timer belongs to
	// whatever "me" holds when it is set or removed.
	return JSValueToInt32(ctx, instanceForContext(ctx)->globalObject(), "me");
}

void SetQuickJSTimer(JSContext *ctx, int player, const std::string &funcName, int ms, const std::string &stringArg,
                     const BASE_OBJECT *psObj, timerType type)
{
	// The callable holds the function's name and not a function object, so the function is looked
	// up when the timer fires. The same name is stored with the timer, and removeTimer uses it to
	// find the entry.
	scripting_engine::instance().setTimer(instanceForContext(ctx), makeQuickJSTimerCallable(ctx, funcName), player, ms,
	                                      funcName, psObj, type,
	                                      std::make_unique<quickjs_timer_additionaldata>(stringArg));
}

// The third argument of setTimer and queue: a string argument, or an object the timer is bound to.
void readTimerTarget(JSContext *ctx, int argc, JSValueConst *argv, int player, std::string &stringArg,
                     BASE_OBJECT *&psObj)
{
	// Any count but exactly three leaves both outputs as the caller set them: an empty string and
	// a null object, which means a call without arguments.
	if (argc != 3)
	{
		return;
	}
	if (JS_IsString(argv[2]))
	{
		stringArg = QuickJS_ToStdString(ctx, argv[2]);
		return;
	}
	// Anything that is not a string is treated as a game object and identified by its id and type
	// properties. The timer stores the object found from these, not the script value, so the
	// argument is converted afresh when the timer fires.
	const int id = JSValueToInt32(ctx, argv[2], "id");
	const int type = JSValueToInt32(ctx, argv[2], "type");
	psObj = objectFromTypeAndId(type, id, player);
}

// setTimer and queue: the function's name, an interval (optional for queue) and an optional argument or object.
JSValue scheduleTimer(JSContext *ctx, int argc, JSValueConst *argv, timerType kind)
{
	const bool repeating = kind == TIMER_KIND_REPEATING;
	const char *const native = repeating ? "js_setTimer" : "js_queue";
	if (repeating)
	{
		BUILTIN_CHECK_IN(native, argc >= 2, "Must have at least two parameters");
		BUILTIN_CHECK_IN(native, JS_IsString(argv[0]), "Timer functions must be quoted");
	}
	else
	{
		BUILTIN_CHECK_IN(native, argc >= 1, "Must have at least one parameter");
		BUILTIN_CHECK_IN(native, JS_IsString(argv[0]), "Queued functions must be quoted");
	}
	const std::string funcName = QuickJS_ToStdString(ctx, argv[0]);
	// queue may omit the interval and then passes 0. An interval that cannot be converted to a
	// number also ends as 0.
	int32_t ms = 0;
	if (argc >= 2 && JS_ToInt32(ctx, &ms, argv[1]) != 0)
	{
		ASSERT(false, "Failed");
		ms = 0;
	}
	const int player = scriptPlayer(ctx);
	{
		// The inner scope releases the function as soon as it is checked, since only its name is
		// kept. The lookup reads a property of the global object, so a function bound with let or
		// const at the top level does not count as found.
		const GlobalValue funcObj(ctx, funcName);
		BUILTIN_CHECK_IN(native, JS_IsFunction(ctx, funcObj), "No such function: %s", funcName.c_str());
	}
	// A call that queues two more of itself would otherwise double without end.
	const size_t pending = scripting_engine::instance().timerCount(instanceForContext(ctx));
	// With 4095 entries pending one more is accepted, and with 4096 the call is refused. The test
	// stands before the timer is created, so a refused call leaves the pending set unchanged.
	BUILTIN_CHECK_IN(native, pending < SCRIPT_MAX_TIMERS, "Too many timers and queued calls: %zu", pending);
	std::string stringArg;
	BASE_OBJECT *psObj = nullptr;
	readTimerTarget(ctx, argc, argv, player, stringArg, psObj);
	SetQuickJSTimer(ctx, player, funcName, ms, stringArg, psObj, kind);
	return JS_TRUE;
}

JSValue js_setTimer(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	return scheduleTimer(ctx, argc, argv, TIMER_KIND_REPEATING);
}

JSValue js_queue(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	return scheduleTimer(ctx, argc, argv, TIMER_KIND_ONCE);
}

JSValue js_removeTimer(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	BUILTIN_CHECK(argc == 1, "Must have one parameter");
	BUILTIN_CHECK(JS_IsString(argv[0]), "Timer functions must be quoted");
	const std::string funcName = QuickJS_ToStdString(ctx, argv[0]);
	const int player = scriptPlayer(ctx);
	// Entries are matched by instance, name and player together. Finding none is logged and
	// answered with false, without raising a script error.
	if (!scripting_engine::instance().removeTimersByName(instanceForContext(ctx), funcName, player))
	{
		debug(LOG_ERROR, "Did not find timer %s to remove", funcName.c_str());
		return JS_FALSE;
	}
	return JS_TRUE;
}

JSValue js_profile(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	BUILTIN_CHECK(argc >= 1, "Must have at least one parameter");
	BUILTIN_CHECK(JS_IsString(argv[0]), "Profiled functions must be quoted");
	const std::string funcName = QuickJS_ToStdString(ctx, argv[0]);
	// The values are copied without taking references: they stay owned by the caller of this
	// native and must not be freed here. The check for at least one argument keeps argv + 1 within
	// range; with only the name given, the vector is empty.
	std::vector<JSValue> args(argv + 1, argv + argc);
	return callFunction(ctx, funcName, args);
}

JSValue js_include(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	BUILTIN_CHECK(argc == 1, "Must specify a file to include");
	const std::string filePath = QuickJS_ToStdString(ctx, argv[0]);
	BUILTIN_CHECK(strEndsWith(filePath, ".js"), "Include file must end in .js");
	quickjs_scripting_instance *instance = instanceForContext(ctx);
	std::string loadedFilePath;
	std::vector<char> bytes;
	// On success loadedFilePath holds the path that is compiled into the script. Stack frames and
	// a function's fileName then show that path, and the caller search compares the two.
	if (!instance->loadFileForInclude(filePath, loadedFilePath, bytes, vxapi::scripting_instance::All))
	{
		debug(LOG_ERROR, "Failed to read include file \"%s\"", filePath.c_str());
		JS_ThrowReferenceError(ctx, "Failed to read include file \"%s\"", filePath.c_str());
		return JS_FALSE;
	}
	// QuickJS's parser needs a zero byte just after the text but not counted in its length. A file
	// of 10 bytes becomes a buffer of 11 and is passed with length 10; an empty file still gives a
	// valid pointer.
	bytes.push_back('\0');
	std::string error;
	JSValue compiled = compileScript(ctx, bytes.data(), bytes.size() - 1, loadedFilePath.c_str(), error);
	if (JS_IsException(compiled))
	{
		debug(LOG_ERROR, "Syntax error in include file %s: %s", loadedFilePath.c_str(), error.c_str());
		return JS_FALSE;
	}
	// JS_EvalFunction takes over the compiled value, whether the run succeeds or throws, so it
	// must not be freed here.
	JSValue result = JS_EvalFunction(ctx, compiled);
	if (JS_IsException(result))
	{
		const std::string error = QuickJS_GetExceptionString(ctx);
		debug(LOG_ERROR, "Uncaught exception in include file %s: %s", loadedFilePath.c_str(), error.c_str());
		return JS_FALSE;
	}
	JS_FreeValue(ctx, result);
	debug(LOG_SCRIPT, "Included new script file %s", loadedFilePath.c_str());
	return JS_TRUE;
}

JSValue js_includeJSON(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	BUILTIN_CHECK(argc >= 1, "Must specify a file to include");
	const std::string filePath = QuickJS_ToStdString(ctx, argv[0]);
	BUILTIN_CHECK(strEndsWith(filePath, ".json"), "Include file must end in .json");
	// Only a real boolean true silences the error. A 1 or a non-empty string in second place
	// leaves the call loud.
	const bool quiet = argc >= 2 && JS_IsBool(argv[1]) && JS_ToBool(ctx, argv[1]) > 0;
	quickjs_scripting_instance *instance = instanceForContext(ctx);
	std::string loadedFilePath;
	std::vector<char> bytes;
	// Searches with ScriptPath, where js_include uses All, so the same name need not resolve alike
	// in the two functions.
	if (!instance->loadFileForInclude(filePath, loadedFilePath, bytes, vxapi::scripting_instance::ScriptPath))
	{
		debug(quiet ? LOG_SCRIPT : LOG_ERROR, "Failed to read include file \"%s\"", filePath.c_str());
		if (!quiet)
		{
			JS_ThrowReferenceError(ctx, "Failed to read include file \"%s\"", filePath.c_str());
		}
		return JS_FALSE;
	}
	bytes.push_back('\0');
	// The parsed value goes to the script as it is. Malformed text gives JS_EXCEPTION, which is
	// passed on and so raises the parse error in the calling script.
	JSValue result = JS_ParseJSON(ctx, bytes.data(), bytes.size() - 1, loadedFilePath.c_str());
	debug(LOG_SCRIPT, "Included new JSON file %s", loadedFilePath.c_str());
	return result;
}

JSValue js_namespace(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv)
{
	BUILTIN_CHECK(argc == 1, "Must have one parameter");
	BUILTIN_CHECK(JS_IsString(argv[0]), "Must provide a string namespace prefix");
	instanceForContext(ctx)->addNamespacePrefix(QuickJS_ToStdString(ctx, argv[0]));
	return JS_TRUE;
}

// One frame of the engine's backtrace text: "    at NAME (LOCATION)".
struct Frame
{
	std::string name;
	std::string location; // "native", or "file:line[:column]", or empty
};

std::vector<Frame> currentFrames(JSContext *ctx)
{
	// The frames run from the innermost outwards. When a native calls this, index 0 is that
	// native, index 1 the script function that called it, and index 2 the caller of that function,
	// which is why the debug functions below look at index 2.
	std::vector<Frame> frames;
	// The Error constructor records the call stack below itself.
	JSValue constructor = JS_GetPropertyStr(ctx, instanceForContext(ctx)->globalObject(), "Error");
	JSValue error = JS_CallConstructor(ctx, constructor, 0, nullptr);
	JS_FreeValue(ctx, constructor);
	if (JS_IsException(error))
	{
		// JS_GetException takes the pending error out of the engine, and freeing it drops it.
		// Callers see an empty list, which they handle like a stack that is too short.
		JS_FreeValue(ctx, JS_GetException(ctx));
		return frames;
	}
	const std::string stack = JSValueToStdString(ctx, error, "stack");
	JS_FreeValue(ctx, error);
	std::istringstream lines(stack);
	std::string line;
	while (std::getline(lines, line))
	{
		// For "    at foo (a.js:12:5)" the marker is at 4 and " (" at 10, so the name is the 3
		// characters from 7, "foo", and the location is the text between the brackets,
		// "a.js:12:5". Lines without the marker are skipped.
		const size_t at = line.find("at ");
		if (at == std::string::npos)
		{
			continue;
		}
		Frame frame;
		const size_t open = line.find(" (", at);
		if (open == std::string::npos)
		{
			frame.name = line.substr(at + 3);
		}
		else
		{
			frame.name = line.substr(at + 3, open - at - 3);
			// Searched from the end, so a file name that holds ')' stays whole. If no bracket
			// closes the line, the rest of it is taken.
			const size_t close = line.rfind(')');
			frame.location = line.substr(open + 2, close == std::string::npos ? std::string::npos : close - open - 2);
		}
		frames.push_back(frame);
	}
	return frames;
}

std::string frameName(const Frame &frame)
{
	// Unnamed functions and top-level code share one label. runsFrame puts both names through
	// here, so a function whose name is empty matches a frame the engine shows as "<anonymous>".
	if (frame.name.empty() || frame.name == "<eval>")
	{
		return "<anonymous>";
	}
	return frame.name;
}

// Where a frame stands: "file:line" or "file:line:column" split (file names may hold ':' themselves); line 0
// when the text gives none.
struct FrameLocation
{
	std::string file;
	int line = 0;
};

FrameLocation frameLocation(const Frame &frame)
{
	FrameLocation where{frame.location, 0};
	std::vector<int> numbers;
	for (int part = 0; part < 2; ++part)
	{
		const size_t colon = where.file.rfind(':');
		// A suffix counts as a number only if it is one to nine digits. The length compared with
		// 10 includes the colon, so ten digits or more are refused and std::stoi cannot overflow
		// an int.
		if (colon == std::string::npos || colon + 1 == where.file.size() ||
		    where.file.find_first_not_of("0123456789", colon + 1) != std::string::npos ||
		    where.file.size() - colon > 10)
		{
			break;
		}
		// Inserted at the front because the numbers are read from right to left. The first element
		// is then the line, whether or not a column followed it.
		numbers.insert(numbers.begin(), std::stoi(where.file.substr(colon + 1)));
		where.file.resize(colon);
	}
	if (!numbers.empty())
	{
		where.line = numbers.front();
	}
	return where;
}

// A property's text, or nothing when reading or converting it throws (the error is dropped).
std::optional<std::string> propertyText(JSContext *ctx, JSValueConst object, const char *name)
{
	// This can run script code if the property is a getter, so a throw is an expected outcome. It
	// must be cleared here, or the error would stay pending in the engine after the search has
	// moved on.
	JSValue value = JS_GetPropertyStr(ctx, object, name);
	if (JS_IsException(value))
	{
		JS_FreeValue(ctx, JS_GetException(ctx));
		return std::nullopt;
	}
	size_t length = 0;
	const char *text = JS_ToCStringLen(ctx, &length, value);
	JS_FreeValue(ctx, value);
	if (!text)
	{
		JS_FreeValue(ctx, JS_GetException(ctx));
		return std::nullopt;
	}
	// Built with the explicit length, so text with embedded zero bytes is kept whole. The copy
	// must be made before the engine's string is released.
	std::string result(text, length);
	JS_FreeCString(ctx, text);
	return result;
}

// Whether a script function is the one a frame runs: its name as the stack text gives it, compiled in the frame's
// file, and the frame's line within its source.
bool runsFrame(JSContext *ctx, JSValueConst func, const Frame &frame, const FrameLocation &where)
{
	if (!JS_IsFunction(ctx, func))
	{
		return false;
	}
	const std::optional<std::string> name = propertyText(ctx, func, "name");
	// A property that could not be read is an empty optional, which differs from any file name and
	// so rules the function out. These cheap tests come before the conversion of the whole source
	// to text below.
	if (!name || frameName({*name, ""}) != frameName(frame) || propertyText(ctx, func, "fileName") != where.file)
	{
		return false;
	}
	JSValue first = JS_GetPropertyStr(ctx, func, "lineNumber");
	int32_t firstLine = 0;
	const bool haveLine = !JS_IsException(first) && JS_ToInt32(ctx, &firstLine, first) == 0 && firstLine > 0;
	if (JS_IsException(first))
	{
		JS_FreeValue(ctx, JS_GetException(ctx));
	}
	JS_FreeValue(ctx, first);
	if (!haveLine || where.line < firstLine)
	{
		return false;
	}
	JSValue text = JS_ToString(ctx, func);
	if (JS_IsException(text))
	{
		JS_FreeValue(ctx, JS_GetException(ctx));
		return false;
	}
	const std::string source = QuickJS_ToStdString(ctx, text);
	JS_FreeValue(ctx, text);
	const int64_t lastLine = firstLine + std::count(source.begin(), source.end(), '\n');
	return where.line <= lastLine;
}

bool isIdentifier(const std::string &name)
{
	// The name is about to be evaluated as source text, so only a plain identifier may pass.
	// "<anonymous>" or a method name with spaces would be parsed as an expression; such frames are
	// left to the object search.
	if (name.empty() || name.size() > 256 || std::isdigit(static_cast<unsigned char>(name[0])))
	{
		return false;
	}
	return std::all_of(name.begin(), name.end(),
	                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; });
}

// The function object a frame runs, or undefined. The engine hands native code a frame's name and place but not its
// function, so the function is looked for where a script can reach it: the binding of that name in the global
// scope (a global function, also a let, const or class one), then every object reachable from the global object
// (methods, functions held by objects and arrays, prototypes), the one whose source holds the frame's line.
constexpr size_t MAX_OBJECTS_SEARCHED = 65536;
// Charged to the script's work budget for each object taken from the search queue, so a search
// through 1000 objects costs 64000 steps.
constexpr double STEPS_PER_OBJECT_SEARCHED = 64;

JSValue frameFunction(JSContext *ctx, const Frame &frame, bool &interrupted)
{
	// A function that is returned carries a reference the caller must release or pass on.
	// Undefined with interrupted set means the search was cut short; undefined without it means
	// that nothing matched.
	interrupted = false;
	const FrameLocation where = frameLocation(frame);
	// Native frames and frames without a location have no line to compare, so no candidate could
	// be confirmed.
	if (where.line <= 0)
	{
		return JS_UNDEFINED;
	}
	if (isIdentifier(frame.name))
	{
		// Evaluating the bare name also reaches let, const and class bindings, which are not
		// properties of the global object. The result is only a candidate: another function may
		// now hold that name, so runsFrame must confirm it.
		JSValue named = JS_Eval(ctx, frame.name.c_str(), frame.name.size(), "<caller>", JS_EVAL_TYPE_GLOBAL);
		if (JS_IsException(named))
		{
			JS_FreeValue(ctx, JS_GetException(ctx));
		}
		else if (runsFrame(ctx, named, frame, where))
		{
			return named;
		}
		JS_FreeValue(ctx, named);
	}
	JSValue found = JS_UNDEFINED;
	// Serves as both the queue and the owner of every object in it. The held references keep the
	// queued objects alive, so their addresses in seen cannot be reused while the search runs.
	std::vector<JSValue> pending{JS_DupValue(ctx, instanceForContext(ctx)->globalObject())};
	std::unordered_set<void *> seen{JS_VALUE_GET_PTR(pending.front())};
	// Takes over the reference it is given on every path: it releases the value, keeps it as the
	// result, or queues it. Callers must not free what they pass in.
	const auto consider = [&](JSValue value)
	{
		// The order of the tests matters. Only an object has a pointer to look up, so that test
		// comes first, and the insertion both marks the object and reveals a repeat, which stops
		// cycles such as a prototype and its constructor pointing at each other.
		if (!JS_IsObject(value) || !JS_IsUndefined(found) || !seen.insert(JS_VALUE_GET_PTR(value)).second ||
		    seen.size() > MAX_OBJECTS_SEARCHED)
		{
			JS_FreeValue(ctx, value);
			return;
		}
		if (runsFrame(ctx, value, frame, where))
		{
			found = value;
			return;
		}
		pending.push_back(value);
	};
	// Goes by index because consider appends to the vector during the loop, which may move its
	// storage and would invalidate iterators. Objects are visited in the order found, so those
	// nearest the global object come first.
	for (size_t next = 0; next < pending.size() && JS_IsUndefined(found); ++next)
	{
		// On refusal the loop is left with break and not return, so the references still queued
		// are released below.
		if (!chargeScriptWork(ctx, STEPS_PER_OBJECT_SEARCHED))
		{
			interrupted = true;
			break;
		}
		// Copied out of the vector, not bound by reference, since the vector may be reallocated
		// while the properties are being read.
		JSValueConst object = pending[next];
		consider(JS_GetPrototype(ctx, object));
		// Descriptors, not values: the search runs no getter.
		QuickJS_EnumerateObjectProperties(
		    ctx, object,
		    [&](const char *, JSAtom atom)
		    {
			    JSPropertyDescriptor descriptor;
			    const int own = JS_GetOwnProperty(ctx, &descriptor, object, atom);
			    // A negative result is an error to clear, and zero means the property is absent.
			    // In both cases the descriptor was not filled in and must not be read.
			    if (own < 0)
			    {
				    JS_FreeValue(ctx, JS_GetException(ctx));
			    }
			    if (own <= 0)
			    {
				    return;
			    }
			    // Each filled field is an owned reference, and consider disposes of all three. A
			    // data property has undefined accessors and an accessor property has an undefined
			    // value; consider drops those as non-objects.
			    consider(descriptor.value);
			    consider(descriptor.getter);
			    consider(descriptor.setter);
		    },
		    false);
	}
	for (JSValue value : pending)
	{
		// Releases the global object's extra reference along with the rest. The match was never
		// queued, so the reference being returned survives this loop.
		JS_FreeValue(ctx, value);
	}
	return found;
}

JSValue js_debugGetCallerFuncObject(JSContext *ctx, JSValueConst, int, JSValueConst *)
{
	const std::vector<Frame> frames = currentFrames(ctx);
	if (frames.size() >= 3)
	{
		bool interrupted = false;
		JSValue func = frameFunction(ctx, frames[2], interrupted);
		if (!JS_IsUndefined(func))
		{
			return func;
		}
		if (interrupted)
		{
			return JS_EXCEPTION; // the search ran past the script's budget
		}
		// A caller that no value reachable from the global object holds (a closure kept only by another
		// closure) cannot be found: the script engine gives native code a frame's name, file and line, never its
		// function.
		VX_NOT_BUILT_YET("debugGetCallerFuncObject for a caller held by no global value (the script engine "
		                 "gives native code no frame's function object)");
	}
	return JS_ThrowInternalError(ctx, "Unable to get caller function object");
}

JSValue js_debugGetCallerFuncName(JSContext *ctx, JSValueConst, int, JSValueConst *)
{
	const std::vector<Frame> frames = currentFrames(ctx);
	// A function called straight from top-level code has that code as its third frame. A call made
	// from the top level itself has only two frames and so no caller to name.
	if (frames.size() < 3)
	{
		return JS_NewString(ctx, "<unknown>");
	}
	return JS_NewString(ctx, frameName(frames[2]).c_str());
}

JSValue js_debugGetBacktrace(JSContext *ctx, JSValueConst, int, JSValueConst *)
{
	const std::vector<Frame> frames = currentFrames(ctx);
	JSValue result = JS_NewArray(ctx);
	// The list includes this native itself as entry 0, and id equals the array index.
	for (uint32_t i = 0; i < frames.size(); ++i)
	{
		JSValue entry = JS_NewObject(ctx);
		JS_DefinePropertyValueStr(ctx, entry, "id", JS_NewUint32(ctx, i), JS_PROP_C_W_E);
		const Frame &frame = frames[i];
		// Native frames and frames without a location get a fixed label in place of their name,
		// and neither carries filename or line.
		if (frame.location == "native")
		{
			JS_DefinePropertyValueStr(ctx, entry, "name", JS_NewString(ctx, "(native)"), JS_PROP_C_W_E);
		}
		else if (frame.location.empty())
		{
			JS_DefinePropertyValueStr(ctx, entry, "name", JS_NewString(ctx, "(missing)"), JS_PROP_C_W_E);
		}
		else
		{
			JS_DefinePropertyValueStr(ctx, entry, "name", JS_NewString(ctx, frameName(frame).c_str()), JS_PROP_C_W_E);
			const FrameLocation where = frameLocation(frame);
			JS_DefinePropertyValueStr(ctx, entry, "filename", JS_NewString(ctx, where.file.c_str()), JS_PROP_C_W_E);
			// The line property is left out when unknown, so a script can test for its presence
			// and need not treat 0 as special.
			if (where.line > 0)
			{
				JS_DefinePropertyValueStr(ctx, entry, "line", JS_NewInt32(ctx, where.line), JS_PROP_C_W_E);
			}
		}
		// Defining a property takes over the value passed in, so neither the entry nor the strings
		// and numbers above are freed here.
		JS_DefinePropertyValueUint32(ctx, result, i, entry, JS_PROP_C_W_E);
	}
	return result;
}
} // namespace

namespace
{
// The engine's table macro uses C designated initialisers; this is the same entry built in C++.
JSCFunctionListEntry builtin(const char *name, uint8_t length, JSCFunction *func)
{
	// Zeroes the fields not set below, such as the magic number.
	JSCFunctionListEntry entry{};
	entry.name = name;
	// Without the enumerable flag these functions do not show up when a script loops over its
	// global object, though it can still replace or delete them.
	entry.prop_flags = JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE;
	entry.def_type = JS_DEF_CFUNC;
	// This is the length a script reads from the function. It does not enforce a number of
	// arguments, so the natives check argc themselves.
	entry.u.func.length = length;
	entry.u.func.cproto = JS_CFUNC_generic;
	entry.u.func.cfunc.generic = func;
	return entry;
}
} // namespace

// The entries hold plain pointers to their names, so the names must outlive the table; string
// literals do.
const JSCFunctionListEntry builtinFunctionList[] = {
    builtin("setTimer", 2, js_setTimer),
    builtin("queue", 1, js_queue),
    builtin("removeTimer", 1, js_removeTimer),
    builtin("profile", 1, js_profile),
    builtin("include", 1, js_include),
    builtin("includeJSON", 1, js_includeJSON),
    builtin("namespace", 1, js_namespace),
    builtin("debugGetCallerFuncObject", 0, js_debugGetCallerFuncObject),
    builtin("debugGetCallerFuncName", 0, js_debugGetCallerFuncName),
    builtin("debugGetBacktrace", 0, js_debugGetBacktrace),
};
const int builtinFunctionCount = sizeof(builtinFunctionList) / sizeof(builtinFunctionList[0]);

TimerFunc makeQuickJSTimerCallable(JSContext *ctx, const std::string &funcName)
{
	// The name is copied but the context is captured as a bare pointer, so the callable must not
	// be run after its context has been freed.
	return [ctx, funcName](uint64_t, BASE_OBJECT *psObj, timerAdditionalData *additionalData)
	{
		std::vector<JSValue> args;
		// A bound object takes precedence over a string. An empty string counts as no argument, so
		// the function is then called with none; it never receives more than one.
		if (psObj)
		{
			args.push_back(convMax(psObj, ctx));
		}
		else if (auto *data = dynamic_cast<quickjs_timer_additionaldata *>(additionalData);
		         data && !data->stringArg.empty())
		{
			args.push_back(JS_NewStringLen(ctx, data->stringArg.data(), data->stringArg.size()));
		}
		// The object's conversion to a script value can throw. The error is read and logged here
		// and the call is skipped, so the function never receives an exception marker as its
		// argument.
		if (!args.empty() && JS_IsException(args.front()))
		{
			const std::string error = QuickJS_GetExceptionString(ctx);
			debug(LOG_ERROR, "Timer %s not called: could not convert its object: %s", funcName.c_str(), error.c_str());
			return;
		}
		// The return value is of no use to a timer and is released at once. The arguments remain
		// owned here and are freed only after the call has finished with them.
		JS_FreeValue(ctx, callFunction(ctx, funcName, args));
		for (JSValue &arg : args)
		{
			JS_FreeValue(ctx, arg);
		}
	};
}
