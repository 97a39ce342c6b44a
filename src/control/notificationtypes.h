// What a pop-up notification holds: its texts, picture, button, tag, stored display wishes and the calls back when it
// is shown, dismissed or ignored, and when it is shown. Game control fills one and hands it to the view, which queues
// and draws it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gfx_api
{
class texture;
}

struct VX_Notification;

enum class VX_Notification_Dismissal_Reason : int32_t
{
	USER_DISMISSED = 0,
	ACTION_BUTTON_CLICK = 1,
	PROGRAMMATIC = 2,
};

enum class NotificationScope : int32_t
{
	DISPLAYED_ONLY = 0,
	QUEUED_ONLY = 1,
	DISPLAYED_AND_QUEUED = 2,
};

struct VX_Notification_Image
{
	VX_Notification_Image() = default;
	VX_Notification_Image(const char *path) : imagePath(path ? path : "") {}
	VX_Notification_Image(std::vector<unsigned char> png) : memoryBuffer(std::move(png)) {}
	bool empty() const { return imagePath.empty() && memoryBuffer.empty(); }
	// A new texture owned by the caller, or null; the view that draws notifications loads it.
	gfx_api::texture *loadImageToTexture() const;

	std::string imagePath;
	std::vector<unsigned char> memoryBuffer;
};

struct VX_Notification_ButtonAction
{
	std::string title; // empty: no action button
	std::function<void(const VX_Notification &)> onAction;
};

struct VX_Notification_Display_Options
{
	VX_Notification_Display_Options() = default;
	// Preferences kept under the identifier; the check box is offered once it was seen that often.
	explicit VX_Notification_Display_Options(std::string identifier, uint8_t timesSeenBeforeOption = 0,
	                                         bool oneTime = false)
	    : _uniqueNotificationIdentifier(std::move(identifier)),
	      numTimesSeenBeforeDoNotShowAgainOption(timesSeenBeforeOption), isOneTimeNotification(oneTime)
	{
	}
	static VX_Notification_Display_Options makeOneTime(std::string identifier)
	{
		return VX_Notification_Display_Options(std::move(identifier), 0, true);
	}
	const std::string &uniqueNotificationIdentifier() const { return _uniqueNotificationIdentifier; }

	std::string _uniqueNotificationIdentifier;
	uint8_t numTimesSeenBeforeDoNotShowAgainOption = 0;
	bool isOneTimeNotification = false;
};

struct VX_Notification
{
	std::string contentTitle;
	std::string contentText;
	uint32_t duration = 0; // ms after fully appearing; 0 stays until closed
	VX_Notification_Image largeIcon;
	bool modal = false;
	VX_Notification_ButtonAction action;
	VX_Notification_Display_Options displayOptions;
	std::string tag;
	std::function<void(const VX_Notification &)> onDisplay;
	std::function<void(const VX_Notification &, VX_Notification_Dismissal_Reason)> onDismissed;
	std::function<void(const VX_Notification &)> onIgnored;
};

struct VX_Notification_Trigger
{
	VX_Notification_Trigger(uint32_t timeInterval = 0) : timeInterval(timeInterval) {}
	static VX_Notification_Trigger Immediate() { return VX_Notification_Trigger(0); }
	uint32_t timeInterval; // least ms between adding and showing
};
