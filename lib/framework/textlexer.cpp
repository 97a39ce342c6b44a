// Tokenizer for the resource-list and string-table formats.
#include "lib/framework/textlexer.h"

namespace
{
// Splits a text into words, quoted texts and single characters, skipping blanks and comments. The
// constructor reads the whole input into memory, and next() then walks it through get() and
// peek(). A quoted text cut by a line feed leaves _inString set, which makes the following next()
// resume inside the quotes.
bool isLetter(int c)
{
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isWordChar(int c)
{
	return isLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
} // namespace

TextLexer::TextLexer(LexerInput &input, bool emptyQuotedIsToken, std::function<void(const char *)> onError)
    : _emptyQuotedIsToken(emptyQuotedIsToken), _onError(std::move(onError))
{
	char buffer[8192];
	for (int n; (n = lexer_input(&input, buffer, sizeof(buffer))) > 0;)
	{
		_data.append(buffer, static_cast<size_t>(n));
	}
}

int TextLexer::get()
{
	if (_pos >= _data.size())
	{
		return -1;
	}
	// The unsigned conversion keeps byte 0xFF from looking like the -1 that marks the end.
	const int c = static_cast<unsigned char>(_data[_pos++]);
	if (c == '\n')
	{
		++_line;
	}
	return c;
}

int TextLexer::peek() const
{
	return _pos < _data.size() ? static_cast<unsigned char>(_data[_pos]) : -1;
}

// Reads up to the closing quote or a line feed; false when nothing should be returned.
bool TextLexer::readQuoted(LexToken &token)
{
	token.kind = LexToken::QuotedText;
	token.text.clear();
	for (;;)
	{
		const int c = get();
		if (c == -1)
		{
			// A text needs its closing quote: without it, its opening quote is a character of its own, which no
			// statement accepts.
			_inString = false;
			// With _inString cleared, the following next() reaches End instead of returning this
			// quote again and again.
			token.kind = LexToken::Char;
			token.text.assign(1, '"');
			_tokenText = token.text;
			return true;
		}
		if (c == '"')
		{
			_inString = false;
			break;
		}
		if (c == '\n')
		{
			// The rest becomes a second text: "ab, line feed, cd" gives ab and then cd.
			_inString = true;
			_tokenText = token.text;
			_onError("Unexpected end of line in string");
			break;
		}
		token.text.push_back(static_cast<char>(c));
	}
	_tokenText = token.text;
	// False is returned only with empty text, so next() can go on appending to the same token.
	return !token.text.empty() || _emptyQuotedIsToken;
}

LexToken TextLexer::next()
{
	LexToken token;
	for (;;)
	{
		if (_inString)
		{
			if (readQuoted(token))
			{
				return token;
			}
			continue;
		}
		const int c = get();
		if (c == -1)
		{
			_tokenText.clear();
			return LexToken{};
		}
		if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
		{
			continue;
		}
		if (c == '/' && peek() == '*')
		{
			get();
			for (int d = get(); d != -1; d = get())
			{
				if (d == '*' && peek() == '/')
				{
					get();
					break;
				}
			}
			continue;
		}
		if (c == '/' && peek() == '/')
		{
			while (peek() != -1 && peek() != '\n')
			{
				get();
			}
			continue;
		}
		if (c == '"')
		{
			if (readQuoted(token))
			{
				return token;
			}
			continue;
		}
		// Words must start with a letter, so 3ab gives the character 3 and then the word ab.
		if (isLetter(c))
		{
			token.kind = LexToken::Word;
			token.text.push_back(static_cast<char>(c));
			while (isWordChar(peek()))
			{
				token.text.push_back(static_cast<char>(get()));
			}
			_tokenText = token.text;
			return token;
		}
		token.kind = LexToken::Char;
		token.text.assign(1, static_cast<char>(c));
		_tokenText = token.text;
		return token;
	}
}
