// Guide topics: the topic file rules, the registry's tree, and the guide state a saved game keeps.
#include "../data/datatest.h"

#include "src/save/guidetopicsfile.h"
#include "src/screens/guidetopicfile.h"
#include "src/screens/guideregistry.h"
#include "src/screens/guidetopics.h"
#include "src/screens/guideform.h"
#include "src/screens/guidetopicdisplay.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagefile.h"
#include "src/droid/orderdef.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intorder.h"
#include "src/hci/reticule.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <algorithm>
#include <fstream>

using namespace datatest;
using nlohmann::json;

namespace
{
class GuideTopicsTest : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		shutdownGameGuide();
	}
	void TearDown() override
	{
		shutdownGameGuide();
		ActivityManager::instance().setCurrentGameMode(ActivityManager::GameMode::MENUS);
		datatest::VfsTest::TearDown();
	}
	// A valid topic file for id, with extra members merged in.
	void topic(const std::string &path, const std::string &id, const json &extra = json::object()) const
	{
		json doc = {{"id", id}, {"title", id}, {"contents", json::array({"text"})}};
		doc.update(extra);
		writeFile(writeDir / path, doc.dump());
	}
	static std::vector<std::string> ids(const std::vector<VxGuideTopicsRegistry::Node> &nodes)
	{
		std::vector<std::string> result;
		for (const auto &node : nodes)
		{
			result.push_back(node->topic->id);
		}
		return result;
	}
};

using Strings = std::vector<std::string>;

TEST(GuideTopicPaths, IdsMapToFilesAndBack)
{
	EXPECT_EQ(convertGuideTopicIdToExpectedJSONFilePath("units::tanks", true), "guidetopics/units/tanks.json");
	EXPECT_EQ(convertGuideTopicIdToExpectedJSONFilePath("a::::b", true), "guidetopics/a//b.json");
	EXPECT_EQ(convertGuideTopicIdToExpectedJSONFilePath("units::", false), "guidetopics/units");
	EXPECT_EQ(convertGuideTopicIdToExpectedJSONFilePath("help", true), "guidetopics/help.json");
	EXPECT_EQ(convertGuideTopicIdToExpectedJSONFilePath("", true), std::nullopt);
	EXPECT_EQ(guideTopicFilePathToTopicId("guidetopics/units/tanks.json"), "units::tanks");
	EXPECT_EQ(guideTopicFilePathToTopicId("guidetopics/units/_index.json"), "units::_index");
	EXPECT_EQ(guideTopicFilePathToTopicId("guidetopics/a//b.json"), "a::::b");
	EXPECT_EQ(guideTopicFilePathToTopicId("other/x.json"), "other::x");
	EXPECT_EQ(guideTopicFilePathToTopicId(""), "");
}

TEST(GuideTopicReading, FieldsAndTheFirstProblemReported)
{
	const json base = {{"id", "units::tanks"}, {"title", "Tanks"}, {"contents", {"a", {{"en", "b"}}}}};
	const struct
	{
		json extra;
		const char *error; // nullptr: valid
	} cases[] = {
	    {json::object(), nullptr},
	    {{{"version", 3}}, "type must be string"},
	    {{{"id", "units::_index"}}, "\"id\" must match expected (\"units::tanks\"), but is \"units::_index\""},
	    {{{"visual", {{"stat", "Body1"}, {"imagePath", "a.png"}}}},
	     "Visual must be a single type, but found additional key: (\"imagePath\")"},
	    {{{"visual", {{"retButId", 7}}}}, "Unknown value (\"7\")"},
	    {{{"visual", {{"retButId", -1}}}}, "Unknown value (\"-1\")"},
	    {{{"visual", {{"retButId", "SHOP"}}}}, "Unknown value (\"SHOP\")"},
	    {{{"visual", {{"stat", 5}}}}, "invalid type of value for \"stat\": number"},
	    {{{"visual", {{"stat", {{"id", "B"}, {"onlyIfKnown", 1}}}}}}, "invalid type of value: number"},
	    {{{"visual", {{"stat", {{"id", "B"}, {"onlyIfKnown", "maybe"}}}}}}, "Unknown value (\"maybe\")"},
	    {{{"visual", {{"secondaryUnitOrderButtons", 2}}}}, "invalid type of value - expecting string, got: number"},
	    {{{"visual", "a.png"}}, "type must be an object or array, but is string"},
	    {{{"visual", {{"imagePath", "../../../a.png"}}}},
	     "Invalid imagePath (\"../../../a.png\"), has too many \"../\""},
	    {{{"applicableModes", {"tutorial"}}}, "Unknown value (\"tutorial\")"},
	    {{{"contents", {{"a", 1}}}}, "type must be"},
	};
	for (const auto &c : cases)
	{
		json doc = base;
		doc.update(c.extra);
		try
		{
			readGuideTopic(doc, "units::tanks", "guidetopics/units");
			EXPECT_EQ(c.error, nullptr) << doc.dump();
		}
		catch (const json::exception &e)
		{
			ASSERT_NE(c.error, nullptr) << doc.dump() << ": " << e.what();
			EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
		}
	}

	json doc = base;
	doc["visual"] = {{{"retButId", "DESIGN"}},
	                 {{"retButId", 4}},
	                 {{"stat", {{"id", "Body1"}, {"onlyIfKnown", true}}}},
	                 {{"stat", {{"id", "Body2"}, {"onlyIfKnown", "campaign"}}}},
	                 {{"imagePath", "img/tank.png"}},
	                 {{"imagePath", "../shared/a.png"}},
	                 {{"imagePath", "../../a.png"}},
	                 {{"secondaryUnitOrderButtons", "HALTTYPE"}},
	                 5};
	doc["applicableModes"] = json::array();
	const VxGuideTopic t = readGuideTopic(doc, "units::tanks", "guidetopics/units");
	EXPECT_EQ(t.version, "0");
	ASSERT_EQ(t.visuals.size(), 9u);
	EXPECT_EQ(t.visuals[0].retButId, 4);
	EXPECT_EQ(t.visuals[1].retButId, 4);
	EXPECT_EQ(t.visuals[2].stat->onlyIfKnown, VxStatVisual::OnlyIfKnown::True);
	EXPECT_EQ(t.visuals[3].stat->onlyIfKnown, VxStatVisual::OnlyIfKnown::Campaign);
	EXPECT_EQ(t.visuals[4].imagePath, "guidetopics/units/img/tank.png");
	EXPECT_EQ(t.visuals[5].imagePath, "guidetopics/shared/a.png");
	EXPECT_EQ(t.visuals[6].imagePath, "a.png");
	EXPECT_EQ(t.visuals[7].secondaryUnitOrderButtons, SECORDER_HALT);
	EXPECT_FALSE(t.visuals[8].stat || t.visuals[8].imagePath || t.visuals[8].retButId); // not an object: empty
	ASSERT_TRUE(t.applicableModes.has_value());
	EXPECT_TRUE(t.applicableModes->empty());
	EXPECT_EQ(t.contents.size(), 2u);
}

TEST_F(GuideTopicsTest, ACategoryMayKeepItsTopicInItsFolderIndex)
{
	topic("guidetopics/units/_index.json", "units", {{"visual", {{"imagePath", "img/a.png"}}}});
	const auto units = loadVXGuideTopicByTopicId("units");
	ASSERT_TRUE(units);
	EXPECT_EQ(units->visuals.at(0).imagePath, "guidetopics/img/a.png");

	topic("guidetopics/bad/_index.json", "bad::_index");
	LogCapture log;
	EXPECT_FALSE(loadVXGuideTopicByTopicId("bad"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "JSON document from guidetopics/bad/_index.json is invalid"));
	EXPECT_FALSE(loadVXGuideTopicByTopicId("nothing::here"));
}

TEST_F(GuideTopicsTest, TopicsHangUnderTheirCategoriesAndSaveChildrenFirst)
{
	topic("guidetopics/units.json", "units");
	topic("guidetopics/units/a.json", "units::a");
	topic("guidetopics/units/b.json", "units::b");
	topic("guidetopics/help.json", "help");
	VxGuideTopicsRegistry registry;
	LogCapture log;
	for (const char *id : {"units::a", "units::b", "help"})
	{
		EXPECT_TRUE(registry.addTopicImpl(loadVXGuideTopicByTopicId(id), false)) << id;
	}
	EXPECT_EQ(ids(registry.topLevelTopics), (Strings{"units", "help"}));
	const auto &units = registry.topicsById.at("units");
	EXPECT_EQ(ids(units->children), (Strings{"units::a", "units::b"}));
	EXPECT_EQ(units->children[0]->parent.lock(), units);
	EXPECT_FALSE(registry.addTopicImpl(loadVXGuideTopicByTopicId("units::a"), false));
	EXPECT_TRUE(log.contains(LOG_VX, "Guide topic with identifier \"units::a\" was already added"));

	const Strings saved = registry.saveLoadedTopics();
	EXPECT_EQ(saved, (Strings{"units::a", "units::b", "units", "help"}));
	VxGuideTopicsRegistry restored;
	EXPECT_TRUE(restored.restoreLoadedTopics(saved));
	EXPECT_EQ(restored.saveLoadedTopics(), saved);
	EXPECT_EQ(ids(restored.topLevelTopics), (Strings{"units", "help"}));
}

TEST_F(GuideTopicsTest, AMissingCategoryIsProbedOnceAndGameModesFilterOnlyAddedTopics)
{
	topic("guidetopics/units/tanks.json", "units::tanks");
	topic("guidetopics/units/planes.json", "units::planes", {{"applicableModes", {"campaign"}}});
	ActivityManager::instance().setCurrentGameMode(ActivityManager::GameMode::SKIRMISH);
	VxGuideTopicsRegistry registry;
	LogCapture log;
	EXPECT_TRUE(registry.addTopicImpl(loadVXGuideTopicByTopicId("units::tanks"), false));
	EXPECT_EQ(registry.missingCategoryIds.count("units"), 1u);
	topic("guidetopics/units.json", "units"); // appears too late: never probed again
	EXPECT_FALSE(registry.addTopicImpl(loadVXGuideTopicByTopicId("units::planes"), false));
	EXPECT_TRUE(log.contains(LOG_VX, "Skipping topic (not applicable to current game mode): units::planes"));

	EXPECT_TRUE(registry.restoreLoadedTopics({"units::tanks", "units::planes", "gone"}));
	EXPECT_EQ(ids(registry.topLevelTopics), (Strings{"units::tanks", "units::planes"}));
	EXPECT_EQ(log.count("No category: units"), 1u);
	EXPECT_TRUE(log.contains(LOG_INFO, "Failed to open / load guide topic: gone"));
}

TEST_F(GuideTopicsTest, ASavedGameKeepsTheTopicsAndThePopupSetting)
{
	topic("guidetopics/units.json", "units");
	topic("guidetopics/units/a.json", "units::a");
	ASSERT_TRUE(restoreLoadedGuideTopics({"units::a"}));
	setDisableGuideTopicPopups(true);
	writeGuideTopics("guidetopics.json");
	std::ifstream in(writeDir / "guidetopics.json");
	const json written = json::parse(in);
	EXPECT_EQ(written, json::parse(R"({"loaded_topics": ["units::a", "units"],
	                                   "options": {"disable_topic_popups": true}})"));

	shutdownGameGuide();
	EXPECT_TRUE(saveLoadedGuideTopics().empty());
	EXPECT_FALSE(getDisableGuideTopicPopups());
	EXPECT_TRUE(loadSaveGuideTopics("guidetopics.json"));
	EXPECT_EQ(saveLoadedGuideTopics(), (Strings{"units::a", "units"}));
	EXPECT_TRUE(getDisableGuideTopicPopups());
}

TEST_F(GuideTopicsTest, ABrokenOrMissingFileHasItsOutcome)
{
	topic("guidetopics/help.json", "help");
	const struct
	{
		const char *content; // nullptr: no file
		bool result;
		bool popupsDisabledAfter; // starting from true
		Strings topicsAfter;      // starting from {"help"}
		const char *message;
	} cases[] = {
	    {nullptr, true, true, {"help"}, nullptr},
	    {"{broken", false, true, {"help"}, "guidetopics.json looks broken"},
	    {"[]", false, true, {"help"}, "guidetopics.json looks broken - expected object"},
	    {R"({"options": {"disable_topic_popups": false}})",
	     false,
	     false,
	     {"help"},
	     "guidetopics.json looks broken - missing expected \"loaded_topics\" key"},
	    {R"({"loaded_topics": "help"})", false, true, {"help"}, "JSON document from gt.json is invalid"},
	    {R"({"loaded_topics": ["help", 3]})", false, true, {"help"}, "JSON document from gt.json is invalid"},
	    {R"({"loaded_topics": [], "options": {"disable_topic_popups": "no"}})", true, true, {}, nullptr},
	    {R"({"loaded_topics": ["help"], "options": false})", true, true, {"help"}, nullptr},
	};
	for (const auto &c : cases)
	{
		const std::string label = c.content ? c.content : "(no file)";
		ASSERT_TRUE(restoreLoadedGuideTopics({"help"}));
		setDisableGuideTopicPopups(true);
		PHYSFS_delete("gt.json");
		if (c.content)
		{
			writeFile(writeDir / "gt.json", c.content);
		}
		LogCapture log;
		EXPECT_EQ(loadSaveGuideTopics("gt.json"), c.result) << label;
		EXPECT_EQ(getDisableGuideTopicPopups(), c.popupsDisabledAfter) << label;
		EXPECT_EQ(saveLoadedGuideTopics(), c.topicsAfter) << label;
		if (c.message)
		{
			EXPECT_TRUE(log.contains(c.message)) << label;
		}
	}
}
TEST_F(GuideTopicsTest, ScriptsAddTopicsByIdOrByTheirCategorysFolder)
{
	topic("guidetopics/units/_index.json", "units");
	topic("guidetopics/units/a.json", "units::a");
	topic("guidetopics/units/x/b.json", "units::x::b");
	writeFile(writeDir / "guidetopics/units/notes.txt", "not a topic");
	topic("guidetopics/help.json", "help");
	const auto registered = []
	{
		Strings ids = saveLoadedGuideTopics();
		std::sort(ids.begin(), ids.end());
		return ids;
	};
	LogCapture log;
	EXPECT_TRUE(addGuideTopic("units::*", SHOWTOPIC_FIRSTADD, {}));
	EXPECT_EQ(registered(), (Strings{"units", "units::a"}));
	shutdownGameGuide();
	EXPECT_TRUE(addGuideTopic("units::**", 0, {"units::a"}));
	EXPECT_EQ(registered(), (Strings{"units", "units::x::b"}));
	EXPECT_TRUE(addGuideTopic("units::**", 0, {}));
	EXPECT_EQ(registered(), (Strings{"units", "units::a", "units::x::b"}));
	EXPECT_TRUE(addGuideTopic("help::*", 0, {})) << "a category without topic files";

	EXPECT_TRUE(addGuideTopic("help", SHOWTOPIC_FIRSTADD, {}));
	EXPECT_FALSE(addGuideTopic("help", SHOWTOPIC_FIRSTADD, {}));
	EXPECT_TRUE(log.contains(LOG_VX, "Guide topic with identifier \"help\" was already added"));
	for (const char *wildcard : {"*", "units*"})
	{
		EXPECT_FALSE(addGuideTopic(wildcard, 0, {})) << wildcard;
		EXPECT_TRUE(log.contains(std::string("Unexpected wildcard guide topic id: ") + wildcard)) << wildcard;
		EXPECT_TRUE(log.contains(LOG_ERROR, std::string("Failed to open / load guide topic: ") + wildcard));
	}
}

TEST_F(GuideTopicsTest, ShowFlagsSelectNewTopicsOrUnreadOnes)
{
	topic("guidetopics/help.json", "help");
	ASSERT_TRUE(addGuideTopic("help", 0, {}));
	const auto node = guideTopicsRegistry->topicsById.at("help");
	const struct
	{
		int flags;
		bool whenNew, whenRegistered;
	} cases[] = {{SHOWTOPIC_NONE, true, true},
	             {SHOWTOPIC_FIRSTADD, true, false},
	             {SHOWTOPIC_NEVERVIEWED, true, true},
	             {SHOWTOPIC_FIRSTADD | SHOWTOPIC_NEVERVIEWED, true, false}};
	// With pop-ups disabled nothing is shown, so the topic stays unread.
	setDisableGuideTopicPopups(true);
	for (const auto &c : cases)
	{
		EXPECT_EQ(handleShowTopicFlags(node, c.flags, true, {}), c.whenNew) << c.flags;
		EXPECT_EQ(handleShowTopicFlags(node, c.flags, false, {}), c.whenRegistered) << c.flags;
	}
	// Shown once, the topic is read: "never viewed" no longer selects it, new or not.
	setDisableGuideTopicPopups(false);
	EXPECT_TRUE(handleShowTopicFlags(node, SHOWTOPIC_FIRSTADD, true, {}));
	EXPECT_FALSE(handleShowTopicFlags(node, SHOWTOPIC_NEVERVIEWED, true, {}));
	EXPECT_FALSE(handleShowTopicFlags(node, SHOWTOPIC_NEVERVIEWED, false, {}));
	EXPECT_FALSE(handleShowTopicFlags(nullptr, SHOWTOPIC_NEVERVIEWED, true, {}));
}

// The guide screen over a small tree: a, a::b, a::b::c, and z (sorted first by its key); c links to z, to a topic
// that is not registered and to itself.
class GuideScreenTest : public GuideTopicsTest
{
protected:
	void SetUp() override
	{
		GuideTopicsTest::SetUp();
		// The game clock runs, as at a game's start (an earlier test of the process may have left it stopped): the
		// guide stops it while open and starts it again when it closes.
		resetGameTimeState();
		topic("guidetopics/a.json", "a", {{"title", "Alpha"}});
		topic("guidetopics/a/b.json", "a::b", {{"title", "Bravo"}});
		topic("guidetopics/a/b/c.json", "a::b::c",
		      {{"title", "Charlie"}, {"links", json::array({"z", "nowhere", "a::b::c"})},
		       {"contents", json::array({"# Heading", "text", ""})}});
		topic("guidetopics/z.json", "z", {{"sort", "0"}, {"title", "Zulu"}});
		for (const char *id : {"a::b::c", "z"})
		{
			ASSERT_TRUE(addGuideTopic(id, 0, {})) << id;
		}
	}
	static std::shared_ptr<VxGuideForm> form()
	{
		auto screen = currentGameGuideScreen();
		return screen ? screen->getGuideForm() : nullptr;
	}
};

TEST_F(GuideScreenTest, TheGuideShowsTopicsFollowsLinksAndKeepsItsHistory)
{
	EXPECT_TRUE(guideHasTopics());
	int closed = 0;
	ASSERT_TRUE(showGameGuide([&] { ++closed; }, true));
	auto guide = form();
	ASSERT_NE(guide, nullptr);
	EXPECT_TRUE(guide->m_sidebarVisible);
	EXPECT_EQ(guide->width(), 620);
	// The sidebar lists z first (it has a sort key), then each category followed by its sub-topics.
	Strings listed;
	for (const auto &button : guide->m_sidebar->m_topicButtons)
	{
		listed.push_back(button->m_topicId + "@" + std::to_string(button->m_depth));
	}
	EXPECT_EQ(listed, (Strings{"z@0", "a@0", "a::b@1", "a::b::c@2"}));
	EXPECT_EQ(guide->shownTopicId(), "z");

	guide->showGuideTopic("a::b::c", nullptr);
	auto shown = guide->m_guideTopic;
	ASSERT_NE(shown, nullptr);
	ASSERT_NE(shown->m_parentNavPathWidget, nullptr);
	EXPECT_EQ(shown->m_parentNavPathWidget->getString(), "Alpha \u00bb Bravo");
	// Only registered topics become links.
	ASSERT_NE(shown->m_linkedTopics, nullptr);
	EXPECT_EQ(shown->m_linkedTopics->m_links.size(), 2u);
	EXPECT_EQ(guide->m_sidebar->m_selectedTopicId, "a::b::c");

	// Following the link to z goes through the widget task queue and adds to the history.
	W_CONTEXT context;
	shown->m_linkedTopics->m_links[0]->clicked(&context, WKEY_PRIMARY);
	shown->m_linkedTopics->m_links[0]->released(&context, WKEY_PRIMARY);
	widgRunScreen(currentGameGuideScreen());
	EXPECT_EQ(guide->shownTopicId(), "z");
	EXPECT_EQ(guide->m_navBar->m_history, (Strings{"z", "a::b::c", "z"}));

	// Back and forward redisplay without changing the history; an unknown topic changes nothing.
	guide->m_navBar->goBack();
	widgRunScreen(currentGameGuideScreen());
	EXPECT_EQ(guide->shownTopicId(), "a::b::c");
	EXPECT_FALSE(guide->displayGuideTopic("nowhere", nullptr));
	EXPECT_EQ(guide->shownTopicId(), "a::b::c");
	guide->showGuideTopic("a", nullptr);
	EXPECT_EQ(guide->m_navBar->m_history, (Strings{"z", "a::b::c", "a"}));
	EXPECT_EQ(guide->m_navBar->m_forwardButton->getState() & WBUT_DISABLED, unsigned(WBUT_DISABLED));

	// A click outside right after opening does not close; Escape-like forced closing does, once.
	auto screen = currentGameGuideScreen();
	EXPECT_TRUE(isGameTimeStopped());
	screen->closeScreen(false);
	EXPECT_TRUE(widgIsRegisteredOverlayScreen(screen));
	screen->closeScreen(true);
	closeGameGuide();
	EXPECT_EQ(closed, 1);
	EXPECT_FALSE(isGameTimeStopped());

	// Reopening finds the same topic and history.
	ASSERT_TRUE(showGameGuide([] {}, false));
	EXPECT_EQ(form(), guide);
	EXPECT_EQ(guide->shownTopicId(), "a");
}

// The links row places its list beside the caption whenever either side of the row is more than a pixel, and only
// when the width leaves the list more than a pixel.
TEST_F(GuideScreenTest, TheLinksRowLaysOutItsListUnlessTheRowIsAPointOrTooNarrow)
{
	struct Case
	{
		int width, height;
		bool laidOut;
	};
	for (const Case &c : {Case{300, 1, true}, Case{300, 40, true}, Case{1, 1, false}})
	{
		auto row = VxGuideLinkedTopicsWidget::make({"z"}, *guideTopicsRegistry, nullptr);
		ASSERT_NE(row->m_listView, nullptr);
		const int left = row->m_seeAlsoLabel->x() + row->m_seeAlsoLabel->width() + 10;
		row->setGeometry(0, 0, c.width, c.height);
		EXPECT_EQ(row->m_listView->width(), c.laidOut ? c.width - left : 400) << c.width << "x" << c.height;
		EXPECT_EQ(row->m_listView->height(), c.laidOut ? c.height : 45) << c.width << "x" << c.height;
	}
}

// A close callback may close the guide once more (here through the interface's own close): it still runs once.
TEST_F(GuideScreenTest, ACloseCallbackThatClosesTheGuideAgainRunsOnce)
{
	int closed = 0;
	ASSERT_TRUE(showGameGuide(
	    [&]
	    {
		    ++closed;
		    closeGameGuide();
	    },
	    false));
	closeGameGuide();
	EXPECT_EQ(closed, 1);
	EXPECT_FALSE(isGameTimeStopped());
}

TEST_F(GuideScreenTest, TopicsAddedWhileTheGuideIsOpenReachTheSidebarAndUnreadOnesPopUp)
{
	ASSERT_TRUE(showGameGuide([] {}, true));
	auto guide = form();
	topic("guidetopics/new.json", "new", {{"title", "Newcomer"}});
	ASSERT_TRUE(addGuideTopic("new", SHOWTOPIC_NEVERVIEWED, {}));
	// Shown at once, with the sidebar closed; the sidebar's list follows on the next frame at the latest.
	EXPECT_EQ(guide->shownTopicId(), "new");
	EXPECT_FALSE(guide->m_sidebarVisible);
	EXPECT_EQ(guide->m_sidebar->m_topicButtons.size(), 5u);
	// Read now: adding it again with "never viewed" shows nothing new.
	guide->showGuideTopic("z", nullptr);
	EXPECT_FALSE(handleShowTopicFlags(guideTopicsRegistry->topicsById.at("new"), SHOWTOPIC_NEVERVIEWED, false, {}));
	EXPECT_EQ(guide->shownTopicId(), "z");
}
} // namespace

// A stat picture names a stat that exists (or a feature); a unit design must be one the template reader accepts.
TEST(GuideVisuals, AnUnknownStatOrAnUnreadableUnitDesignMakesNoPicture)
{
	LogCapture log;
	VxGuideVisual unknownStat;
	unknownStat.stat = VxStatVisual{"NoSuchStat", VxStatVisual::OnlyIfKnown::False};
	EXPECT_EQ(makeGuideVisualWidget(unknownStat), nullptr);
	for (const json &design : {json("a design"), json::object({{"body", "NoSuchBody"}, {"type", "DROID"}})})
	{
		log.lines.clear();
		VxGuideVisual visual;
		visual.droidTemplate = design;
		EXPECT_EQ(makeGuideVisualWidget(visual), nullptr) << design.dump();
		EXPECT_TRUE(log.contains("Unable to parse template")) << design.dump();
	}
}

// A unit order visual shows the buttons the unit order panel has for that order, side by side 2 pixels apart and
// centred in the strip's height; an order without a row, or no interface sheet, gives no picture.
TEST(GuideVisuals, AUnitOrderVisualIsAStripOfThePanelsButtonPictures)
{
	IMAGEFILE sheet;
	sheet.imageDefs.resize(400);
	const std::vector<uint16_t> ids = orderButtonImagesForSecondary(SECORDER_ATTACK_RANGE);
	ASSERT_EQ(ids.size(), 3u);
	const int sizes[3][2] = {{20, 18}, {30, 22}, {25, 20}};
	for (size_t k = 0; k < 3; ++k)
	{
		sheet.imageDefs[ids[k]].ImageWidth = sizes[k][0];
		sheet.imageDefs[ids[k]].ImageHeight = sizes[k][1];
	}
	IMAGEFILE *const savedImages = IntImages;
	IntImages = &sheet;
	VxGuideVisual visual;
	visual.secondaryUnitOrderButtons = SECORDER_ATTACK_RANGE;
	auto strip = std::dynamic_pointer_cast<W_ATLASIMAGE>(makeGuideVisualWidget(visual));
	ASSERT_NE(strip, nullptr);
	EXPECT_EQ(strip->idealWidth(), 81);
	EXPECT_EQ(strip->idealHeight(), 22);
	strip->setGeometry(0, 0, 81, 22);
	EXPECT_EQ((std::vector<int>{strip->imageLeft(0), strip->imageLeft(1), strip->imageLeft(2)}),
	          (std::vector<int>{0, 22, 54}));
	EXPECT_EQ((std::vector<int>{strip->imageTop(0), strip->imageTop(1), strip->imageTop(2)}),
	          (std::vector<int>{2, 0, 1}));

	LogCapture log;
	visual.secondaryUnitOrderButtons = SECORDER_CLEAR_PRODUCTION;
	EXPECT_TRUE(orderButtonImagesForSecondary(SECORDER_CLEAR_PRODUCTION).empty());
	EXPECT_EQ(makeGuideVisualWidget(visual), nullptr) << "the panel has no row for it";
	// An id past the sheet counts as an empty image and is reported.
	auto partial = W_ATLASIMAGE::make(&sheet, {ids[0], 999});
	ASSERT_NE(partial, nullptr);
	EXPECT_EQ(partial->idealWidth(), 20 + 2 + 2);
	EXPECT_TRUE(log.contains("Invalid image ID: 999"));
	IntImages = nullptr;
	visual.secondaryUnitOrderButtons = SECORDER_PATROL;
	EXPECT_EQ(makeGuideVisualWidget(visual), nullptr);
	EXPECT_TRUE(log.contains("ImageFile is null"));
	IntImages = savedImages;
}

// A picture whose image cannot be found is still made, takes no room, and is not drawn: drawing it would report
// the missing image again on every frame the guide is open.
TEST(GuideVisuals, APictureWhoseImageIsMissingTakesNoRoomAndIsNotDrawnEachFrame)
{
	IMAGEFILE sheet;
	sheet.imageDefs.resize(4);
	IMAGEFILE *const savedImages = IntImages;
	IntImages = &sheet;
	setReticuleStats(0, "", "image-not-in-any-sheet.png", "", nullptr);
	VxGuideVisual reticuleButton;
	reticuleButton.retButId = 0;
	LogCapture log; // making the strip reports its bad id once
	const struct
	{
		const char *what;
		std::shared_ptr<WIDGET> picture;
		int width; // a strip keeps its 2-pixel gap after each image
	} cases[] = {
	    {"a reticule button whose image is in no loaded sheet", makeGuideVisualWidget(reticuleButton), 0},
	    {"a strip whose only image id lies past the sheet", W_ATLASIMAGE::make(&sheet, {999}), 2},
	};
	for (const auto &c : cases)
	{
		ASSERT_NE(c.picture, nullptr) << c.what;
		EXPECT_EQ(c.picture->idealWidth(), c.width) << c.what;
		EXPECT_EQ(c.picture->idealHeight(), 0) << c.what;
		log.lines.clear();
		for (int frame = 0; frame < 3; ++frame)
			c.picture->display(0, 0);
		EXPECT_TRUE(log.lines.empty()) << c.what << ": " << (log.lines.empty() ? std::string() : log.lines.front().text);
	}
	setReticuleStats(0, "", "", "", nullptr);
	IntImages = savedImages;
}
