// The ".lev" level-list format: one command and argument per line, with metadata in comments.
#include "lib/vxmap/levfile.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace VxMap
{

namespace
{

// Turns the text of a .lev list into one level description in two stages. LevTokenizer walks the
// characters, splits each line into tokens and hands commands and comments to two callbacks.
// LevReader receives them: commands start or fill in the newest level, while comments gather in a
// metadata record that is copied when a level starts, so a comment only reaches levels that follow
// it. loadLevelDetails_LEV joins the two, then picks one level and refuses a list whose usable
// levels point at different map folders.
constexpr uint32_t MAX_LEV_FILE_SIZE = 2097152;

// Quoted and LineComment last to the end of the line at most; only BlockComment carries over to
// the next one.
enum class LexMode
{
	Normal,
	Quoted,
	LineComment,
	BlockComment
};

struct LevTokenizer
{
	LevTokenizer(const std::function<void(const std::string &, const std::string &)> &command,
	             const std::function<void(const std::string &)> &commentCallback, LoggingProtocol *log)
	    : onCommand(command), onComment(commentCallback), logger(log)
	{
	}

	// Both callbacks are held by reference, so the function objects must outlive the tokenizer.
	// Either may be empty and is then skipped.
	const std::function<void(const std::string &, const std::string &)> &onCommand;
	const std::function<void(const std::string &)> &onComment;
	LoggingProtocol *logger;

	LexMode mode = LexMode::Normal;
	// Command, argument and first surplus token of the current line. index names the slot being
	// filled; at 3, further text is dropped.
	std::string tokens[3];
	size_t index = 0;
	std::string comment;
	// Whether the text of the open comment is kept. It is decided where the comment opens and
	// switched on at each line end inside a block comment.
	bool collect = false;
	size_t line = 0;

	// Delivers the line's command before its pending comment, then resets for the next line. With
	// nothing pending it calls nothing, as on the second character of a CRLF pair.
	void endOfLine()
	{
		if (mode == LexMode::BlockComment)
		{
			// A block comment that began behind other text is skipped on its first line, but its
			// later lines are collected.
			collect = true;
		}
		else
		{
			// An unclosed quote is cut off here, so it cannot swallow the following lines.
			mode = LexMode::Normal;
			collect = false;
		}
		// index moves on only past a non-empty token, so an empty first slot means that the whole
		// line held no tokens.
		if (!tokens[0].empty())
		{
			if (!tokens[2].empty())
			{
				VXMAP_LOG_AS(logger, Error, "operator()",
				             "LEV File Parse Error: `Syntax Error` at line %zu: at least one unexpected token: %s",
				             line, tokens[2].c_str());
			}
			if (onCommand)
			{
				onCommand(tokens[0], tokens[1]);
			}
			tokens[0].clear();
			tokens[1].clear();
			tokens[2].clear();
			index = 0;
		}
		flushComment();
	}

	// Passes on the gathered text and empties it, so a collected block comment of several lines
	// arrives as one call per non-empty line.
	void flushComment()
	{
		if (!comment.empty())
		{
			if (onComment)
			{
				onComment(comment);
			}
			comment.clear();
		}
	}

	void run(const char *data, size_t length)
	{
		size_t lineStart = 0;
		for (size_t pos = 0; pos < length; ++pos)
		{
			const char c = data[pos];
			const bool hasNext = pos + 1 < length;
			const char n = hasNext ? data[pos + 1] : 0;
			// Line ends are tested before any mode, so they also close quotes. A zero byte counts
			// as a line end.
			if (c == 0 || c == '\n' || c == '\r')
			{
				endOfLine();
				++line;
				lineStart = pos + 1;
				continue;
			}
			// Quotes are handled before comments, which keeps // and blanks inside them as text.
			// The quote marks are dropped and do not split tokens: ab"c d" becomes the single
			// token abc d.
			if (mode == LexMode::Quoted)
			{
				if (c == '"')
				{
					mode = LexMode::Normal;
				}
				else if (index < 3)
				{
					tokens[index] += c;
				}
				continue;
			}
			if (c == '/' && hasNext && (n == '/' || n == '*'))
			{
				if (mode == LexMode::Normal)
				{
					mode = (n == '/') ? LexMode::LineComment : LexMode::BlockComment;
					// Only a comment that opens in the first column is collected; one after a
					// command or indentation is skipped.
					collect = (pos == lineStart);
					++pos;
					continue;
				}
				if (collect)
				{
					comment += c;
				}
				continue;
			}
			if (mode == LexMode::BlockComment && c == '*' && hasNext && n == '/')
			{
				mode = LexMode::Normal;
				flushComment();
				++pos;
				continue;
			}
			if (mode == LexMode::Normal && c == '"')
			{
				mode = LexMode::Quoted;
				continue;
			}
			if (mode == LexMode::LineComment || mode == LexMode::BlockComment)
			{
				if (collect)
				{
					comment += c;
				}
				continue;
			}
			if (c == ' ' || c == '\t' || c == '\f')
			{
				// A blank ends a token only if the token has text, so leading and repeated blanks
				// leave no empty slots.
				if (index < 3 && !tokens[index].empty())
				{
					++index;
				}
				continue;
			}
			if (index < 3)
			{
				tokens[index] += c;
			}
		}
		// The last line may lack a line end, so its command and comment are delivered here.
		endOfLine();
	}
};

std::string trimmed(const std::string &s)
{
	const char *ws = " \t\r\n\f\v";
	size_t begin = s.find_first_not_of(ws);
	if (begin == std::string::npos)
	{
		return std::string();
	}
	size_t end = s.find_last_not_of(ws);
	return s.substr(begin, end - begin + 1);
}

bool startsWith(const std::string &s, const char *prefix)
{
	return s.compare(0, strlen(prefix), prefix) == 0;
}

// Matches the whole text exactly, case included: "GPL 2+" gives GPL-2.0-or-later, and text not in
// the table gives nothing.
std::optional<std::string> spdxFromLevLicense(const std::string &license)
{
	static const std::pair<const char *, const char *> table[] = {
	    {"CC BY-SA 3.0 + GPL v2+", "CC-BY-SA-3.0 OR GPL-2.0-or-later"},
	    {"CC BY 3.0 + GPL v2+", "CC-BY-3.0 OR GPL-2.0-or-later"},
	    {"GPL 2+", "GPL-2.0-or-later"},
	    {"CC0", "CC0-1.0"},
	};
	for (const auto &[lev, spdx] : table)
	{
		if (license == lev)
		{
			return spdx;
		}
	}
	return std::nullopt;
}

// Which tool comment was seen first. It decides which date comment counts: "Date" for
// MadeWithFlame, "Upload date" for MapDatabase.
enum class GeneratorKind
{
	None,
	MadeWithFlame,
	MapDatabase
};

struct LevReader
{
	LoggingProtocol *logger;
	std::vector<LevelDetails> levels;
	// Runs parallel to levels, one flag per entry, and grows with it in onCommand. A flagged level
	// stays in the list, so later commands still go to it and not to the level before.
	std::vector<bool> ignored;
	LevelDetails metadata; // gathered from comments; copied into each following level
	GeneratorKind generator = GeneratorKind::None;

	// Needs at least one level. The format must take the argument as %s, the index as %zu and the
	// name as %s, in that order.
	void ignoreLevel(const char *format, const std::string &argument)
	{
		const size_t idx = levels.size() - 1;
		VXMAP_LOG_AS(logger, Error, "operator()", format, argument.c_str(), idx, levels.back().name.c_str());
		ignored.back() = true;
	}

	// Standard base-10 conversion: leading white space and a sign allowed, trailing characters ignored.
	static std::optional<int> toInteger(const std::string &argument)
	{
		try
		{
			return std::stoi(argument, nullptr, 10);
		}
		catch (const std::exception &)
		{
			return std::nullopt;
		}
	}

	// A "level" line opens a new entry; the other commands act on the newest entry and are
	// rejected with a warning while there is none.
	void onCommand(const std::string &command, const std::string &argument)
	{
		if (command == "level")
		{
			LevelDetails level;
			level.name = argument;
			level.createdDate = metadata.createdDate;
			level.uploadDate = metadata.uploadDate;
			level.author = metadata.author;
			level.license = metadata.license;
			level.generator = metadata.generator;
			levels.push_back(std::move(level));
			ignored.push_back(false);
			return;
		}
		if (levels.empty())
		{
			VXMAP_LOG_AS(
			    logger, Warning, "operator()",
			    "LEV File Parse Error: `Syntax Error`: Received an unexpected token (prior to a `level` token): %s %s",
			    command.c_str(), argument.c_str());
			return;
		}
		LevelDetails &level = levels.back();
		if (command == "players")
		{
			auto value = toInteger(argument);
			if (!value.has_value())
			{
				ignoreLevel("LEV File Parse Error: \"players\" value (\"%s\") must be a valid number; ignoring "
				            "level[%zu](\"%s\")",
				            argument);
			}
			else if (*value < 0 || *value > 255)
			{
				ignoreLevel(
				    "LEV File Parse Error: \"players\" value (\"%s\") is unsupported; ignoring level[%zu](\"%s\")",
				    argument);
			}
			else
			{
				// The range test above makes this narrowing exact.
				level.players = static_cast<uint8_t>(*value);
			}
		}
		else if (command == "type")
		{
			auto value = toInteger(argument);
			if (!value.has_value())
			{
				ignoreLevel("LEV File Parse Error: \"type\" value (\"%s\") must be a valid number; ignoring "
				            "level[%zu](\"%s\")",
				            argument);
			}
			else if (*value == 14 || *value == 18 || *value == 19 || *value == 20)
			{
				// A level without a type line keeps the CAMPAIGN default, since only the numbers
				// tested here set the field.
				level.type = MapType::SKIRMISH;
			}
			else
			{
				ignoreLevel("LEV File Parse Error: \"type\" value (\"%s\") is unknown / unsupported; ignoring "
				            "level[%zu](\"%s\")",
				            argument);
			}
		}
		else if (command == "dataset")
		{
			auto tileset = convertLevMapTilesetType(argument);
			if (tileset.has_value())
			{
				level.tileset = *tileset;
			}
			else
			{
				ignoreLevel("LEV File Parse Error: \"dataset\" value (\"%s\") is unknown / unsupported; ignoring "
				            "level[%zu](\"%s\")",
				            argument);
			}
		}
		else if (command == "game")
		{
			level.mapFolderPath = argument;
			// The size test keeps size() - 4 from wrapping on short arguments. maps/x.gam gives
			// the folder maps/x; an argument with another ending is kept whole.
			if (argument.size() > 3 && argument.compare(argument.size() - 4, 4, ".gam") == 0)
			{
				level.mapFolderPath.resize(argument.size() - 4);
			}
			else
			{
				VXMAP_LOG_AS(
				    logger, Warning, "operator()",
				    "LEV File Parse Warning: Unexpected: \"game\" command argument (\"%s\") does not end with .gam",
				    argument.c_str());
			}
		}
		else if (command == "data")
		{
		}
		else
		{
			VXMAP_LOG_AS(logger, Warning, "operator()",
			             "LEV File Parse Error: `Syntax Error`: Unknown / unsupported token: %s", command.c_str());
		}
	}

	void warnSecondGenerator(const std::string &c)
	{
		VXMAP_LOG_AS(
		    logger, Warning, "operator()",
		    "LEV File Parse Warning: Additional comment detected that could signify a generator (already found "
		    "one) - ignoring: \"%s\"",
		    c.c_str());
	}

	// Files one comment under the first prefix that fits and drops unknown comments silently.
	// Trimming also strips the blank that ends a prefix such as "Author: " when no value follows,
	// so a bare one does not match and leaves the field open.
	void onComment(const std::string &comment)
	{
		const std::string c = trimmed(comment);
		std::string lower = c;
		for (auto &ch : lower)
		{
			if (ch >= 'A' && ch <= 'Z')
			{
				ch = static_cast<char>(ch - 'A' + 'a');
			}
		}
		if (startsWith(lower, "made with flame"))
		{
			if (generator != GeneratorKind::None)
			{
				warnSecondGenerator(c);
				return;
			}
			generator = GeneratorKind::MadeWithFlame;
			// Drops the ten characters of "made with " from the text in its original case; the
			// lower-cased copy serves only for matching.
			metadata.generator = c.substr(10);
			return;
		}
		if (startsWith(c, "Generated by map database at "))
		{
			if (generator != GeneratorKind::None)
			{
				warnSecondGenerator(c);
				return;
			}
			generator = GeneratorKind::MapDatabase;
			return;
		}
		if (generator == GeneratorKind::MadeWithFlame && startsWith(c, "Date: "))
		{
			// The first value wins; a repeat is logged and ignored. The other metadata fields
			// below follow the same rule.
			if (!metadata.createdDate.empty())
			{
				VXMAP_LOG_AS(logger, Error, "operator()", "Duplicate `Date` comment in .lev file: \"%s\"", c.c_str());
				return;
			}
			std::string date = trimmed(c.substr(6));
			// Turns YYYY/MM/DD into YYYY-MM-DD and leaves what follows. The length test comes
			// first so that positions 4 and 7 exist.
			if (date.size() >= 10 && date[4] == '/' && date[7] == '/')
			{
				date[4] = '-';
				date[7] = '-';
			}
			metadata.createdDate = date;
			return;
		}
		if (generator == GeneratorKind::MapDatabase && startsWith(c, "Upload date: "))
		{
			if (!metadata.uploadDate.empty())
			{
				VXMAP_LOG_AS(logger, Error, "operator()", "Duplicate `Upload date` comment in .lev file: \"%s\"",
				             c.c_str());
				return;
			}
			metadata.uploadDate = trimmed(c.substr(13));
			return;
		}
		if (startsWith(c, "Author: "))
		{
			if (!metadata.author.empty())
			{
				VXMAP_LOG_AS(logger, Error, "operator()", "Duplicate `Author` comment in .lev file: \"%s\"", c.c_str());
				return;
			}
			metadata.author = trimmed(c.substr(8));
		}
		else if (startsWith(c, "License: "))
		{
			if (!metadata.license.empty())
			{
				VXMAP_LOG_AS(logger, Error, "operator()", "Duplicate `License` comment in .lev file: \"%s\"",
				             c.c_str());
				return;
			}
			const std::string license = trimmed(c.substr(9));
			auto spdx = spdxFromLevLicense(license);
			if (spdx.has_value())
			{
				metadata.license = *spdx;
			}
			else
			{
				// The field stays empty, so a later "License" comment can still fill it.
				VXMAP_LOG_AS(logger, Error, "operator()", "Unknown / unsupported license in .lev file: \"%s\"",
				             license.c_str());
			}
		}
	}
};

} // namespace

bool levParseBasic(const char *data, size_t length, IOProvider &,
                   const std::function<void(const std::string &, const std::string &)> &onCommand,
                   const std::function<void(const std::string &)> &onComment, LoggingProtocol *logger)
{
	if (length == 0)
	{
		return false;
	}
	LevTokenizer tokenizer(onCommand, onComment, logger);
	tokenizer.run(data, length);
	return true;
}

// Reads the number after CAM_ or _C as the tileset: MULTI_CAM_2 gives Urban, MULTI_T3_C1 gives
// Arizona. The tech level is parsed only to reach the second number, and text after the last
// number is ignored.
std::optional<MapTileset> convertLevMapTilesetType(std::string dataset)
{
	unsigned int techLevel = 0, n = 0;
	bool matched = sscanf(dataset.c_str(), "MULTI_CAM_%u", &n) == 1;
	if (!matched)
	{
		matched = sscanf(dataset.c_str(), "MULTI_T%u_C%u", &techLevel, &n) == 2;
	}
	if (!matched)
	{
		return std::nullopt;
	}
	switch (n)
	{
	case 1:
		return MapTileset::Arizona;
	case 2:
		return MapTileset::Urban;
	case 3:
		return MapTileset::Rockies;
	default:
		return std::nullopt;
	}
}

std::optional<LevelDetails> loadLevelDetails_LEV(const std::string &path, IOProvider &io, LoggingProtocol *logger)
{
	auto loaded = loadFileForReader(io, path, MAX_LEV_FILE_SIZE, false, logger, __func__);
	if (!loaded.has_value())
	{
		return std::nullopt;
	}
	const std::vector<char> &data = *loaded;

	LevReader reader{logger, {}, {}, {}, GeneratorKind::None};
	// The result needs no test: an empty text leaves no levels, which is handled below.
	levParseBasic(
	    data.data(), data.size(), io,
	    [&](const std::string &command, const std::string &argument) { reader.onCommand(command, argument); },
	    [&](const std::string &comment) { reader.onComment(comment); }, logger);

	if (reader.levels.empty())
	{
		return std::nullopt;
	}
	if (reader.levels.size() == 1)
	{
		trimTechLevelFromMapName(reader.levels[0].name);
		return reader.levels[0];
	}
	// A value of size() stands for "no usable level found".
	size_t chosen = reader.levels.size();
	for (size_t i = 0; i < reader.levels.size(); ++i)
	{
		if (!reader.ignored[i])
		{
			chosen = i;
			break;
		}
	}
	if (chosen == reader.levels.size())
	{
		VXMAP_LOG(logger, Error, "No valid / supported levels found in .lev file");
		return std::nullopt;
	}
	// Levels that share one folder count as variants of one map, and the first usable one stands
	// for them. A second folder means several maps in one list, which a single result cannot
	// describe.
	for (size_t i = 0; i < reader.levels.size(); ++i)
	{
		if (!reader.ignored[i] && reader.levels[i].mapFolderPath != reader.levels[chosen].mapFolderPath)
		{
			VXMAP_LOG(logger, Error,
			          "Found map pack (unsupported!) - level map path (%s) does not match first level map path: (%s)",
			          reader.levels[i].mapFolderPath.c_str(), reader.levels[chosen].mapFolderPath.c_str());
			return std::nullopt;
		}
	}
	LevelDetails result = reader.levels[chosen];
	trimTechLevelFromMapName(result.name);
	return result;
}

} // namespace VxMap
