// The small tokenizer shared by resource lists and string-table files: words, quoted texts,
// single characters, C and C++ comments, line counting.
#pragma once

#include "lib/framework/lexer_input.h"

#include <functional>
#include <string>

struct LexToken
{
	enum Kind
	{
		End,
		Word,
		QuotedText,
		Char
	};
	Kind kind = End;
	std::string text;
};

class TextLexer
{
public:
	// `emptyQuotedIsToken` false drops "" entirely. `onError` receives lexer messages.
	TextLexer(LexerInput &input, bool emptyQuotedIsToken, std::function<void(const char *)> onError);

	LexToken next();
	int line() const { return _line; }
	const std::string &tokenText() const { return _tokenText; }

private:
	int get();
	int peek() const;
	bool readQuoted(LexToken &token);

	std::string _data;
	size_t _pos = 0;
	int _line = 1;
	bool _inString = false; // a line feed cut the last quoted text: the rest up to '"' is another
	bool _emptyQuotedIsToken;
	std::function<void(const char *)> _onError;
	std::string _tokenText;
};
