// The notification panel: its layout from the notification, the slide-in, wait and slide-out steps that drive the
// request's states, the swipe and pull-down drag, and its drawing.
#include "src/comms/notifications_local.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/widget/screen.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t NOTIFY_ACTION_BUTTON = 2;
constexpr uint32_t NOTIFY_DISMISS_BUTTON = 3;
constexpr uint32_t NOTIFY_CHECKBOX = 5;
// Other layout numbers build on this size with margins of 15: 66 is 15 + 36 + 15 and 51 is 36 +
// 15. Change them together.
constexpr int ICON_SIZE = 36;

// Climbs the parents from the clicked button to its panel. The click handlers find their panel
// this way at click time instead of capturing it, which would make panel and button keep each
// other alive. Gives null when the button isn't below a panel.
std::shared_ptr<W_NOTIFICATION> parentNotification(W_BUTTON &button)
{
	for (auto psParent = button.parent(); psParent; psParent = psParent->parent())
	{
		if (auto notification = std::dynamic_pointer_cast<W_NOTIFICATION>(psParent))
		{
			return notification;
		}
	}
	return nullptr;
}

// Draws a button whose userData holds a VxText, as makeNotificationButton sets up. A userData2 of
// 1 marks the primary button, which gets an outline and a faint fill under the mouse.
void displayNotificationButton(WIDGET *psWidget, int xOffset, int yOffset)
{
	auto *button = static_cast<W_BUTTON *>(psWidget);
	auto *cache = static_cast<VxText *>(button->userData);
	ASSERT_OR_RETURN(, cache != nullptr, "button has no text cache");
	cache->setText(button->text, button->fontId);
	const bool disabled = (button->getState() & WBUT_DISABLED) != 0;
	const bool highlighted = (button->getState() & WBUT_HOVER) != 0;
	const bool primary = button->userData2 == 1;
	const PIELIGHT colour = disabled ? pal_Colours[18] : (primary || highlighted) ? pal_Colours[16] : pal_Colours[17];
	const int x0 = xOffset + button->x(), y0 = yOffset + button->y();
	const int x1 = x0 + button->width(), y1 = y0 + button->height();
	if (primary)
	{
		if (highlighted)
		{
			pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_RGBA(255, 255, 255, 30));
		}
		pie_DrawBoxOutline(x0, y0, x1, y1, colour, colour);
	}
	int x = x0;
	if ((button->style & WBUT_CENTRE_TEXT) != 0)
	{
		x += (button->width() - cache->width()) / 2;
	}
	const int y = y0 + (button->height() - cache->lineSize()) / 2 - cache->aboveBase();
	if (!disabled)
	{
		// The shadow, one pixel right and down, goes first so that the text covers it.
		cache->render(float(x + 1), float(y + 1), pal_RGBA(0, 0, 0, 80));
		cache->render(float(x), float(y), colour);
	}
}

// Leaves x at 0, because the callers align to the right and can place the button only once its
// width, the text plus 18, is known.
std::shared_ptr<W_BUTTON> makeNotificationButton(uint32_t id, const std::string &text, iV_fonts font, int top,
                                                 int height, uint32_t primary)
{
	W_BUTINIT init;
	init.formID = 0;
	init.id = id;
	init.style = WBUT_CENTRE_TEXT;
	init.y = int16_t(top);
	init.height = uint16_t(height);
	init.pText = text;
	init.FontID = font;
	init.displayFunction = displayNotificationButton;
	init.userData2 = primary;
	init.initUserDataFunction = []() -> void * { return new VxText(); };
	// The text cache belongs to the button, so it's freed with it.
	init.onDelete = [](WIDGET *psWidget)
	{
		delete static_cast<VxText *>(psWidget->userData);
		psWidget->userData = nullptr;
	};
	auto button = std::make_shared<W_BUTTON>(&init);
	// Creates the cache only if the constructor hasn't already done so through
	// initUserDataFunction; replacing an existing one would leak it.
	if (button->userData == nullptr)
	{
		button->userData = new VxText();
	}
	const int width = widgTextWidth(text, font) + 18;
	button->setGeometry(0, top, width, height);
	return button;
}

// Wraps the text at the given width and hands back the resulting height, on which the rows below
// are stacked.
std::shared_ptr<W_LABEL> makeNotificationLabel(const std::string &text, int width, iV_fonts font, int &height)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font;
	label->fontColour = pal_Colours[16];
	label->setTextAlignment(WLAB_ALIGNTOP | WLAB_ALIGNLEFT);
	// Lets the mouse through to the panel, so a swipe can also start on the text.
	label->setTransparentToMouse(true);
	// The lower bound of 1 matters because of the unsigned cast: with an icon, a panel 70 wide
	// gives 70 - 30 - 51 = -11, which would turn into a huge width.
	height = label->setFormattedString(VxString::fromUtf8(text), uint32_t(std::max(width, 1)), font);
	return label;
}
} // namespace

W_NOTIFICATION::W_NOTIFICATION(const W_FORMINIT *init, VX_Queued_Notification *request)
    : W_FORM(init), request(request), isModal(request ? request->notification.modal : false)
{
}

W_NOTIFICATION::~W_NOTIFICATION() = default;

// Attaches the panel to the overlay screen, then stacks title, text and a row of controls from the
// top down. The height depends on the wrapped text, so the geometry is set last. Without an
// overlay screen the panel is built all the same, but has no parent.
std::shared_ptr<W_NOTIFICATION> W_NOTIFICATION::make(VX_Queued_Notification *request, const W_FORMINIT &init)
{
	ASSERT_OR_RETURN(nullptr, request != nullptr, "Request is null");
	auto panel = std::make_shared<W_NOTIFICATION>(&init, request);
	const VX_Notification &notification = request->notification;

	std::shared_ptr<WIDGET> parent;
	if (auto screen = notificationOverlayScreen())
	{
		parent = screen->psForm;
	}
	// The blocker goes between the screen's form and the panel and covers the screen, so clicks
	// beside a modal panel end there.
	if (panel->isModal && parent)
	{
		auto blocker = W_FULLSCREENOVERLAY_CLICKFORM::make(0);
		parent->attach(blocker);
		panel->psModalBlocker = blocker;
		parent = blocker;
	}
	if (parent)
	{
		parent->attach(panel);
	}

	if (!notification.largeIcon.empty())
	{
		// The texture is owned by the panel from here. If the load gives null, the layout goes on
		// as if the notification had no icon.
		panel->largeIconTexture.reset(notification.largeIcon.loadImageToTexture());
	}
	const bool hasImage = panel->largeIconTexture != nullptr;
	const int W = init.width;
	const int icon = hasImage ? ICON_SIZE : 0;
	// With W = 500 the title gets 470, or 500 - 30 - 51 = 419 beside an icon. Modal text starts
	// below the header and so may use 470 even then, while other text stays beside the icon.
	const int titleWidth = W - 30 - (icon ? ICON_SIZE + 15 : 0);
	const int textWidth = panel->isModal ? W - 30 : titleWidth;

	int titleHeight = 0;
	auto title = makeNotificationLabel(notification.contentTitle, titleWidth,
	                                   panel->isModal ? font_medium_bold : font_regular_bold, titleHeight);
	// A modal panel has its icon on the left, which pushes the title to 66; otherwise the icon is
	// on the right and the title starts at the margin.
	const int titleX = panel->isModal && hasImage ? 66 : 15;
	// Centres a low title against the icon: a height of 20 gives 15 + (36 - 20) / 2 = 23.
	const int titleTop = panel->isModal && icon > titleHeight ? 15 + (icon - titleHeight) / 2 : 15;
	title->setGeometry(titleX, titleTop, titleWidth, titleHeight);
	panel->attach(title);
	const int headerBottom = panel->isModal ? titleTop + std::max(titleHeight, icon) : titleTop + titleHeight;

	int textHeight = 0;
	auto text = makeNotificationLabel(notification.contentText, textWidth, font_regular, textHeight);
	const int gap = panel->isModal ? (hasImage ? 15 : 8) : 5;
	text->setGeometry(15, headerBottom + gap, textWidth, textHeight);
	panel->attach(text);
	const int textBottom = headerBottom + gap + textHeight;

	const int buttonTop = textBottom + (panel->isModal ? 22 : 15);
	const int buttonHeight = panel->isModal ? 25 : 20;
	// Stays -1 when there is neither a button nor a checkbox, and the height then ends at the
	// text.
	int buttonsBottom = -1;
	std::shared_ptr<W_BUTTON> actionButton;
	if (!notification.action.title.empty())
	{
		actionButton = makeNotificationButton(NOTIFY_ACTION_BUTTON, notification.action.title, font_regular_bold,
		                                      buttonTop, buttonHeight, 1);
		actionButton->setGeometry(W - actionButton->width() - 15, buttonTop, actionButton->width(), buttonHeight);
		actionButton->addOnClickHandler(
		    [](W_BUTTON &button)
		    {
			    auto owner = parentNotification(button);
			    ASSERT_OR_RETURN(, owner != nullptr, "null parent");
			    VX_Queued_Notification *req = owner->getRequest();
			    if (!req)
			    {
				    return;
			    }
			    if (req->notification.action.onAction)
			    {
				    req->notification.action.onAction(req->notification);
			    }
			    else
			    {
				    debug(LOG_ERROR, "Action defined (\"%s\"), but no action handler!",
				          req->notification.action.title.c_str());
			    }
			    req->dismissalReason = VX_Notification_Dismissal_Reason::ACTION_BUTTON_CLICK;
			    // Only a shown panel starts to close here. If it's already closing, setting the
			    // state again would start the slide over.
			    if (req->state == VX_Notification_State::shown)
			    {
				    req->animationSpeed = 1.0f;
				    req->setState(VX_Notification_State::closing, realTime);
			    }
		    });
		panel->attach(actionButton);
		buttonsBottom = std::max(buttonsBottom, buttonTop + buttonHeight);
	}
	// With a duration of 0 the panel never times out, so it gets a Dismiss button even without an
	// action. A timed notification without an action gets none.
	if (actionButton || notification.duration == 0)
	{
		auto dismiss = makeNotificationButton(NOTIFY_DISMISS_BUTTON, std::string("\u25B4 ") + _("Dismiss"),
		                                      font_regular, buttonTop, buttonHeight, 0);
		// Dismiss goes 10 to the left of the action button, or takes its place at the right
		// margin. With W = 500, an action 100 wide and Dismiss 80 wide, the action is at 385 and
		// Dismiss at 295; alone, Dismiss is at 405.
		const int x = actionButton ? actionButton->x() - 10 - dismiss->width() : W - 15 - dismiss->width();
		dismiss->setGeometry(x, buttonTop, dismiss->width(), buttonHeight);
		dismiss->addOnClickHandler(
		    [](W_BUTTON &button)
		    {
			    auto owner = parentNotification(button);
			    ASSERT_OR_RETURN(, owner != nullptr, "null parent");
			    VX_Queued_Notification *req = owner->getRequest();
			    if (req && req->state == VX_Notification_State::shown)
			    {
				    req->animationSpeed = 1.0f;
				    req->setState(VX_Notification_State::closing, realTime);
			    }
		    });
		panel->attach(dismiss);
		buttonsBottom = std::max(buttonsBottom, buttonTop + buttonHeight);
	}
	const VX_Notification_Display_Options &options = notification.displayOptions;
	// The identifier is the key of the stored preferences, so without one there is nothing to
	// remember the choice under.
	if (!options.uniqueNotificationIdentifier().empty() && !options.isOneTimeNotification)
	{
		VX_Notification_Preferences *prefs = notificationPreferences();
		ASSERT(prefs != nullptr, "Notification preferences not loaded!");
		// The count is raised when a panel closes, so it doesn't include this showing. With a
		// threshold of 2 the box is missing at counts 0 and 1 and first appears on the third
		// showing.
		if (prefs && prefs->getValueForNotification(options.uniqueNotificationIdentifier(), "seen", 0) >=
		                 int(options.numTimesSeenBeforeDoNotShowAgainOption))
		{
			auto box = std::make_shared<VxCheckboxButton>();
			box->id = NOTIFY_CHECKBOX;
			box->text = _("Do not show again");
			box->fontId = font_small;
			const auto [w, h] = box->calculateDesiredDimensions();
			box->setGeometry(15, buttonTop, w, std::max(h, buttonHeight));
			panel->attach(box);
			panel->psDoNotShowAgainCheckbox = box;
			buttonsBottom = std::max(buttonsBottom, buttonTop + std::max(h, buttonHeight));
		}
	}
	int H = textBottom + 15;
	if (buttonsBottom >= 0)
	{
		H = int16_t(std::max(H, buttonsBottom + 15));
	}
	if (hasImage)
	{
		// Keeps the icon and its margins inside the panel when the text is short.
		H = std::max(H, 66);
	}
	panel->setGeometry(init.x, init.y, W, H);
	return panel;
}

// Needs a request. The speed is reset so that the slide out takes the normal 500 ms whatever the
// slide in used.
void W_NOTIFICATION::startClosing(uint32_t now)
{
	request->animationSpeed = 1.0f;
	request->setState(VX_Notification_State::closing, now);
}

// Centres the panel across the screen and adds the drag offset, so a drag and a running slide
// simply sum up. A panel 500 wide on a 1280 screen gets x = 390.
void W_NOTIFICATION::placeAt(int y)
{
	const int x = dragOffset.first + int((unsigned(widgScreenWidth()) - unsigned(width())) / 2);
	setGeometry(x, y + dragOffset.second, width(), height());
}

// Steps the request through its states. The blocks are separate ifs, not else branches, so that a
// state entered in one block is handled by the next in the same step; a new request, for example,
// already gets its first sliding position here. A block that leaves the state unchanged places the
// panel and returns.
bool W_NOTIFICATION::calculateNotificationWidgetPos()
{
	if (!request)
	{
		return false;
	}
	const uint32_t now = realTime;
	const int top = isModal ? 20 : 5;
	const int h = height();
	if (request->state == VX_Notification_State::submitted)
	{
		request->setState(VX_Notification_State::opening, now);
	}
	if (request->state == VX_Notification_State::opening)
	{
		const uint32_t length = uint32_t(request->animationSpeed * 1000);
		if (now < request->stateStartTime + length)
		{
			// t runs from -1 to 0 and e from 0 to 1, fast at first and then slowing. With h = 100
			// and top = 5, y is -99 at the start and already 2 at half time. The added 1 carries
			// the curve just past top, so the test below can end the slide before the full time is
			// up.
			const float t = float(now - request->stateStartTime) / float(length) - 1.f;
			const float e = t * t * t * t * t + 1.f;
			const int y = int(float(h + top) * e - float(h) + 1.f);
			if (y + dragOffset.second < top)
			{
				placeAt(y);
				return false;
			}
		}
		request->setState(VX_Notification_State::shown, now);
		if (!request->displayCallbackDone)
		{
			request->displayCallbackDone = true;
			if (request->notification.onDisplay)
			{
				request->notification.onDisplay(request->notification);
			}
		}
	}
	if (request->state == VX_Notification_State::shown)
	{
		const uint32_t duration = request->notification.duration;
		bool closeNow = false;
		// The clock closes nothing while the panel is held or when the duration is 0.
		if (duration > 0 && !isInDragMode)
		{
			if (dragOffset.second > 0)
			{
				// A pulled-down panel that is springing back keeps at least one more second. Shown
				// at 10000 with a duration of 5000 and let go at 14800, its start moves to 10800,
				// so it closes at 15800 instead of 15000.
				request->stateStartTime = std::max(request->stateStartTime, now - duration + 1000);
			}
			closeNow = now >= request->stateStartTime + duration;
		}
		// Pushed up by about two thirds of its height, the panel closes even while still held.
		// With h = 100 and top = 5 the limit is -66, reached at an offset of -71.
		if (!closeNow && top + dragOffset.second <= -2 * (h / 3))
		{
			closeNow = true;
		}
		if (!closeNow)
		{
			placeAt(top);
			return false;
		}
		request->setState(VX_Notification_State::closing, now);
	}
	if (request->state == VX_Notification_State::closing)
	{
		const uint32_t length = uint32_t(request->animationSpeed * 500);
		if (now < request->stateStartTime + length)
		{
			float t = float(now - request->stateStartTime) / float(length);
			// Without an upward push the slide starts gently; after a swipe up it stays linear, so
			// the panel moves on at once. With h = 100 and top = 5, half time gives y = -8 in the
			// first case and -47 in the second.
			if (dragOffset.second >= 0)
			{
				t = t * t * t;
			}
			const int y = int(float(top) - float(top + h) * t);
			// Once the drag offset has taken the panel out of sight there's no need to wait for
			// the rest of the slide.
			if (y + dragOffset.second > -h)
			{
				placeAt(y);
				return false;
			}
		}
		request->setState(VX_Notification_State::closed, now);
		const std::string &identifier = request->notification.displayOptions.uniqueNotificationIdentifier();
		// Closing by the program doesn't count as the user having seen it, and neither does a
		// request without an identifier.
		if (!identifier.empty() && !request->seenCountUpdated &&
		    request->dismissalReason != VX_Notification_Dismissal_Reason::PROGRAMMATIC)
		{
			if (VX_Notification_Preferences *prefs = notificationPreferences())
			{
				prefs->incrementNotificationRuns(identifier);
			}
		}
		request->seenCountUpdated = true;
	}
	if (request->state == VX_Notification_State::closed)
	{
		const bool doNotShowAgain = psDoNotShowAgainCheckbox && psDoNotShowAgainCheckbox->getIsChecked();
		// Holds a reference until the return, since the calls below may drop the last others while
		// members are still in use.
		auto self = std::static_pointer_cast<W_NOTIFICATION>(shared_from_this());
		if (auto current = currentNotificationWidget())
		{
			current->deleteThisNotificationWidget();
		}
		clearCurrentNotificationWidget();
		VX_Queued_Notification *finished = request;
		// The panel lets go of the request before handing it over, and the current panel is
		// cleared before that, so nothing here points at a request whose handling is finished.
		request = nullptr;
		finishedProcessingNotificationRequest(finished, doNotShowAgain);
		return true;
	}
	placeAt(0);
	return false;
}

// A modal panel goes together with its blocker; deleting the panel alone would leave the blocker
// over the screen, catching clicks.
void W_NOTIFICATION::deleteThisNotificationWidget()
{
	if (auto blocker = psModalBlocker.lock())
	{
		blocker->deleteLater();
	}
	else
	{
		deleteLater();
	}
}

// Catches a panel that is sliding out by setting it back to shown, then starts a drag if the
// pointer is inside the panel. The right and bottom edges are exclusive.
void W_NOTIFICATION::clicked(W_CONTEXT *psContext, WIDGET_KEY)
{
	ASSERT_OR_RETURN(, request != nullptr, "request is null");
	if (request->state == VX_Notification_State::closing)
	{
		request->setState(VX_Notification_State::shown, realTime);
	}
	const int x0 = psContext->xOffset + x(), y0 = psContext->yOffset + y();
	if (psContext->mx >= x0 && psContext->mx < x0 + width() && psContext->my >= y0 && psContext->my < y0 + height())
	{
		isInDragMode = true;
		setNotificationDragStart(psContext->mx, psContext->my);
	}
}

// Upwards the panel follows the pointer exactly. Downwards it resists on a logarithmic scale: 1
// pixel gives 0, 10 give 10 and 100 give only 20.
void W_NOTIFICATION::mouseDragged(WIDGET_KEY, W_CONTEXT *start, W_CONTEXT *current)
{
	const int d = start->my - current->my;
	if (d > 0)
	{
		dragOffset.second = -d;
	}
	else if (d < 0)
	{
		dragOffset.second = int((std::log10(float(-d) / 10.f) + 1.f) * 10.f);
	}
	else
	{
		dragOffset.second = 0;
	}
}

// Ends the drag and notes where and when, which run() needs for the spring.
void W_NOTIFICATION::released(W_CONTEXT *, WIDGET_KEY)
{
	if (!isInDragMode)
	{
		return;
	}
	isInDragMode = false;
	dragEndedTime = realTime;
	dragOffsetEnded = dragOffset;
	setNotificationDragStart(-1, -1);
	// A plain click, with offset 0, closes the panel just as a swipe up does. Small pulls count as
	// clicks too: 3 pixels down give an offset of 4 and close it, 4 pixels give 6 and let it
	// spring back.
	if (dragOffset.second < 5 && request && request->state == VX_Notification_State::shown)
	{
		startClosing(realTime);
	}
}

void W_NOTIFICATION::run(W_CONTEXT *)
{
	// No spring while closing, so a swiped panel slides out from where it was let go. The spring
	// ends for good when a step lands exactly on 0.
	if (!isInDragMode && request && request->state != VX_Notification_State::closing && dragOffset.second != 0)
	{
		const float s = float(realTime - dragEndedTime) / 1000.f;
		// Ease is 0 at release, so the offset begins unchanged, then swings around 1 while the
		// swing halves every tenth of a second. The offset can therefore pass zero and come back
		// before it settles.
		const float ease = std::pow(2.f, -10.f * s) * std::sin((s + 1.f) * -20.420352248333657f) + 1.f;
		dragOffset.second = dragOffsetEnded.second - int(ease * float(dragOffsetEnded.second));
	}
	calculateNotificationWidgetPos();
}

void W_NOTIFICATION::display(int xOffset, int yOffset)
{
	if (pie_GetRenderWidth() == 0 || pie_GetRenderHeight() == 0 || widgScreenWidth() == 0 || widgScreenHeight() == 0)
	{
		return;
	}
	// The top is cut off at the screen's edge while the panel is partly above it; the icon below
	// uses the uncut position so that it slides along with the panel.
	const int x0 = geometry().x0 + xOffset, y0 = std::max(geometry().y0, 0) + yOffset;
	const int x1 = geometry().x1 + xOffset, y1 = geometry().y1 + yOffset;
	pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_RGBA(255, 255, 255, 50));
	pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_RGBA(0, 0, 0, 50));
	pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_Colours[97]);
	pie_DrawBoxOutline(x0, y0, x1, y1, pal_Colours[62], pal_Colours[62]);
	pie_DrawBoxOutline(x0 - 1, y0 - 1, x1 + 1, y1 + 1, pal_RGBA(255, 255, 255, 50), pal_RGBA(255, 255, 255, 50));
	if (largeIconTexture)
	{
		// Matches the text layout in make: left margin for a modal panel, otherwise 51 from the
		// right edge, which leaves 15 beside the icon.
		const int ix = isModal ? x0 + 15 : x1 - 51;
		const int iy = geometry().y0 + yOffset + 15;
		pie_DrawTextureRotated(*largeIconTexture, ix, iy, pal_Colours[1], glm::vec2(0.f, 0.f),
		                       glm::vec2(float(ICON_SIZE), float(ICON_SIZE)), 0.f);
	}
}
