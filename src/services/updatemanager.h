// The update and compatibility checks: the documents' processing (the first channel whose rule holds
// decides; its first matching release or notice wins), the update-available state, the compatibility
// results handed to their consumers, and the link placeholders.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

struct VX_Notification;

namespace PropertyMatcher
{
class PropertyProvider;
}

enum class ProcessResult
{
	INVALID_DOCUMENT = 0,
	NO_MATCHING_CHANNEL = 1,
	NO_MATCH_IN_CHANNEL = 2,
	MATCH_FOUND = 3
};

enum class CompatNoticeSeverity : uint32_t
{
	Warning = 0,
	Critical = 1
};

struct CompatNoticeConfig
{
	std::unordered_set<int> terrain = {0, 1, 2}; // the permitted terrain qualities
	bool multilobby = true;
};

struct CompatNotice
{
	std::string id;
	CompatNoticeSeverity severity = CompatNoticeSeverity::Warning;
	bool unsupported = false;
	std::string infoLink; // final: after the link rule and placeholder expansion
	CompatNoticeConfig config;
};

struct CompatCheckResults
{
	std::optional<CompatNotice> notice;
	bool checkSucceeded = false;
};

namespace VxUpdateManager
{
ProcessResult processUpdateJSONFile(const nlohmann::json &document, bool signatureValid, bool notExpired);
void initUpdateCheck();
} // namespace VxUpdateManager

namespace VxCompatCheckManager
{
ProcessResult processCompatCheckJSONFile(const nlohmann::json &document, bool signatureValid, bool notExpired);
void initCompatCheck();
} // namespace VxCompatCheckManager

// Stores the results and calls every waiting consumer once, outside the lock, on this thread.
void setCompatCheckResults(CompatCheckResults results, bool onlyIfUnset);

namespace VxInfoManager
{
// Creates "cache" in the write directory and starts the two checks on threads of their own.
void initialize();
// Waits for the two checks' threads, which read the cache through the file system that shutdown tears down
// next. What they decided stays for the rest of the run.
void shutdown();
// For tests that run several checks in one process: forgets the stored results, the waiting consumers and the
// update-available state, as a fresh process starts.
void resetForTests();
// Calls the consumer at once when results are stored, else once they are.
void getCompatCheckResults(std::function<void(CompatCheckResults)> consumer);
// Empty until a document decided; then whether an update is offered.
std::optional<bool> isUpdateAvailable();
} // namespace VxInfoManager

// "{{PLATFORM}}", "{{VERSION_STRING}}" and "{{GIT_BRANCH}}" become the URL-encoded build facts; any
// other name becomes "prop_not_supported".
std::string expandLinkPlaceholders(const std::string &link, PropertyMatcher::PropertyProvider &buildProperties);

// Applies a document's "notification" object: the "Do not show again" family and identifier ("base"::"id",
// dropping the stored choices of the family's other notices), "minShown" (3 by default, at most 10) and
// "modal". Bad values leave the notification's defaults.
void applyBaseNotificationInfo(VX_Notification &notification, const nlohmann::json &options);
