/*
 * Reads two JSON documents, one on updates and one on compatibility problems, and turns the first
 * matching entry into a notification and a stored result. Each check runs on its own thread: the
 * document's channels are tried in order, the first usable one decides, and its entries are tested
 * against rules over build and environment properties. Notices and log lines are posted to the
 * main thread. The update outcome is an atomic number; the compatibility outcome sits behind a
 * mutex together with the callbacks still waiting for it. VxInfoManager::initialize starts both
 * checks, and its shutdown waits for them.
 */
#include "src/services/updatemanager.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/online/propertymatcher.h"
#include "lib/online/updatefetch.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/vxthreads.h"
#include "src/control/viewhooks.h"
#include "src/services/propertyproviders.h"

#include <nlohmann/json.hpp>
#include <physfs.h>
#include <re2/re2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace
{
// Guards the three variables below, which the check's thread and callers on other threads share.
std::mutex resultsMutex;
bool resultsSet = false;
CompatCheckResults storedResults;
std::vector<std::function<void(CompatCheckResults)>> waitingConsumers;

// Written by the update check and read by isUpdateAvailable without a lock. It stays 0 when the
// document is invalid or no channel decides.
std::atomic<int32_t> updateState{0}; // 0 undecided, 1 update offered, -1 none offered

// The line is taken by value and copied into the task, because the caller's text may be gone by
// the time the main thread logs it.
void postLog(code_part part, std::string line)
{
	vxPostToMainThread(new VX_MAINTHREADEXECFUNC([part, line]() { debug(part, "%s", line.c_str()); }));
}

// The order of the members matters: the combined provider is built from the two above it. The
// build provider is also used alone, for links.
struct Providers
{
	std::shared_ptr<BuildPropertyProvider> build = std::make_shared<BuildPropertyProvider>();
	std::shared_ptr<EnvironmentPropertyProvider> environment = std::make_shared<EnvironmentPropertyProvider>();
	CombinedPropertyProvider combined{{build, environment}};
};

bool ruleHolds(const nlohmann::json &object, const char *key, Providers &providers)
{
	// A missing rule, or one that is not a string, counts as not holding, so an entry has to state
	// its condition to match at all. An entry that is not an object finds nothing here and fails
	// the same way.
	const auto it = object.find(key);
	return it != object.end() && it->is_string() &&
	       PropertyMatcher::evaluateConditionString(it->get<std::string>(), providers.combined);
}

std::string chooseLink(const nlohmann::json &entry, const char *key, bool linkAllowed, const char *defaultLink,
                       Providers &providers)
{
	std::string link;
	const auto it = entry.find(key);
	if (it != entry.end() && it->is_string())
		link = it->get<std::string>();
	// The document's link is used only if it is allowed, present and accepted as a browser
	// address; otherwise the built-in one takes its place. Placeholders are expanded in both, from
	// build facts only, so values of the environment provider do not end up in a link.
	if (!linkAllowed || link.empty() || !isAllowedBrowserURL(link.c_str()))
		link = defaultLink;
	return expandLinkPlaceholders(link, *providers.build);
}

// The document's channels in order; calls `decide` with the first channel whose rule holds and which
// holds an array under `entriesKey`. False when no channel decided.
bool forDecidingChannel(const nlohmann::json &document, const char *entriesKey, Providers &providers,
                        const std::function<void(const std::string &, const nlohmann::json &)> &decide)
{
	// The lookup by key needs the array to exist, so isProcessable must have accepted the document
	// first.
	for (const auto &channel : document["channels"])
	{
		std::string name;
		const nlohmann::json *entries = nullptr;
		// The try block covers only the reading of the channel. The decision runs after it, so an
		// exception thrown there reaches the caller and is not mistaken for a bad channel.
		try
		{
			if (!channel.is_object() || !channel.contains("channel") || !channel["channel"].is_string())
				continue;
			if (!ruleHolds(channel, "channelConditional", providers))
				continue;
			const auto it = channel.find(entriesKey);
			if (it == channel.end() || !it->is_array())
				continue;
			name = channel["channel"].get<std::string>();
			entries = &*it;
		}
		catch (const std::exception &)
		{
			continue; // this channel only
		}
		// This ends the search even if none of the channel's entries match; later channels are not
		// consulted.
		decide(name, *entries);
		return true;
	}
	return false;
}

bool isProcessable(const nlohmann::json &document)
{
	if (!document.is_object())
	{
		postLog(LOG_WARNING, "Update data is not an object");
		return false;
	}
	if (!document.contains("channels") || !document["channels"].is_array())
	{
		postLog(LOG_WARNING, "Channels should be an array");
		return false;
	}
	return true;
}

std::string formatted(const char *format, const std::string &value)
{
	// The first pass only measures and the second writes. "(%s)" with "4.1" measures 5, so 6 bytes
	// are reserved for the closing zero and the string is then cut back to 5. A negative length
	// reports a formatting error and gives an empty text.
	const int length = snprintf(nullptr, 0, format, value.c_str());
	if (length < 0)
		return std::string();
	std::string out(static_cast<size_t>(length) + 1, '\0');
	snprintf(out.data(), out.size(), format, value.c_str());
	out.resize(static_cast<size_t>(length));
	return out;
}

// The button opens the link from a task of its own, not inside the notification's click handling.
VX_Notification_ButtonAction openLinkButton(const char *title, const std::string &link)
{
	auto open = [link]()
	{
		if (!openURLInBrowser(link.c_str()))
			debug(LOG_ERROR, "Failed to open url in browser: \"%s\"", link.c_str());
	};
	return VX_Notification_ButtonAction{title, [open](const VX_Notification &)
	                                    { vxPostToMainThread(new VX_MAINTHREADEXECFUNC(open)); }};
}

void showUpdateNotice(bool signatureValid, const std::string &channel, const std::string &version,
                      const nlohmann::json &notification, const std::string &link, bool important)
{
	debug(LOG_INFO, "Found an available update (%s) in channel (%s)", version.c_str(), channel.c_str());
	VX_Notification notice;
	notice.contentTitle = _("Update Available");
	// The document's version text and its "important" mark reach the player only with a valid
	// signature; without one the wording is fixed.
	if (signatureValid)
	{
		notice.contentText = formatted(_("A new build of Vexmoor (%s) is available!"), version);
		if (important)
		{
			notice.contentText += "\n\n";
			notice.contentText +=
			    _("This new version includes important bug fixes and updates, and it is recommended that you "
			      "update now.");
		}
	}
	else
	{
		notice.contentText = _("A new build of Vexmoor is available!");
	}
	notice.action = openLinkButton(_("Get Update Now"), link);
	notice.largeIcon = VX_Notification_Image("images/vexmoor.png");
	if (notification.is_object())
		applyBaseNotificationInfo(notice, notification);
	view::addNotification(notice, VX_Notification_Trigger(0));
}

void showCompatNotice(bool signatureValid, const std::string &channel, const std::string &id,
                      const nlohmann::json &notification, const std::string &link)
{
	debug(LOG_VX, "Found a matching compatibility notice (%s) in channel (%s)", id.c_str(), channel.c_str());
	VX_Notification notice;
	notice.contentTitle = _("Compatibility Warning");
	notice.contentText = _("An issue has been detected that may affect Vexmoor's operation / performance.");
	notice.contentText += "\n\n";
	notice.contentText += _("Please click the button below for more information on how to fix it.");
	// The id comes from the document, so it is shown only when the signature is valid; the rest of
	// the text is built in.
	if (signatureValid)
	{
		notice.contentText += "\n\n";
		notice.contentText += formatted(_("(Notice ID: %s)"), id);
	}
	notice.action = openLinkButton(_("More Information"), link);
	notice.largeIcon = VX_Notification_Image("images/notifications/exclamation_triangle.png");
	if (notification.is_object())
		applyBaseNotificationInfo(notice, notification);
	view::addNotification(notice, VX_Notification_Trigger(0));
}
} // namespace

void applyBaseNotificationInfo(VX_Notification &notification, const nlohmann::json &options)
{
	if (!options.is_object())
		return;
	try
	{
		const auto base = options.find("base");
		const auto id = options.find("id");
		if (base != options.end() && id != options.end() && base->is_string() && id->is_string())
		{
			// The separator is part of the prefix, so families with similar names stay apart. With
			// base "update" and id "4.2", the stored "update::4.1" is removed, while
			// "updates::4.1" is kept.
			const std::string family = base->get<std::string>() + "::";
			const std::string identifier = family + id->get<std::string>();
			// Older notices of the same family lose their stored choices; this one keeps its own.
			view::removeNotificationPreferencesIf([&](const std::string &stored)
			                                      { return stored.rfind(family, 0) == 0 && stored != identifier; });
			// The count defaults to 3 and is capped at 10, so it fits the 8-bit cast below: 25
			// becomes 10, -4 becomes 3, and 0 stays 0. The comparison is made in 64 bits, before
			// narrowing, so a huge number is capped and does not wrap.
			int count = 3;
			const auto minShown = options.find("minShown");
			if (minShown != options.end() && minShown->is_number_unsigned())
				count = static_cast<int>(std::min<uint64_t>(minShown->get<uint64_t>(), 10));
			else if (minShown != options.end() && minShown->is_number_integer())
				count = minShown->get<int64_t>() < 0
				            ? 3
				            : static_cast<int>(std::min<int64_t>(minShown->get<int64_t>(), 10));
			notification.displayOptions =
			    VX_Notification_Display_Options(identifier, static_cast<uint8_t>(count), false);
		}
	}
	catch (const std::exception &)
	{
		// a bad value leaves the default display options
	}
	// A separate try block, so that a bad value among the display options does not keep the modal
	// setting from being read.
	try
	{
		const auto modal = options.find("modal");
		if (modal != options.end())
			notification.modal = modal->get<bool>();
	}
	catch (const std::exception &)
	{
		// not a boolean: the default stays
	}
}

std::string expandLinkPlaceholders(const std::string &link, PropertyMatcher::PropertyProvider &buildProperties)
{
	static const std::unordered_set<std::string> supported = {"PLATFORM", "VERSION_STRING", "GIT_BRANCH"};
	static const RE2 pattern(R"(({{[\S]+}}))");
	std::vector<std::string> matches;
	re2::StringPiece input(link);
	std::string match;
	// All placeholders are collected from the link as given before anything is replaced, so
	// inserted values are not scanned for further placeholders.
	while (RE2::FindAndConsume(&input, pattern, &match))
		matches.push_back(match);
	std::string output = link;
	for (const std::string &found : matches)
	{
		const size_t at = output.find(found);
		if (at == std::string::npos)
			continue;
		// Takes two braces off each end: "{{PLATFORM}}" has 12 characters, and the 8 from position
		// 2 are the name.
		const std::string name = found.substr(2, found.size() - 4);
		std::string value;
		if (supported.count(name))
			buildProperties.getPropertyValue(name, value);
		else
			value = "prop_not_supported";
		// The value is encoded so that characters such as spaces or slashes cannot change the
		// link's structure. A supported property with an empty value simply removes its
		// placeholder.
		if (!value.empty())
			value = urlEncode(value.c_str());
		output.replace(at, found.size(), value);
	}
	return output;
}

ProcessResult VxUpdateManager::processUpdateJSONFile(const nlohmann::json &document, bool signatureValid,
                                                     bool notExpired)
{
	if (!isProcessable(document))
		return ProcessResult::INVALID_DOCUMENT;
	Providers providers;
	// An expired document can still announce an update, but its own link is then replaced by the
	// default one.
	const bool linkAllowed = signatureValid && notExpired;
	ProcessResult result = ProcessResult::NO_MATCHING_CHANNEL;
	// The callback runs at most once, before this call returns, so it can write to the local
	// result by reference. If it does not run, the result stays NO_MATCHING_CHANNEL.
	forDecidingChannel(
	    document, "releases", providers,
	    [&](const std::string &channel, const nlohmann::json &releases)
	    {
		    for (const auto &release : releases)
		    {
			    try
			    {
				    if (!ruleHolds(release, "buildPropertyMatch", providers) || !release.contains("version") ||
				        !release["version"].is_string())
					    continue;
				    const std::string version = release["version"].get<std::string>();
				    const nlohmann::json notification = release.value("notification", nlohmann::json());
				    const bool important = notification.is_object() && notification.contains("important") &&
				                           notification["important"].is_boolean() &&
				                           notification["important"].get<bool>();
				    const std::string link =
				        chooseLink(release, "updateLink", linkAllowed, VX_DEFAULT_UPDATE_LINK, providers);
				    // The task captures copies, because it may run after the document and these
				    // locals are gone.
				    vxPostToMainThread(new VX_MAINTHREADEXECFUNC(
				        [=]() { showUpdateNotice(signatureValid, channel, version, notification, link, important); }));
				    updateState.exchange(1);
				    result = ProcessResult::MATCH_FOUND;
				    // The first matching release wins, so the order of the document's list sets
				    // the priority.
				    return;
			    }
			    catch (const std::exception &)
			    {
				    continue; // this release only
			    }
		    }
		    // Reached only when a channel decided but none of its releases matched, which is a
		    // definite "no update" rather than an undecided state.
		    updateState.exchange(-1);
		    result = ProcessResult::NO_MATCH_IN_CHANNEL;
	    });
	return result;
}

namespace
{
CompatNoticeConfig readConfig(const nlohmann::json &notice)
{
	CompatNoticeConfig config;
	const auto it = notice.find("config");
	if (it == notice.end() || !it->is_object())
		return config;
	try
	{
		// Values are read into a second object and copied over only once all of them are valid.
		// With terrain [0, 5] the 5 throws, and both terrain and multilobby keep their defaults.
		CompatNoticeConfig read;
		if (it->contains("terrain"))
		{
			const auto &terrain = (*it)["terrain"];
			if (!terrain.is_array())
				throw std::runtime_error("terrain should be an array");
			// A given list replaces the default set instead of adding to it, so an empty array
			// leaves the set empty.
			read.terrain.clear();
			for (const auto &quality : terrain)
			{
				const int value = quality.get<int>();
				if (value < 0 || value > 2)
					throw std::runtime_error("terrain quality out of range");
				read.terrain.insert(value);
			}
		}
		if (it->contains("multilobby"))
		{
			if (!(*it)["multilobby"].is_boolean())
				throw std::runtime_error("multilobby should be a boolean");
			read.multilobby = (*it)["multilobby"].get<bool>();
		}
		config = read;
	}
	catch (const std::exception &)
	{
		// The whole configuration keeps its defaults.
	}
	return config;
}
} // namespace

ProcessResult VxCompatCheckManager::processCompatCheckJSONFile(const nlohmann::json &document, bool signatureValid,
                                                               bool notExpired)
{
	if (!isProcessable(document))
		return ProcessResult::INVALID_DOCUMENT;
	Providers providers;
	const bool linkAllowed = signatureValid && notExpired;
	ProcessResult result = ProcessResult::NO_MATCHING_CHANNEL;
	forDecidingChannel(document, "compatNotices", providers,
	                   [&](const std::string &channel, const nlohmann::json &notices)
	                   {
		                   for (const auto &entry : notices)
		                   {
			                   CompatNotice notice;
			                   try
			                   {
				                   if (!ruleHolds(entry, "propertyMatch", providers) || !entry.contains("id") ||
				                       !entry["id"].is_string())
					                   continue;
				                   notice.id = entry["id"].get<std::string>();
				                   const nlohmann::json notification = entry.value("notification", nlohmann::json());
				                   notice.infoLink = chooseLink(entry, "infoLink", linkAllowed,
				                                                VX_DEFAULT_COMPAT_INFO_LINK, providers);
				                   const std::string id = notice.id;
				                   const std::string link = notice.infoLink;
				                   vxPostToMainThread(new VX_MAINTHREADEXECFUNC(
				                       [=]() { showCompatNotice(signatureValid, channel, id, notification, link); }));
				                   if (notification.is_object())
				                   {
					                   // Only the exact text "critical" raises the severity;
					                   // another value, or one that is not a string, leaves the
					                   // default and does not reject the notice.
					                   const auto severity = notification.find("severity");
					                   if (severity != notification.end() && severity->is_string() &&
					                       severity->get<std::string>() == "critical")
						                   notice.severity = CompatNoticeSeverity::Critical;
					                   const auto unsupported = notification.find("unsupported");
					                   if (unsupported != notification.end() && unsupported->is_boolean())
						                   notice.unsupported = unsupported->get<bool>();
				                   }
				                   notice.config = readConfig(entry);
			                   }
			                   catch (const std::exception &)
			                   {
				                   continue; // this notice only
			                   }
			                   // Stands outside the try block because it calls the waiting
			                   // consumers: an exception from one of them must not be taken for a
			                   // bad notice and move the loop on to the next entry.
			                   setCompatCheckResults(CompatCheckResults{notice, true}, false);
			                   result = ProcessResult::MATCH_FOUND;
			                   return;
		                   }
		                   result = ProcessResult::NO_MATCH_IN_CHANNEL;
	                   });
	// Having no match is a result too and is stored, so that waiting consumers get their call. An
	// invalid document returned earlier and stores nothing here.
	if (result != ProcessResult::MATCH_FOUND)
		setCompatCheckResults(CompatCheckResults{std::nullopt, true}, false);
	return result;
}

void setCompatCheckResults(CompatCheckResults results, bool onlyIfUnset)
{
	std::vector<std::function<void(CompatCheckResults)>> consumers;
	{
		std::lock_guard<std::mutex> lock(resultsMutex);
		if (resultsSet)
		{
			// Lets a fallback fill the gap without replacing a result that is already there.
			if (onlyIfUnset)
				return;
			postLog(LOG_WARNING, "Overwriting already-set results");
		}
		storedResults = results;
		resultsSet = true;
		// Emptying the list under the lock means each waiting consumer is called once; a later
		// overwrite does not reach those already served.
		consumers.swap(waitingConsumers);
	}
	// The lock is released by now, so a consumer may itself call getCompatCheckResults without
	// blocking on the mutex. Consumers run on the thread that sets the results, which is the
	// check's own thread for a processed document.
	for (const auto &consumer : consumers)
		consumer(results);
}

namespace
{
// The two checks' addresses: the primary data endpoint, then its mirror (settings of the build).
std::vector<std::string> documentUrls(const char *primaryPath, const char *mirrorPath)
{
	return {std::string(VX_UPDATE_DATA_URL) + primaryPath, std::string(VX_UPDATE_MIRROR_URL) + mirrorPath};
}
} // namespace

void VxUpdateManager::initUpdateCheck()
{
	// Each check has cache files of its own, so the two threads do not write to the same ones.
	initProcessData(
	    documentUrls("/vexmoor.json", "/update-data/vexmoor.json"),
	    [](const nlohmann::json &document, bool signatureValid, bool notExpired)
	    { return static_cast<int>(processUpdateJSONFile(document, signatureValid, notExpired)); },
	    CachePaths{"cache/vexmoor_updates.json", "cache/cache_info.json"}, nullptr);
}

void VxCompatCheckManager::initCompatCheck()
{
	initProcessData(
	    documentUrls("/vexmoor_compat.json", "/update-data/vexmoor_compat.json"),
	    [](const nlohmann::json &document, bool signatureValid, bool notExpired)
	    { return static_cast<int>(processCompatCheckJSONFile(document, signatureValid, notExpired)); },
	    CachePaths{"cache/vexmoor_compat.json", "cache/cache_info_compat.json"},
	    []() {
		    // The false marks that no check succeeded, unlike the empty but successful result of a
		    // document without a match. The second argument keeps any result already stored.
		    setCompatCheckResults(CompatCheckResults{std::nullopt, false}, true);
	    });
}

namespace VxInfoManager
{
void initialize()
{
	// The folder is prepared before the threads start because both store their files in it. If it
	// cannot be created, the error is logged and the checks still start.
	PHYSFS_Stat stat{};
	const bool isFolder = PHYSFS_stat("cache", &stat) != 0 && stat.filetype == PHYSFS_FILETYPE_DIRECTORY;
	if (!isFolder && !PHYSFS_mkdir("cache"))
		debug(LOG_ERROR, "Failed to create cache folder");
	// Both checks read the cache through the file system, so shutdown waits for them before tearing it down.
	const auto start = [](int (*run)(void *), const char *name)
	{
		if (!vxStartFileThread(run, nullptr, name))
			debug(LOG_ERROR, "Failed to start the %s thread", name);
	};
	start(
	    [](void *)
	    {
		    VxUpdateManager::initUpdateCheck();
		    return 0;
	    },
	    "updateManager");
	start(
	    [](void *)
	    {
		    VxCompatCheckManager::initCompatCheck();
		    return 0;
	    },
	    "compatManager");
}

void getCompatCheckResults(std::function<void(CompatCheckResults)> consumer)
{
	std::unique_lock<std::mutex> lock(resultsMutex);
	// Testing for a result and joining the waiting list happen under one lock, so a result that
	// arrives in between cannot be missed. When one is there, it is copied and the lock released
	// before the consumer runs, here on the caller's thread.
	if (resultsSet)
	{
		CompatCheckResults copy = storedResults;
		lock.unlock();
		consumer(copy);
		return;
	}
	waitingConsumers.push_back(std::move(consumer));
}

void shutdown()
{
	vxJoinFileThreads();
}

void resetForTests()
{
	std::lock_guard<std::mutex> lock(resultsMutex);
	resultsSet = false;
	storedResults = CompatCheckResults{};
	waitingConsumers.clear();
	updateState.store(0);
}

std::optional<bool> isUpdateAvailable()
{
	// Loaded once, so both tests below see the same value: 0 gives no answer yet, 1 gives true and
	// -1 gives false.
	const int32_t state = updateState.load();
	if (state == 0)
		return std::nullopt;
	return state == 1;
}
} // namespace VxInfoManager
