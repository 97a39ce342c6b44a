// What keeps a script inside its sandbox beyond the engine's own limits: language features refused before a
// script runs, run-time compilation locked outside campaigns, native work charged to the run budget, and a
// teardown that reports objects a script left alive instead of letting the engine abort.
#include "script/qjssandbox.h"

#include "script/qjsblocks.h"
#include "script/qjsinstance.h"

#include "lib/framework/debug.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

namespace
{
// ---------------------------------------------------------------------------------------------------------------
// A small tokenizer: just enough of the language to tell code from strings, comments and regular expressions.

enum class Tok
{
	None,
	Ident,     // identifier or keyword without escapes
	EscIdent,  // identifier written with escapes: never a keyword
	Number,
	String,
	Regex,
	Template,     // a whole template, or its last part after a substitution
	TemplateHead, // a template's text up to a substitution's "${": an expression follows
	Punct,
	Slash, // a '/' that may start a division or a regular expression: the reader chooses (Lexer::chooseSlash)
};

struct Token
{
	Tok kind = Tok::None;
	std::string text;        // identifiers and punctuators only
	bool newlineBefore = false;
	bool closesCondition = false; // a ')' closing the condition of if, while, for or with
};

bool isIdentStart(unsigned char c)
{
	return std::isalpha(c) || c == '_' || c == '$' || c == '\\' || c >= 0x80;
}

bool isIdentPart(unsigned char c)
{
	return isIdentStart(c) || std::isdigit(c);
}

bool isPunct(const Token &token, const char *text)
{
	return token.kind == Tok::Punct && token.text == text;
}

// Whether a word after `before` names a property (`o.if`) or a private member (`this.#if`): never a keyword.
bool namesMember(const Token &before)
{
	return isPunct(before, ".") || isPunct(before, "#");
}

bool isOneOf(const std::string &word, std::initializer_list<const char *> words)
{
	return std::any_of(words.begin(), words.end(), [&word](const char *w) { return word == w; });
}

enum class SlashIs
{
	Division,
	Regex,
	Either,
};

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

bool unicodeLineBreakAt(const char *p, const char *end)
{
	return end - p >= 3 && static_cast<unsigned char>(p[0]) == 0xE2 && static_cast<unsigned char>(p[1]) == 0x80 &&
	       (static_cast<unsigned char>(p[2]) == 0xA8 || static_cast<unsigned char>(p[2]) == 0xA9);
}

class Lexer
{
public:
	Lexer(const char *text, size_t length) : text(text), p(text), end(text + length) {}

	// The next token, or kind None at the end.
	Token next()
	{
		const char *const start = p;
		Token token;
		token.newlineBefore = skipSpaceAndComments();
		if (p >= end)
		{
			return token;
		}
		const unsigned char c = static_cast<unsigned char>(*p);
		if (templateDepth.size() > 0 && c == '}' && templateDepth.back() == 0)
		{
			templateDepth.pop_back();
			++p;
			token.kind = readTemplateRest() ? Tok::TemplateHead : Tok::Template;
			return finish(token);
		}
		if (isIdentStart(c))
		{
			const char *start = p;
			bool escaped = false;
			while (p < end && isIdentPart(static_cast<unsigned char>(*p)) && unicodeSpaceAt(p, end) == 0)
			{
				escaped = escaped || *p == '\\';
				++p;
			}
			token.kind = escaped ? Tok::EscIdent : Tok::Ident;
			token.text.assign(start, p);
			return finish(token);
		}
		if (std::isdigit(c) || (c == '.' && p + 1 < end && std::isdigit(static_cast<unsigned char>(p[1]))))
		{
			while (p < end && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '.' || *p == '_'))
			{
				++p;
			}
			token.kind = Tok::Number;
			return finish(token);
		}
		if (c == '"' || c == '\'')
		{
			readQuoted(c);
			token.kind = Tok::String;
			return finish(token);
		}
		if (c == '`')
		{
			++p;
			token.kind = readTemplateRest() ? Tok::TemplateHead : Tok::Template;
			return finish(token);
		}
		if (c == '/')
		{
			const SlashIs slash = slashAfterPrevious(token.newlineBefore);
			if (slash == SlashIs::Either && !chosenRegex)
			{
				p = start; // read again once the reader has chosen
				token.kind = Tok::Slash;
				return token;
			}
			const bool regex = slash == SlashIs::Either ? *chosenRegex : slash == SlashIs::Regex;
			chosenRegex.reset();
			if (regex)
			{
				readRegex();
				token.kind = Tok::Regex;
				return finish(token);
			}
		}
		// Punctuators: the ones that matter are single characters and "=>".
		token.kind = Tok::Punct;
		if ((c == '=' && p + 1 < end && p[1] == '>') || ((c == '+' || c == '-') && p + 1 < end && p[1] == c))
		{
			token.text.assign(p, 2); // "=>", "++", "--"
			p += 2;
			return finish(token);
		}
		token.text.assign(1, static_cast<char>(c));
		++p;
		if (c == '(')
		{
			conditions.push_back(opensCondition());
		}
		else if (c == ')' && !conditions.empty())
		{
			token.closesCondition = conditions.back();
			conditions.pop_back();
		}
		if (!templateDepth.empty())
		{
			if (c == '{')
			{
				++templateDepth.back();
			}
			else if (c == '}')
			{
				--templateDepth.back();
			}
		}
		return finish(token);
	}

	// How the '/' of the Slash token just returned is read: the next call to next() reads it so.
	void chooseSlash(bool regex) { chosenRegex = regex; }

private:
	Token finish(const Token &token)
	{
		beforePrevious = previous;
		previous = token;
		return token;
	}

	// Whether the '(' being read opens the condition of a statement, after which a '/' starts a regular
	// expression: `if (...) /re/.test(s)`. After any other ')' it divides.
	bool opensCondition() const
	{
		if (previous.kind != Tok::Ident || namesMember(beforePrevious))
		{
			return false;
		}
		return isOneOf(previous.text, {"if", "while", "for", "with"}) ||
		       (previous.text == "await" && beforePrevious.kind == Tok::Ident && beforePrevious.text == "for");
	}

	// What a '/' after the previous token is. Where both are valid code (after a '}' that may end a block or an
	// object, a "++" that may be postfix or prefix, a word that is a keyword in some functions and a name in
	// others, or a name that may end a statement at a line break: `var x`, `break label`) the reader reads the
	// script both ways.
	SlashIs slashAfterPrevious(bool newlineBefore) const
	{
		switch (previous.kind)
		{
		case Tok::None:
			return SlashIs::Regex;
		case Tok::Ident:
			if (namesMember(beforePrevious))
			{
				return SlashIs::Division; // a member's name
			}
			if (isOneOf(previous.text, {"yield", "await", "of"}))
			{
				return SlashIs::Either;
			}
			if (isOneOf(previous.text, {"return", "typeof", "instanceof", "in", "new", "delete", "void", "throw",
			                            "case", "do", "else", "extends", "break", "continue", "default", "debugger"}))
			{
				return SlashIs::Regex;
			}
			return newlineBefore ? SlashIs::Either : SlashIs::Division;
		case Tok::TemplateHead:
			return SlashIs::Regex;
		case Tok::Punct:
			if (previous.text == "}" || previous.text == "++" || previous.text == "--")
			{
				return SlashIs::Either;
			}
			if (previous.text == ")")
			{
				return previous.closesCondition ? SlashIs::Regex : SlashIs::Division;
			}
			return previous.text == "]" ? SlashIs::Division : SlashIs::Regex;
		default:
			return SlashIs::Division;
		}
	}

	// Whether a comment to the end of the line starts at p: "//"; the engine's "<!--" anywhere and "-->" first on
	// a line; a "#!" line opening the script.
	bool lineCommentAt(bool lineStarted) const
	{
		const auto at = [this](const char *text)
		{
			const size_t n = std::strlen(text);
			return size_t(end - p) >= n && std::memcmp(p, text, n) == 0;
		};
		const bool first = previous.kind == Tok::None;
		return at("//") || at("<!--") || (at("-->") && (lineStarted || first)) || (at("#!") && p == text);
	}

	// Returns whether a line ended in what was skipped.
	bool skipSpaceAndComments()
	{
		bool newline = false;
		while (p < end)
		{
			if (*p == '\n' || *p == '\r')
			{
				newline = true;
				++p;
			}
			else if (std::isspace(static_cast<unsigned char>(*p)))
			{
				++p;
			}
			else if (lineCommentAt(newline))
			{
				while (p < end && *p != '\n' && *p != '\r' && !unicodeLineBreakAt(p, end))
				{
					++p;
				}
			}
			else if (*p == '/' && p + 1 < end && p[1] == '*')
			{
				p += 2;
				while (p < end && !(*p == '*' && p + 1 < end && p[1] == '/'))
				{
					newline = newline || *p == '\n' || *p == '\r';
					++p;
				}
				p = std::min(end, p + 2);
			}
			else if (const size_t space = unicodeSpaceAt(p, end))
			{
				// The engine takes these as blanks and line breaks; read as letters they would hide a word.
				newline = newline || unicodeLineBreakAt(p, end);
				p += space;
			}
			else
			{
				break;
			}
		}
		return newline;
	}

	void readQuoted(char quote)
	{
		++p;
		while (p < end && *p != quote && *p != '\n')
		{
			// A backslash before "\r\n" continues the text on the next line, as before either alone.
			p += *p != '\\' ? 1 : end - p > 2 && p[1] == '\r' && p[2] == '\n' ? 3 : 2;
		}
		p = std::min(end, p + 1);
	}

	// After the opening back-quote or the '}' closing a substitution: up to the closing back-quote, or into
	// the next substitution (then true).
	bool readTemplateRest()
	{
		while (p < end)
		{
			if (*p == '\\')
			{
				p += 2;
			}
			else if (*p == '`')
			{
				++p;
				return false;
			}
			else if (*p == '$' && p + 1 < end && p[1] == '{')
			{
				p += 2;
				templateDepth.push_back(0);
				return true;
			}
			else
			{
				++p;
			}
		}
		p = std::min(p, end);
		return false;
	}

	void readRegex()
	{
		++p;
		bool inClass = false;
		while (p < end && *p != '\n')
		{
			if (*p == '\\')
			{
				p += 2;
				continue;
			}
			if (*p == '[')
			{
				inClass = true;
			}
			else if (*p == ']')
			{
				inClass = false;
			}
			else if (*p == '/' && !inClass)
			{
				++p;
				break;
			}
			++p;
		}
		while (p < end && isIdentPart(static_cast<unsigned char>(*p)))
		{
			++p; // flags
		}
		p = std::min(p, end);
	}

	const char *text;
	const char *p;
	const char *end;
	Token previous, beforePrevious;
	std::vector<int> templateDepth; // open braces inside each open substitution
	std::vector<bool> conditions;   // per open '(': whether it opens a statement's condition
	std::optional<bool> chosenRegex;
};
} // namespace

namespace
{
// The tokens of one reading, with the bracket each '(' and '[' closes at, found once: the checks below look
// past brackets at every `async` and `import`, and a scan per look would take time growing with the square of
// a script's length.
class ReadingCheck
{
public:
	explicit ReadingCheck(const std::vector<Token> &tokens) : tokens(tokens), past(tokens.size(), tokens.size())
	{
		std::vector<size_t> openRound, openSquare;
		for (size_t i = 0; i < tokens.size(); ++i)
		{
			const Token &token = tokens[i];
			std::vector<size_t> *open = isPunct(token, "(") || isPunct(token, ")") ? &openRound
			                            : isPunct(token, "[") || isPunct(token, "]") ? &openSquare
			                                                                         : nullptr;
			if (!open)
			{
				continue;
			}
			if (token.text == "(" || token.text == "[")
			{
				open->push_back(i);
			}
			else if (!open->empty())
			{
				past[open->back()] = i + 1;
				open->pop_back();
			}
		}
	}

	// What of the refused features the reading holds: an empty text when none.
	std::string refusedFeature() const
	{
		for (size_t i = 0; i < tokens.size(); ++i)
		{
			const Token &current = tokens[i];
			if (current.kind != Tok::Ident || (i > 0 && namesMember(tokens[i - 1])))
			{
				continue; // not a word, or a member's name
			}
			if (current.text == "async" && asyncFunctionAt(i))
			{
				return "async functions and async generators are not available";
			}
			// `import(...)` loads a module and `import.meta` names one. A method named import is `import(...) {` with
			// the brace on the line of the ')': across a line break the same tokens are a call and a block.
			if (current.text == "import" && i + 1 < tokens.size() &&
			    (isPunct(tokens[i + 1], ".") || (isPunct(tokens[i + 1], "(") && !importMethodAt(i))))
			{
				return "import() is not available";
			}
		}
		return {};
	}

private:
	// The index just past the bracket that closes the one at `open` ('(' or '['), or the end of the tokens.
	size_t pastClosing(size_t open) const { return past[open]; }

	// Whether a method's name, parameters and body start at `i`: a name (identifier, string, number, private name
	// or computed), then "(...)", then '{'.
	bool methodAt(size_t i) const
	{
		if (i < tokens.size() && isPunct(tokens[i], "#"))
		{
			++i; // a private name: one word follows
			if (i >= tokens.size() || (tokens[i].kind != Tok::Ident && tokens[i].kind != Tok::EscIdent))
			{
				return false;
			}
		}
		if (i >= tokens.size())
		{
			return false;
		}
		const Token &name = tokens[i];
		size_t params = i + 1;
		if (isPunct(name, "["))
		{
			params = pastClosing(i);
		}
		else if (name.kind != Tok::Ident && name.kind != Tok::EscIdent && name.kind != Tok::String &&
		         name.kind != Tok::Number)
		{
			return false;
		}
		if (params >= tokens.size() || !isPunct(tokens[params], "("))
		{
			return false;
		}
		const size_t body = pastClosing(params);
		return body < tokens.size() && isPunct(tokens[body], "{");
	}

	// Whether the `import` at `i` can only be a method's name: `import(...) {` with no line break before the '{'.
	// With one, the same tokens are also a dynamic import whose statement ends at the break, followed by a block.
	bool importMethodAt(size_t i) const
	{
		if (!methodAt(i))
		{
			return false;
		}
		const size_t body = pastClosing(i + 1);
		return !tokens[body].newlineBefore;
	}

	// Whether the `async` at `i` starts what the engine runs as an async function: `async function`, an async
	// arrow (`async x =>`, `async (...) =>`) or an async method (`async name(...) {`, `async *name(...) {`).
	// Anything else is the plain name: a call `async(f)`, `async in o`, `async * 2`, a property `o.async`, a
	// function named async.
	bool asyncFunctionAt(size_t i) const
	{
		if (i + 1 >= tokens.size() || tokens[i + 1].newlineBefore)
		{
			return false;
		}
		const Token &next = tokens[i + 1];
		if (isPunct(next, "("))
		{
			const size_t after = pastClosing(i + 1);
			return after < tokens.size() && isPunct(tokens[after], "=>");
		}
		if (isPunct(next, "*"))
		{
			return methodAt(i + 2);
		}
		if (next.kind == Tok::Ident && (next.text == "in" || next.text == "instanceof"))
		{
			return methodAt(i + 1); // a method named so; otherwise the operator
		}
		if (next.kind == Tok::Ident && next.text == "of")
		{
			// `for (var async of xs)` names a variable; `async of => ...` and a method `async of() {}` are
			// functions.
			return (i + 2 < tokens.size() && isPunct(tokens[i + 2], "=>")) || methodAt(i + 1);
		}
		if (next.kind == Tok::Ident || next.kind == Tok::EscIdent)
		{
			// `async function`, `async x =>` or `async name(...) {}`: no other identifier can follow a plain name.
			return true;
		}
		return methodAt(i + 1);
	}

	const std::vector<Token> &tokens;
	std::vector<size_t> past; // per '(' and '[': the index just past its closing bracket
};
} // namespace

std::string refusedScriptFeature(const char *text, size_t length)
{
	// Each '/' that could be read both ways splits the reading in two, and every reading is checked, so that no
	// code hides from the check inside what one reading takes for a regular expression or a string. Scripts
	// rarely have such a '/'; one with more than a few is refused rather than read in too many ways, and so is one
	// whose readings together would hold too many tokens.
	constexpr size_t MAX_READINGS = 256;
	constexpr size_t MAX_TOKENS_READ = size_t(1) << 22;
	struct Reading
	{
		Lexer lexer;
		std::vector<Token> tokens;
	};
	std::vector<Reading> pending;
	pending.push_back({Lexer(text, length), {}});
	size_t readings = 1, tokensRead = 0;
	const std::string tooAmbiguous = "async functions and import() are not available, and too many places where a '/' "
	                                 "may divide or begin a regular expression keep this script from being checked for "
	                                 "them";
	while (!pending.empty())
	{
		Reading reading = std::move(pending.back());
		pending.pop_back();
		for (Token token = reading.lexer.next(); token.kind != Tok::None; token = reading.lexer.next())
		{
			if (token.kind == Tok::Slash)
			{
				tokensRead += reading.tokens.size();
				if (++readings > MAX_READINGS || tokensRead > MAX_TOKENS_READ)
				{
					return tooAmbiguous;
				}
				Reading other = reading;
				other.lexer.chooseSlash(false);
				pending.push_back(std::move(other));
				reading.lexer.chooseSlash(true);
				continue;
			}
			if (++tokensRead > MAX_TOKENS_READ && readings > 1)
			{
				return tooAmbiguous;
			}
			reading.tokens.push_back(std::move(token));
		}
		if (std::string refused = ReadingCheck(reading.tokens).refusedFeature(); !refused.empty())
		{
			return refused;
		}
	}
	return {};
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
