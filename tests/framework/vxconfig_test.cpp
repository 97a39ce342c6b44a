/*
 * Exercises VxConfig on JSON files in the fixture's temporary folder and checks the values read,
 * the lines logged and the bytes left on disk. A config opened for reading and writing saves its
 * document when it is destroyed, so tests that inspect the saved file keep the config in an inner
 * block and read the file after that block. LogCapture has to exist before the config whose
 * messages are checked, and its lines are cleared where an earlier message could satisfy or spoil
 * a later check.
 */
#include "lib/framework/jsonfile.h"
#include "lib/framework/vxconfig.h"
#include "log_capture.h"
#include "vfs_fixture.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>

using nlohmann::json;

class VxConfigTest : public VfsTest
{
protected:
	// Reads the disk directly instead of going through PhysicsFS. A file that cannot be opened
	// gives an empty string, on which json::parse() in document() throws.
	std::string readBack(const std::string &relative)
	{
		std::ifstream in(root / relative, std::ios::binary);
		std::stringstream ss;
		ss << in.rdbuf();
		return ss.str();
	}
	json document(const std::string &relative) { return json::parse(readBack(relative)); }
};

TEST_F(VxConfigTest, MissingFileByMode)
{
	{
		// A missing file opened for writing counts as usable and starts as an empty object; the
		// file itself is there once the block has ended.
		VxConfig config(VxString("new.json"), VxConfig::OpenReadWrite);
		EXPECT_TRUE(config.isUsable());
		EXPECT_TRUE(config.isOpenForWriting());
	}
	EXPECT_EQ(readBack("new.json"), "{}\n");
	{
		VxConfig config(VxString("absent.json"), VxConfig::OpenReadOnly);
		EXPECT_FALSE(config.isUsable());
	}
	EXPECT_FALSE(std::filesystem::exists(root / "absent.json"));
	// The death test runs the block in a child process and matches the text against that child's
	// stderr, which is why the block registers the stderr callback itself.
	EXPECT_DEATH(
	    {
		    debug_init();
		    debug_register_callback(debug_callback_stderr, nullptr, nullptr, nullptr);
		    VxConfig config(VxString("required.json"), VxConfig::OpenReadOnlyRequired);
	    },
	    "Missing required file required.json");
}

TEST_F(VxConfigTest, BrokenDocuments)
{
	writeFile("comment.json", "{ // no comments\n \"a\": 1 }");
	writeFile("empty.json", "");
	writeFile("array.json", "[]");
	// These two overlays tell two failures apart. Text that does not parse is replaced by an empty
	// object and still takes its overlay; a document that parses but is not an object takes none.
	writeFile("diffs/m/comment.json", R"({"fromDiff": 1})");
	writeFile("diffs/m/array.json", R"({"fromDiff": 1})");
	// A mod's document is bounded in values and in nesting: past either it reads as a broken document.
	std::string many = "{\"v\": [";
	for (size_t i = 0; i < kJsonMaxValues; ++i)
		many += "0,";
	// Overwrites the comma after the last zero, so "0,0," ends as "0,0]" and the document is
	// broken only by its size.
	many.back() = ']';
	writeFile("many.json", many + "}");
	// One array level more than kJsonMaxDepth, inside an object, with every bracket closed: the
	// syntax is valid and only the nesting is too deep.
	writeFile("deep.json", "{\"d\": " + std::string(kJsonMaxDepth + 1, '[') + std::string(kJsonMaxDepth + 1, ']') + "}");

	LogCapture log;
	for (const char *name : {"comment.json", "empty.json", "many.json", "deep.json"})
	{
		log.lines.clear();
		VxConfig config(VxString(name), VxConfig::OpenReadOnly);
		EXPECT_TRUE(config.isUsable()) << name;
		EXPECT_TRUE(log.contains(std::string("JSON document from ") + name + " is invalid: ")) << name;
		// comment.json alone among these four has an overlay beside it.
		const json expected = name == std::string("comment.json") ? json({{"fromDiff", 1}}) : json::object();
		if (name == std::string("many.json"))
		{
			EXPECT_TRUE(log.contains("more than 16777216 values"));
		}
		if (name == std::string("deep.json"))
		{
			EXPECT_TRUE(log.contains("nested deeper than 512 levels"));
		}
		EXPECT_EQ(config.currentJsonValue(), expected) << "overlays still apply to the empty document";
	}
	{
		// The config reports itself unusable, yet setValue() still works on an empty object and
		// the save replaces the file: "[]" becomes an object with the one member "fresh".
		VxConfig config(VxString("array.json"), VxConfig::OpenReadWrite);
		EXPECT_FALSE(config.isUsable());
		EXPECT_TRUE(log.contains("JSON document from array.json is not an object. Read: \n[]"));
		EXPECT_FALSE(config.contains(VxString("fromDiff")));
		config.setValue(VxString("fresh"), 1);
	}
	EXPECT_EQ(document("array.json"), json({{"fresh", 1}}));

	// A folder where the file should be cannot be read: unusable, and nothing is written over it.
	std::filesystem::create_directories(root / "folder.json");
	{
		VxConfig config(VxString("folder.json"), VxConfig::OpenReadWrite);
		EXPECT_FALSE(config.isUsable());
		EXPECT_TRUE(log.contains("Could not open \"folder.json\""));
	}
	EXPECT_TRUE(std::filesystem::is_directory(root / "folder.json"));

	// A document past any stats file's size (a mod's zip bomb unpacks to a gigabyte) is refused before it is read.
	writeFile("bomb.json", "");
	// 1 << 30 is 1073741824 bytes, sixteen times the limit of 67108864 named in the message.
	std::filesystem::resize_file(root / "bomb.json", uintmax_t(1) << 30); // sparse: costs no disk
	{
		VxConfig config(VxString("bomb.json"), VxConfig::OpenReadOnly);
		EXPECT_FALSE(config.isUsable());
		EXPECT_TRUE(log.contains("bomb.json is too large to read (1073741824 bytes; at most 67108864)"));
	}
}

// A document of many records (a stats file of 40,000 templates) loads in time that grows with its size: read
// in quadratic time it took minutes.
TEST_F(VxConfigTest, ADocumentOfManyRecordsLoadsQuickly)
{
	std::string text = "{";
	for (int i = 0; i < 40000; ++i)
		text +=
		    (i ? ",\"T" : "\"T") + std::to_string(i) + R"(": {"body": "Body1", "weapons": ["MG1"], "type": "DROID"})";
	writeFile("templates.json", text + "}");
	const auto start = std::chrono::steady_clock::now();
	// Only the constructor is timed; building and writing the file happened before. The bound of
	// ten seconds leaves room for a slow machine and still fails a load that takes minutes.
	VxConfig config(VxString("templates.json"), VxConfig::OpenReadOnly);
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	EXPECT_EQ(config.currentJsonValue().size(), 40000u);
	EXPECT_LT(seconds, 10.0);
}

TEST_F(VxConfigTest, WriteBackFormat)
{
	writeFile("doc.json", R"({"b": 1, "a": {"z": 2}, "u": "é"})");
	{
		VxConfig config(VxString("doc.json"), VxConfig::OpenReadWrite);
		// Nothing is changed here, yet the file is rewritten in the standard form: keys sorted,
		// four spaces of indent, a final newline, and é kept as UTF-8.
		EXPECT_EQ(config.childKeys().size(), 3u);
	}
	EXPECT_EQ(readBack("doc.json"), "{\n    \"a\": {\n        \"z\": 2\n    },\n    \"b\": 1,\n    \"u\": \"é\"\n}\n");

	VxConfig config(VxString("doc.json"), VxConfig::OpenReadOnly);
	EXPECT_EQ(config.compactStringRepresentation(false), "{\"a\":{\"z\":2},\"b\":1,\"u\":\"é\"}");
	EXPECT_EQ(config.compactStringRepresentation(true), "{\"a\":{\"z\":2},\"b\":1,\"u\":\"\\u00e9\"}");
}

TEST_F(VxConfigTest, Overlays)
{
	writeFile("stats/x.json", R"({"x": 0, "list": [1, 2], "old": 1, "h": {"k": 1, "j": 2}, "n": 5})");
	// A list is replaced as a whole, [1, 2] by [3], and a null removes the member "old".
	writeFile("diffs/a/stats/x.json", R"({"x": "a", "list": [3], "old": null})");
	// Applied after a, so its "x" wins. The null removes "k" from the existing "h" and leaves "j",
	// but "g" is new and is taken over as written, null included.
	writeFile("diffs/b/stats/x.json", R"({"x": "b", "g": {"k": null}, "h": {"k": null}})");
	// The failed merge also costs this overlay its other member: "x" stays "b".
	writeFile("diffs/c/stats/x.json", R"({"n": {"deep": 1}, "x": "c"})"); // cannot merge into a number
	writeFile("diffs/d/stats/x.json", "[1]");
	// An overlay is found at diffs/<mod>/ followed by the full path of the document. This one
	// lacks the mod folder and the next one lacks "stats", so neither is applied.
	writeFile("diffs/stats/x.json", R"({"x": "ignored"})");
	writeFile("diffs/e/x.json", R"({"x": "wrong path"})");

	LogCapture log;
	{
		VxConfig config(VxString("stats/x.json"), VxConfig::OpenReadWrite);
		EXPECT_TRUE(log.contains("JSON diff from stats/x.json is not an object. Read: \n[1]"));
		EXPECT_TRUE(log.contains("could not be merged"));
		EXPECT_TRUE(log.contains("jsondiff \"diffs/b/stats/x.json\" loaded and merged"));
	}
	const json expected = json::parse(R"({"x": "b", "list": [3], "g": {"k": null}, "h": {"j": 2}, "n": 5})");
	EXPECT_EQ(document("stats/x.json"), expected);
}

TEST_F(VxConfigTest, ReadingGroupsAndArrays)
{
	writeFile("r.json", R"({"g": {"v": 7, "inner": {}}, "items": [{"id": 1}, {"id": 2}], "nul": null,
	                        "vec": [1, 2], "mix": [1.7, -2.7, true], "f": [0.5, 1, 2], "bad": [1, "x", 3],
	                        "huge": [1, 1.44444e+58, 3], "low": [-2147483648.5, 2147483647.9]})");
	LogCapture log;
	VxConfig config(VxString("r.json"), VxConfig::OpenReadOnly);

	// A missing group is entered all the same: lookups in it give their defaults, and endGroup()
	// is still required to get back to the root.
	EXPECT_FALSE(config.beginGroup(VxString("none")));
	EXPECT_EQ(config.value(VxString("v"), json_variant(9)).toInt(), 9);
	EXPECT_FALSE(config.contains(VxString("v")));
	config.endGroup();
	EXPECT_TRUE(config.isAtDocumentRoot());
	EXPECT_TRUE(config.beginGroup(VxString("g")));
	EXPECT_EQ(config.group(), VxString("g"));
	EXPECT_EQ(config.value(VxString("v")).toInt(), 7);
	// A number converts to its text, but an object does not: "inner" gives the default and a log
	// line.
	EXPECT_EQ(config.string(VxString("v")).toUtf8(), "7");
	EXPECT_EQ(config.string(VxString("inner"), VxString("dflt")).toUtf8(), "dflt");
	EXPECT_TRUE(log.contains("Failed to convert value of key \"inner\" to string"));
	EXPECT_EQ(config.childGroups(), std::vector<VxString>{VxString("inner")});
	config.endGroup();

	// The key exists, so its null is returned and the default 5 is not used.
	EXPECT_TRUE(config.value(VxString("nul"), json_variant(5)).jsonValue().is_null());

	config.beginArray(VxString("items"));
	std::vector<size_t> remaining;
	std::vector<int> ids;
	// The count includes the current item, so it reads 2, then 1, then 0. Past the last item the
	// current value is an empty object.
	while (config.remainingArrayItems() > 0)
	{
		remaining.push_back(config.remainingArrayItems());
		ids.push_back(config.value(VxString("id")).toInt());
		config.nextArrayItem();
	}
	EXPECT_EQ(remaining, (std::vector<size_t>{2, 1}));
	EXPECT_EQ(ids, (std::vector<int>{1, 2}));
	EXPECT_EQ(config.currentJsonValue(), json::object());
	config.endArray();
	EXPECT_TRUE(config.isAtDocumentRoot());

	config.beginArray(VxString("missing"));
	EXPECT_EQ(config.remainingArrayItems(), 0u);
	config.endArray();

	// An absent array inside a missing group leaves the group's placeholder current and alive.
	EXPECT_FALSE(config.beginGroup(VxString("none")));
	config.setValue(VxString("k"), 1);
	config.beginArray(VxString("list"));
	config.endArray();
	EXPECT_EQ(config.value(VxString("k")).toInt(), 1);
	config.endGroup();
	EXPECT_TRUE(config.isAtDocumentRoot());

	log.lines.clear();
	// The list has two elements and three are wanted: the missing one reads as null, is logged,
	// and leaves z at 0.
	EXPECT_EQ(config.vector3i(VxString("vec")), glm::ivec3(1, 2, 0));
	EXPECT_TRUE(log.contains("r.json: Bad list of vec"));
	EXPECT_TRUE(log.contains("r.json: Bad list of vec; exception: "));
	EXPECT_TRUE(log.contains("type must be number, but is null"));
	// Fractions are cut towards zero, 1.7 to 1 and -2.7 to -2, and true counts as 1.
	EXPECT_EQ(config.vector3i(VxString("mix")), glm::ivec3(1, -2, 1));
	EXPECT_EQ(config.vector3i(VxString("absent")), glm::ivec3(0));
	EXPECT_EQ(config.vector3f(VxString("f")), glm::vec3(0.5f, 1.f, 2.f));
	// Conversion stops at the first bad element: "x" leaves y at 0, and z stays 0 as well although
	// the list holds 3 there.
	EXPECT_EQ(config.vector3i(VxString("bad")), glm::ivec3(1, 0, 0));
	// A number no 32-bit integer holds is refused like a wrong type; the edges of the range still convert.
	log.lines.clear();
	EXPECT_EQ(config.vector3i(VxString("huge")), glm::ivec3(1, 0, 0));
	EXPECT_TRUE(log.contains("r.json: Bad list of huge; exception: "));
	// The fraction is dropped before the range matters: -2147483648.5 becomes INT32_MIN and
	// 2147483647.9 becomes INT32_MAX.
	EXPECT_EQ(config.vector2i(VxString("low")), glm::ivec2(INT32_MIN, INT32_MAX));
	// "v" exists only inside "g", so at the root it is absent and gives zeros.
	EXPECT_EQ(config.vector2i(VxString("v")), glm::ivec2(0));
	log.lines.clear();
	EXPECT_EQ(config.vector2i(VxString("vec")), glm::ivec2(1, 2));
	EXPECT_TRUE(log.lines.empty());
}

TEST_F(VxConfigTest, WritingGroupsAndArrays)
{
	writeFile("w.json", R"({"g": {"a": 1, "b": 2}, "keep": [9], "items": [0]})");
	{
		VxConfig config(VxString("w.json"), VxConfig::OpenReadWrite);
		// When writing, beginGroup() starts the group afresh: the old member "b" is gone from the
		// result and only "a" is left.
		config.beginGroup(VxString("g"));
		config.setValue(VxString("a"), 3);
		config.endGroup();

		config.beginArray(VxString("items")); // items separated by nextArrayItem, last one taken by endArray
		config.setValue(VxString("id"), 1);
		config.nextArrayItem();
		config.nextArrayItem(); // an item with nothing set
		config.setValue(VxString("id"), 2);
		config.endArray();

		config.beginArray(VxString("keep")); // nothing set: the old member stays
		config.endArray();

		config.beginArray(VxString("pair"));
		config.setValue(VxString("id"), 1);
		config.nextArrayItem();
		config.setValue(VxString("id"), 2);
		// A nextArrayItem() after the last item adds nothing: endArray() does not append an empty
		// third one.
		config.nextArrayItem();
		config.endArray();

		config.setVector3i(VxString("v3"), glm::ivec3(1, -2, 3));
		// A group with nothing set is written as {}, unlike the array "keep" above, which keeps
		// its old content.
		config.beginGroup(VxString("empty"));
		config.endGroup();
	}
	const json expected = json::parse(R"({"g": {"a": 3}, "keep": [9], "items": [{"id": 1}, {}, {"id": 2}],
	                                      "pair": [{"id": 1}, {"id": 2}], "v3": [1, -2, 3], "empty": {}})");
	EXPECT_EQ(document("w.json"), expected);
}

TEST_F(VxConfigTest, MisuseIsReportedWithoutHarm)
{
	writeFile("m.json", R"({"outer": [{"inner": [{"x": 1}]}, {"y": 2}], "num": 5})");
	LogCapture log;
	VxConfig config(VxString("m.json"), VxConfig::OpenReadOnly);
	config.endGroup();
	EXPECT_TRUE(log.contains("An endGroup() too much!"));
	EXPECT_TRUE(config.isAtDocumentRoot());

	config.beginArray(VxString("outer"));
	// The nested call is logged but still works. Its endArray() returns to the first item of
	// "outer", so two items remain there.
	config.beginArray(VxString("inner"));
	EXPECT_TRUE(log.contains("beginArray() cannot be nested"));
	EXPECT_EQ(config.value(VxString("x")).toInt(), 1);
	config.endArray();
	EXPECT_EQ(config.remainingArrayItems(), 2u);
	config.nextArrayItem();
	EXPECT_EQ(config.value(VxString("y")).toInt(), 2);
	config.endArray();

	// The key exists, so the call returns true, but 5 cannot hold members: the value set next is
	// dropped. The group still has to be closed.
	EXPECT_TRUE(config.beginGroup(VxString("num")));
	EXPECT_TRUE(log.contains("m.json: beginGroup() on non-object key \"num\""));
	config.setValue(VxString("z"), 1);
	EXPECT_TRUE(config.childKeys().empty());
	EXPECT_TRUE(log.contains("current pointer is not an object"));
	config.endGroup();
	EXPECT_TRUE(config.isAtDocumentRoot());
}
