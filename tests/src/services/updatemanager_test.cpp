// The update and compatibility documents: which channel decides, which release or notice wins, the
// link rule and its placeholders, the notice's severity and configuration, the stored results, and the
// notices that pop up.
#include "src/services/updatemanager.h"

#include "lib/framework/version.h"
#include "lib/online/propertymatcher.h"
#include "lib/sdl/vxthreads.h"
#include "tests/framework/log_capture.h"
#include "tests/src/comms/notificationsfixture.h"

#include <SDL3/SDL.h>
#include <fcntl.h>
#include <physfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
using json = nlohmann::json;
const char *kTrue = R"(VERSION_STRING =~ ".")";
const char *kFalse = R"(VERSION_STRING =~ "^no such version$")";

json release(const char *rule, json version, json extra = json::object())
{
	json r = {{"buildPropertyMatch", rule}, {"version", version}};
	r.update(extra);
	return r;
}

json channel(const char *name, const char *rule, const char *entriesKey, json entries)
{
	json c = {{"channel", name}, {"channelConditional", rule}};
	if (!entries.is_null())
		c[entriesKey] = entries;
	return c;
}

struct FixedBuild : PropertyMatcher::PropertyProvider
{
	bool getPropertyValue(const std::string &property, std::string &output) override
	{
		if (property == "PLATFORM")
			output = "Linux x64";
		else if (property == "GIT_BRANCH")
			output = "";
		else
			return false;
		return true;
	}
};
// A matched document posts its notice to the main thread; these tests never run the tasks, so they are dropped
// rather than shown by a later test that does. What the documents decided (an update is available) is forgotten
// too, as by a game that starts anew, so that a later test's game browser does not announce an update.
class DocumentChecks : public ::testing::Test
{
protected:
	void TearDown() override
	{
		vxDiscardMainThreadTasks();
		VxInfoManager::resetForTests();
	}
};
using UpdateDocuments = DocumentChecks;
using CompatDocuments = DocumentChecks;
} // namespace

TEST_F(UpdateDocuments, TheFirstDecidingChannelEndsTheSearch)
{
	using R = ProcessResult;
	auto process = [](const json &doc) { return VxUpdateManager::processUpdateJSONFile(doc, true, true); };
	VxInfoManager::resetForTests(); // a fresh start: whatever ran before in this process is forgotten
	EXPECT_EQ(process(json::array()), R::INVALID_DOCUMENT);
	EXPECT_EQ(process(json{{"channels", json::object()}}), R::INVALID_DOCUMENT);
	EXPECT_EQ(process(json{{"channels", json::array()}}), R::NO_MATCHING_CHANNEL);
	EXPECT_FALSE(VxInfoManager::isUpdateAvailable().has_value()); // nothing decided yet

	// A true channel without releases does not decide; the next one does, and its failing releases end
	// the search although a later channel would match.
	const json noMatch = {
	    {"channels",
	     {channel("beta", kFalse, "releases", json::array({release(kTrue, "9.0")})),
	      channel("stable", kTrue, "releases", nullptr), json("not a channel"),
	      channel("stable2", kTrue, "releases", json::array({release(kFalse, "9.0"), release(kTrue, 9)})),
	      channel("later", kTrue, "releases", json::array({release(kTrue, "9.1")}))}}};
	EXPECT_EQ(process(noMatch), R::NO_MATCH_IN_CHANNEL);
	EXPECT_EQ(VxInfoManager::isUpdateAvailable(), std::optional<bool>(false));

	// A malformed rule abandons only its release.
	const json match = {{"channels",
	                     {channel("stable", kTrue, "releases",
	                              json::array({release("VERSION_STRING =~", "8.0"), release(kTrue, "9.0")}))}}};
	EXPECT_EQ(process(match), R::MATCH_FOUND);
	EXPECT_EQ(VxInfoManager::isUpdateAvailable(), std::optional<bool>(true));
}

TEST_F(UpdateDocuments, LinksOnlyFromVerifiedDocumentsAndWithTheirPlaceholdersFilled)
{
	FixedBuild build;
	struct Case
	{
		const char *link;
		const char *expected;
	};
	const Case cases[] = {
	    {"https://x.test/dl?p={{PLATFORM}}", "https://x.test/dl?p=Linux%20x64"},
	    {"https://x.test/{{OTHER}}/a", "https://x.test/prop_not_supported/a"},
	    {"https://x.test/{{PLATFORM}}{{GIT_BRANCH}}", "https://x.test/prop_not_supported"},
	    {"https://x.test/b={{GIT_BRANCH}}", "https://x.test/b="},
	    {"https://x.test/plain", "https://x.test/plain"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(expandLinkPlaceholders(c.link, build), c.expected) << c.link;

	// The compatibility notice's link follows the same rule; the results show which link was chosen.
	auto noticeLink = [](const char *link, bool signatureValid)
	{
		json notice = {{"propertyMatch", kTrue}, {"id", "n1"}, {"infoLink", link}};
		json doc = {{"channels", {channel("all", kTrue, "compatNotices", json::array({notice}))}}};
		EXPECT_EQ(VxCompatCheckManager::processCompatCheckJSONFile(doc, signatureValid, true),
		          ProcessResult::MATCH_FOUND);
		std::string chosen;
		VxInfoManager::getCompatCheckResults([&](CompatCheckResults r) { chosen = r.notice->infoLink; });
		return chosen;
	};
	EXPECT_EQ(noticeLink("https://help.test/n1", true), "https://help.test/n1");
	const std::string fallback = noticeLink("https://help.test/n1", false);
	EXPECT_NE(fallback, "https://help.test/n1");
	EXPECT_NE(fallback.find("/update-data/redirect/compatinfolink.html"), std::string::npos);
	EXPECT_EQ(noticeLink("ftp://help.test/n1", true), fallback);
	EXPECT_EQ(noticeLink("", true), fallback);
}

TEST_F(CompatDocuments, TheMatchedNoticeCarriesItsSeverityAndConfigurationToEveryConsumer)
{
	auto check = [](json notice)
	{
		notice["propertyMatch"] = kTrue;
		notice["id"] = "gpu-1";
		json doc = {{"channels", {channel("all", kTrue, "compatNotices", json::array({notice}))}}};
		EXPECT_EQ(VxCompatCheckManager::processCompatCheckJSONFile(doc, true, true), ProcessResult::MATCH_FOUND);
		CompatCheckResults results;
		VxInfoManager::getCompatCheckResults([&](CompatCheckResults r) { results = r; });
		EXPECT_TRUE(results.checkSucceeded);
		return *results.notice;
	};
	CompatNotice n = check({{"notification", {{"severity", "critical"}, {"unsupported", true}}},
	                        {"config", {{"terrain", {1}}, {"multilobby", false}}}});
	EXPECT_EQ(n.severity, CompatNoticeSeverity::Critical);
	EXPECT_TRUE(n.unsupported);
	EXPECT_EQ(n.config.terrain, (std::unordered_set<int>{1}));
	EXPECT_FALSE(n.config.multilobby);

	n = check({{"notification", {{"severity", "Critical"}, {"unsupported", "yes"}}},
	           {"config", {{"terrain", {0, 3}}, {"multilobby", false}}}});
	EXPECT_EQ(n.severity, CompatNoticeSeverity::Warning);
	EXPECT_FALSE(n.unsupported);
	EXPECT_EQ(n.config.terrain, (std::unordered_set<int>{0, 1, 2})); // one bad value: all defaults
	EXPECT_TRUE(n.config.multilobby);

	n = check({{"config", {{"terrain", json::array()}}}});
	EXPECT_TRUE(n.config.terrain.empty());

	// No channel decides: results without a notice, and a later "only if unset" store changes nothing.
	EXPECT_EQ(VxCompatCheckManager::processCompatCheckJSONFile(json{{"channels", json::array()}}, true, true),
	          ProcessResult::NO_MATCHING_CHANNEL);
	setCompatCheckResults(CompatCheckResults{std::nullopt, false}, true);
	int calls = 0;
	VxInfoManager::getCompatCheckResults(
	    [&](CompatCheckResults r)
	    {
		    ++calls;
		    EXPECT_TRUE(r.checkSucceeded);
		    EXPECT_FALSE(r.notice.has_value());
	    });
	EXPECT_EQ(calls, 1); // called at once on this thread
	EXPECT_EQ(VxCompatCheckManager::processCompatCheckJSONFile(json("text"), true, true),
	          ProcessResult::INVALID_DOCUMENT);
}

namespace
{
class UpdateNotices : public NotificationsFixture
{
protected:
	void SetUp() override
	{
		NotificationsFixture::SetUp();
		ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	}
	// The update a notice announced is forgotten, as by a game that starts anew.
	void TearDown() override
	{
		VxInfoManager::resetForTests();
		NotificationsFixture::TearDown();
	}
	// Runs the posted tasks and frames until a notice is shown; takes it off the screen and hands it back.
	VX_Notification nextNotice()
	{
		runUntil(
		    []
		    {
			    SDL_Event event;
			    while (SDL_PollEvent(&event))
				    vxRunMainThreadTask(event);
			    return shown();
		    });
		EXPECT_TRUE(shown());
		if (!shown())
			return {};
		VX_Notification notice = currentNotificationWidget()->getRequest()->notification;
		cancelOrDismissNotificationIfTag([](const std::string &) { return true; });
		runUntil([] { return !shown(); });
		return notice;
	}
};
} // namespace

TEST_F(UpdateNotices, TheUpdateNoticeShowsTheVersionOnlyFromAVerifiedDocument)
{
	start();
	const json doc = {
	    {"channels",
	     {channel(
	         "stable", kTrue, "releases",
	         json::array({release(
	             kTrue, "9.2",
	             {{"notification",
	               {{"important", true}, {"base", "upd"}, {"id", "9.2"}, {"minShown", 25}, {"modal", true}}}})}))}}};
	ASSERT_EQ(VxUpdateManager::processUpdateJSONFile(doc, true, true), ProcessResult::MATCH_FOUND);
	VX_Notification n = nextNotice();
	EXPECT_EQ(n.contentTitle, "Update Available");
	EXPECT_EQ(n.contentText, "A new build of Vexmoor (9.2) is available!\n\nThis new version includes important bug "
	                         "fixes and updates, and it is recommended that you update now.");
	EXPECT_EQ(n.action.title, "Get Update Now");
	EXPECT_TRUE(n.action.onAction);
	EXPECT_EQ(n.largeIcon.imagePath, "images/vexmoor.png");
	EXPECT_EQ(n.displayOptions.uniqueNotificationIdentifier(), "upd::9.2");
	EXPECT_EQ(n.displayOptions.numTimesSeenBeforeDoNotShowAgainOption, 10);
	EXPECT_TRUE(n.modal);

	ASSERT_EQ(VxUpdateManager::processUpdateJSONFile(doc, false, true), ProcessResult::MATCH_FOUND);
	n = nextNotice();
	EXPECT_EQ(n.contentText, "A new build of Vexmoor is available!");
}

TEST_F(UpdateNotices, TheCompatibilityNoticeNamesItsIdOnlyWhenVerified)
{
	start();
	json notice = {{"propertyMatch", kTrue}, {"id", "gpu-7"}, {"notification", {{"modal", "yes"}}}};
	const json doc = {{"channels", {channel("all", kTrue, "compatNotices", json::array({notice}))}}};
	const std::string common = "An issue has been detected that may affect Vexmoor's operation / performance.\n\n"
	                           "Please click the button below for more information on how to fix it.";
	for (bool verified : {true, false})
	{
		ASSERT_EQ(VxCompatCheckManager::processCompatCheckJSONFile(doc, verified, true), ProcessResult::MATCH_FOUND);
		VX_Notification n = nextNotice();
		EXPECT_EQ(n.contentTitle, "Compatibility Warning");
		EXPECT_EQ(n.contentText, verified ? common + "\n\n(Notice ID: gpu-7)" : common);
		EXPECT_EQ(n.action.title, "More Information");
		EXPECT_EQ(n.largeIcon.imagePath, "images/notifications/exclamation_triangle.png");
		EXPECT_FALSE(n.modal); // a string is no boolean
		EXPECT_TRUE(n.displayOptions.uniqueNotificationIdentifier().empty());
	}
}

TEST_F(UpdateNotices, TheNotificationObjectSetsTheDoNotShowAgainChoiceAndForgetsOlderNoticesOfItsFamily)
{
	start(R"({"notifications": {"base1::a": {"seen": 2}, "base1::b": {"seen": 4}, "base10::a": {"seen": 1}}})");
	struct Case
	{
		json options;
		std::string identifier;
		int count;
		bool modal;
	};
	const Case cases[] = {
	    {{{"base", "base1"}, {"id", "b"}, {"minShown", 0}}, "base1::b", 0, false},
	    {{{"base", "x"}, {"id", "y"}, {"minShown", 25}}, "x::y", 10, false},
	    {{{"base", "x"}, {"id", "y"}, {"minShown", -1}}, "x::y", 3, false},
	    {{{"base", "x"}, {"id", "y"}, {"minShown", 2.5}}, "x::y", 3, false},
	    {{{"base", "x"}, {"id", "y"}, {"minShown", 7}, {"modal", true}}, "x::y", 7, true},
	    {{{"base", "x"}, {"modal", true}}, "", 0, true},
	    {{{"base", "x"}, {"id", 3}}, "", 0, false},
	    {json::array({1}), "", 0, false},
	};
	for (const Case &c : cases)
	{
		VX_Notification n;
		applyBaseNotificationInfo(n, c.options);
		EXPECT_EQ(n.displayOptions.uniqueNotificationIdentifier(), c.identifier) << c.options.dump();
		EXPECT_EQ(n.displayOptions.numTimesSeenBeforeDoNotShowAgainOption, c.count) << c.options.dump();
		EXPECT_EQ(n.modal, c.modal) << c.options.dump();
		EXPECT_FALSE(n.displayOptions.isOneTimeNotification);
	}
	const json saved = savedPrefs()["notifications"];
	EXPECT_FALSE(saved.contains("base1::a"));
	EXPECT_TRUE(saved.contains("base1::b"));
	EXPECT_TRUE(saved.contains("base10::a"));
}

// The update check reads its cache on a thread of its own, and shutdown waits for it (the file system is torn down
// right after). Here the cache is a named pipe that nobody writes to: the check refuses it as not a file instead of
// waiting on it for ever, shutdown returns, and what was decided before stays decided.
TEST(UpdateChecks, ACacheThatIsAPipeIsRefusedAndShutdownKeepsTheResults)
{
	char pattern[] = "/tmp/vx-checks-XXXXXX";
	const std::string dir = mkdtemp(pattern);
	ASSERT_TRUE(PHYSFS_init(nullptr));
	ASSERT_TRUE(PHYSFS_setWriteDir(dir.c_str()));
	ASSERT_TRUE(PHYSFS_mount(dir.c_str(), nullptr, 0));
	std::filesystem::create_directory(dir + "/cache");
	std::ofstream(dir + "/cache/cache_info.json") << json{{"vx_version", getReleaseIdentifier()}}.dump();
	const std::string pipePath = dir + "/cache/vexmoor_updates.json";
	ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);

	// Results of an earlier check are there before the shutdown.
	const json match = {{"channels", {channel("stable", kTrue, "releases", json::array({release(kTrue, "9.0")}))}}};
	ASSERT_EQ(VxUpdateManager::processUpdateJSONFile(match, true, true), ProcessResult::MATCH_FOUND);
	setCompatCheckResults(CompatCheckResults{std::nullopt, true}, false);

	LogCapture log;
	VxInfoManager::initialize();
	VxInfoManager::shutdown();
	EXPECT_TRUE(log.contains("cache/vexmoor_updates.json is not a regular file"));

	EXPECT_EQ(VxInfoManager::isUpdateAvailable(), std::optional<bool>(true));
	int calls = 0;
	VxInfoManager::getCompatCheckResults([&](CompatCheckResults) { ++calls; });
	EXPECT_EQ(calls, 1); // the stored results, at once
	VxInfoManager::resetForTests();

	vxDiscardMainThreadTasks(); // the checks' requests for downloads, never to be run here
	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
}
