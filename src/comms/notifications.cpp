// The notification queue: requests wait in order until due, are shown one at a time with a pause of a second
// between them, and are dropped when their stored preferences forbid them.
#include "src/comms/notifications.h"
#include "src/comms/notifications_local.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/jsonfile.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/widget/screen.h"

#include <physfs.h>

#include <typeinfo>

namespace
{
constexpr uint16_t NOTIFICATION_OVERLAY_Z = 65535;
constexpr uint32_t MIN_GAP_BETWEEN_NOTIFICATIONS_MS = 1000;

// Holds requests in order of arrival, each owned here until it is shown, dropped or cancelled.
std::list<std::unique_ptr<VX_Queued_Notification>> notificationQueue;
// Owns the request being shown, while the widget is given a plain pointer to it. While this is
// set, no other request is taken from the queue.
std::unique_ptr<VX_Queued_Notification> currentNotification;
std::shared_ptr<W_NOTIFICATION> currentInGameNotification;
// In the same clock as realTime. It starts at 0, so nothing is shown during that clock's first
// second.
uint32_t lastNotificationClosed = 0;
std::shared_ptr<W_SCREEN> psNotificationOverlayScreen;
// A negative coordinate means that no drag has started.
std::pair<int32_t, int32_t> dragStartMousePos{-1, -1};
// Exists from initNotifications to shutdownNotifications; functions that may run outside that span
// test it for null.
VX_Notification_Preferences *notificationPrefs = nullptr;

// Only the argument's type matters: it picks the name that getValueForNotification writes to the
// log.
const char *typeNameOf(int)
{
	return "int";
}
const char *typeNameOf(bool)
{
	return "bool";
}

// Returns the first request that is due, not simply the front one, so a long delay does not hold
// up those behind it. If A is queued at 1000 with an interval of 5000 and B at 2000 with 0, a call
// at 2500 returns B, and A is due from 6000. Ownership passes to the caller; null means nothing is
// due.
std::unique_ptr<VX_Queued_Notification> popNextQueuedNotification()
{
	ASSERT_OR_RETURN(nullptr, notificationPrefs != nullptr, "Notification preferences not loaded!");
	for (auto it = notificationQueue.begin(); it != notificationQueue.end();)
	{
		VX_Queued_Notification &request = **it;
		// Preferences are checked before the due time, so a forbidden request is dropped as soon
		// as the walk reaches it, even if its delay has not run out.
		if (!notificationPrefs->canShowNotification(request.notification))
		{
			debug(LOG_GUI, "Ignoring notification: %s",
			      request.notification.displayOptions.uniqueNotificationIdentifier().c_str());
			// Moved out before the erase so that the request is still alive for its callback,
			// which then no longer finds it in the queue.
			std::unique_ptr<VX_Queued_Notification> dropped = std::move(*it);
			it = notificationQueue.erase(it);
			if (dropped->notification.onIgnored)
			{
				// The iterator already points at the next entry. The callback may add requests,
				// since list insertions leave iterators valid, but it must not remove that next
				// entry.
				dropped->notification.onIgnored(dropped->notification);
			}
			continue;
		}
		if (realTime - request.queuedTime >= request.trigger.timeInterval)
		{
			std::unique_ptr<VX_Queued_Notification> next = std::move(*it);
			notificationQueue.erase(it);
			return next;
		}
		++it;
	}
	return nullptr;
}
} // namespace

namespace
{
// How many bytes writing the document with an indentation of four spaces adds to its compact text: a newline and
// the indentation before every member and before each closing bracket, and a space after every key's colon. Known
// before writing, so a document whose indented text would pass what may be read back is never built.
// A few hundred notices take a few kilobytes; a megabyte is far more than the game's own entries can fill.
constexpr uint64_t kPreferencesMaxWrittenBytes = 1024 * 1024;
static_assert(kPreferencesMaxWrittenBytes <= kJsonMaxFileBytes, "what is written is read back");

// For {"a":[1,2]}, 11 bytes when compact, the object adds 1 for its closing bracket and 6 for its
// member, and the array adds 5 for its bracket and 9 for each number. That makes 30, and the
// indented text is 41 bytes.
uint64_t indentationBytes(const nlohmann::json &value, uint64_t depth)
{
	// Plain values gain nothing beyond what their parent counts, and empty objects and arrays are
	// written as {} or [] without line breaks.
	if (!value.is_structured() || value.empty())
	{
		return 0;
	}
	uint64_t extra = 1 + 4 * depth;
	for (auto it = value.begin(); it != value.end(); ++it)
	{
		extra += 1 + 4 * (depth + 1) + (value.is_object() ? 1 : 0) + indentationBytes(*it, depth + 1);
	}
	return extra;
}

// A file past the bounds of what is read is not read: the preferences start empty and the file is kept beside the
// one written at shutdown, instead of being written back as it was.
void keepRefusedPreferences(const std::string &fileName)
{
	const std::string kept = fileName + ".bak";
	// The old file is moved away, not copied, so the later save starts a new file under the
	// original name.
	if (renameInWriteDir(fileName.c_str(), kept.c_str()))
	{
		debug(LOG_ERROR, "%s is larger or deeper than a preferences file is read; it is kept as %s", fileName.c_str(),
		      kept.c_str());
	}
}
} // namespace

// State and start time change together, so the time spent in a state is always measured from its
// own beginning.
void VX_Queued_Notification::setState(VX_Notification_State newState, uint32_t now)
{
	state = newState;
	stateStartTime = now;
}

// MARK: - Preferences

VX_Notification_Preferences::VX_Notification_Preferences(const std::string &fileName) : filePath(fileName)
{
	std::vector<char> data;
	// Every branch must leave the root as an object, because the code after the switch and the
	// other methods index it by name.
	switch (vxReadWholeFile(fileName.c_str(), data, kJsonMaxFileBytes))
	{
	// No file yet is an ordinary start, so nothing is logged.
	case VxFileRead::Missing:
		mRoot = nlohmann::json::object();
		break;
	case VxFileRead::Refused:
		// A refused regular file is set aside for the user; anything else under that name is only
		// reported.
		if (VX_PHYSFS_isRegularFile(fileName.c_str()))
		{
			keepRefusedPreferences(fileName);
		}
		else
		{
			debug(LOG_ERROR, "Could not open \"%s\"", fileName.c_str());
		}
		mRoot = nlohmann::json::object();
		break;
	case VxFileRead::Unreadable:
		debug(LOG_ERROR, "Could not open \"%s\"", fileName.c_str());
		mRoot = nlohmann::json::object();
		break;
	case VxFileRead::Read:
		// Checked before parsing, since parsing is where deep nesting would cost time and memory.
		if (vxJsonPastBounds(data.data(), data.data() + data.size()))
		{
			// Bounded like the other readers: a file nested 100,000 deep took seconds and gigabytes to parse and to
			// write back.
			keepRefusedPreferences(fileName);
			mRoot = nlohmann::json::object();
			break;
		}
		try
		{
			mRoot = vxParseJsonDocument(data.data(), data.data() + data.size());
		}
		catch (const nlohmann::json::parse_error &e)
		{
			ASSERT(false, "JSON document from %s is invalid: %s", fileName.c_str(), e.what());
			// Null carries the failure down to the object test below, which replaces it with an
			// empty object.
			mRoot = nullptr;
		}
		catch (...)
		{
			debug(LOG_ERROR, "Unexpected exception parsing JSON %s", fileName.c_str());
			mRoot = nullptr;
		}
		if (mRoot.is_null())
		{
			ASSERT(false, "JSON document from %s is null", fileName.c_str());
		}
		if (!mRoot.is_object())
		{
			ASSERT(false, "JSON document from %s is not an object. Read: \n%s", fileName.c_str(),
			       std::string(data.begin(), data.end()).c_str());
			// Whatever else the file held, the preferences behave as empty.
			mRoot = nlohmann::json::object();
		}
		break;
	}
	// From here on "notifications" is an object, which storeValueForNotification relies on. Other
	// members of the root are kept and written back.
	if (!mRoot.contains("notifications") || !mRoot["notifications"].is_object())
	{
		mRoot["notifications"] = nlohmann::json::object();
	}
}

// Changes memory only; the file is written by savePreferences.
void VX_Notification_Preferences::storeValueForNotification(const std::string &uniqueNotificationIdentifier,
                                                            const std::string &key, const nlohmann::json &value)
{
	// Indexing creates a null entry for a new identifier. That null, or any other value that is
	// not an object, is then replaced by an empty object so that a key can be set in it.
	nlohmann::json &entry = mRoot["notifications"][uniqueNotificationIdentifier];
	if (!entry.is_object())
	{
		entry = nlohmann::json::object();
	}
	entry[key] = value;
}

// Looks members up with find, because indexing a constant JSON object with a missing key is
// undefined. A missing section, entry or key gives the default.
nlohmann::json VX_Notification_Preferences::getJSONValueForNotification(const std::string &uniqueNotificationIdentifier,
                                                                        const std::string &key,
                                                                        const nlohmann::json &defaultValue) const
{
	const auto notifications = mRoot.find("notifications");
	if (notifications == mRoot.end() || !notifications->is_object())
	{
		return defaultValue;
	}
	const auto entry = notifications->find(uniqueNotificationIdentifier);
	if (entry == notifications->end())
	{
		return defaultValue;
	}
	if (entry->is_object() && !entry->contains(key))
	{
		return defaultValue;
	}
	// An entry that is not an object throws here, and the caller reads the default.
	return entry->at(key);
}

// A stored value of the wrong kind counts as absent: "skip" stored as the number 1 is not a
// boolean, so the conversion throws and the caller's default of false is returned. A damaged entry
// therefore costs one setting, not the whole file.
template <typename T>
T VX_Notification_Preferences::getValueForNotification(const std::string &uniqueNotificationIdentifier,
                                                       const std::string &key, T defaultValue) const
{
	try
	{
		return getJSONValueForNotification(uniqueNotificationIdentifier, key, nlohmann::json(defaultValue)).get<T>();
	}
	catch (const std::exception &e)
	{
		debug(LOG_WARNING, "Failed to convert json_variant to %s because of error: %s", typeNameOf(defaultValue),
		      e.what());
		return defaultValue;
	}
	catch (...)
	{
		debug(LOG_FATAL, "Unexpected exception encountered: json_variant::toType<%s>", typeNameOf(defaultValue));
		return defaultValue;
	}
}

// The template's body is in this source file, so each type used elsewhere needs an instantiation
// here, along with a typeNameOf overload for the log.
template int VX_Notification_Preferences::getValueForNotification<int>(const std::string &, const std::string &,
                                                                       int) const;
template bool VX_Notification_Preferences::getValueForNotification<bool>(const std::string &, const std::string &,
                                                                         bool) const;

// A missing count reads as 0 and becomes 1, which is enough for canShowNotification to refuse a
// one-time notification from then on.
void VX_Notification_Preferences::incrementNotificationRuns(const std::string &uniqueNotificationIdentifier)
{
	const int seen = getValueForNotification(uniqueNotificationIdentifier, "seen", 0);
	// A negative count stored by hand counts from 0: stored unsigned, -5 plus one would read as four billion.
	storeValueForNotification(uniqueNotificationIdentifier, "seen", static_cast<uint32_t>(std::max(seen, 0) + 1));
}

// A one-time notification depends on its "seen" count alone, and any other on its "skip" flag
// alone. For example, a count of 3 blocks the first kind but not the second.
bool VX_Notification_Preferences::canShowNotification(const VX_Notification &notification) const
{
	const std::string &identifier = notification.displayOptions.uniqueNotificationIdentifier();
	// Without an identifier there is nothing to look preferences up by, so the notification may
	// always be shown.
	if (identifier.empty())
	{
		return true;
	}
	if (notification.displayOptions.isOneTimeNotification)
	{
		return getValueForNotification(identifier, "seen", 0) == 0;
	}
	return !getValueForNotification(identifier, "skip", false);
}

// Works on a copy and replaces the original only if something matched, so false means the
// preferences are unchanged. The change reaches the disk with the next save.
bool VX_Notification_Preferences::removeNotificationPreferencesIf(
    const std::function<bool(const std::string &)> &predicate)
{
	const auto notifications = mRoot.find("notifications");
	ASSERT_OR_RETURN(false, notifications != mRoot.end(), "root missing notifications object");
	nlohmann::json copy = *notifications;
	// Names are collected first and erased afterwards, because erasing during the walk would
	// invalidate the iterator in use.
	std::vector<std::string> accepted;
	for (auto it = copy.begin(); it != copy.end(); ++it)
	{
		if (predicate(it.key()))
		{
			accepted.push_back(it.key());
		}
	}
	if (accepted.empty())
	{
		return false;
	}
	for (const std::string &name : accepted)
	{
		copy.erase(name);
	}
	mRoot["notifications"] = std::move(copy);
	return true;
}

// Writes the document twice in memory: compactly to work out the final size, then indented once
// that size is accepted. When it returns false, the file on disk has not been touched.
bool VX_Notification_Preferences::savePreferences()
{
	std::string text;
	try
	{
		// Strict handling throws on text that is not valid UTF-8; the catch below turns that into
		// a failed save.
		text = mRoot.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
		// Preferences written back never grow past what such a file can need: a file of deep chains read at 20 kB
		// would be written at 20 MB, a thousandfold, at every exit. Past that the file on disk is left as it is.
		const uint64_t indentedSize = text.size() + indentationBytes(mRoot, 0);
		if (indentedSize > kPreferencesMaxWrittenBytes)
		{
			debug(LOG_ERROR, "%s is not written: %llu bytes is more than it may be read back as", filePath.c_str(),
			      static_cast<unsigned long long>(indentedSize));
			return false;
		}
		text = mRoot.dump(4, ' ', false, nlohmann::json::error_handler_t::strict);
	}
	catch (const std::exception &e)
	{
		ASSERT(false, "Failed to save JSON to %s with error: %s", filePath.c_str(), e.what());
		return false;
	}
	saveFile(filePath.c_str(), text.data(), static_cast<uint32_t>(text.size()));
	return true;
}

// MARK: - Images

gfx_api::texture *VX_Notification_Image::loadImageToTexture() const
{
	// A path takes precedence over the memory buffer when both are set.
	if (!imagePath.empty())
	{
		return gfx_api::context::get().loadTextureFromFile(imagePath.c_str(), gfx_api::texture_type::interface_image);
	}
	if (!memoryBuffer.empty())
	{
		iV_Image image;
		const std::string error = iV_decodePNGFromMemory(memoryBuffer, image);
		if (!error.empty())
		{
			debug(LOG_ERROR, "Failed to load image from memory buffer: %s", error.c_str());
			return nullptr;
		}
		// The decoded pixels are moved into the call, so the image must not be used afterwards.
		return gfx_api::context::get().loadTextureFromUncompressedImage(
		    std::move(image), gfx_api::texture_type::interface_image, "mem::notify_image");
	}
	// Null stands both for having no image and for a buffer that would not decode, so callers must
	// accept it.
	return nullptr;
}

// MARK: - Queue

void addNotification(const VX_Notification &notification, const VX_Notification_Trigger &trigger)
{
	// Both title and text are required. A request without them is logged and dropped here, and its
	// callbacks are not called.
	if (notification.contentTitle.empty())
	{
		debug(LOG_ERROR, "addNotification called with empty notification.contentTitle");
		return;
	}
	if (notification.contentText.empty())
	{
		debug(LOG_ERROR, "addNotification called with empty notification.contentText");
		return;
	}
	// The delay counts from this moment, not from the closing of the previous notification, so
	// several requests can become due while one is on display.
	notificationQueue.push_back(std::make_unique<VX_Queued_Notification>(notification, trigger, realTime));
}

// Looks at the notification on display first, then at the waiting ones; a scope naming one of the
// two leaves out the other. Tags are compared exactly, so an empty tag matches every request
// without one.
bool isNotificationTagPresent(const std::string &tag, NotificationScope scope)
{
	if (scope != NotificationScope::QUEUED_ONLY && currentInGameNotification &&
	    currentInGameNotification->getRequest() && currentInGameNotification->getRequest()->notification.tag == tag)
	{
		return true;
	}
	if (scope != NotificationScope::DISPLAYED_ONLY)
	{
		for (const auto &request : notificationQueue)
		{
			if (request->notification.tag == tag)
			{
				return true;
			}
		}
	}
	return false;
}

// Treats the two kinds differently: a waiting request is erased at once without its callbacks,
// while the displayed one is only put into its closing state and stays current until
// finishedProcessingNotificationRequest. The predicate must not change the queue, which is being
// walked while it runs.
bool cancelOrDismissNotificationIfTag(const std::function<bool(const std::string &tag)> &predicate,
                                      NotificationScope scope)
{
	bool any = false;
	if (scope != NotificationScope::QUEUED_ONLY && currentInGameNotification)
	{
		VX_Queued_Notification *request = currentInGameNotification->getRequest();
		// One that is already closing keeps its original dismissal reason and does not count
		// towards the result.
		if (request && predicate(request->notification.tag) && request->state != VX_Notification_State::closing &&
		    request->state != VX_Notification_State::closed)
		{
			// This reason also keeps finishedProcessingNotificationRequest from storing a "skip"
			// preference, since the user did not dismiss it.
			request->dismissalReason = VX_Notification_Dismissal_Reason::PROGRAMMATIC;
			request->animationSpeed = 1.0f;
			request->setState(VX_Notification_State::closing, realTime);
			debug(LOG_GUI, "Dismissing currently-displayed notification with tag: [%s]",
			      request->notification.tag.c_str());
			any = true;
		}
	}
	if (scope != NotificationScope::DISPLAYED_ONLY)
	{
		for (auto it = notificationQueue.begin(); it != notificationQueue.end();)
		{
			if (predicate((*it)->notification.tag))
			{
				debug(LOG_GUI, "Cancelling queued notification: [%s]; with tag: [%s]",
				      (*it)->notification.contentTitle.c_str(), (*it)->notification.tag.c_str());
				it = notificationQueue.erase(it);
				any = true;
			}
			else
			{
				++it;
			}
		}
	}
	return any;
}

bool cancelOrDismissNotificationsWithTag(const std::string &tag, NotificationScope scope)
{
	return cancelOrDismissNotificationIfTag([&tag](const std::string &other) { return other == tag; }, scope);
}

bool removeNotificationPreferencesIf(const std::function<bool(const std::string &)> &predicate)
{
	ASSERT_OR_RETURN(false, notificationPrefs != nullptr, "notificationPrefs is null");
	return notificationPrefs->removeNotificationPreferencesIf(predicate);
}

// Builds a widget only when there is none, so the previous one must have been released through
// clearCurrentNotificationWidget before a new request can appear.
void displayNotificationInGame(VX_Queued_Notification *request)
{
	ASSERT_OR_RETURN(, request != nullptr, "request is null");
	if (!currentInGameNotification)
	{
		W_FORMINIT init;
		init.formID = 0;
		init.id = 0;
		init.x = 0;
		init.y = 0;
		init.width = 500;
		init.height = 100;
		currentInGameNotification = W_NOTIFICATION::make(request, init);
	}
}

// Order matters: the preference is stored first, so the callback sees it already recorded, and the
// request is released only after the callback has used it.
void finishedProcessingNotificationRequest(VX_Queued_Notification *request, bool doNotShowAgain)
{
	ASSERT_OR_RETURN(, request != nullptr, "request is null");
	const std::string &identifier = request->notification.displayOptions.uniqueNotificationIdentifier();
	// The do-not-show-again choice counts only for other kinds of dismissal, not when the action
	// button was clicked or the program closed the notification.
	if (doNotShowAgain && request->dismissalReason != VX_Notification_Dismissal_Reason::ACTION_BUTTON_CLICK &&
	    request->dismissalReason != VX_Notification_Dismissal_Reason::PROGRAMMATIC)
	{
		ASSERT(!identifier.empty(), "Do Not Show Again was selected, but notification has no ignore key");
		debug(LOG_GUI, "Do Not Show Notification Again: %s", identifier.c_str());
		if (notificationPrefs)
		{
			notificationPrefs->storeValueForNotification(identifier, "skip", true);
		}
	}
	if (request->notification.onDismissed)
	{
		request->notification.onDismissed(request->notification, request->dismissalReason);
	}
	if (currentNotification.get() == request)
	{
		// Destroys the request, so the caller's pointer must not be used after this function
		// returns.
		currentNotification.reset();
	}
	// Starts the pause that processNotificationQueue waits out.
	lastNotificationClosed = realTime;
}

// Meant to be called repeatedly, and starts at most one notification per call. After one closes at
// 10000, a call at 10999 does nothing and one at 11000 may take the next.
void processNotificationQueue()
{
	if (currentNotification)
	{
		return;
	}
	if (realTime - lastNotificationClosed < MIN_GAP_BETWEEN_NOTIFICATIONS_MS)
	{
		return;
	}
	currentNotification = popNextQueuedNotification();
	if (currentNotification)
	{
		// The widget gets a plain pointer; ownership stays with currentNotification.
		displayNotificationInGame(currentNotification.get());
	}
}

// Counts a recorded start position as a drag as well, so the answer can be true when there is no
// widget.
bool isDraggingInGameNotification()
{
	return (currentInGameNotification && currentInGameNotification->isDragging()) ||
	       (dragStartMousePos.first >= 0 && dragStartMousePos.second >= 0);
}

// Must run before the queue is processed, because taking a request requires the preferences to be
// loaded.
bool initNotifications()
{
	notificationPrefs = new VX_Notification_Preferences("notifications.json");
	psNotificationOverlayScreen = W_SCREEN::make();
	psNotificationOverlayScreen->psForm->style |= WIDG_HIDDEN;
	widgRegisterOverlayScreen(psNotificationOverlayScreen, NOTIFICATION_OVERLAY_Z);
	return true;
}

// Preferences are saved before they are deleted. The widget goes before the request it was given,
// and its dismissal callback is not run.
void shutdownNotifications()
{
	if (notificationPrefs)
	{
		notificationPrefs->savePreferences();
		delete notificationPrefs;
		notificationPrefs = nullptr;
	}
	if (currentInGameNotification)
	{
		// Focus is taken away while the widget still exists.
		widgClearFocusFrom(currentInGameNotification.get());
		currentInGameNotification.reset();
	}
	if (psNotificationOverlayScreen)
	{
		widgUnregisterOverlayScreen(psNotificationOverlayScreen);
		psNotificationOverlayScreen.reset();
	}
	currentNotification.reset();
	dragStartMousePos = {-1, -1};
}

// MARK: - Module state for the panel

VX_Notification_Preferences *notificationPreferences()
{
	return notificationPrefs;
}

// Null before initNotifications and after shutdownNotifications.
std::shared_ptr<W_SCREEN> notificationOverlayScreen()
{
	return psNotificationOverlayScreen;
}

std::shared_ptr<W_NOTIFICATION> currentNotificationWidget()
{
	return currentInGameNotification;
}

// Lets go of the widget only; the request stays current until
// finishedProcessingNotificationRequest releases it.
void clearCurrentNotificationWidget()
{
	currentInGameNotification.reset();
}

// Passing a negative coordinate clears the start position, which is how a drag is marked as over.
void setNotificationDragStart(int32_t x, int32_t y)
{
	dragStartMousePos = {x, y};
}
