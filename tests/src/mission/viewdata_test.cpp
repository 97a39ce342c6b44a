// View data: the text format and the three JSON formats, the registry's name rule and the release of a file.
#include "../data/datatest.h"

#include "lib/framework/resource.h"
#include "lib/framework/strres.h"
#include "lib/ivis_opengl/imd.h"
#include "src/mission/message.h"
#include "src/mission/viewdata.h"

#include <physfs.h>

#include <cstdlib>

using namespace datatest;

namespace
{
// Feeds small documents to the four view data loaders, captures what they log and reads the
// resulting records back by name. SetUp gives the test its own string table and puts a writable
// directory ahead of the base data, so a JSON file written by a test can be opened by its bare
// name. Records belong to the file they came from: text records to the name held in textFile, JSON
// records to the name given to loadJson. Both helpers' names end up in files, and TearDown
// releases records through that list, so a load that bypasses them must leave nothing registered.
class ViewDataTest : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		// The last argument 0 puts writeDir at the front of the search path, while the 1 below
		// appends the base data, so a test's file wins over a base file of the same name.
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		ASSERT_NE(PHYSFS_mount(VX_TEST_DATA_DIR "/base", nullptr, 1), 0); // models
		// Must be saved before the next call replaces the global pointer; TearDown puts it back.
		savedStrings = globalStringTable;
		ASSERT_TRUE(strresCreateGlobalTable());
		strresStoreString(globalStringTable, "TXT_A", "Alpha");
		// The resource system may have no current file, and a std::string must not be built from a
		// null pointer.
		textFile = resCurrentFileName() ? resCurrentFileName() : "";
		files.push_back(textFile);
	}
	void TearDown() override
	{
		// A test that stops early may leave this false, and the release below would then keep its
		// briefings for the next test.
		releaseObjectives = true;
		for (const std::string &file : files)
		{
			// The same name can be listed several times, as f.json is, so releasing a file that
			// has no records left has to be harmless.
			viewDataShutDown(file.c_str());
		}
		releaseAllMessages();
		// Frees the test's own table, so it has to come before the saved pointer is restored.
		strresFree(globalStringTable);
		globalStringTable = savedStrings;
		modelShutdown();
		datatest::VfsTest::TearDown();
	}
	// Loads text through the text format; whether it loaded.
	static bool loadText(const std::string &text)
	{
		const char *handle = loadViewData(text.data(), uint32_t(text.size()));
		// The handle is the caller's to free; a failed load gives null, which free ignores.
		std::free(const_cast<char *>(handle));
		return handle != nullptr;
	}
	// Writes a JSON file and loads it with loader; whether it loaded.
	bool loadJson(const char *(*loader)(const char *), const std::string &name, const std::string &content)
	{
		writeFile(writeDir / name, content);
		// Noted before loading, so that records registered by a load that then fails are released
		// too.
		files.push_back(name);
		const char *handle = loader(name.c_str());
		std::free(const_cast<char *>(handle));
		return handle != nullptr;
	}
	// Gives null both for an unknown name and for a record whose payload is of another type, so
	// one null check covers both. The record keeps ownership of the payload.
	template <typename T> static const T *payload(const char *name)
	{
		const VIEW_DATA *view = getViewData(name);
		return view ? dynamic_cast<const T *>(view->pData.get()) : nullptr;
	}
	StringTable *savedStrings = nullptr;
	std::string textFile;
	std::vector<std::string> files;
};

TEST_F(ViewDataTest, TextFormatRecordsAndTheirFailures)
{
	// The rows are separate loads under one file name, and they add up: p1, r1, b1 and t1 are
	// still registered for the checks after the loop.
	const struct
	{
		const char *line;
		bool loads;
		// Null skips the log check; it does not demand a silent log.
		const char *log;
		const char *assertion = nullptr; // the condition its assertion line names
	} cases[] = {
	    {"p1,1,TXT_A,2, 10,20,30,pcv357.ogg,2\n", true, "Loaded p1"},
	    {"p2,0,2, 10,20,30,0,3\n", false, "Invalid proximity message sub type - p2"},
	    {"p3,0,2, 10,20,30,0,-1\n", false, "Invalid proximity message sub type - p3"},
	    {"p4,0,2, 10,-20,30,0,1\n", false, "Negative Y coord for prox message - p4"},
	    {"p5,0,2, 1,2,3,nosuch.ogg,1\n", false, "couldn't get ID -1 for weapon sound nosuch.ogg", "(false)"},
	    {"r1,0,0,arrow.pie,0,seq,0,0\n", true, nullptr},
	    {"r2,0,0,arrow.pie,nosuch.pie,0,0,0\n", false, "Cannot find the 2nd PIE for message r2", "(false)"},
	    {"r3,0,0,nosuch.pie,0,0,0,0\n", false, "Cannot find the PIE for message r3", "(false)"},
	    {"b1,0,3,2,vid1,1,1,TXT_A,0,0,vid2,0,0,0,0\n", true, nullptr},
	    {"k4,0,4\n", false, "Unknown ViewData type", "(false)"},
	    {"t1,1,NOPE,2, 1,2,3,0,0\n", true, "Cannot find the view data string with id \"NOPE\"", "(str)"},
	    {"", true, nullptr},
	};
	for (const auto &c : cases)
	{
		// A fresh capture for each row keeps an earlier row's line from satisfying a later one.
		LogCapture log;
		EXPECT_EQ(loadText(c.line), c.loads) << c.line;
		if (c.log)
		{
			EXPECT_TRUE(log.contains(c.log)) << c.line;
		}
		if (c.assertion)
		{
			EXPECT_TRUE(log.contains(c.assertion)) << c.line;
		}
	}

	const auto *p1 = payload<VIEW_PROXIMITY>("p1");
	ASSERT_NE(p1, nullptr);
	EXPECT_EQ(getViewData("p1")->textMsg, std::vector<std::string>{"Alpha"});
	// Row p1 reads as the name, one text id, kind 2, then x 10, y 20, z 30, the sound and sub type
	// 2. Sub types 3 and -1 are refused in the rows after it.
	EXPECT_EQ((std::vector<uint32_t>{p1->x, p1->y, p1->z, p1->proxType}), (std::vector<uint32_t>{10, 20, 30, 2}));
	EXPECT_EQ(p1->audioID, 35);
	const auto *r1 = payload<VIEW_RESEARCH>("r1");
	ASSERT_NE(r1, nullptr);
	EXPECT_NE(r1->pIMD, nullptr);
	// A 0 in place of the second model means none and loads, whereas r2 names a model that does
	// not exist and fails.
	EXPECT_EQ(r1->pIMD2, nullptr);
	EXPECT_EQ(r1->sequenceName, "seq");
	EXPECT_EQ(r1->audio, "");
	ASSERT_NE(getViewData("b1"), nullptr);
	EXPECT_EQ(getViewData("b1")->type, VIEW_RPL);
	const auto *b1 = payload<VIEW_REPLAY>("b1");
	// After kind 3 comes the count 2. The first sequence is vid1, loop 1, one text TXT_A; the
	// second is vid2, loop 0, no texts. Two more fields close each sequence.
	ASSERT_EQ(b1->seqList.size(), 2u);
	EXPECT_EQ(b1->seqList[0].loop, 1);
	EXPECT_EQ(b1->seqList[0].textMsg, std::vector<std::string>{"Alpha"});
	EXPECT_EQ(b1->seqList[1].loop, 0);
	// An unknown string id does not fail the load: the text keeps its place as an empty string.
	EXPECT_EQ(getViewData("t1")->textMsg, std::vector<std::string>{""});
}

TEST_F(ViewDataTest, TextAfterTheLastLineFeedIsNotRead)
{
	// Row c has the same fields as a and b but no line feed; it is dropped while the load still
	// succeeds.
	EXPECT_TRUE(loadText("a,0,2, 1,1,1,0,0\nb,0,2, 1,1,1,0,0\nc,0,2, 1,1,1,0,0"));
	EXPECT_NE(getViewData("a"), nullptr);
	EXPECT_NE(getViewData("b"), nullptr);
	LogCapture log;
	EXPECT_EQ(getViewData("c"), nullptr);
	EXPECT_TRUE(log.contains("Message c not found"));
	EXPECT_TRUE(log.contains("(ptr)"));
}

TEST_F(ViewDataTest, ProximityJsonChecksItsHeaderAndKinds)
{
	// Each header row passes the checks of the rows before it, so the expected line comes from the
	// first check it fails.
	const struct
	{
		const char *content;
		const char *log; // nullptr: loads
	} cases[] = {
	    {R"({"msgs": {}})", "Missing required \"type\" key: f.json"},
	    {R"({"type": "other", "msgs": {}})", "Unexpected \"type\" - expecting \"vexmoor.proxmsgs.v1\": f.json"},
	    {R"({"type": "vexmoor.proxmsgs.v1"})", "Missing required \"msgs\" key: f.json"},
	    {R"({"type": "vexmoor.proxmsgs.v1", "msgs": []})", "Missing valid \"msgs\" value: f.json"},
	    {R"({"type": "vexmoor.proxmsgs.v1", "msgs": {"m": {"type": 3}}})", "Invalid proximity message sub type - m"},
	    {R"({"type": "vexmoor.proxmsgs.v1", "msgs": {"m": {"type": -1}}})", "Invalid proximity message sub type - m"},
	    {R"({"type": "vexmoor.proxmsgs.v1", "msgs": {"m": {"audio": "nosuch.ogg"}}})",
	     "couldn't get ID -1 for weapon sound nosuch.ogg"},
	    {R"({"type": "vexmoor.proxmsgs.v1", "msgs": {"m": {"x": 5, "y": 6, "z": 7, "type": 2,
	        "audio": "pcv357.ogg", "message": ["TXT_A", 4, "TXT_A"]}}})",
	     nullptr},
	};
	for (const auto &c : cases)
	{
		LogCapture log;
		EXPECT_EQ(loadJson(loadProximityViewData, "f.json", c.content), c.log == nullptr) << c.content;
		if (c.log)
		{
			EXPECT_TRUE(log.contains(LOG_ERROR, c.log)) << c.content;
		}
		else
		{
			// The one row that loads still logs an error: the 4 in its message list is skipped and
			// the two strings around it are kept.
			EXPECT_TRUE(log.contains(LOG_ERROR, "\"message\" value is not a string: f.json"));
		}
	}
	const auto *m = payload<VIEW_PROXIMITY>("m");
	ASSERT_NE(m, nullptr);
	// Signed 64-bit values hold the unsigned coordinates and the signed sound ID alike.
	EXPECT_EQ((std::vector<int64_t>{m->x, m->y, m->z, m->proxType, m->audioID}),
	          (std::vector<int64_t>{5, 6, 7, 2, 35}));
	EXPECT_EQ(getViewData("m")->textMsg, (std::vector<std::string>{"Alpha", "Alpha"}));
}

TEST_F(ViewDataTest, ABriefingMemberThatFailsIsSkippedAndTheOthersLoad)
{
	// One capture spans the three loads of this test; the file name in the expected lines tells
	// them apart.
	LogCapture log;
	EXPECT_TRUE(loadJson(loadFlicViewData, "b.json", R"({"type": "vexmoor.briefs.v1", "briefs": {
	    "good": {"sequences": [{"video": "v1", "loop": true, "subtitles": ""},
	                           {"video": "v2", "loop": 0, "subtitles": ["TXT_A", ""]}]},
	    "badvideo": {"sequences": [{"video": 3, "loop": 0, "subtitles": ""}]},
	    "notobject": 3,
	    "nosequences": {},
	    "notarray": {"sequences": {}},
	    "floatloop": {"sequences": [{"video": "v3", "loop": 1.0, "subtitles": []}]}}})"));
	const auto *good = payload<VIEW_REPLAY>("good");
	ASSERT_NE(good, nullptr);
	ASSERT_EQ(good->seqList.size(), 2u);
	EXPECT_EQ(good->seqList[0].loop, 1);
	EXPECT_TRUE(good->seqList[0].textMsg.empty());
	// The empty subtitle is left out rather than stored as an empty text.
	EXPECT_EQ(good->seqList[1].textMsg, std::vector<std::string>{"Alpha"});
	for (const char *line : {"Failed to parse \"briefs\"[badvideo] \"sequences\" property value: b.json",
	                         "\"briefs\"[notobject] value is not an object: b.json",
	                         "\"briefs\"[nosequences] lacks a \"sequences\" property: b.json",
	                         "\"briefs\"[notarray] \"sequences\" property must have an array value: b.json"})
	{
		EXPECT_TRUE(log.contains(LOG_ERROR, line)) << line;
	}
	ASSERT_NE(payload<VIEW_REPLAY>("floatloop"), nullptr) << "a loop given as any number";
	EXPECT_EQ(payload<VIEW_REPLAY>("floatloop")->seqList.at(0).loop, 1);
	// The keys come in alphabetical order, not the document's, and the four failed members have
	// registered nothing.
	EXPECT_EQ(getViewDataKeys(), (std::list<std::string>{"floatloop", "good"}));

	// A wrong value for the whole "briefs" key fails the load, unlike a wrong member inside it.
	EXPECT_FALSE(loadJson(loadFlicViewData, "c.json", R"({"type": "vexmoor.briefs.v1", "briefs": []})"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "\"briefs\" value is not an object: c.json"));
	EXPECT_FALSE(loadFlicViewData("missing.json"));
	EXPECT_TRUE(log.contains("missing.json not found"));
	EXPECT_TRUE(log.contains("(PHYSFS_exists(fileName))"));
}

TEST_F(ViewDataTest, ResearchTextLosesTabsAndDoubledPercentSigns)
{
	// Research files have no type header: the top-level members are the records, and one that is
	// not an object is passed over.
	EXPECT_TRUE(loadJson(loadResearchViewData, "r.json", R"({
	    "res": {"text": ["\tUp 50%% more", "Plain"], "imdName": "arrow.pie", "imdName2": "nosuch.pie",
	            "sequenceName": "s", "audioName": "a.ogg"},
	    "one": {"text": "Single"},
	    "skipped": 4})"));
	// The raw string hands the \t to the JSON parser, which makes it a tab; the loader then drops
	// the tab and turns %% into %.
	EXPECT_EQ(getViewData("res")->textMsg, (std::vector<std::string>{"Up 50% more", "Plain"}));
	const auto *res = payload<VIEW_RESEARCH>("res");
	EXPECT_NE(res->pIMD, nullptr);
	// A missing second model leaves null here without failing the load, while the text format
	// refuses it.
	EXPECT_EQ(res->pIMD2, nullptr);
	EXPECT_EQ(res->sequenceName, "s");
	EXPECT_EQ(res->audio, "a.ogg");
	EXPECT_EQ(getViewData("one")->textMsg, std::vector<std::string>{"Single"});
	EXPECT_EQ(getViewDataKeys(), (std::list<std::string>{"one", "res"}));
}

TEST_F(ViewDataTest, ALaterFileTakesANameOverAndKeepsItWhenTheFirstIsReleased)
{
	// This is a printf format: %d becomes 1 for the first file and 2 for the second, which tells
	// the two records apart.
	const char *doc = R"({"type": "vexmoor.proxmsgs.v1", "msgs": {"shared": {"x": %d}}})";
	char text[128];
	snprintf(text, sizeof(text), doc, 1);
	ASSERT_TRUE(loadJson(loadProximityViewData, "one.json", text));
	MESSAGE *old = addMessage(MSG_PROXIMITY, false, 0);
	// The message points at the first record itself, not at its name, so it goes on showing that
	// record after two.json takes the name.
	old->pViewData = getViewData("shared");
	snprintf(text, sizeof(text), doc, 2);
	ASSERT_TRUE(loadJson(loadProximityViewData, "two.json", text));
	EXPECT_EQ(payload<VIEW_PROXIMITY>("shared")->x, 2u);
	// The name now belongs to two.json, so releasing one.json must not remove it.
	viewDataShutDown("one.json");
	EXPECT_EQ(payload<VIEW_PROXIMITY>("shared")->x, 2u);
	EXPECT_EQ(apsMessages[0].size(), 1u) << "a message showing the older record keeps it";
	viewDataShutDown("two.json");
	EXPECT_EQ(getViewDataKeys(), std::list<std::string>{});
}

TEST_F(ViewDataTest, ReleasingAFileKeepsItsBriefingsWhileObjectivesStay)
{
	// Kind 2 makes p a proximity record and kind 1 makes b a briefing with one sequence.
	ASSERT_TRUE(loadText("p,0,2, 1,1,1,0,0\nb,0,1,1,vid,0,0,0\n"));
	for (unsigned player : {0u, 4u})
	{
		for (const char *name : {"p", "b"})
		{
			MESSAGE *msg = addMessage(name[0] == 'p' ? MSG_PROXIMITY : MSG_CAMPAIGN, false, player);
			msg->pViewData = getViewData(name);
		}
	}
	releaseObjectives = false;
	viewDataShutDown(textFile.c_str());
	// With objectives kept, the release drops p together with its messages and proximity displays,
	// and leaves b with one message per player.
	EXPECT_EQ(getViewDataKeys(), std::list<std::string>{"b"});
	for (unsigned player : {0u, 4u})
	{
		ASSERT_EQ(apsMessages[player].size(), 1u);
		EXPECT_EQ(apsMessages[player].front()->pViewData, getViewData("b"));
		EXPECT_TRUE(apsProxDisp[player].empty());
	}
	releaseObjectives = true;
	// The kept briefing still belongs to its file, so a second release under the same name removes
	// it and its messages.
	viewDataShutDown(textFile.c_str());
	EXPECT_TRUE(getViewDataKeys().empty());
	EXPECT_TRUE(apsMessages[0].empty() && apsMessages[4].empty());
}

// The research and proximity files are configuration documents: a mod's overlay in "diffs" changes their records,
// their numbers read as every configuration number does, and a research file that does not parse registers
// nothing without failing the load.
TEST_F(ViewDataTest, ResearchAndProximityFilesTakeModOverlaysAndReadNumbersAsConfiguration)
{
	// The overlays have to be in place before the loads that merge them.
	writeFile(writeDir / "diffs" / "mod" / "r.json", R"({"res": {"text": "Modded"}, "added": {"text": "New"}})");
	writeFile(writeDir / "diffs" / "mod" / "p.json", R"({"msgs": {"m": {"y": 9}}})");
	EXPECT_TRUE(loadJson(loadResearchViewData, "r.json", R"({"res": {"text": "Plain", "sequenceName": "s"}})"));
	EXPECT_EQ(getViewData("res")->textMsg, std::vector<std::string>{"Modded"});
	// The overlay merges key by key: it replaced the text of res but left the sequence name it
	// does not mention.
	EXPECT_EQ(payload<VIEW_RESEARCH>("res")->sequenceName, "s");
	EXPECT_EQ(getViewDataKeys(), (std::list<std::string>{"added", "res"}));

	EXPECT_TRUE(loadJson(loadProximityViewData, "p.json", R"({"type": "vexmoor.proxmsgs.v1",
	    "msgs": {"m": {"x": 1024.0, "y": 1, "z": 7.9, "type": 2.0, "audio": "0"}}})"));
	const auto *m = payload<VIEW_PROXIMITY>("m");
	ASSERT_NE(m, nullptr);
	// 1024.0 reads as 1024, the overlay turns y from 1 to 9, 7.9 is cut to 7, and the sound "0"
	// gives ID -1 without failing as an unknown name would.
	EXPECT_EQ((std::vector<int64_t>{m->x, m->y, m->z, m->proxType, m->audioID}),
	          (std::vector<int64_t>{1024, 9, 7, 2, -1}));

	LogCapture log;
	// The document lacks its outer closing brace.
	EXPECT_TRUE(loadJson(loadResearchViewData, "broken.json", R"({"lost": {"text": "x"})"))
	    << "a research file that does not parse does not fail the load";
	EXPECT_TRUE(log.contains("JSON document from broken.json is invalid"));
	EXPECT_EQ(getViewDataKeys(), (std::list<std::string>{"added", "m", "res"}));
}
} // namespace
