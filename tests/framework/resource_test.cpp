/*
 * Loads resource lists and string tables from small files written for each test, then checks what
 * can be looked up, what is logged and what is released. The resource tests register load
 * functions that return heap strings and a release function that notes each string before deleting
 * it, so the order of loads and the lifetime of objects show up in two global vectors. Loading
 * fills the table, lookups mark entries as used, and releasing reports those never looked up. The
 * string table tests go through the same steps with translated and plain texts, and the last test
 * works on the treap directly.
 */
#include "lib/framework/i18n.h"
#include "lib/framework/resource.h"
#include "lib/framework/strres.h"
#include "log_capture.h"
#include "vfs_fixture.h"

#include <map>

namespace
{
// What the load functions saw, and which objects were released.
std::vector<std::string> loadedFiles;
std::vector<std::string> released;

// The object is the path itself, not the file's content, so a test can tell from it which file was
// asked for. The resource table holds the string until release deletes it.
bool loadTextFile(const char *fileName, void **result)
{
	loadedFiles.emplace_back(fileName);
	*result = new std::string(fileName);
	return true;
}

// Copies exactly size bytes, so the object shows the content that was read and does not depend on
// a terminator.
bool loadBuffer(const char *buffer, uint32_t size, void **result)
{
	*result = new std::string(buffer, size);
	return true;
}

// Never yields an object, which is why its type is registered without a release function.
bool failLoad(const char *, void **result)
{
	*result = nullptr;
	return false;
}

void release(void *data)
{
	auto *text = static_cast<std::string *>(data);
	released.push_back(*text);
	delete text;
}

// Gives null when the entry is missing. A successful lookup also marks the entry as used, which
// the release tests rely on.
std::string *get(const char *type, const char *file)
{
	return static_cast<std::string *>(resGetData(type, file));
}
} // namespace

class ResourceTest : public VfsTest
{
protected:
	void SetUp() override
	{
		VfsTest::SetUp();
		// The vectors are globals and would carry entries over from the previous test.
		loadedFiles.clear();
		released.clear();
		resInitialise();
		resSetBaseDirectory("");
		resRegisterFileType("T", loadTextFile, release);
		resRegisterFileType("U", loadTextFile, release);
		resRegisterBufferType("BUF", loadBuffer, release);
		resRegisterFileType("BAD", failLoad, nullptr);
	}
	void TearDown() override
	{
		// Resources go first, while the file system the base class set up still exists.
		resShutDown();
		VfsTest::TearDown();
	}
};

TEST(ResourceHash, Values)
{
	EXPECT_EQ(resNameHash(""), 0u);
	EXPECT_EQ(resNameHash("A"), 65u);
	// Each step multiplies by 16 and adds the byte: 65 * 16 + 66 = 1106.
	EXPECT_EQ(resNameHash("AB"), 1106u);
	EXPECT_EQ(resNameHashNoCase("ab"), resNameHashNoCase("AB"));
	EXPECT_NE(resNameHash("ab"), resNameHash("AB"));
	// Long names fold the high nibble back in and stay below 2^28.
	EXPECT_LT(resNameHash("a-rather-long-resource-name.png"), 0x10000000u);
	// Bytes count as signed: 0xE9 adds -23, and the high nibble folds back.
	EXPECT_EQ(resNameHash("\xE9"), 0x0FFFFF19u);
	// An array, not a pointer to the literal, because the text is changed in place.
	char text[] = "MiXeD.PNG";
	resLowerCaseInPlace(text);
	EXPECT_STREQ(text, "mixed.png");
}

TEST_F(ResourceTest, LoadsListsAndLooksUp)
{
	writeFile("images/a.png", "A");
	writeFile("images/b.txt", "buffer bytes");
	writeFile("lists/main.vrf", "// the front end\n"
	                            "directory \"images\"\n"
	                            "file T \"a.png\" /* inline */ file BUF \"b.txt\"\n"
	                            "file T \"A.PNG\"\n" // same name ignoring case: a duplicate
	                            "file U \"a.png\"\n");
	LogCapture log;
	debug_enable_switch("vx");
	int progress = 0;
	static int *progressCounter = &progress;
	resSetProgressCallback([] { ++*progressCounter; });
	ASSERT_TRUE(resLoad("lists/main.vrf", 0));
	// Four file entries leave two names here: b.txt goes to loadBuffer, which notes nothing, and
	// A.PNG is dropped before its load function runs.
	EXPECT_EQ(loadedFiles, (std::vector<std::string>{"images/a.png", "images/a.png"}));
	EXPECT_EQ(progress, 3);
	EXPECT_TRUE(log.contains("Duplicate file name: A.PNG"));

	ASSERT_NE(get("T", "A.png"), nullptr);
	EXPECT_EQ(*get("BUF", "b.txt"), "buffer bytes");
	EXPECT_NE(get("U", "a.png"), get("T", "a.png")) << "one entry per type";
	EXPECT_STREQ(resCurrentFileName(), "a.png");

	// Emptied so that the messages checked next can only come from the failed lookups.
	log.lines.clear();
	EXPECT_EQ(resGetData("T", "missing.png"), nullptr);
	EXPECT_TRUE(log.contains("resGetData: Unable to find data for missing.png type T"));
	EXPECT_EQ(resGetData("NOPE", "a.png"), nullptr);
	EXPECT_TRUE(log.contains("resGetDataFromHash: Unknown type: NOPE"));
}

TEST_F(ResourceTest, ReleaseByBlock)
{
	writeFile("x/one.txt", "1");
	writeFile("x/two.txt", "2");
	writeFile("block0.vrf", "directory \"x\" file T \"one.txt\"");
	writeFile("block1.vrf", "directory \"x\" file T \"two.txt\"");
	ASSERT_TRUE(resLoad("block0.vrf", 0));
	ASSERT_TRUE(resLoad("block1.vrf", 1));
	get("T", "two.txt");

	LogCapture log;
	debug_enable_switch("never");
	// Only block 1 may go. Its entry was looked up above, so its release must not be reported as
	// unused.
	resReleaseBlockData(1);
	EXPECT_EQ(released, std::vector<std::string>{"x/two.txt"});
	EXPECT_FALSE(log.contains("not used")) << "two.txt was looked up";
	EXPECT_NE(get("T", "one.txt"), nullptr);
	resReleaseAllData();
	// The vector still holds two.txt from the first release; one.txt makes two.
	EXPECT_EQ(released.size(), 2u);
	debug_enable_switch("never");
}

TEST_F(ResourceTest, UnusedEntriesAreReported)
{
	writeFile("x/one.txt", "1");
	writeFile("l.vrf", "directory \"x\" file T \"one.txt\"");
	ASSERT_TRUE(resLoad("l.vrf", 0));
	LogCapture log;
	debug_enable_switch("never");
	resReleaseAllData();
	// Nothing looked the entry up, so it is reported. The text between the brackets is not
	// checked.
	EXPECT_TRUE(log.contains("resReleaseAllData: T resource: one.txt("));
	EXPECT_TRUE(log.contains(") not used"));
}

TEST_F(ResourceTest, InvalidLists)
{
	writeFile("x/one.txt", "1");
	struct Case
	{
		const char *list;
		const char *message;
		// Whether one.txt is there after the failure: entries load as the list is read, so those
		// before the error stay although resLoad returns false.
		bool loadedFirst;
	};
	const Case cases[] = {
	    {"directory \"x\"\nfile T one.txt\n", "RES file parse error:\nsyntax error at line 2\nText: 'one'", false},
	    {"", "RES file parse error:\nsyntax error at line 1", false},
	    {"directory \"x\" file T \"one.txt\" file NOPE \"one.txt\"", "Failed to parse bad.vrf", true},
	    {"file T \"a\nb.txt\"", "Unexpected end of line in string at line 2", false},
	    {"directory \"x\" file BAD \"one.txt\"", "The load function for resource type \"BAD\" failed", false},
	    {"files T \"one.txt\"", "syntax error", false},
	    {"directory \"x\" file T \"one.txt\" ;", "Text: ';'", true},
	    {"directory \"x\" file T \"one.txt\" \"b", "Text: '\"'", true},
	};
	for (const Case &c : cases)
	{
		writeFile("bad.vrf", c.list);
		// A fresh capture per case, so a message from an earlier case cannot satisfy a later
		// check.
		LogCapture log;
		EXPECT_FALSE(resLoad("bad.vrf", 0)) << c.list;
		EXPECT_TRUE(log.contains(c.message)) << c.list;
		EXPECT_TRUE(log.contains("Failed to parse bad.vrf")) << c.list;
		EXPECT_EQ(resGetData("T", "one.txt") != nullptr, c.loadedFirst) << c.list;
		// Without this, a one.txt left by one case would still be found in the next, where
		// loadedFirst may be false.
		resReleaseAllData();
	}
	LogCapture log;
	EXPECT_FALSE(resLoad("absent.vrf", 0));
	EXPECT_TRUE(log.contains("Could not open file absent.vrf"));

	// Directory and name together must stay below the path buffer.
	writeFile("long.vrf", "file T \"" + std::string(1100, 'n') + "\"");
	EXPECT_FALSE(resLoad("long.vrf", 0));
	EXPECT_TRUE(log.contains("resLoadFile: Filename too long!! "));
}

TEST_F(ResourceTest, TranslatedFileReplacesOriginal)
{
	// The two files differ in content, and BUF objects hold the content, so the lookup shows which
	// one was read.
	writeFile("x/one.txt", "1");
	writeFile("locale/fr/x/one.txt", "un");
	writeFile("l.vrf", "directory \"x\" file BUF \"one.txt\"");
	setenv("LOCPATH", VX_TEST_LOCPATH, 1);
	initI18n();
	ASSERT_TRUE(setLanguage("fr"));
	ASSERT_TRUE(resLoad("l.vrf", 0));
	EXPECT_EQ(*get("BUF", "one.txt"), "un");
	// The language is state of the whole process and would otherwise reach later tests.
	setLanguage("");
	unsetenv("LANGUAGE");
}

using StringTableTest = VfsTest;

TEST_F(StringTableTest, LoadAndLookUp)
{
	setenv("LOCPATH", VX_TEST_LOCPATH, 1);
	initI18n();
	vxBindTextDomain("vexmoor", VX_TEST_LOCALE_DIR);
	bind_textdomain_codeset("vexmoor", "UTF-8");
	ASSERT_TRUE(setLanguage("fr"));

	writeFile("strings.txt", "// names\nA \"x\"\nB _(\"Hello\") /* translated */\nMsg \"Power Generator\"\n");
	StringTable *table = strresCreate();
	ASSERT_TRUE(strresLoad(table, "strings.txt"));
	EXPECT_STREQ(strresGetString(table, "A"), "x");
	EXPECT_STREQ(strresGetString(table, "B"), "Bonjour");
	EXPECT_STREQ(strresGetString(table, "Msg"), "Power Generator") << "plain texts are stored as written";
	// Ids are matched by case, unlike resource names.
	EXPECT_EQ(strresGetString(table, "msg"), nullptr);
	setLanguage("");
	unsetenv("LANGUAGE");

	struct Case
	{
		const char *text;
		const char *message;
	};
	const Case invalid[] = {
	    {"C \"\"\n", "syntax error at line 2"},
	    {"D _(\"y\"", "syntax error at line 1"},
	    {"E x\n", "Text: 'x'"},
	    {"", "syntax error at line 1"},
	};
	for (const Case &c : invalid)
	{
		// The table keeps its strings from the good file while each bad one is tried; it is freed
		// once, at the end.
		LogCapture log;
		writeFile("bad.txt", c.text);
		EXPECT_FALSE(strresLoad(table, "bad.txt")) << c.text;
		EXPECT_TRUE(log.contains(std::string("STRRES file parse error:\n"))) << c.text;
		EXPECT_TRUE(log.contains(c.message)) << c.text;
	}
	LogCapture log;
	EXPECT_FALSE(strresLoad(table, "absent.txt"));
	EXPECT_TRUE(log.contains("strresLoadFile: PHYSFS_openRead(\"absent.txt\") failed with error: "));
	strresFree(table);
}

TEST_F(StringTableTest, DuplicateIdEndsTheProcess)
{
	writeFile("dup.txt", "A \"x\"\nA \"y\"\n");
	StringTable *table = strresCreate();
	// The statement runs in a child process, so the parent lives on and frees its own table. The
	// message is matched against the child's stderr, hence the stderr callback.
	EXPECT_DEATH(
	    {
		    debug_init();
		    debug_register_callback(debug_callback_stderr, nullptr, nullptr, nullptr);
		    strresLoad(table, "dup.txt");
	    },
	    "Duplicate string for id: \"A\"");
	strresFree(table);
}

TEST(Treap, SortedInsertionFindsEveryKey)
{
	srand(7);
	TREAP *treap = treapCreate();
	std::map<std::string, std::string> reference;
	for (int i = 0; i < 2000; ++i)
	{
		char key[16];
		// Zero padding makes text order equal insertion order, the case in which a plain binary
		// tree degenerates into a list. The buffer is reused on each pass, so the treap has to
		// keep its own copy of the key.
		snprintf(key, sizeof(key), "k%05d", i);
		const std::string value = "v" + std::to_string(i * 3);
		treapAdd(treap, key, value.c_str());
		reference[key] = value;
	}
	for (const auto &[key, value] : reference)
	{
		ASSERT_STREQ(treapFind(treap, key.c_str()), value.c_str()) << key;
	}
	EXPECT_EQ(treapFind(treap, "k99999"), nullptr);
	EXPECT_EQ(treapFind(treap, ""), nullptr);
	treapDestroy(treap);

	ASSERT_TRUE(strresCreateGlobalTable());
	EXPECT_TRUE(strresStoreString(globalStringTable, "id", "text"));
	EXPECT_STREQ(strresGetString(globalStringTable, "id"), "text");
	strresFree(globalStringTable);
	// Freeing does not reset the global, so it is cleared here to leave no dangling pointer.
	globalStringTable = nullptr;
}
