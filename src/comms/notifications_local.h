// Internals shared by the notification queue and its panel widget: the queue entry, the stored preferences and the
// panel itself.
#pragma once

#include "lib/widget/widget.h"
#include "src/comms/notifications.h"

#include <nlohmann/json.hpp>

#include <list>
#include <memory>

class W_SCREEN;

// States advance in numeric order as calculateNotificationWidgetPos moves the request on, with one
// way back: a click on a closing panel sets it to shown again.
enum class VX_Notification_State : int32_t
{
	submitted = 0,
	opening = 1,
	shown = 2,
	closing = 3,
	closed = 4,
};

struct VX_Queued_Notification
{
	VX_Queued_Notification(const VX_Notification &notification, const VX_Notification_Trigger &trigger,
	                       uint32_t queuedTime)
	    : notification(notification), queuedTime(queuedTime), trigger(trigger)
	{
	}
	void setState(VX_Notification_State newState, uint32_t now);

	VX_Notification notification;
	VX_Notification_State state = VX_Notification_State::submitted;
	// Milliseconds on the realTime clock, from which the slides and the shown time are measured.
	// The panel also moves it later after a pull-down, to keep the notification up a little
	// longer.
	uint32_t stateStartTime = 0;
	uint32_t queuedTime = 0;
	// A multiplier on the length of a slide, so a larger value is slower: 1.0 opens in 1000 ms and
	// closes in 500 ms, 2.0 would take 2000 ms and 1000 ms.
	float animationSpeed = 1.0f;
	VX_Notification_Trigger trigger;
	// Set just before onDisplay is called, so opening the same request again can't call it twice.
	bool displayCallbackDone = false;
	bool seenCountUpdated = false;
	// The default covers a timeout, a swipe and the Dismiss button, as the panel changes it only
	// for the action button. With PROGRAMMATIC the closing isn't counted as seen.
	VX_Notification_Dismissal_Reason dismissalReason = VX_Notification_Dismissal_Reason::USER_DISMISSED;
};

// "notifications.json": {"notifications": {<identifier>: {"seen": unsigned, "skip": bool}}}.
class VX_Notification_Preferences
{
public:
	explicit VX_Notification_Preferences(const std::string &fileName);
	void storeValueForNotification(const std::string &uniqueNotificationIdentifier, const std::string &key,
	                               const nlohmann::json &value);
	nlohmann::json getJSONValueForNotification(const std::string &uniqueNotificationIdentifier, const std::string &key,
	                                           const nlohmann::json &defaultValue) const;
	template <typename T>
	T getValueForNotification(const std::string &uniqueNotificationIdentifier, const std::string &key,
	                          T defaultValue) const;
	void incrementNotificationRuns(const std::string &uniqueNotificationIdentifier);
	bool canShowNotification(const VX_Notification &notification) const;
	bool removeNotificationPreferencesIf(const std::function<bool(const std::string &)> &predicate);
	bool savePreferences();
	const nlohmann::json &root() const { return mRoot; }

private:
	nlohmann::json mRoot;
	std::string filePath;
};

// The template's body isn't in this header, so a use with another type than int or bool compiles
// but doesn't link until that type is instantiated beside the body.
extern template int VX_Notification_Preferences::getValueForNotification<int>(const std::string &, const std::string &,
                                                                              int) const;
extern template bool VX_Notification_Preferences::getValueForNotification<bool>(const std::string &,
                                                                                const std::string &, bool) const;

// The panel that shows the displayed notification: slides in at the top centre, waits, slides out; swiped up it
// closes, pulled down it springs back.
class W_NOTIFICATION : public W_FORM
{
public:
	W_NOTIFICATION(const W_FORMINIT *init, VX_Queued_Notification *request);
	~W_NOTIFICATION() override;
	// Use this rather than the constructor, which only stores the request: the labels, buttons,
	// parent and final height are set here.
	static std::shared_ptr<W_NOTIFICATION> make(VX_Queued_Notification *request, const W_FORMINIT &init);

	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	bool capturesMouseDrag(WIDGET_KEY) override { return true; }
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	void mouseDragged(WIDGET_KEY key, W_CONTEXT *start, W_CONTEXT *current) override;

	// One animation step; true when the request was finished in it.
	bool calculateNotificationWidgetPos();
	void deleteThisNotificationWidget();
	bool isDragging() const { return isInDragMode; }
	VX_Queued_Notification *getRequest() const { return request; }
	int32_t dragOffsetY() const { return dragOffset.second; }
	std::shared_ptr<VxCheckboxButton> doNotShowAgainCheckbox() const { return psDoNotShowAgainCheckbox; }

private:
	void placeAt(int y);
	void startClosing(uint32_t now);

	std::shared_ptr<VxCheckboxButton> psDoNotShowAgainCheckbox;
	// Not owned, and it must outlive its use here. It becomes null once the request is finished,
	// so code that can run later has to test it.
	VX_Queued_Notification *request = nullptr;
	bool isModal = false;
	bool isInDragMode = false;
	// Added to the animated position in placeAt; second is negative when pushed up and positive
	// when pulled down.
	std::pair<int32_t, int32_t> dragOffset{0, 0};
	// The offset at the moment of release, from which run() springs back towards zero.
	std::pair<int32_t, int32_t> dragOffsetEnded{0, 0};
	uint32_t dragEndedTime = 0;
	std::unique_ptr<gfx_api::texture> largeIconTexture;
	// Set only for a modal panel, which is a child of the blocker; a strong pointer here would
	// make the two own each other.
	std::weak_ptr<WIDGET> psModalBlocker;
};

// Module state the panel reads and writes.
VX_Notification_Preferences *notificationPreferences();
std::shared_ptr<W_SCREEN> notificationOverlayScreen();
std::shared_ptr<W_NOTIFICATION> currentNotificationWidget();
void clearCurrentNotificationWidget();
void setNotificationDragStart(int32_t x, int32_t y);
void finishedProcessingNotificationRequest(VX_Queued_Notification *request, bool doNotShowAgain);
void displayNotificationInGame(VX_Queued_Notification *request);
