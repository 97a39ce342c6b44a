// The update and compatibility documents: which channel decides, which release or notice wins, the
// link rule and its placeholders, the notice's severity and configuration, and the stored results.
#include "src/services/updatemanager.h"

#include "lib/online/propertymatcher.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
} // namespace

TEST(UpdateDocuments, TheFirstDecidingChannelEndsTheSearch)
{
	using R = ProcessResult;
	auto process = [](const json &doc) { return VxUpdateManager::processUpdateJSONFile(doc, true, true); };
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

TEST(UpdateDocuments, LinksOnlyFromVerifiedDocumentsAndWithTheirPlaceholdersFilled)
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

TEST(CompatDocuments, TheMatchedNoticeCarriesItsSeverityAndConfigurationToEveryConsumer)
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
