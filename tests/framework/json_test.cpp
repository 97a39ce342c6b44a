/*
 * Checks how JSON values turn into integers, booleans, text and lists, how objects load from
 * files, how a localized string picks its text and how paths split. Most tests run a table of
 * inputs through one conversion, and LogCapture shows which warnings it gave. The file test writes
 * its inputs through the VfsTest fixture before loading them. The localized string test changes
 * the language of the whole process and puts the system locale back at its end.
 */
#include "lib/framework/i18n.h"
#include "lib/framework/jsonfile.h"
#include "lib/framework/jsonvariant.h"
#include "lib/framework/localizedstring.h"
#include "lib/framework/pathinfo.h"
#include "log_capture.h"
#include "vfs_fixture.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
std::vector<std::string> utf8s(const std::vector<VxString> &v)
{
	std::vector<std::string> out;
	for (const auto &s : v)
	{
		out.push_back(s.toUtf8());
	}
	return out;
}
} // namespace

TEST(JsonVariant, IntegerConversions)
{
	struct Case
	{
		json value;
		int asInt;
		uint32_t asUInt;
		uint64_t asUint64;
		// Tells whether the JSON type can be converted, not whether the text parsed: "abc" gives 0
		// with ok true, while null, arrays and objects give false.
		bool ok;
	};
	// Text is parsed up to the first character that does not fit, and a failed or out-of-range
	// parse gives 0. Numbers are cast instead, so the number 4294967295 becomes -1 as int while
	// the same digits as text give 0. The text "-1" wraps to 18446744073709551615, which fits 64
	// bits but is too large for toUInt, hence 0 there.
	const Case cases[] = {
	    {"12abc", 12, 12, 12, true},
	    {" -7", -7, 0, static_cast<uint64_t>(-7), true},
	    {"abc", 0, 0, 0, true},
	    {"3000000000", 0, 3000000000u, 3000000000u, true},
	    {2.9, 2, 2, 2, true},
	    {-2.9, -2, static_cast<uint32_t>(-2), static_cast<uint64_t>(-2), true},
	    {4294967295u, -1, 4294967295u, 4294967295u, true},
	    {-1, -1, 4294967295u, 18446744073709551615u, true},
	    {true, 1, 1, 1, true},
	    {"-1", -1, 0, 18446744073709551615u, true},
	    {"4294967295", 0, 4294967295u, 4294967295u, true},
	    {"18446744073709551616", 0, 0, 0, true},
	    {nullptr, 0, 0, 0, false},
	    {json::array(), 0, 0, 0, false},
	    {json::object(), 0, 0, 0, false},
	};
	for (const Case &c : cases)
	{
		const json_variant v(c.value);
		// Starting from false proves that a successful call writes true.
		bool ok1 = false, ok2 = false, ok3 = false;
		EXPECT_EQ(v.toInt(&ok1), c.asInt) << c.value;
		EXPECT_EQ(v.toUInt(&ok2), c.asUInt) << c.value;
		EXPECT_EQ(v.toUint64(&ok3), c.asUint64) << c.value;
		EXPECT_EQ(ok1, c.ok) << c.value;
		EXPECT_EQ(ok2, c.ok) << c.value;
		EXPECT_EQ(ok3, c.ok) << c.value;
	}
}

TEST(JsonVariant, ConversionWarnings)
{
	LogCapture log;
	debug_enable_switch("warning");
	json_variant("abc").toInt();
	EXPECT_TRUE(log.contains("[json_variant::toInt:"));
	// The closing "stoi" is the text of the exception thrown by std::stoi, so it depends on the
	// standard library.
	EXPECT_TRUE(log.contains("Failed to convert string 'abc' to int because of error: stoi"));
	json_variant("-1").toUInt();
	EXPECT_TRUE(log.contains("Failed to convert string '-1' to unsigned int because of error: value is > "
	                         "std::numeric_limits<unsigned int>::max()"));
	// The earlier warnings must go, or the check for an empty log below would fail.
	log.lines.clear();
	json_variant("-1").toUint64();
	EXPECT_TRUE(log.lines.empty());
	// One above the largest uint64_t, so this parse overflows and warns, unlike "-1", which wraps
	// silently.
	json_variant("18446744073709551616").toUint64();
	EXPECT_TRUE(log.contains("Failed to convert string '18446744073709551616' to uint64_t because of error: "));
}

TEST(JsonVariant, BoolAndText)
{
	struct BoolCase
	{
		json value;
		bool expected;
	};
	// Text is compared as a whole: "FALSE" is false, but "False " with its trailing space is true,
	// and so is "no". Numbers are false only when they equal zero, which -0.0 does.
	const BoolCase bools[] = {{"FALSE", false}, {"0", false}, {"", false},     {"False ", true}, {"no", true},
	                          {"1", true},      {0.0, false}, {-0.0, false},   {0.5, true},      {0, false},
	                          {7u, true},       {true, true}, {nullptr, false}};
	for (const BoolCase &c : bools)
	{
		EXPECT_EQ(json_variant(c.value).toBool(), c.expected) << c.value;
	}
	LogCapture log;
	EXPECT_FALSE(json_variant(json::array()).toBool());
	EXPECT_TRUE(log.contains("Expected a json value that can be converted to a boolean, instead received: array"));

	// The calls below share this flag, so their order matters: it stays true through the numbers,
	// the object clears it, and the null call finds it false.
	bool ok = true;
	// Comparing with VxString::number avoids fixing how many decimals are printed.
	EXPECT_EQ(json_variant(json(3.0)).toVxString(&ok), VxString::number(3.0));
	EXPECT_EQ(json_variant(-5).toVxString(&ok).toUtf8(), "-5");
	EXPECT_EQ(json_variant(json(18446744073709551615u)).toVxString().toUtf8(), "18446744073709551615");
	EXPECT_EQ(json_variant(json(false)).toVxString().toUtf8(), "false");
	EXPECT_TRUE(ok);
	EXPECT_TRUE(json_variant(json::object()).toVxString(&ok).isEmpty());
	EXPECT_FALSE(ok);
	EXPECT_TRUE(json_variant(json(nullptr)).toVxString(&ok).isEmpty());
	EXPECT_FALSE(ok) << "null leaves ok alone";
}

TEST(JsonVariant, StringLists)
{
	LogCapture log;
	debug_enable_switch("warning");
	EXPECT_EQ(utf8s(json_variant(json::parse(R"(["a", 1, true])")).toVxStringList()),
	          (std::vector<std::string>{"a", "1", "true"}));
	// The list ends at the first element that has no text form: "a" is kept, and "b" is lost
	// although it could be converted.
	EXPECT_EQ(utf8s(json_variant(json::parse(R"(["a", {}, "b"])")).toVxStringList()), (std::vector<std::string>{"a"}));
	EXPECT_TRUE(log.contains("cannot be converted to a string (type: object)"));
	EXPECT_EQ(utf8s(json_variant("x").toVxStringList()), std::vector<std::string>{"x"});
	// Empty text gives an empty list, not a list with one empty string.
	EXPECT_TRUE(json_variant("").toVxStringList().empty());
	EXPECT_TRUE(json_variant(json(nullptr)).toVxStringList().empty());
}

TEST(JsonVariant, LookupsWithDefault)
{
	const json array = json::parse("[10, 20]");
	EXPECT_EQ(json_getValue(array, 1, json(-1)), json(20));
	EXPECT_EQ(json_getValue(array, 2, json(-1)), json(-1));
	// An index into something other than an array gives the default, as does a key looked up in an
	// array below.
	EXPECT_EQ(json_getValue(json::object(), 0, json(-1)), json(-1));
	const json object = json::parse(R"({"a": null, "b": 2})");
	// A key that is present with null counts as found, so the default 5 is not used.
	EXPECT_TRUE(json_getKeyValue(object, VxString("a"), json_variant(5)).jsonValue().is_null());
	EXPECT_EQ(json_getKeyValue(object, VxString("c"), json_variant(5)).toInt(), 5);
	EXPECT_EQ(json_getKeyValue(array, VxString("b"), json_variant(5)).toInt(), 5);
	EXPECT_EQ(jsonValueOrDefault(object, VxString("b")).toInt(), 2);
}

using JsonFileTest = VfsTest;

TEST_F(JsonFileTest, LoadObject)
{
	writeFile("ok.json", R"({"b": 1, "a": [true]})");
	writeFile("empty.json", "");
	writeFile("array.json", "[1, 2]");
	writeFile("null.json", "null");
	writeFile("comment.json", "{ /* no */ }");
	writeFile("broken.json", R"({"a": )");

	LogCapture log;
	const auto ok = vxLoadJsonObjectFromFile("ok.json");
	ASSERT_TRUE(ok.has_value());
	// nlohmann::json keeps object keys sorted, so "a" comes first although the file starts with
	// "b".
	EXPECT_EQ(ok->begin().key(), "a");
	EXPECT_FALSE(vxLoadJsonObjectFromFile("missing.json").has_value());
	// Covers both loads above: a missing file gives no value and no message.
	EXPECT_TRUE(log.lines.empty());

	struct Case
	{
		const char *file;
		const char *message;
	};
	const Case cases[] = {
	    {"empty.json", "JSON document from empty.json is invalid: "},
	    {"array.json", "JSON document from array.json is not an object. Read: \n[1, 2]"},
	    {"null.json", "JSON document from null.json is null"},
	    {"comment.json", "JSON document from comment.json is invalid: "},
	    {"broken.json", "JSON document from broken.json is invalid: "},
	};
	for (const Case &c : cases)
	{
		log.lines.clear();
		// The silent call runs first, on a freshly cleared log, because the second call is the one
		// that must write the message.
		EXPECT_FALSE(vxLoadJsonObjectFromFile(c.file, true).has_value()) << c.file;
		EXPECT_TRUE(log.lines.empty()) << c.file;
		EXPECT_FALSE(vxLoadJsonObjectFromFile(c.file, false).has_value()) << c.file;
		EXPECT_TRUE(log.contains(c.message)) << c.file;
	}
}

TEST(LocalizedString, Conversion)
{
	auto text = [](const char *source) { return json::parse(source).get<VxJsonLocalizedString>(); };
	const auto throwsWith = [](const char *source, const std::string &message)
	{
		try
		{
			json::parse(source).get<VxJsonLocalizedString>();
		}
		catch (const json::type_error &e)
		{
			// 302 is the library's id for a value of the wrong type. Other type errors give false,
			// and other exception classes escape and fail the test.
			return e.id == 302 && std::string(e.what()).find(message) != std::string::npos;
		}
		return false;
	};
	EXPECT_TRUE(throwsWith("{}", "type is an empty object"));
	EXPECT_TRUE(throwsWith("5", "type must be an object or string, but is number"));
	EXPECT_TRUE(throwsWith(R"({"de": 1})", "type must be string, but is number"));

	// The language in force decides; the French test catalogue translates "Hello".
	setenv("LOCPATH", VX_TEST_LOCPATH, 1);
	initI18n();
	vxBindTextDomain("vexmoor", VX_TEST_LOCALE_DIR);
	bind_textdomain_codeset("vexmoor", "UTF-8");
	ASSERT_TRUE(setLanguage("fr"));
	EXPECT_STREQ(text(R"("Hello")").getLocalizedString(), "Bonjour");
	// Without a "fr" entry the "en" text is looked up in the catalogue. An entry for the current
	// language wins over that, as "Salut" shows, and with neither present "it" is taken, the first
	// in key order.
	EXPECT_STREQ(text(R"({"de": "Hallo", "en": "Hello"})").getLocalizedString(), "Bonjour");
	EXPECT_STREQ(text(R"({"fr": "Salut", "en": "Hello"})").getLocalizedString(), "Salut");
	EXPECT_STREQ(text(R"({"it": "Ciao", "pt": "Olá"})").getLocalizedString(), "Ciao");
	// gettext answers an empty message id with the catalogue header, so empty text must come back
	// untranslated.
	EXPECT_STREQ(text(R"({"en": ""})").getLocalizedString(), "");
	ASSERT_TRUE(setLanguage(""));
	EXPECT_STREQ(text(R"({"de": "Hallo", "en": "Hello"})").getLocalizedString(), "Hello");
	unsetenv("LANGUAGE");
}

TEST(PathInfo, Parts)
{
	struct Case
	{
		const char *path;
		const char *fileName;
		const char *baseName;
		const char *dir;
		std::vector<std::string> components;
	};
	// The base name stops at the first dot, so "c.tar.gz" gives "c". The directory is what
	// precedes the last slash, which leaves "a/" for "a//b", and "." when there is no slash.
	// Leading and doubled slashes yield empty components, but a trailing slash adds none.
	const Case cases[] = {
	    {"a/b/c.tar.gz", "c.tar.gz", "c", "a/b", {"a", "b", "c.tar.gz"}},
	    {"/x", "x", "x", "/", {"", "x"}},
	    {"name", "name", "name", ".", {"name"}},
	    {"dir/", "", "", "dir", {"dir"}},
	    {"a//b", "b", "b", "a/", {"a", "", "b"}},
	    {"", "", "", ".", {}},
	};
	for (const Case &c : cases)
	{
		const auto info = VxPathInfo::fromPlatformIndependentPath(c.path);
		EXPECT_EQ(info.fileName(), c.fileName) << c.path;
		EXPECT_EQ(info.baseName(), c.baseName) << c.path;
		EXPECT_EQ(info.path(), c.dir) << c.path;
		EXPECT_EQ(info.filePath(), c.path);
		EXPECT_EQ(info.pathComponents(), c.components) << c.path;
	}
	// Each character of the second argument is a delimiter by itself; ",;" is not matched as a
	// pair.
	EXPECT_EQ(splitOnAnyDelimiter("a,b;c", ",;"), (std::vector<std::string>{"a", "b", "c"}));
}
