// What keeps a script inside its sandbox beyond the engine's own limits: language features refused before a
// script runs, run-time compilation locked outside campaigns, native work charged to the run budget, and a
// teardown that reports objects a script left alive instead of letting the engine abort.
#include "script/qjssandbox.h"

#include "script/qjsblocks.h"
#include "script/qjsinstance.h"

#include "lib/framework/debug.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
// ---------------------------------------------------------------------------------------------------------------
// Async functions and import(), decided by the engine itself. A script that compiles is compiled once more with
// one change that leaves every other script compiling and makes that use a syntax error: the script uses it
// exactly when the changed text does not compile.
//
// `async` is a plain name wherever it does not begin an async function, arrow or method (and `await` is a keyword
// only inside those). Every spelling of it, escaped or not, in names, texts, comments and regular expressions
// alike, becomes one name the script never spells: the first letter as it was written, a letter the script holds
// nowhere, the last letter as it was written. That renames consistently and keeps different names apart, so the
// only change to what compiles is that a modifier is now a name followed on its line by `function`, another
// name, an arrow's parameters or a method, which never compiles. The first and last letters keep their spelling
// because a regular expression can read them apart from the word: as the end of a class range, or "\u{61}",
// which without the u flag is a "u" repeated.
//
// `import` in a classic script is a keyword only as import(...): the engine refuses the static forms and
// import.meta itself. Each whole word "import" is spelt "i\u006dport": the same name of a property, a method or a
// class member, the same text and the same pattern letter by letter (a class range ending in its "i" stays
// one), but a keyword spelt with an escape never compiles in code. A private name (#import) and a regular
// expression's group name (<import>) keep the word: neither can be the keyword.

bool isAsciiNamePart(unsigned char c)
{
	return std::isalnum(c) || c == '_' || c == '$' || c == '\\';
}

// The length of the UTF-8 sequence at `p` if it is a space or line break outside ASCII (U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF), otherwise 0.
size_t unicodeSpaceAt(const char *p, const char *end)
{
	const auto byte = [&](size_t n) { return p + n < end ? static_cast<unsigned char>(p[n]) : 0u; };
	if (byte(0) == 0xC2 && byte(1) == 0xA0)
	{
		return 2;
	}
	const unsigned c = byte(0) << 16 | byte(1) << 8 | byte(2);
	const bool space = c == 0xE19A80 || (c >= 0xE28080 && c <= 0xE2808A) || c == 0xE280A8 || c == 0xE280A9 ||
	                   c == 0xE280AF || c == 0xE2819F || c == 0xE38080 || c == 0xEFBBBF;
	return space ? 3 : 0;
}

int hexValue(char c)
{
	return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// A "\uXXXX" or "\u{X...}" escape at `p`, or nullopt: its value and its length. `p` is at the backslash.
struct Escape
{
	uint32_t value;
	size_t length;
};
std::optional<Escape> unicodeEscapeAt(const char *p, const char *end)
{
	if (end - p < 3 || p[0] != '\\' || p[1] != 'u')
	{
		return std::nullopt;
	}
	uint32_t value = 0;
	if (p[2] != '{')
	{
		if (end - p < 6)
		{
			return std::nullopt;
		}
		for (int i = 2; i < 6; ++i)
		{
			const int digit = hexValue(p[i]);
			if (digit < 0)
			{
				return std::nullopt;
			}
			value = value << 4 | uint32_t(digit);
		}
		return Escape{value, 6};
	}
	const char *q = p + 3;
	for (; q < end && hexValue(*q) >= 0; ++q)
	{
		value = std::min<uint32_t>(value << 4 | uint32_t(hexValue(*q)), 0x110000);
	}
	if (q == p + 3 || q >= end || *q != '}')
	{
		return std::nullopt;
	}
	return Escape{value, size_t(q + 1 - p)};
}

// The length of the spelling of `letter` at `p`: the letter itself or an escape of it whose backslash is not
// itself escaped; 0 when neither.
size_t letterAt(const char *text, const char *p, const char *end, char letter)
{
	if (p >= end)
	{
		return 0;
	}
	if (*p == letter)
	{
		return 1;
	}
	const std::optional<Escape> escape = unicodeEscapeAt(p, end);
	if (!escape || escape->value != uint32_t(letter))
	{
		return 0;
	}
	size_t backslashes = 0;
	for (const char *q = p; q > text && q[-1] == '\\'; --q)
	{
		++backslashes;
	}
	return backslashes % 2 == 0 ? escape->length : 0;
}

// A letter (U+3400 to U+4DBF, U+4E00 to U+9FFF or U+AC00 to U+D7A3) that the text holds nowhere, neither written
// nor escaped, as UTF-8; empty when it holds every one.
std::string unusedLetter(const char *text, size_t length)
{
	std::vector<bool> used(0x10000);
	const char *const end = text + length;
	for (const char *p = text; p < end; ++p)
	{
		const unsigned char c = static_cast<unsigned char>(*p);
		if ((c & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80)
		{
			used[(c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)] = true;
		}
		else if (const std::optional<Escape> escape = unicodeEscapeAt(p, end); escape && escape->value < 0x10000)
		{
			used[escape->value] = true;
		}
	}
	const std::pair<uint32_t, uint32_t> ranges[] = {{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0xAC00, 0xD7A3}};
	for (const auto &[first, last] : ranges)
	{
		for (uint32_t code = first; code <= last; ++code)
		{
			if (!used[code])
			{
				return {char(0xE0 | code >> 12), char(0x80 | (code >> 6 & 0x3F)), char(0x80 | (code & 0x3F))};
			}
		}
	}
	return {};
}

// The text with every spelling of `async` renamed as above; empty when it has none. `letter` is the middle of
// the new name.
std::string renameAsync(const char *text, size_t length, const std::string &letter)
{
	static constexpr std::string_view word = "async";
	const char *const end = text + length;
	// The lengths of the spellings of the word's letters at `p`; the first is 0 when the word is not there.
	const auto spelledAt = [&](const char *p)
	{
		std::array<size_t, word.size()> lengths{};
		const char *q = p;
		for (size_t i = 0; i < word.size(); ++i)
		{
			lengths[i] = letterAt(text, q, end, word[i]);
			if (lengths[i] == 0)
			{
				lengths[0] = 0;
				break;
			}
			q += lengths[i];
		}
		return lengths;
	};
	std::string renamed;
	bool changed = false;
	for (const char *p = text; p < end;)
	{
		if (const auto lengths = spelledAt(p); lengths[0] != 0)
		{
			size_t all = 0;
			for (const size_t n : lengths)
			{
				all += n;
			}
			renamed.append(p, lengths.front()).append(letter).append(p + all - lengths.back(), lengths.back());
			changed = true;
			p += all;
		}
		else
		{
			renamed += *p++;
		}
	}
	return changed ? renamed : std::string();
}

// Whether the byte before `p` (the start of a word) ends a word: not a name's letter, an escape's backslash or a
// private name's '#'.
bool wordStartsAt(const char *text, const char *p)
{
	if (p == text)
	{
		return true;
	}
	const unsigned char before = static_cast<unsigned char>(p[-1]);
	if (before < 0x80)
	{
		return !isAsciiNamePart(before) && before != '#';
	}
	const char *start = p - 1;
	while (start > text && p - start < 3 && (static_cast<unsigned char>(*start) & 0xC0) == 0x80)
	{
		--start;
	}
	return unicodeSpaceAt(start, p) == size_t(p - start);
}

// Whether the word that ends before `p` ends there: followed by no letter of a name, and not by the '>' that
// closes a group's name.
bool wordEndsAt(const char *p, const char *end)
{
	if (p == end)
	{
		return true;
	}
	const unsigned char after = static_cast<unsigned char>(*p);
	if (after < 0x80)
	{
		return !isAsciiNamePart(after) && after != '>';
	}
	return unicodeSpaceAt(p, end) > 0;
}

// The text with each whole word "import" spelt with an escape as above; empty when it has none.
std::string replaceImport(const char *text, size_t length)
{
	static constexpr std::string_view word = "import";
	const std::string_view all(text, length);
	std::string replaced;
	bool changed = false;
	size_t copied = 0;
	for (size_t at = all.find(word); at != std::string_view::npos; at = all.find(word, at + 1))
	{
		if (wordStartsAt(text, text + at) && wordEndsAt(text + at + word.size(), text + length))
		{
			replaced.append(all.substr(copied, at - copied)).append("i\\u006dport");
			copied = at + word.size();
			changed = true;
		}
	}
	return changed ? replaced.append(all.substr(copied)) : std::string();
}

// Whether the engine compiles the text; false only for a syntax error (the exception is taken).
bool compilesWithoutSyntaxError(JSContext *ctx, const std::string &text, const char *fileName)
{
	JSValue compiled = JS_Eval(ctx, text.c_str(), text.size(), fileName, JS_EVAL_TYPE_GLOBAL | JS_EVAL_FLAG_COMPILE_ONLY);
	if (!JS_IsException(compiled))
	{
		JS_FreeValue(ctx, compiled);
		return true;
	}
	JSValue exception = JS_GetException(ctx);
	JSValue name = JS_IsError(ctx, exception) ? JS_GetPropertyStr(ctx, exception, "name") : JS_UNDEFINED;
	const char *text8 = JS_IsString(name) ? JS_ToCString(ctx, name) : nullptr;
	const bool syntaxError = text8 != nullptr && std::strcmp(text8, "SyntaxError") == 0;
	JS_FreeCString(ctx, text8);
	JS_FreeValue(ctx, name);
	if (!syntaxError)
	{
		// Out of memory or stack while compiling what compiled a moment ago: left to the caller's own compilation.
		JS_Throw(ctx, exception);
		return false;
	}
	JS_FreeValue(ctx, exception);
	return false;
}
} // namespace

std::string refusedScriptFeature(JSContext *ctx, const char *text, size_t length, const char *fileName)
{
	const std::string letter = unusedLetter(text, length);
	if (letter.empty())
	{
		return "async functions and import() are not available, and this script holds too many different letters "
		       "to be checked for them";
	}
	for (const auto &[changed, refused] :
	     {std::pair{renameAsync(text, length, letter), "async functions and async generators are not available"},
	      std::pair{replaceImport(text, length), "import() is not available"}})
	{
		if (!changed.empty() && !compilesWithoutSyntaxError(ctx, changed, fileName))
		{
			if (JS_HasException(ctx))
			{
				return QuickJS_GetExceptionString(ctx);
			}
			return refused;
		}
	}
	return {};
}

JSValue compileScript(JSContext *ctx, const char *text, size_t length, const char *fileName, std::string &error)
{
	JSValue compiled = JS_Eval(ctx, text, length, fileName, JS_EVAL_TYPE_GLOBAL | JS_EVAL_FLAG_COMPILE_ONLY);
	if (JS_IsException(compiled))
	{
		error = QuickJS_GetExceptionString(ctx);
		return JS_EXCEPTION;
	}
	error = refusedScriptFeature(ctx, text, length, fileName);
	if (!error.empty())
	{
		JS_FreeValue(ctx, compiled);
		return JS_EXCEPTION;
	}
	return compiled;
}

// ---------------------------------------------------------------------------------------------------------------
// Run-time compilation outside campaigns.

void lockRunTimeCompilation(JSContext *ctx)
{
	// Replaces both constructors wherever a script can reach them; `instanceof Function` still works.
	static const char lock[] =
	    "(function (global) {\n"
	    "  'use strict';\n"
	    "  function refuse(proto, name) {\n"
	    "    var f = function () { throw new EvalError(name + ' cannot compile code in this game'); };\n"
	    "    Object.defineProperty(f, 'name', { value: name });\n"
	    "    Object.defineProperty(f, 'prototype', { value: proto, writable: false });\n"
	    "    Object.defineProperty(proto, 'constructor', { value: f, writable: true, configurable: true });\n"
	    "    return f;\n"
	    "  }\n"
	    "  Object.defineProperty(global, 'Function',\n"
	    "    { value: refuse(Function.prototype, 'Function'), writable: true, configurable: true });\n"
	    "  refuse(Object.getPrototypeOf(function* () {}), 'GeneratorFunction');\n"
	    "})(this);\n";
	JSValue result = JS_Eval(ctx, lock, sizeof(lock) - 1, "<sandbox>", JS_EVAL_TYPE_GLOBAL);
	if (JS_IsException(result))
	{
		debug(LOG_ERROR, "Could not lock run-time compilation: %s", QuickJS_GetExceptionString(ctx).c_str());
		return;
	}
	JS_FreeValue(ctx, result);
}

// ---------------------------------------------------------------------------------------------------------------
// Native work charged to the run budget. The engine polls for interruption only between instructions and
// calls, so one native call could otherwise work without end; each is charged before it runs, by sizes that
// are the same on every machine.

namespace
{
enum WorkKind : int
{
	StringSearch, // a search of the text for the first argument: text length times pattern length
	ElementWalk,  // one pass over the elements of `this`
	ElementSort,  // a sort of the elements of `this`
	ConcatWalk,   // a pass over `this` and every argument
};

// Steps (about one engine instruction, a few nanoseconds) charged per unit of native work.
constexpr double STRING_BYTES_PER_STEP = 4.0;
constexpr double ELEMENTS_PER_STEP = 1.0;

double lengthOf(JSContext *ctx, JSValueConst value)
{
	if (!JS_IsObject(value) && !JS_IsString(value))
	{
		return 0;
	}
	JSValue length = JS_GetPropertyStr(ctx, value, "length");
	double result = 0;
	if (JS_IsException(length) || JS_ToFloat64(ctx, &result, length) != 0 || !(result > 0))
	{
		result = 0;
	}
	JS_FreeValue(ctx, length);
	return std::min(result, 9007199254740991.0);
}

JSValue chargedCall(JSContext *ctx, JSValueConst thisVal, int argc, JSValueConst *argv, int magic, JSValue *data)
{
	JSValue self = JS_DupValue(ctx, thisVal);
	double steps = 0;
	switch (magic)
	{
	case StringSearch:
	{
		// The text is converted once here, so a `this` that yields a different text each time is measured as used.
		if (!JS_IsString(self))
		{
			JS_FreeValue(ctx, self);
			if (JS_IsUndefined(thisVal) || JS_IsNull(thisVal))
			{
				return JS_ThrowTypeError(ctx, "not an object");
			}
			self = JS_ToString(ctx, thisVal);
			if (JS_IsException(self))
			{
				return self;
			}
		}
		const double pattern = argc > 0 && JS_IsString(argv[0]) ? lengthOf(ctx, argv[0]) : 1;
		steps = (lengthOf(ctx, self) + 1) * (pattern + 1) / STRING_BYTES_PER_STEP;
		break;
	}
	case ElementWalk:
		steps = (lengthOf(ctx, self) + 1) / ELEMENTS_PER_STEP;
		break;
	case ElementSort:
	{
		const double n = lengthOf(ctx, self) + 1;
		steps = n * std::log2(n + 1) / ELEMENTS_PER_STEP;
		break;
	}
	default:
	{
		double n = lengthOf(ctx, self);
		for (int i = 0; i < argc; ++i)
		{
			n += lengthOf(ctx, argv[i]);
		}
		steps = n / ELEMENTS_PER_STEP;
		break;
	}
	}
	if (!chargeScriptWork(ctx, steps))
	{
		JS_FreeValue(ctx, self);
		return JS_EXCEPTION;
	}
	JSValue result = JS_Call(ctx, data[0], self, argc, argv);
	JS_FreeValue(ctx, self);
	return result;
}

struct ChargedMethod
{
	const char *name;
	WorkKind kind;
};

const ChargedMethod stringMethods[] = {{"indexOf", StringSearch}, {"lastIndexOf", StringSearch},
                                       {"includes", StringSearch}, {"split", StringSearch},
                                       {"replace", StringSearch},  {"replaceAll", StringSearch}};

// Methods that walk every index up to `length`, present or not.
const ChargedMethod arrayMethods[] = {
    {"concat", ConcatWalk},         {"copyWithin", ElementWalk}, {"every", ElementWalk},
    {"fill", ElementWalk},          {"filter", ElementWalk},     {"find", ElementWalk},
    {"findIndex", ElementWalk},     {"findLast", ElementWalk},   {"findLastIndex", ElementWalk},
    {"flat", ElementWalk},          {"flatMap", ElementWalk},    {"forEach", ElementWalk},
    {"includes", ElementWalk},      {"indexOf", ElementWalk},    {"join", ElementWalk},
    {"lastIndexOf", ElementWalk},   {"map", ElementWalk},        {"reduce", ElementWalk},
    {"reduceRight", ElementWalk},   {"reverse", ElementWalk},    {"slice", ElementWalk},
    {"some", ElementWalk},          {"sort", ElementSort},       {"splice", ElementWalk},
    {"toLocaleString", ElementWalk}, {"toReversed", ElementWalk}, {"toSorted", ElementSort},
    {"toSpliced", ElementWalk},     {"toString", ElementWalk},   {"unshift", ElementWalk},
    {"shift", ElementWalk},         {"with", ElementWalk},       {"set", ConcatWalk},
    {"subarray", ElementWalk},
};

void chargeMethods(JSContext *ctx, JSValueConst proto, const ChargedMethod *methods, size_t count)
{
	for (size_t i = 0; i < count; ++i)
	{
		JSValue original = JS_GetPropertyStr(ctx, proto, methods[i].name);
		if (JS_IsFunction(ctx, original))
		{
			const int length = static_cast<int>(lengthOf(ctx, original));
			JSValue charged = JS_NewCFunctionData(ctx, chargedCall, length, methods[i].kind, 1, &original);
			JS_DefinePropertyValueStr(ctx, charged, "name", JS_NewString(ctx, methods[i].name), JS_PROP_CONFIGURABLE);
			JS_DefinePropertyValueStr(ctx, proto, methods[i].name, charged,
			                          JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
		}
		else if (JS_IsException(original))
		{
			JS_FreeValue(ctx, JS_GetException(ctx));
		}
		JS_FreeValue(ctx, original);
	}
}

JSValue prototypeOf(JSContext *ctx, JSValueConst global, const char *constructor)
{
	JSValue ctor = JS_GetPropertyStr(ctx, global, constructor);
	JSValue proto = JS_GetPropertyStr(ctx, ctor, "prototype");
	JS_FreeValue(ctx, ctor);
	return proto;
}
} // namespace

void chargeNativeWork(JSContext *ctx)
{
	JSValue global = JS_GetGlobalObject(ctx);
	JSValue stringProto = prototypeOf(ctx, global, "String");
	chargeMethods(ctx, stringProto, stringMethods, std::size(stringMethods));
	JSValue arrayProto = prototypeOf(ctx, global, "Array");
	chargeMethods(ctx, arrayProto, arrayMethods, std::size(arrayMethods));
	JSValue bytesProto = prototypeOf(ctx, global, "Uint8Array");
	JSValue typedProto = JS_GetPrototype(ctx, bytesProto); // every typed array's methods
	chargeMethods(ctx, typedProto, arrayMethods, std::size(arrayMethods));
	for (JSValue v : {global, stringProto, arrayProto, bytesProto, typedProto})
	{
		JS_FreeValue(ctx, v);
	}
}

// ---------------------------------------------------------------------------------------------------------------
// Allocation: the engine's own limit check, plus a charge to the script running at the time. Small blocks come
// from the running instance's pool, which sizes them as malloc would, so the totals are the same either way.

namespace
{
constexpr double ALLOCATED_BYTES_PER_STEP = 16.0;
constexpr size_t MALLOC_OVERHEAD = 8;

size_t usableSize(const void *ptr)
{
	return scriptBlockUsableSize(ptr);
}

ScriptBlockPool *blockPoolOf(const JSMallocState *s)
{
	return s->opaque ? static_cast<quickjs_scripting_instance *>(s->opaque)->blockPool() : nullptr;
}

void chargeAllocation(JSMallocState *s, size_t size)
{
	if (s->opaque)
	{
		static_cast<quickjs_scripting_instance *>(s->opaque)->chargeAllocation(size / ALLOCATED_BYTES_PER_STEP, s);
	}
}

void *chargedMalloc(JSMallocState *s, size_t size)
{
	if (s->malloc_size + size > s->malloc_limit)
	{
		return nullptr;
	}
	void *ptr = scriptBlockAlloc(blockPoolOf(s), size);
	if (!ptr)
	{
		return nullptr;
	}
	s->malloc_count++;
	s->malloc_size += usableSize(ptr) + MALLOC_OVERHEAD;
	chargeAllocation(s, size);
	return ptr;
}

void chargedFree(JSMallocState *s, void *ptr)
{
	if (!ptr)
	{
		return;
	}
	s->malloc_count--;
	s->malloc_size -= usableSize(ptr) + MALLOC_OVERHEAD;
	scriptBlockFree(ptr);
}

void *chargedRealloc(JSMallocState *s, void *ptr, size_t size)
{
	if (!ptr)
	{
		return size == 0 ? nullptr : chargedMalloc(s, size);
	}
	const size_t oldSize = usableSize(ptr);
	if (size == 0)
	{
		chargedFree(s, ptr);
		return nullptr;
	}
	if (s->malloc_size + size - oldSize > s->malloc_limit)
	{
		return nullptr;
	}
	void *grown = scriptBlockRealloc(blockPoolOf(s), ptr, size);
	if (!grown)
	{
		return nullptr;
	}
	s->malloc_size += usableSize(grown) - oldSize;
	chargeAllocation(s, size);
	return grown;
}
} // namespace

const JSMallocFunctions chargedMallocFunctions = {chargedMalloc, chargedFree, chargedRealloc, usableSize};

// ---------------------------------------------------------------------------------------------------------------
// Teardown.

bool freeRuntimeReportingLeaks(JSRuntime *rt)
{
	JS_RunGC(rt);
	JSMemoryUsage usage{};
	JS_ComputeMemoryUsage(rt, &usage);
	if (usage.obj_count == 0 && usage.js_func_count == 0)
	{
		JS_FreeRuntime(rt);
		return true;
	}
	// The engine aborts when it frees a runtime whose objects are still alive: log them and keep the runtime.
	QJSRuntimeFree_LeakHandler_Error(
	    (std::to_string(usage.obj_count) + " objects and " + std::to_string(usage.js_func_count) + " functions")
	        .c_str());
	return false;
}

void QJSRuntimeFree_LeakHandler_Error(const char *description)
{
	debug(LOG_ERROR, "QuickJS FreeRuntime leak: %s", description);
}
