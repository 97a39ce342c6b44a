// The level-list format: a hand-written scanner and the record state machine.
#include "levels.h"

#include "lib/framework/debug.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace
{
// Reads level-list text and turns it into level records. Scanner cuts the buffer into tokens, and
// Parser feeds them one at a time to a state machine that fills a single pending record. That
// record joins the level list when the next record keyword or a valid end of text arrives, so a
// record can refer by name to earlier ones but not to later ones. A syntax error discards the
// pending record and stops the parse, while records already appended stay listed.
enum Token
{
	TK_EOF,
	// From here to TK_MKEEP_LIMBO the order must follow the values of LEVEL_TYPE, because
	// typeOfKeyword converts by subtraction and isRecordKeyword tests this range.
	TK_LEVEL,
	TK_CAMPAIGN,
	TK_CAMSTART,
	TK_CAMCHANGE,
	TK_EXPAND,
	TK_BETWEEN,
	TK_MKEEP,
	TK_MCLEAR,
	TK_EXPAND_LIMBO,
	TK_MKEEP_LIMBO,
	TK_PLAYERS,
	TK_TYPE,
	TK_DATASET,
	TK_DATA,
	TK_GAME,
	TK_IDENT,
	TK_QTEXT,
	TK_INTEGER,
	TK_CHAR,
};

struct Keyword
{
	const char *text;
	Token token;
};
const Keyword keywords[] = {
    {"level", TK_LEVEL},
    {"campaign", TK_CAMPAIGN},
    {"camstart", TK_CAMSTART},
    {"camchange", TK_CAMCHANGE},
    {"expand", TK_EXPAND},
    {"between", TK_BETWEEN},
    {"miss_keep", TK_MKEEP},
    {"miss_clear", TK_MCLEAR},
    {"expand_limbo", TK_EXPAND_LIMBO},
    {"miss_keep_limbo", TK_MKEEP_LIMBO},
    {"players", TK_PLAYERS},
    {"type", TK_TYPE},
    {"dataset", TK_DATASET},
    {"data", TK_DATA},
    {"game", TK_GAME},
};

// Longer words and quoted strings are cut to this many characters without an error; keywords are
// compared before the cut.
constexpr size_t maxTextLength = 254;

// Scanner state of the parse in progress; reported by lev_error.
struct Scanner
{
	const char *pos = nullptr;
	const char *end = nullptr;
	int line = 1;
	std::string text;  // text of the token read last
	uint8_t value = 0; // integer value (modulo 256)

	// The scanner moves only through here, so that line also counts newlines inside comments and
	// quoted strings. The caller must have checked pos < end, since *pos is read.
	void advance()
	{
		if (*pos == '\n')
		{
			++line;
		}
		++pos;
	}

	// Each pass of the loop either returns a token or consumes something that yields none, such as
	// a comment or an empty string, and starts again.
	Token next()
	{
		for (;;)
		{
			while (pos < end && (*pos == ' ' || *pos == '\t' || *pos == '\r' || *pos == '\n'))
			{
				advance();
			}
			if (pos >= end)
			{
				text.clear();
				return TK_EOF;
			}
			if (*pos == '/' && pos + 1 < end && pos[1] == '/')
			{
				while (pos < end && *pos != '\n')
				{
					advance();
				}
				continue;
			}
			if (*pos == '/' && pos + 1 < end && pos[1] == '*')
			{
				// Step past both opening characters first, so that the opening star cannot also
				// count as the closing one.
				advance();
				advance();
				// An unterminated comment runs to the end of the text, and the next pass returns
				// TK_EOF.
				while (pos < end && !(*pos == '*' && pos + 1 < end && pos[1] == '/'))
				{
					advance();
				}
				if (pos < end)
				{
					advance();
					advance();
				}
				continue;
			}
			if (*pos == '"')
			{
				advance();
				const char *start = pos;
				// There are no escape sequences: the next quote ends the string and a backslash is
				// kept as it is. Without a closing quote the string takes in the rest of the text.
				while (pos < end && *pos != '"')
				{
					advance();
				}
				std::string quoted(start, pos);
				if (pos < end)
				{
					advance();
				}
				if (quoted.empty())
				{
					continue; // "" yields no token
				}
				text = quoted.substr(0, maxTextLength);
				return TK_QTEXT;
			}
			// The cast is needed because isalpha is undefined for negative char values other than
			// EOF.
			if (isalpha(static_cast<unsigned char>(*pos)))
			{
				const char *start = pos;
				while (pos < end && (isalnum(static_cast<unsigned char>(*pos)) || *pos == '_' || *pos == '-'))
				{
					advance();
				}
				const std::string word(start, pos);
				text = word.substr(0, maxTextLength);
				// The whole word must match, including case, so miss_keep_limbo is not taken for
				// miss_keep, and "Level" is a plain identifier.
				for (const auto &kw : keywords)
				{
					if (word == kw.text)
					{
						return kw.token;
					}
				}
				return TK_IDENT;
			}
			if (isdigit(static_cast<unsigned char>(*pos)) ||
			    (*pos == '-' && pos + 1 < end && isdigit(static_cast<unsigned char>(pos[1]))))
			{
				const char *start = pos;
				const bool negative = *pos == '-';
				if (negative)
				{
					advance();
				}
				unsigned number = 0;
				while (pos < end && isdigit(static_cast<unsigned char>(*pos)))
				{
					number = number * 10 + static_cast<unsigned>(*pos - '0');
					advance();
				}
				text.assign(start, pos);
				// The cast keeps the low eight bits: 300 becomes 44 and -1 becomes 255.
				value = static_cast<uint8_t>(negative ? 0u - number : number);
				return TK_INTEGER;
			}
			text.assign(pos, pos + 1);
			// The character must be consumed, because the parser carries on after TK_CHAR and
			// would otherwise meet it again forever.
			advance();
			return TK_CHAR;
		}
	}
};

Scanner *activeScanner = nullptr;

enum State
{
	ST_START,
	ST_AFTER_KEYWORD,
	ST_IN_RECORD,
	ST_AFTER_PLAYERS,
	ST_AFTER_TYPE,
	ST_AFTER_DATASET,
	ST_AFTER_DATA,
	ST_AFTER_GAME,
	// Also entered after a dataset name. From here on players and type are refused; only data,
	// game or a new record may follow.
	ST_AFTER_FILE,
};

bool isRecordKeyword(Token token)
{
	return token >= TK_LEVEL && token <= TK_MKEEP_LIMBO;
}

LEVEL_TYPE typeOfKeyword(Token token)
{
	return static_cast<LEVEL_TYPE>(token - TK_LEVEL);
}

bool needsDataset(LEVEL_TYPE type)
{
	switch (type)
	{
	case LDS_CAMSTART:
	case LDS_CAMCHANGE:
	case LDS_EXPAND:
	case LDS_MKEEP:
	case LDS_MCLEAR:
	case LDS_EXPAND_LIMBO:
	case LDS_MKEEP_LIMBO:
		return true;
	default:
		return false;
	}
}

// Owns record until appendRecord hands it to the list; the destructor discards one left pending.
// position is the next free slot in apDataFiles, or -1 before the first record.
class Parser
{
public:
	Parser(searchPathMode datadir_, bool skipDataFiles_, const char *realFileName_)
	    : datadir(datadir_), skipDataFiles(skipDataFiles_), realFileName(realFileName_)
	{
	}

	~Parser() { discardRecord(); }

	bool run(Scanner &scanner)
	{
		for (;;)
		{
			const Token token = scanner.next();
			// A stray character is logged and skipped without changing the state, whereas an error
			// inside step ends the parse.
			if (token == TK_CHAR)
			{
				lev_error("Unexpected token");
				continue;
			}
			if (token == TK_EOF)
			{
				// Text without a single record is valid. Otherwise the last record must have
				// stored at least one file, so ending right after a dataset name is an error.
				if (position == -1 || (state == ST_AFTER_FILE && position != 0))
				{
					appendRecord();
					return true;
				}
				return fail("Unexpected end of file");
			}
			if (!step(token, scanner))
			{
				return false;
			}
		}
	}

private:
	bool fail(const char *message)
	{
		lev_error(message);
		discardRecord();
		return false;
	}

	void discardRecord()
	{
		if (!record)
		{
			return;
		}
		// A camchange record links itself to its camstart when named; unlink before destroying it.
		for (LEVEL_DATASET *level : levGetDataSetList())
		{
			if (level->psCamChange == record)
			{
				level->psCamChange = nullptr;
			}
		}
		delete record;
		record = nullptr;
	}

	void appendRecord()
	{
		if (record)
		{
			levAppendDataSet(record);
			record = nullptr;
		}
	}

	void startRecord(Token token)
	{
		record = new LEVEL_DATASET();
		record->type = typeOfKeyword(token);
		record->dataDir = datadir;
		record->setRealFileName(realFileName);
		position = 0;
		state = ST_AFTER_KEYWORD;
	}

	// With skipDataFiles set, a data file takes no slot but the game file is still stored: two
	// data lines and then a game line give game 2 normally and 0 when skipping. Slots run from 0
	// to 8, so a tenth file fails.
	bool storeFile(const std::string &file, bool isGame)
	{
		if (position > LEVEL_MAXFILES - 1)
		{
			return fail("Too many data files");
		}
		if (isGame)
		{
			record->game = static_cast<int16_t>(position);
			record->apDataFiles[position] = file;
			++position;
		}
		else if (!skipDataFiles)
		{
			record->apDataFiles[position] = file;
			++position;
		}
		state = ST_AFTER_FILE;
		return true;
	}

	bool step(Token token, Scanner &scanner)
	{
		switch (state)
		{
		case ST_START:
			if (isRecordKeyword(token))
			{
				startRecord(token);
				return true;
			}
			break;
		case ST_AFTER_KEYWORD:
			if (token == TK_IDENT)
			{
				if (record->type == LDS_CAMCHANGE)
				{
					// Only listed records are searched, so the camstart has to be registered
					// before its camchange.
					LEVEL_DATASET *camStart = levFindDataSet(scanner.text.c_str(), nullptr);
					if (!camStart)
					{
						return fail("Cannot find full data set for camchange");
					}
					if (camStart->type != LDS_CAMSTART)
					{
						return fail("Invalid data set name for cam change");
					}
					camStart->psCamChange = record;
				}
				record->name = scanner.text;
				state = ST_IN_RECORD;
				return true;
			}
			break;
		case ST_IN_RECORD:
			// players stays available after a type line, since the new type is at least
			// LDS_MULTI_TYPE_START.
			if (token == TK_PLAYERS && (record->type == LDS_COMPLETE || record->type >= LDS_MULTI_TYPE_START))
			{
				state = ST_AFTER_PLAYERS;
				return true;
			}
			if (token == TK_TYPE && record->type == LDS_COMPLETE)
			{
				state = ST_AFTER_TYPE;
				return true;
			}
			if (token == TK_DATASET && record->type != LDS_COMPLETE)
			{
				state = ST_AFTER_DATASET;
				return true;
			}
			if (token == TK_DATA)
			{
				if (needsDataset(record->type))
				{
					return fail("Missing dataset command");
				}
				state = ST_AFTER_DATA;
				return true;
			}
			// game is -1 until storeFile sets it, so a record takes at most one game file, and a
			// campaign record none.
			if (token == TK_GAME && record->game == -1 && record->type != LDS_CAMPAIGN)
			{
				state = ST_AFTER_GAME;
				return true;
			}
			break;
		case ST_AFTER_PLAYERS:
			if (token == TK_INTEGER)
			{
				record->players = scanner.value;
				state = ST_IN_RECORD;
				return true;
			}
			break;
		case ST_AFTER_TYPE:
			if (token == TK_INTEGER)
			{
				if (scanner.value < LDS_MULTI_TYPE_START)
				{
					return fail("invalid type number");
				}
				record->type = static_cast<LEVEL_TYPE>(scanner.value);
				state = ST_IN_RECORD;
				return true;
			}
			break;
		case ST_AFTER_DATASET:
			if (token == TK_IDENT)
			{
				LEVEL_DATASET *base = levFindDataSet(scanner.text.c_str(), nullptr);
				if (!base)
				{
					return fail("Unknown dataset");
				}
				record->psBaseData = base;
				state = ST_AFTER_FILE;
				return true;
			}
			break;
		case ST_AFTER_DATA:
			if (token == TK_QTEXT)
			{
				return storeFile(scanner.text, false);
			}
			break;
		case ST_AFTER_GAME:
			if (token == TK_QTEXT)
			{
				return storeFile(scanner.text, true);
			}
			break;
		case ST_AFTER_FILE:
			if (isRecordKeyword(token))
			{
				appendRecord();
				startRecord(token);
				return true;
			}
			if (token == TK_DATA)
			{
				state = ST_AFTER_DATA;
				return true;
			}
			if (token == TK_GAME && record->game == -1 && record->type != LDS_CAMPAIGN)
			{
				state = ST_AFTER_GAME;
				return true;
			}
			break;
		}
		return fail("Syntax Error");
	}

	searchPathMode datadir;
	bool skipDataFiles;
	const char *realFileName;
	LEVEL_DATASET *record = nullptr;
	int position = -1;
	State state = ST_START;
};
} // namespace

void lev_error(const char *message)
{
	debug(LOG_ERROR, "Level File parse error: `%s` at line `%d` text `%s`", message,
	      activeScanner ? activeScanner->line : 0, activeScanner ? activeScanner->text.c_str() : "");
}

// The buffer needs no terminating zero, as the scanner stops at size, and it may be freed
// afterwards because the records copy their text. Calls must not overlap: they share
// activeScanner.
bool levParse(const char *buffer, size_t size, searchPathMode datadir, bool skipDataFiles, const char *realFileName)
{
	Scanner scanner;
	scanner.pos = buffer;
	scanner.end = buffer + size;
	activeScanner = &scanner;
	bool result;
	{
		Parser parser(datadir, skipDataFiles, realFileName);
		result = parser.run(scanner);
	}
	// scanner is a local, so the global pointer must not outlive this call.
	activeScanner = nullptr;
	return result;
}
