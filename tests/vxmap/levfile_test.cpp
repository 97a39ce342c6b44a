// ".lev" level lists: tokenizer, commands, comment metadata and level choice.
#include "lib/vxmap/levfile.h"
#include "tests/vxmap/testio.h"

#include <gtest/gtest.h>

using namespace VxMapTest;

namespace
{

// Collects what the tokenizer hands to its callbacks. Commands and comments go into separate
// lists, so their order relative to each other is not kept.
struct Parsed
{
	// Each pair is the command word and its single argument, with quotes already removed.
	std::vector<std::pair<std::string, std::string>> commands;
	std::vector<std::string> comments;
	CaptureLogger logger;
};

// Runs the tokenizer alone, without the level rules that load() adds. The callbacks capture the
// local p by reference, so they are usable only during the levParseBasic call.
std::unique_ptr<Parsed> parse(const std::string &text)
{
	auto p = std::make_unique<Parsed>();
	MemoryIO io;
	VxMap::levParseBasic(
	    text.data(), text.size(), io,
	    [&](const std::string &c, const std::string &a) {
		    p->commands.push_back({c, a});
	    },
	    [&](const std::string &c) { p->comments.push_back(c); }, &p->logger);
	return p;
}

// Runs the complete reader over the text, stored as a file in a fresh MemoryIO. The logger may be
// left null when a test looks at the result alone.
std::optional<VxMap::LevelDetails> load(const std::string &text, CaptureLogger *logger = nullptr)
{
	MemoryIO io;
	io.put("a.addon.lev", text);
	return VxMap::loadLevelDetails_LEV("a.addon.lev", io, logger);
}

// The function a message was logged from; the reader's callbacks all log as "operator()".
std::string functionOf(const CaptureLogger &logger, const std::string &text)
{
	// The first matching line wins. The placeholder returned when nothing matches turns a missing
	// message into a readable failed comparison.
	for (const auto &line : logger.lines)
	{
		if (line.message.find(text) != std::string::npos)
		{
			return line.function;
		}
	}
	return "(not logged)";
}

} // namespace

TEST(VxMapLevTokenizer, TokensQuotesAndComments)
{
	// A closing quote does not end a token: the x that follows is joined on, giving "Two Wordsx".
	// A command may also start right after a block comment closes, as "type 14" does.
	auto p = parse("level \"Two Words\"x // note\n"
	               "players 4 extra more\r\n"
	               "  game multiplay/maps/4c-Foo.gam /* not collected\n"
	               "collected */ type 14\n"
	               "/* a\nb\nc */\n");
	const std::vector<std::pair<std::string, std::string>> commands = {
	    {"level", "Two Wordsx"}, {"players", "4"}, {"game", "multiplay/maps/4c-Foo.gam"}, {"type", "14"}};
	EXPECT_EQ(p->commands, commands);
	// Comment text sharing a line with an earlier command is not collected, which drops " note"
	// and " not collected". Once a block comment passes a newline, each further line is delivered
	// separately with its spaces intact.
	EXPECT_EQ(p->comments, (std::vector<std::string>{"collected ", " a", "b", "c "}));
	// The third token is reported with the line number; CR LF counts two lines.
	EXPECT_TRUE(p->logger.contains("`Syntax Error` at line 1: at least one unexpected token: extra"));
	auto crlf = parse("a 1\r\nb 2\r\nc 3 4\r\n");
	// Counting starts at 0. The two CR LF endings before the third line add two each, so that line
	// is reported as 4.
	EXPECT_TRUE(crlf->logger.contains("at line 4: at least one unexpected token: 4"));
	// Surplus tokens are logged, but the command in front of them is still delivered.
	EXPECT_EQ(crlf->commands.size(), 3u);

	MemoryIO io;
	// Zero-length input is reported as failure, here with null callbacks and a null logger.
	EXPECT_FALSE(VxMap::levParseBasic("", 0, io, nullptr, nullptr, nullptr));
}

TEST(VxMapLevReader, CommandValues)
{
	CaptureLogger logger;
	// Values are read leniently: "Foo-T1" loses its suffix, "8abc" is read as 8, type 20 becomes a
	// skirmish and the final 3 of the dataset selects Rockies. An unknown command is logged and
	// the level still loads.
	auto details = load("level Foo-T1\nplayers 8abc\ntype 20\ndataset MULTI_T2_C3\ngame multiplay/maps/4c-Foo.gam\n"
	                    "data whatever\nbogus 1\n",
	                    &logger);
	ASSERT_TRUE(details.has_value());
	EXPECT_EQ(details->name, "Foo");
	EXPECT_EQ(details->players, 8);
	EXPECT_EQ(details->type, VxMap::MapType::SKIRMISH);
	EXPECT_EQ(details->tileset, VxMap::MapTileset::Rockies);
	EXPECT_EQ(details->mapFolderPath, "multiplay/maps/4c-Foo");
	EXPECT_EQ(details->gamFilePath(), "multiplay/maps/4c-Foo.gam");
	EXPECT_TRUE(logger.contains("Unknown / unsupported token: bogus"));

	// Each row gives a level one value that cannot be used. The number must parse first, then be
	// in range, and the two failures have different messages. Types 14 and 20 are accepted in this
	// suite, while their neighbours 15 and 21 are not.
	const struct
	{
		const char *line;
		const char *message;
	} ignored[] = {
	    {"players 256", "\"players\" value (\"256\") is unsupported; ignoring level[0](\"L\")"},
	    {"players -1", "\"players\" value (\"-1\") is unsupported"},
	    {"players x", "\"players\" value (\"x\") must be a valid number"},
	    {"type 15", "\"type\" value (\"15\") is unknown / unsupported"},
	    {"type 21", "\"type\" value (\"21\") is unknown / unsupported"},
	    {"type -1", "\"type\" value (\"-1\") is unknown / unsupported"},
	    {"type skirmish", "\"type\" value (\"skirmish\") must be a valid number"},
	    {"dataset MULTI_CAM_4", "\"dataset\" value (\"MULTI_CAM_4\") is unknown / unsupported"},
	};
	for (const auto &c : ignored)
	{
		CaptureLogger log;
		auto single = load(std::string("level L\n") + c.line + "\n", &log);
		ASSERT_TRUE(single.has_value()) << c.line; // a lone level is used even when ignored
		// No row supplies a usable type, so the type stays at CAMPAIGN, whether the bad value was
		// the type itself or another command.
		EXPECT_EQ(single->type, VxMap::MapType::CAMPAIGN);
		EXPECT_TRUE(log.contains(c.message)) << c.line;
		// Looking at the last line also shows that nothing from outside the callbacks is logged
		// after the complaint.
		EXPECT_EQ(log.lines.back().function, "operator()");
	}
	EXPECT_EQ(load("level L\nplayers 255\n")->players, 255);
	CaptureLogger gameLog;
	// A game path without the .gam ending is logged but kept whole as the folder.
	EXPECT_EQ(load("level L\ngame folder/x\n", &gameLog)->mapFolderPath, "folder/x");
	EXPECT_EQ(functionOf(gameLog, "does not end with .gam"), "operator()");
	// The last digit selects the tileset: 1 is Arizona, 2 Urban and 3 Rockies in the values tried
	// here. The MULTI_ prefix is required, and the digits 0 and 4 are refused after MULTI_CAM_.
	EXPECT_EQ(VxMap::convertLevMapTilesetType("MULTI_CAM_1"), VxMap::MapTileset::Arizona);
	EXPECT_EQ(VxMap::convertLevMapTilesetType("MULTI_T1_C2"), VxMap::MapTileset::Urban);
	EXPECT_FALSE(VxMap::convertLevMapTilesetType("MULTI_CAM_0").has_value());
	EXPECT_FALSE(VxMap::convertLevMapTilesetType("CAM_1").has_value());
}

TEST(VxMapLevReader, SeveralLevels)
{
	// Several entries are accepted as one map when they share the same game path, as the tech
	// level variants of a map do. The trimmed name is the result.
	auto same = load("level Foo-T1\ngame maps/foo.gam\nlevel Foo-T2\ngame maps/foo.gam\n");
	ASSERT_TRUE(same.has_value());
	EXPECT_EQ(same->name, "Foo");

	CaptureLogger logger;
	// Different game paths mean different maps, which is refused. The message shows the paths
	// after ".gam" has been removed.
	EXPECT_FALSE(load("level A-T1\ngame maps/a.gam\nlevel A-T2\ngame maps/b.gam\n", &logger).has_value());
	EXPECT_TRUE(logger.contains("Found map pack (unsupported!) - level map path (maps/b) does not match first level "
	                            "map path: (maps/a)"));

	// Type 3 marks the first level as ignored, so its differing path maps/x does not count as a
	// map pack and the next level is chosen.
	auto skipIgnored = load("level Bad\ntype 3\ngame maps/x.gam\nlevel Good\ntype 14\ngame maps/y.gam\n");
	ASSERT_TRUE(skipIgnored.has_value());
	EXPECT_EQ(skipIgnored->name, "Good");

	CaptureLogger none;
	// The leniency shown to a lone ignored level ends here: with two levels, both ignored, there
	// is nothing to choose.
	EXPECT_FALSE(load("level A\ntype 3\nlevel B\ntype 4\n", &none).has_value());
	EXPECT_TRUE(none.contains("No valid / supported levels found in .lev file"));

	CaptureLogger early;
	// A command needs an open level to belong to, so one that comes before the first "level" fails
	// the load.
	EXPECT_FALSE(load("players 4\n", &early).has_value());
	EXPECT_EQ(functionOf(early, "(prior to a `level` token): players 4"), "operator()");
}

TEST(VxMapLevReader, CommentMetadata)
{
	auto details = load("// Made with FlaME 1.2\n"
	                    "// Date: 2023/04/05 10:00\n"
	                    "// Author: Ann\n"
	                    "// License: CC0\n"
	                    "level Foo\n"
	                    "// Author: Late\n"
	                    "level Bar\n");
	ASSERT_TRUE(details.has_value());
	EXPECT_EQ(details->generator, "FlaME 1.2");
	EXPECT_EQ(details->createdDate, "2023-04-05 10:00");
	EXPECT_EQ(details->author, "Ann");
	EXPECT_EQ(details->license, "CC0-1.0");

	// The same kinds of comment are disregarded once a level has been opened, even though nothing
	// was set before.
	auto after = load("level Foo\n// Made with FlaME 1\n// Author: Ann\n");
	EXPECT_FALSE(after->generator.has_value());
	EXPECT_TRUE(after->author.empty());

	CaptureLogger logger;
	// The indented author line and the unknown license are not taken. The "Generated by" line uses
	// up the place of the generator without setting a value, so the later FlaME line is turned
	// away as a second one. The upload date goes to its own field, not to createdDate.
	auto ignored = load("// Date: 2023/04/05\n  // Author: Indented\n// License: MIT\n"
	                    "// Generated by map database at x\n// Upload date: 2024-01-01\n// Made with FlaME 2\n"
	                    "level Foo\n",
	                    &logger);
	EXPECT_TRUE(ignored->createdDate.empty());
	EXPECT_TRUE(ignored->author.empty());
	EXPECT_TRUE(ignored->license.empty());
	EXPECT_FALSE(ignored->generator.has_value());
	EXPECT_EQ(ignored->uploadDate, "2024-01-01");
	EXPECT_TRUE(logger.contains("Unknown / unsupported license in .lev file: \"MIT\""));
	EXPECT_EQ(functionOf(logger, "could signify a generator (already found one) - ignoring: \"Made with FlaME 2\""),
	          "operator()");
}

TEST(VxMapLevReader, FileProblems)
{
	MemoryIO io;
	CaptureLogger logger;
	// This check must come first, because the logger is shared and the later cases add lines to
	// it.
	EXPECT_FALSE(VxMap::loadLevelDetails_LEV("missing.lev", io, &logger).has_value());
	EXPECT_TRUE(logger.lines.empty());
	io.put("empty.lev", "");
	EXPECT_FALSE(VxMap::loadLevelDetails_LEV("empty.lev", io, &logger).has_value());
	EXPECT_TRUE(logger.contains("Empty file: empty.lev"));
	// 2097153 is 2 * 1024 * 1024 + 1, one byte more than 2 MiB.
	io.put("big.lev", std::string(2097153, ' '));
	EXPECT_FALSE(VxMap::loadLevelDetails_LEV("big.lev", io, &logger).has_value());
	EXPECT_TRUE(logger.contains("File is too large: big.lev"));
}
