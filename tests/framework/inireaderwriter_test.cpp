// The INI document: parsing rules of the settings text, case-insensitive names and writing back.
#include "lib/framework/inireaderwriter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
INIReaderWriter parse(const std::string &text)
{
	return INIReaderWriter(text.data(), text.size());
}
} // namespace

TEST(INIReaderWriter, ParsingRules)
{
	struct Case
	{
		std::string line;
		std::string key, value;
	};
	const Case cases[] = {
	    {"a:b=c", "a", "b=c"},
	    {"name = My Game ; x", "name", "My Game ; x"},
	    {"  spaced\t=\t value \r", "spaced", "value"},
	    {"path=C:\\games # not a comment", "path", "C:\\games # not a comment"},
	    {"=empty key", "", "empty key"},
	    {"quoted=\"kept\"", "quoted", "\"kept\""},
	};
	for (const Case &c : cases)
	{
		INIReaderWriter doc = parse("[General]\n" + c.line + "\n");
		EXPECT_EQ(doc.ParseError(), 0) << c.line;
		EXPECT_TRUE(doc.GetSection("General").HasValue(c.key)) << c.line;
		EXPECT_EQ(doc.GetSection("General").Get(c.key, "missing"), c.value) << c.line;
	}
	// Comments, blank lines, a byte-order mark on the first line and CRLF line ends.
	INIReaderWriter doc = parse("\xEF\xBB\xBF; comment\r\n# another\r\n\r\n[General]\r\nk=v\r\n");
	EXPECT_EQ(doc.ParseError(), 0);
	EXPECT_EQ(doc.GetSection("General").Get("k", ""), "v");
	EXPECT_EQ(doc.dump(), "[General]\nk=v\n");
}

TEST(INIReaderWriter, NamesMatchWithoutCaseAndKeepTheirFirstSpelling)
{
	INIReaderWriter doc = parse("[General]\nKEY=1\nkey=2\n[ General ]\nx=y\n");
	EXPECT_EQ(doc.GetSection("general").Get("Key", ""), "2");
	EXPECT_FALSE(doc.GetSection("General").HasValue("x"));
	EXPECT_EQ(doc.GetSection(" General ").Get("x", ""), "y");
	doc.GetSection("GENERAL").SetString("apple", "red");
	doc.GetSection("General").SetString("Zebra", "striped");
	doc.GetSection("General").SetString("Apple", "green");
	EXPECT_EQ(doc.dump(), "[ General ]\nx=y\n[General]\napple=green\nKEY=2\nZebra=striped\n");
}

TEST(INIReaderWriter, ErrorsKeepTheOtherLines)
{
	INIReaderWriter doc = parse("[General]\na=1\nno separator\nb=2\n\nc=3\n[broken\nd=4\n");
	EXPECT_EQ(doc.ParseError(), 3);
	EXPECT_TRUE(doc.LoadedFromData());
	for (const char *key : {"a", "b", "c", "d"})
	{
		EXPECT_TRUE(doc.GetSection("General").HasValue(key)) << key;
	}

	// Pairs before any header belong to the section with the empty name, written first as "[]".
	INIReaderWriter top = parse("lonely=1\n[General]\nk=v\n");
	EXPECT_EQ(top.dump(), "[]\nlonely=1\n[General]\nk=v\n");
	EXPECT_EQ(parse(top.dump()).dump(), top.dump());
}

TEST(INIReaderWriter, LongLinesContinueAsLinesOfTheirOwn)
{
	// 1500 bytes: 1023 read as one line, the remaining 477 as line 3.
	const std::string longValue(1500 - 2, 'v');
	INIReaderWriter doc = parse("[General]\nk=" + longValue + "\nafter=1\n");
	EXPECT_EQ(doc.GetSection("General").Get("k", "").size(), 1021u);
	EXPECT_EQ(doc.ParseError(), 3);
	EXPECT_EQ(doc.GetSection("General").Get("after", ""), "1");

	// When the second piece holds a separator it is a pair of its own.
	const std::string text = "[General]\nk=" + std::string(1021, 'a') + "tail=yes\n";
	INIReaderWriter split = parse(text);
	EXPECT_EQ(split.ParseError(), 0);
	EXPECT_EQ(split.GetSection("General").Get("tail", ""), "yes");

	// Exactly 1023 bytes stay one line.
	INIReaderWriter exact = parse("[General]\nk=" + std::string(1021, 'b') + "\n");
	EXPECT_EQ(exact.ParseError(), 0);
	EXPECT_EQ(exact.GetSection("General").Get("k", "").size(), 1021u);
}

TEST(INIReaderWriter, EmptyDocumentsAndOddInput)
{
	INIReaderWriter fromText = parse("");
	EXPECT_EQ(fromText.ParseError(), 0);
	EXPECT_TRUE(fromText.LoadedFromData());
	EXPECT_EQ(fromText.dump(), "");
	INIReaderWriter none;
	EXPECT_FALSE(none.LoadedFromData());
	EXPECT_EQ(none.dump(), "");

	// A NUL byte ends the text.
	const std::string withNul("[General]\na=1\n\0b=2\n", 20);
	EXPECT_FALSE(parse(withNul).GetSection("General").HasValue("b"));

	// A value holding a line break cannot add keys when the document is read back.
	INIReaderWriter doc;
	doc.GetSection("General").SetString("name", "x\ninjected=1");
	INIReaderWriter back = parse(doc.dump());
	EXPECT_FALSE(back.GetSection("General").HasValue("injected"));
	EXPECT_EQ(back.GetSection("General").Get("name", ""), "x injected=1");
}
