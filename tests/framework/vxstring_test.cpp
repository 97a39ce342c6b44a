/*
 * Checks VxString and VxUniCodepoint, whose positions count codepoints while their text goes in
 * and out as UTF-8. Text outside ASCII is written as hex escapes, so the expected bytes can be
 * read directly. The helpers below turn fields of hexadecimal codepoints into text, which the two
 * reference tests at the end use to compare against Unicode's data files. LogCapture serves the
 * cases where bad input has to be reported, or must pass without a message.
 */
#include "lib/framework/vxstring.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <fstream>
#include <sstream>

namespace
{
VxString cp(uint32_t value)
{
	return VxString::fromCodepoint(VxUniCodepoint::fromUTF32(value));
}

VxUniCodepoint ascii(char c)
{
	// Where char is signed, a byte above 0x7F would be negative; the cast keeps it in 0 to 255.
	return VxUniCodepoint::fromASCII(static_cast<unsigned char>(c));
}

std::vector<std::string> utf8s(const std::vector<VxString> &v)
{
	std::vector<std::string> out;
	for (const auto &s : v)
	{
		out.push_back(s.toUtf8());
	}
	return out;
}

// "0044 0307" -> UTF-8 text.
std::string hexCodepoints(const std::string &field)
{
	std::istringstream in(field);
	std::string hex;
	VxString text;
	while (in >> hex)
	{
		text += cp(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
	}
	return text.toUtf8();
}

std::vector<std::string> splitFields(const std::string &line)
{
	std::vector<std::string> fields;
	std::string field;
	// Everything from '#' on is dropped; without one, find() gives npos and the whole line is
	// kept. Blanks around a field stay in it, and a pure comment line gives no fields.
	std::istringstream in(line.substr(0, line.find('#')));
	while (std::getline(in, field, ';'))
	{
		fields.push_back(field);
	}
	return fields;
}
} // namespace

TEST(VxString, InvalidUtf8IsRepairedAndLoggedOnce)
{
	struct Case
	{
		std::string bytes;
		std::string expected;
	};
	// A sequence that breaks off gives one '?' however many bytes it had, and the byte that broke
	// it is kept: E2 82 41 becomes "?A". Stray continuation bytes give one '?' each.
	const Case cases[] = {
	    {"\x41\xC3\x28\x42", "A?(B"},
	    {"\xE2\x82\x41", "?A"},
	    {"\x80\x80", "??"},
	    {"\xED\xA0\x80", "?"},     // surrogate
	    {"ab\xE2\x82", "ab?"},     // cut short by the end
	    {"\xC0\xAF", "?"},         // overlong
	    {"\xF8z", "?z"},           // never a lead byte
	    {"\xF4\x90\x80\x80", "?"}, // above U+10FFFF
	    {"h\xC3\xABllo", "h\xC3\xABllo"},
	};
	for (const Case &c : cases)
	{
		LogCapture log;
		const VxString fromPointer(c.bytes.data(), static_cast<int>(c.bytes.size()));
		EXPECT_EQ(fromPointer.toUtf8(), c.expected);
		EXPECT_EQ(VxString::fromUtf8(c.bytes).toUtf8(), c.expected);
		// Each case builds two strings, one from pointer and length and one through fromUtf8(), so
		// invalid bytes must log two asserts and valid bytes none.
		size_t asserts = 0;
		for (const auto &line : log.lines)
		{
			asserts += line.text.find("Assert in Vexmoor") != std::string::npos;
		}
		const bool invalid = c.bytes != c.expected;
		EXPECT_EQ(asserts, invalid ? 2u : 0u) << "one per construction: " << c.expected;
		EXPECT_EQ(log.contains("Input text is not valid UTF-8 (size: "), invalid);
	}
	LogCapture log;
	EXPECT_TRUE(VxString(nullptr).isEmpty());
	// With length 0 the invalid byte is not looked at, so nothing is logged.
	EXPECT_TRUE(VxString("\x80", 0).isEmpty());
	EXPECT_TRUE(log.lines.empty());
}

TEST(VxString, PositionsInCodepoints)
{
	VxString s("h\xC3\xABllo");
	EXPECT_EQ(s.length(), 5);
	EXPECT_EQ(s.toUtf8().size(), 6u);
	EXPECT_EQ(s.substr(1, 2).toUtf8(), "\xC3\xABl");
	EXPECT_EQ(s.substr(3).toUtf8(), "lo");
	EXPECT_EQ(s[1].value().UTF32(), 0xEBu);
	// Writes through the object that operator[] returns. The two bytes of U+00EB become one, so
	// the byte length shrinks from 6 to 5 while the codepoint count stays 5.
	s[1] = ascii('e');
	EXPECT_EQ(s.toUtf8(), "hello");
	EXPECT_EQ(s.toUtf32(), (std::vector<uint32_t>{'h', 'e', 'l', 'l', 'o'}));

	const VxString abc("abc");
	EXPECT_TRUE(abc.substr(10, 5).isEmpty());
	EXPECT_TRUE(abc.substr(3).isEmpty());
	// A count that runs past the end is cut to what is left.
	EXPECT_EQ(VxString("abc").remove(1, 100).toUtf8(), "a");
	EXPECT_EQ(VxString("abc").remove(1, 0).toUtf8(), "abc");
	EXPECT_EQ(VxString("abc").remove(3, 1).toUtf8(), "abc");
	VxString t("abc");
	t.truncate(10);
	EXPECT_EQ(t.toUtf8(), "abc");
	t.truncate(0);
	EXPECT_TRUE(t.isEmpty());
	// An insert position beyond the end appends.
	EXPECT_EQ(VxString("ac").insert(1, ascii('b')).insert(99, ascii('d')).toUtf8(), "abcd");

	// Out-of-range indexing asserts and neither reads nor writes outside.
	LogCapture log;
	VxString small("ab");
	small[5] = ascii('x');
	small[-1] = ascii('x');
	EXPECT_EQ(small.toUtf8(), "ab");
	EXPECT_TRUE(log.contains("Specified position is outside of the string"));
}

TEST(VxString, Editing)
{
	struct ReplaceAt
	{
		size_t pos;
		int n;
		const char *expected;
	};
	// Each of the n codepoints is replaced by its own 'x': position 1 with n 2 turns "abcd" into
	// "axxd". A count beyond the end is cut, so {2, 9} gives "abxx", and a position at or past the
	// end changes nothing.
	for (const ReplaceAt &c :
	     {ReplaceAt{1, 2, "axxd"}, ReplaceAt{4, 1, "abcd"}, ReplaceAt{5, 1, "abcd"}, ReplaceAt{2, 9, "abxx"}})
	{
		EXPECT_EQ(VxString("abcd").replace(c.pos, c.n, ascii('x')).toUtf8(), c.expected) << c.pos << "," << c.n;
	}
	// Text put in is not searched again: two separate matches leave "aa", not "a". On the next
	// line a second look at the inserted "aa" would never come to an end.
	EXPECT_EQ(VxString("aaaa").replace(VxString("aa"), VxString("a")).toUtf8(), "aa");
	EXPECT_EQ(VxString("abab").replace(VxString("a"), VxString("aa")).toUtf8(), "aabaab");
	// An empty search text matches nowhere and leaves the string alone.
	EXPECT_EQ(VxString("abc").replace(VxString(), VxString("x")).toUtf8(), "abc");
	EXPECT_EQ(VxString("a-b-c").remove(VxString("-")).toUtf8(), "abc");
	EXPECT_EQ(VxString("a\xC3\xA9").replace(cp(0xE9), VxString("e")).toUtf8(), "ae");
	EXPECT_EQ(VxString("7").leftPadToMinimumLength(ascii('0'), 3).toUtf8(), "007");
	EXPECT_EQ(VxString("1234").leftPadToMinimumLength(ascii('0'), 3).toUtf8(), "1234");
	EXPECT_EQ((VxString("a") + "b\xFF" + VxString("c")).toUtf8(), "ab?c");
	EXPECT_EQ(VxString(3, VxUniCodepoint::fromUTF32(0x20AC)).toUtf8(), "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");

	LogCapture log;
	// U+D800 is a surrogate, which UTF-8 cannot encode, so the result is empty and not two
	// placeholders.
	EXPECT_TRUE(VxString(2, VxUniCodepoint::fromUTF32(0xD800)).isEmpty());
	EXPECT_TRUE(log.contains("Encountered error parsing input codepoint: "));
	EXPECT_EQ(VxUniCodepoint::fromASCII(0xC0).UTF32(), 0u);
	EXPECT_TRUE(log.contains("Invalid character literal - only proper 7-bit ASCII is supported"));
}

TEST(VxString, Transformations)
{
	// Only ASCII letters are lowered, so the two bytes of U+00C0 stay. The literal is in two
	// pieces because a hex escape would otherwise take the following "BC" as more digits.
	EXPECT_EQ(VxString("\xC3\x80"
	                   "BC")
	              .toLower()
	              .toUtf8(),
	          "\xC3\x80"
	          "bc");
	EXPECT_EQ(VxString(" \t a b \n").trimmed().toUtf8(), "a b");
	// The no-break space U+00A0 does not count as blank here, unlike space, tab and newline.
	EXPECT_EQ(VxString("\xC2\xA0x\xC2\xA0").trimmed().toUtf8(), "\xC2\xA0x\xC2\xA0");

	struct SplitCase
	{
		const char *text;
		const char *delimiter;
		std::vector<std::string> pieces;
	};
	// Empty pieces are kept, so the four commas in ",a,,b," give five pieces, but an empty text
	// gives none at all. An empty delimiter splits into codepoints and keeps the two bytes of é
	// together.
	const SplitCase splits[] = {
	    {",a,,b,", ",", {"", "a", "", "b", ""}},
	    {"a,", ",", {"a", ""}},
	    {"", ",", {}},
	    {"abc", ",", {"abc"}},
	    {"a\xC3\xA9"
	     "b",
	     "",
	     {"a", "\xC3\xA9", "b"}},
	    {"a::b", "::", {"a", "b"}},
	    {"x\xC3\xA9y\xC3\xA9", "\xC3\xA9", {"x", "y", ""}},
	};
	for (const SplitCase &c : splits)
	{
		EXPECT_EQ(utf8s(VxString(c.text).split(VxString(c.delimiter))), c.pieces) << c.text;
	}
}

TEST(VxString, ComparisonAndSearch)
{
	const VxString e("\xC3\xA9");
	// The const char * overload puts é before "a", while the VxString overload and operator< put
	// it after, so the two must not be mixed within one ordering.
	EXPECT_EQ(e.compare("a"), -1);
	EXPECT_EQ(e.compare(VxString("a")), 1);
	EXPECT_TRUE(VxString("a") < e);
	EXPECT_EQ(VxString("ab").compare("abc"), -1);
	EXPECT_EQ(VxString("abc").compare("ab"), 1);
	EXPECT_EQ(VxString("ab").compare("ab"), 0);
	EXPECT_EQ(VxString("ab").compare(VxString("ab")), 0);
	EXPECT_TRUE(VxString("abc").startsWith(""));
	EXPECT_TRUE(VxString("abc").startsWith("ab"));
	EXPECT_FALSE(VxString("ab").startsWith("abc"));
	EXPECT_TRUE(VxString("abc").endsWith(VxString("bc")));
	EXPECT_FALSE(VxString("bc").endsWith(VxString("abc")));
	EXPECT_TRUE(VxString("x\xE2\x82\xACy").contains(VxUniCodepoint::fromUTF32(0x20AC)));
	EXPECT_FALSE(VxString("xy").contains(VxUniCodepoint::fromUTF32(0x20AC)));
}

TEST(VxString, Numbers)
{
	struct IntCase
	{
		const char *text;
		int value;
		bool ok;
	};
	// Leading blanks and trailing text are accepted, as in " 42abc". A number that does not fit an
	// int is not clamped: it gives 0 with ok false.
	for (const IntCase &c : {IntCase{" 42abc", 42, true}, IntCase{"abc", 0, false}, IntCase{"99999999999", 0, false},
	                         IntCase{"-7", -7, true}, IntCase{"+5", 5, true}, IntCase{"", 0, false},
	                         IntCase{"-2147483648", INT_MIN, true}, IntCase{"2147483648", 0, false}})
	{
		// Starts as the opposite of the expected flag, so the check passes only if toInt() has set
		// it.
		bool ok = !c.ok;
		EXPECT_EQ(VxString(c.text).toInt(&ok), c.value) << c.text;
		EXPECT_EQ(ok, c.ok) << c.text;
	}
	EXPECT_EQ(VxString("12").toInt(nullptr), 12);

	EXPECT_EQ(VxString::number(0.1).toUtf8(), "0.1");
	// Doubles are written with at most 15 significant digits, without trailing zeros.
	EXPECT_EQ(VxString::number(1.0 / 3.0).toUtf8(), "0.333333333333333");
	EXPECT_EQ(VxString::number(1e20).toUtf8(), "1e+20");
	EXPECT_EQ(VxString::number(INT_MIN).toUtf8(), "-2147483648");
	EXPECT_EQ(VxString::number(18446744073709551615ull).toUtf8(), "18446744073709551615");
	// Locales with a decimal comma do not change the separator.
	const std::string previous = setlocale(LC_NUMERIC, nullptr);
	// setlocale() returns null where this locale is not installed, and the check is then skipped.
	// The earlier name was copied into a string because a later setlocale() call may overwrite the
	// buffer it came from.
	if (setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr)
	{
		EXPECT_EQ(VxString::number(2.5).toUtf8(), "2.5");
	}
	// The locale belongs to the whole process, so it is put back for the tests that follow.
	setlocale(LC_NUMERIC, previous.c_str());
}

// Every 5th line of Unicode's own test file: column 5 is NFKD of columns 1 to 5.
TEST(VxString, NormalizedMatchesUnicodeReference)
{
	std::ifstream in(VX_FRAMEWORK_TEST_BINARY_DIR "/NormalizationTest.txt");
	ASSERT_TRUE(in.good()) << "reference data missing from the build tree";
	std::string line;
	int checked = 0;
	for (int n = 0; std::getline(in, line); ++n)
	{
		// n counts every line of the file, comments included, so the sample is every fifth line
		// and not every fifth data row.
		if (line.empty() || line[0] == '#' || line[0] == '@' || n % 5 != 0)
		{
			continue;
		}
		const auto fields = splitFields(line);
		ASSERT_GE(fields.size(), 5u) << line;
		const std::string nfkd = hexCodepoints(fields[4]);
		for (int column = 0; column < 5; ++column)
		{
			const VxString source = VxString::fromUtf8(hexCodepoints(fields[column]));
			ASSERT_EQ(source.normalized(VxString::NormalizationForm::NFKD).toUtf8(), nfkd) << line;
		}
		++checked;
	}
	// Keeps the test from passing on a file that is cut short or no longer parsed as expected.
	EXPECT_GT(checked, 3000);
	EXPECT_EQ(cp(0xFB01).normalized(VxString::NormalizationForm::NFKD).toUtf8(), "fi");
	EXPECT_TRUE(VxString().normalized(VxString::NormalizationForm::NFKD).isEmpty());
}

// CaseFolding.txt: the common (C) and full (F) mappings.
TEST(VxString, CaseFoldedMatchesUnicodeReference)
{
	std::ifstream in(VX_UNICODE_DIR "/CaseFolding.txt");
	ASSERT_TRUE(in.good());
	std::string line;
	int checked = 0;
	while (std::getline(in, line))
	{
		const auto fields = splitFields(line);
		// The status keeps its leading blank from splitFields(), hence " C" and " F". Comment and
		// empty lines have too few fields and drop out here too.
		if (fields.size() < 3 || (fields[1] != " C" && fields[1] != " F"))
		{
			continue;
		}
		const auto folded =
		    VxUniCodepoint::fromUTF32(static_cast<uint32_t>(std::stoul(fields[0], nullptr, 16))).caseFolded();
		// A full folding can yield several codepoints, so they are joined before comparing;
		// U+00DF, checked at the end, becomes "ss".
		VxString text;
		for (const auto &c : folded)
		{
			text += VxString::fromCodepoint(c);
		}
		ASSERT_EQ(text.toUtf8(), hexCodepoints(fields[2])) << line;
		++checked;
	}
	EXPECT_GT(checked, 1000);
	const auto sharpS = VxUniCodepoint::fromUTF32(0xDF).caseFolded();
	ASSERT_EQ(sharpS.size(), 2u);
	EXPECT_EQ(sharpS[0].UTF32(), static_cast<uint32_t>('s'));
	EXPECT_EQ(sharpS[1].UTF32(), static_cast<uint32_t>('s'));
}
