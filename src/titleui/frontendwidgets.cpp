// Front-end forms, text buttons and captions on the interface screen, and the notices the front end raises.
#include "src/titleui/frontendwidgets.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/version.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/displayscale.h"
#include "lib/sdl/inputstate.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/screen.h"
#include "lib/widget/slider.h"
#include "src/comms/notifications.h"
#include "src/data/init.h"
#include "src/data/modding.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/titleui/frontend.h"

#include <algorithm>
#include <cstdio>

// Builds the widgets of the classic title screens on one shared widget screen and supplies the
// callbacks that draw them. Order matters: the backdrop comes first, since the top and bottom
// forms look it up by id, and the bottom form must exist before text buttons are attached to it.
// Texts laid out for drawing live in heap objects hung on a widget's userData and are freed by its
// delete callback. A window size change goes to the current title screen first, and is then
// compared with the remembered size and scale to decide whether to offer a larger display scale.
DisplayTextOptionCache *newTextCache(DisplayTextOptionCache::OverflowBehavior behaviour)
{
	auto *cache = new DisplayTextOptionCache();
	cache->overflowBehavior = behaviour;
	return cache;
}

// Only for widgets whose userData came from newTextCache, because the cast is unchecked. The
// pointer is cleared afterwards, and the drawing callbacks return early when they find it null.
void deleteTextCache(WIDGET *widget)
{
	delete static_cast<DisplayTextOptionCache *>(widget->userData);
	widget->userData = nullptr;
}

namespace
{
// The strong reference keeps the sheet loaded between calls of getFlagsImages. The weak one lets
// frontendIsShuttingDown see whether someone else still holds the sheet once the strong one is
// gone.
std::shared_ptr<IMAGEFILE> flagsImages;
std::weak_ptr<IMAGEFILE> flagsImagesWeak;

// Owned by the backdrop through its userData, so the three lines keep their text objects from one
// frame to the next.
struct BackdropTexts
{
	VxText version, mods, renderer;
};


// Places the lines by the render size and ignores the offsets it is given, so they sit at the
// window's edges even though the backdrop form covers just the centred 640 by 480 area.
void displayTitleBitmap(WIDGET *psWidget, int, int)
{
	auto *texts = static_cast<BackdropTexts *>(psWidget->userData);
	if (texts == nullptr)
		return;
	// Stays empty when no mods are loaded, which is what hasMods tests below. A long mod list is
	// cut to the 255 bytes that fit.
	char modLine[256] = "";
	if (!getLoadedModListString().empty())
		snprintf(modLine, sizeof(modLine), "%s%s", _("Mod: "), getLoadedModListString().c_str());
	const int w = pie_GetRenderWidth(), h = pie_GetRenderHeight();
	if (w < 1 || h < 1)
		return;
	texts->version.setText(VxString::fromUtf8(getVersionBanner(true)), font_regular);
	texts->mods.setText(VxString::fromUtf8(modLine), font_regular);
	const std::string renderer =
	    gfx_api::context::isInitialized() ? gfx_api::context::get().getFormattedRendererInfoString() : std::string();
	texts->renderer.setText(VxString::fromUtf8(renderer), font_small);
	const bool hasMods = modLine[0] != '\0';
	// Shadows are drawn in the first pass and the texts over them in the second; the other way
	// round the shadows would cover the letters. In a 1280 by 720 window the version's shadow
	// starts at (1271, 706) and its text at (1270, 705).
	for (int pass = 0; pass < 2; ++pass)
	{
		// The shadows: the version's one pixel down and right, the mod line's up and left, the renderer line's
		// down and left.
		const PIELIGHT colour = pal_Colours[pass == 0 ? 39 : 16];
		const int d = pass == 0 ? 1 : 0;
		texts->version.render(float(w - 10 + d), float(h - 15 + d), colour, 270.f);
		if (hasMods)
			texts->mods.render(float(10 - d), float(15 - d), colour);
		texts->renderer.render(float(10 - d), float(h - 11 + d), colour);
	}
}

// Stretches the picture to the widget's rectangle; the proportions are settled beforehand by
// addTopForm, which sizes the widget.
void displayLogo(WIDGET *psWidget, int xOffset, int yOffset)
{
	const AtlasImageDef *logo = iV_GetImage("image_fe_logo.png");
	if (logo == nullptr)
		return;
	iV_DrawImage2(logo, float(xOffset + psWidget->x()), float(yOffset + psWidget->y()), float(psWidget->width()),
	              float(psWidget->height()));
}

void displayRotatedSideText(WIDGET *psWidget, int xOffset, int yOffset)
{
	auto *cache = static_cast<DisplayTextOptionCache *>(psWidget->userData);
	if (cache == nullptr)
		return;
	cache->vxText.setText(psWidget->getString(), font_large);
	const int x = xOffset + psWidget->x();
	// Text turned by 270 degrees runs upwards from its pen, so the pen starts one text width below
	// the widget's top. With the top at 100 and a text 120 pixels long, it starts at 220 and ends
	// at 100.
	const int y = yOffset + psWidget->y() + cache->vxText.width();
	cache->vxText.render(float(x + 2), float(y + 2), pal_Colours[39], 270.f);
	cache->vxText.render(float(x), float(y), pal_Colours[16], 270.f);
}

}

// The button is returned unattached, so the caller must place it on a form. A centred button gets
// no width here and relies on the geometry the caller sets. Otherwise the width is the larger of
// the measured text and minimumWidth: a text of 80 with a minimum of 120 gives 120.
std::shared_ptr<W_BUTTON> makeTextButton(uint32_t id, const std::string &text, uint32_t style, iV_fonts font,
                                         int height, unsigned minimumWidth)
{
	W_BUTINIT init;
	init.formID = FRONTEND_BOTFORM;
	init.id = id;
	init.FontID = font;
	init.height = uint16_t(height);
	init.displayFunction = displayTextOption;
	init.pText = text;
	init.userData2 = style & FE_STYLE_GREYED;
	init.userData = newTextCache(DisplayTextOptionCache::OverflowBehavior::ShrinkFont);
	init.onDelete = deleteTextCache;
	if (style & FE_STYLE_CENTRED)
		init.style |= WBUT_CENTRE_TEXT;
	else
		init.width = static_cast<uint16_t>(
		    std::max(unsigned(iV_MeasureTextWidth(VxString::fromUtf8(text), font)), minimumWidth));
	// The FE_STYLE bits are the front end's own and are translated one by one; this is the one
	// widget style bit passed through unchanged.
	init.style |= style & WBUT_ACCEPT_SECONDARY;
	auto button = std::make_shared<W_BUTTON>(&init);
	if (style & FE_STYLE_GREYED)
		button->setState(WBUT_DISABLED);
	return button;
}

// The result refers to psWScreen itself, so a later change of that pointer shows through it. Copy
// the pointer to keep a particular screen alive.
const std::shared_ptr<W_SCREEN> &frontendScreen()
{
	// The interface screen doubles as the front-end screen; until the interface makes it, the front end does.
	if (psWScreen == nullptr)
		psWScreen = W_SCREEN::make();
	return psWScreen;
}

std::shared_ptr<W_FORM> addBackdrop(const std::shared_ptr<W_SCREEN> &screen)
{
	if (screen == nullptr)
	{
		ASSERT(false, "Invalid screen pointer");
		return nullptr;
	}
	auto backdrop = std::make_shared<W_FORM>();
	backdrop->id = FRONTEND_BACKDROP;
	backdrop->userData = new BackdropTexts();
	backdrop->setOnDelete([](WIDGET *w) {
		delete static_cast<BackdropTexts *>(w->userData);
		w->userData = nullptr;
	});
	backdrop->displayFunction = displayTitleBitmap;
	screen->psForm->attach(backdrop);
	// Reads the render size each time it runs, so running it again re-centres the form. At 1280 by
	// 720 the corner is (320, 120); in a window smaller than 640 by 480 it becomes negative and
	// the form overhangs evenly.
	backdrop->setCalcLayout([](WIDGET *w) {
		const int16_t x0 = static_cast<int16_t>((pie_GetRenderWidth() - 640) / 2);
		const int16_t y0 = static_cast<int16_t>((pie_GetRenderHeight() - 480) / 2);
		w->setGeometry(VxRect{x0, y0, x0 + 639, y0 + 479});
	});
	return backdrop;
}

std::shared_ptr<W_FORM> addBackdrop()
{
	return addBackdrop(frontendScreen());
}

void addTopForm(bool wide)
{
	auto backdrop = widgFormGetFromID(frontendScreen()->psForm, FRONTEND_BACKDROP);
	if (backdrop == nullptr)
	{
		ASSERT(false, "Unable to find FRONTEND_BACKDROP?");
		return;
	}
	auto topForm = std::make_shared<IntFormTransparent>();
	topForm->id = FRONTEND_TOPFORM;
	backdrop->attach(topForm);
	// Must be set before the form's width and height are read below, since the logo is fitted to
	// the size given here.
	topForm->setCalcLayout([wide](WIDGET *w) {
		w->setGeometry(wide ? VxRect{28, 10, 616, 160} : VxRect{50, 10, 590, 160});
	});
	// The logo keeps the aspect of the sheet's first image, fitted into the top form when it is added.
	const auto *sheet = static_cast<const IMAGEFILE *>(frontEndImages);
	const int W = topForm->width(), H = topForm->height();
	int w = W, h = H;
	const int w0 = sheet ? int(iV_GetImageWidth(sheet, 0)) : 0, h0 = sheet ? int(iV_GetImageHeight(sheet, 0)) : 0;
	// Without a sheet, or with an empty first image, the logo fills the whole form; the test also
	// keeps the divisions below from dividing by zero.
	if (w0 > 0 && h0 > 0)
	{
		// Compares the two aspect ratios by cross-multiplying, which avoids rounding. For a 600 by
		// 150 form and a 400 by 200 image, 60000 is less than 120000, so the height limits: w
		// becomes 300 and the logo starts at x 150.
		if (H * w0 < W * h0)
			w = H * w0 / h0;
		else if (W * h0 < H * w0)
			h = W * h0 / w0;
	}
	auto logo = std::make_shared<W_FORM>();
	logo->id = FRONTEND_LOGO;
	logo->displayFunction = displayLogo;
	topForm->attach(logo);
	logo->setGeometry((W - w) / 2, (H - h) / 2, w, h);
}

void addBottomForm(bool wide)
{
	auto backdrop = widgFormGetFromID(frontendScreen()->psForm, FRONTEND_BACKDROP);
	if (backdrop == nullptr)
	{
		ASSERT(false, "Unable to find FRONTEND_BACKDROP?");
		return;
	}
	auto botForm = std::make_shared<IntFormAnimated>(true);
	botForm->id = FRONTEND_BOTFORM;
	backdrop->attach(botForm);
	// These coordinates are relative to the backdrop, so the form moves with it. Its top at 170
	// leaves ten pixels below the top form, which ends at 160.
	botForm->setCalcLayout([wide](WIDGET *w) {
		w->setGeometry(wide ? VxRect{30, 170, 610, 475} : VxRect{50, 170, 590, 475});
	});
}

// When the bottom form is missing, the button is still returned, but unattached, so a non-null
// result does not prove that it is on the screen.
std::shared_ptr<W_BUTTON> addTextButton(uint32_t id, int x, int y, const std::string &text, uint32_t style)
{
	auto button = makeTextButton(id, text, style, font_large, 35);
	// A centred button spans 500 pixels from x and its text is centred within them. Otherwise the
	// button is indented by 35: with x at 20 and a text 80 wide it covers 55 to 135.
	if (style & FE_STYLE_CENTRED)
		button->setGeometry(VxRect{x, y, x + 500, y + button->height()});
	else
		button->setGeometry(VxRect{x + 35, y, x + 35 + button->width(), y + button->height()});
	auto botForm = widgFormGetFromID(frontendScreen()->psForm, FRONTEND_BOTFORM);
	if (botForm == nullptr)
	{
		ASSERT(false, "Unable to find FRONTEND_BOTFORM?");
		return button;
	}
	botForm->attach(button);
	return button;
}

// Unlike addTextButton, this lets the widget library find the form from init.formID, and it
// returns a raw pointer that can be null. The text keeps its small font even when it is too wide,
// because the cache is made without shrinking.
W_BUTTON *addSmallTextButton(uint32_t id, int x, int y, const std::string &text, uint32_t style)
{
	W_BUTINIT init;
	init.formID = FRONTEND_BOTFORM;
	init.id = id;
	init.x = static_cast<int16_t>(x);
	init.y = static_cast<int16_t>(y);
	init.FontID = font_small;
	init.height = 35;
	init.displayFunction = displayTextOption;
	init.pText = text;
	init.userData = newTextCache(DisplayTextOptionCache::OverflowBehavior::None);
	init.onDelete = deleteTextCache;
	init.userData2 = style & FE_STYLE_GREYED;
	if (style & FE_STYLE_CENTRED)
	{
		init.style |= WBUT_CENTRE_TEXT;
		init.width = 500;
	}
	else
	{
		init.width = static_cast<uint16_t>(iV_MeasureTextWidth(VxString::fromUtf8(text), font_small) + 4);
		init.x = static_cast<int16_t>(init.x + 35);
	}
	init.style |= style & WBUT_ACCEPT_SECONDARY;
	W_BUTTON *button = widgAddButton(frontendScreen(), &init);
	// The state is set through the screen by id, so this has to wait until the button has been
	// added.
	if (button != nullptr && (style & FE_STYLE_GREYED))
		widgSetButtonState(frontendScreen(), id, WBUT_DISABLED);
	return button;
}

// Moves the widget sideways without changing its size or its vertical place, so it must already
// have its final width and a parent. With a parent from 100 to 600, a margin of 10 and a widget at
// 20 to 120, dx is 370 and the widget ends at 490, ten short of the parent's width of 500.
void alignToParentRight(WIDGET *widget, int margin)
{
	if (widget == nullptr)
		return;
	auto parent = widget->parent();
	if (parent == nullptr)
		return;
	const int dx = parent->geometry().x1 - margin - parent->geometry().x0 - widget->geometry().x1;
	const VxRect r = widget->geometry();
	widget->setGeometry(VxRect{r.x0 + dx, r.y0, r.x1 + dx, r.y1});
}

std::shared_ptr<W_LABEL> addSideText(const std::shared_ptr<WIDGET> &parent, uint32_t id, int x, int y,
                                     const std::string &text)
{
	if (parent == nullptr)
	{
		ASSERT(false, "Invalid parent");
		return nullptr;
	}
	W_LABINIT init;
	init.id = id;
	init.x = static_cast<int16_t>(x);
	init.y = static_cast<int16_t>(y);
	init.width = 30;
	init.height = 305;
	init.fontID = font_large;
	init.text = VxString::fromUtf8(text);
	init.displayFunction = displayRotatedSideText;
	init.userData = newTextCache(DisplayTextOptionCache::OverflowBehavior::None);
	init.onDelete = deleteTextCache;
	auto label = std::make_shared<W_LABEL>(&init);
	// The label is a strip 30 wide and 305 high; letting the mouse and clicks through keeps it
	// from blocking widgets that lie under it.
	label->setTransparentToMouse(true);
	label->setTransparentToClicks(true);
	parent->attach(label);
	return label;
}

std::shared_ptr<W_LABEL> addSideText(const std::shared_ptr<W_SCREEN> &screen, uint32_t formId, uint32_t id, int x,
                                     int y, const std::string &text)
{
	if (screen == nullptr)
	{
		ASSERT(false, "Invalid screen pointer");
		return nullptr;
	}
	// A form that is not found arrives as a null parent, which the called overload reports and
	// answers with null.
	return addSideText(widgFormGetFromID(screen->psForm, formId), id, x, y, text);
}

std::shared_ptr<W_LABEL> addSideText(uint32_t id, int x, int y, const std::string &text)
{
	return addSideText(frontendScreen(), FRONTEND_BACKDROP, id, x, y, text);
}

bool escapeKeyPressed()
{
	if (keyPressed(KEY_ESC))
	{
		// Uses up the key press, so that another Escape test in the same frame does not act on it
		// as well.
		inputResetState();
		return true;
	}
	return false;
}

void displayTextOption(WIDGET *psWidget, int xOffset, int yOffset)
{
	auto *button = dynamic_cast<W_BUTTON *>(psWidget);
	auto *cache = static_cast<DisplayTextOptionCache *>(psWidget->userData);
	if (button == nullptr || cache == nullptr)
		return;
	// Either mark is enough: the greyed style kept in userData2 from creation, or a disabled state
	// set later.
	const bool greyOut = psWidget->userData2 != 0 || (button->getState() & WBUT_DISABLED) != 0;
	const VxString text = button->text;
	iV_fonts font = cache->lastUsedFont;
	// A new text may fit in a larger font than the one the old text shrank to.
	if (font == font_count || cache->lastWidgetWidth != button->width() || cache->lastText != text)
		font = button->fontId;
	cache->vxText.setText(text, font);
	if (cache->vxText.width() > button->width() &&
	    cache->overflowBehavior == DisplayTextOptionCache::OverflowBehavior::ShrinkFont)
	{
		// Stops at the regular and small fonts even if the text is still too wide, so the text can
		// overflow the button. fitTextToWidth goes further and also shrinks the regular fonts.
		while (cache->vxText.width() > button->width() && font != font_regular && font != font_small &&
		       font != font_small_bold && font != font_regular_bold)
		{
			const auto smaller = iV_NextSmallerFont(font);
			if (!smaller)
				break;
			font = *smaller;
			cache->vxText.setText(text, font);
		}
	}
	cache->lastUsedFont = font;
	cache->lastWidgetWidth = button->width();
	cache->lastText = text;
	int fx = xOffset + button->x();
	if (button->style & WBUT_CENTRE_TEXT)
		fx += (button->width() - cache->vxText.width()) / 2;
	const int fy = yOffset + button->y() + (button->height() - cache->vxText.lineSize()) / 2 - cache->vxText.aboveBase();
	// Greyed is tested first so that a disabled button does not light up under the mouse. The
	// three ids are FRONTEND_HYPERLINK, FRONTEND_DONATELINK and FRONTEND_CHATLINK;
	// FRONTEND_UPGRDLINK, 20012, takes the ordinary colour.
	PIELIGHT colour;
	if (greyOut)
		colour = pal_Colours[18];
	else if (button->isMouseOverWidget())
		colour = pal_Colours[16];
	else if (button->id == 20011 || button->id == 20013 || button->id == 20014)
		colour = pal_Colours[9];
	else
		colour = pal_Colours[17];
	cache->vxText.render(float(fx), float(fy), colour);
}

// The text may still be wider than the room when no smaller font is left; drawTextCutToWidth
// handles that case. Pass it the font returned here, so that its ellipsis matches the laid-out
// text.
iV_fonts fitTextToWidth(VxText &text, const VxString &string, iV_fonts font, int room)
{
	text.setText(string, font);
	while (text.width() > room && font != font_small && font != font_small_bold)
	{
		const auto smaller = iV_NextSmallerFont(font);
		if (!smaller)
			break;
		font = *smaller;
		text.setText(string, font);
	}
	return font;
}

bool drawTextCutToWidth(VxText &text, iV_fonts font, int x, int y, int room, PIELIGHT colour)
{
	if (text.width() <= room)
	{
		text.render(float(x), float(y), colour);
		return false;
	}
	// With a room of 100 and an ellipsis 12 wide, the text is cut at 86 and the ellipsis runs from
	// 88 to 100. In a room too narrow for both, cut can fall to zero or below, so the limit given
	// to render is held at 1 or more.
	const int cut = room - iV_EllipsisPixelWidth(font) - 2;
	text.render(float(x), float(y), colour, 0.f, std::max(cut, 1));
	iV_PaintEllipsis(font, colour, float(x + cut + 2), float(y), 0.f);
	return true;
}

// A failed load is not remembered, so each later call tries again and logs again. Callers must be
// ready for an empty pointer.
std::shared_ptr<IMAGEFILE> getFlagsImages()
{
	if (flagsImages == nullptr)
	{
		IMAGEFILE *loaded = iV_LoadImageFile("images/flags.img");
		if (loaded == nullptr)
		{
			char buffer[256];
			snprintf(buffer, sizeof(buffer), _("Unable to load: %s."), "flags.img");
			std::string message = buffer;
			if (!getLoadedMods().empty())
				message += std::string(" ") + _("Please remove all incompatible mods.");
			debug(LOG_FATAL, "%s", message.c_str());
			return nullptr;
		}
		// The custom deleter returns the sheet through iV_FreeImageFile when the last holder lets
		// go, instead of a plain delete.
		flagsImages = std::shared_ptr<IMAGEFILE>(loaded, [](IMAGEFILE *f) { iV_FreeImageFile(f); });
		flagsImagesWeak = flagsImages;
	}
	return flagsImages;
}

// Other holders must drop the sheet before this is called, or the assertion fires. If the flags
// were never loaded, the weak pointer is empty and counts as expired, so the check passes.
void frontendIsShuttingDown()
{
	flagsImages.reset();
	ASSERT(flagsImagesWeak.expired(), "A reference to the flags.img IMAGEFILE still exists!");
}

std::vector<unsigned> sortedDisplayScales()
{
	std::vector<unsigned> scales = vxAvailableDisplayScales();
	std::sort(scales.begin(), scales.end());
	return scales;
}

void notifyAboutMissingVideos()
{
	// Looks for the same tag that is set on the notification below; the two strings must stay
	// equal, or repeated calls would pile up notices.
	if (isNotificationTagPresent("videoMissing", NotificationScope::DISPLAYED_AND_QUEUED))
		return;
	VX_Notification notification;
	notification.contentTitle = _("Campaign videos are missing");
	notification.contentText = _("See our FAQ on how to install videos");
	notification.largeIcon = VX_Notification_Image("images/notifications/exclamation_triangle.png");
	notification.action = VX_Notification_ButtonAction{std::string(_("Open ")) + productSiteDomain,
	                                                   [](const VX_Notification &) { openURLInBrowser(productSite); }};
	notification.tag = "videoMissing";
	notification.displayOptions = VX_Notification_Display_Options("campaignVideoNotification", 2);
	addNotification(notification, VX_Notification_Trigger(1000));
}

namespace
{
// The size and display scale the last size change left, so that one growth is offered once.
uint32_t lastPromptWidth = 0, lastPromptHeight = 0, lastPromptScale = 0;

// The window's dimensions at which the interface is comfortably large.
constexpr unsigned comfortableLogicalSize = 1440;

// Tags passed here should begin with "displayscale::prompt::", because offerLargerDisplayScale
// clears earlier notices by that prefix.
void showDisplayScaleTip(const std::string &title, uint32_t duration, const std::string &tag,
                         VX_Notification_Display_Options options = VX_Notification_Display_Options())
{
	VX_Notification notification;
	notification.contentTitle = title;
	notification.contentText = _("You can adjust the Display Scale at any time in the Video Options menu.");
	notification.duration = duration;
	notification.tag = tag;
	notification.displayOptions = std::move(options);
	addNotification(notification, VX_Notification_Trigger::Immediate());
}

void increaseDisplayScale()
{
	const unsigned current = vxGetCurrentDisplayScale();
	// Worked out anew when the button is pressed, since the window or the scale may have changed
	// while the notice was showing.
	const unsigned recommended = vxDisplayScaleToFitLogicalSize(comfortableLogicalSize);
	if (recommended == current)
		return;
	// Kept so that a refused change can be undone in the settings, which would otherwise hold a
	// scale that is not in effect.
	const unsigned stored = vex_getDisplayScale();
	vex_setDisplayScale(recommended);
	if (!vxChangeDisplayScale(recommended))
	{
		vex_setDisplayScale(stored);
		return;
	}
	char title[128];
	snprintf(title, sizeof(title), _("Display Scale Increased to: %u%%"), recommended);
	showDisplayScaleTip(title, 6000, "displayscale::prompt::completed");
}

void offerLargerDisplayScale(unsigned recommended)
{
	// Finding the prefix with rfind at position 0 is a starts-with test. It removes an older offer
	// as well as the completed and dismissed tips, so that old advice does not stand beside the
	// new question.
	cancelOrDismissNotificationIfTag([](const std::string &tag) { return tag.rfind("displayscale::prompt::", 0) == 0; },
	                                 NotificationScope::DISPLAYED_AND_QUEUED);
	char question[160];
	snprintf(question, sizeof(question), _("Would you like to increase the game's Display Scale to: %u%%?"),
	         recommended);
	VX_Notification notification;
	notification.contentTitle = _("Increase Game Display Scale?");
	notification.contentText = std::string("\n") +
	                           _("With your current resolution & display scale settings, the game's user interface "
	                             "may appear small, and the game perspective may appear distorted.") +
	                           "\n\n" + _("You can fix this by increasing the game's Display Scale setting.") +
	                           "\n\n" + question;
	notification.action =
	    VX_Notification_ButtonAction{_("Increase Display Scale"), [](const VX_Notification &) { increaseDisplayScale(); }};
	// The tip follows only when the player dismissed the offer; other dismissal reasons show
	// nothing.
	notification.onDismissed = [](const VX_Notification &, VX_Notification_Dismissal_Reason reason) {
		if (reason == VX_Notification_Dismissal_Reason::USER_DISMISSED)
			showDisplayScaleTip(_("Tip: Adjusting Display Scale"), 0, "displayscale::prompt::dismissed_info",
			                    VX_Notification_Display_Options::makeOneTime("displayscale::tip"));
	};
	notification.tag = "displayscale::prompt::increase";
	notification.displayOptions = VX_Notification_Display_Options("displayscale::prompt_increase", 4);
	addNotification(notification, VX_Notification_Trigger(2000));
}
}

void frontendScreenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
	// The local copy keeps the screen alive during the call, even if its handler makes another
	// screen current.
	if (auto screen = currentTitleUI)
		screen->screenSizeDidChange(unsigned(oldWidth), unsigned(oldHeight), unsigned(newWidth), unsigned(newHeight));
	const unsigned current = vxGetCurrentDisplayScale();
	// A side that stays equal counts as grown. A remembered scale of 0 means no earlier size
	// change, so the first call is not taken for a scale change. The window is small only if both
	// sides are below 1440: 1280 by 1024 gets no offer, while 1920 by 1080 may get one if the
	// recommended scale exceeds the current one.
	const bool grew = newWidth >= oldWidth && newHeight >= oldHeight;
	const bool sameAsLast = uint32_t(newWidth) == lastPromptWidth && uint32_t(newHeight) == lastPromptHeight;
	const bool scaleChangedElsewhere = lastPromptScale != 0 && lastPromptScale != current;
	const bool small = newWidth < int(comfortableLogicalSize) && newHeight < int(comfortableLogicalSize);
	if (grew && !sameAsLast && !scaleChangedElsewhere && !small)
	{
		const unsigned recommended = vxDisplayScaleToFitLogicalSize(comfortableLogicalSize);
		if (recommended > current &&
		    !isNotificationTagPresent("displayscale::prompt::increase", NotificationScope::DISPLAYED_ONLY))
			offerLargerDisplayScale(recommended);
	}
	// Recorded on every call, whether or not an offer was made, and only after the comparisons
	// above have used the old values.
	lastPromptScale = current;
	lastPromptWidth = uint32_t(newWidth);
	lastPromptHeight = uint32_t(newHeight);
}

void displayFrontEndSlider(WIDGET *widget, int xOffset, int yOffset)
{
	if (IntImages == nullptr)
		return; // the interface sheet failed to load (logged at start-up): the slider has no pictures to draw
	auto *slider = static_cast<W_SLIDER *>(widget);
	const int x0 = xOffset + slider->x(), y0 = yOffset + slider->y();
	// The knob moves over the bar's width less its own size and a margin of 3. With a width of
	// 200, a barSize of 20 and 10 stops, travel is 177; position 5 puts the knob at x0 + 91 and
	// position 10 at x0 + 180, flush with the right end. A slider without stops divides by 1
	// instead of zero.
	const int travel = slider->width() - slider->barSize - 3;
	const int knobX = x0 + 3 + slider->pos * travel / std::max<int>(slider->numStops, 1);
	const glm::mat4 matrix = pie_ScreenOrthoMatrix();
	iV_DrawAtlasImage(IntImages, IMAGE_FRONTEND_SLIDER, x0, y0, matrix);
	iV_DrawAtlasImage(IntImages, IMAGE_FRONTEND_SLIDER_KNOB, knobX, y0 + 3, matrix);
}

W_SLIDER *addFrontEndSlider(uint32_t id, uint32_t parentId, int x, int y, uint8_t stops, uint8_t position)
{
	W_SLDINIT init;
	init.formID = parentId;
	init.id = id;
	init.x = int16_t(x);
	init.y = int16_t(y);
	init.width = uint16_t(intImageWidth(IMAGE_FRONTEND_SLIDER));
	init.height = uint16_t(intImageHeight(IMAGE_FRONTEND_SLIDER));
	init.orientation = WSLD_FROM_LEFT;
	init.numStops = stops;
	// The bar's height serves as the knob's size, and displayFrontEndSlider subtracts it when it
	// works out the travel.
	init.barSize = init.height;
	init.pos = position;
	init.displayFunction = displayFrontEndSlider;
	init.callback = static_cast<void (*)(WIDGET *, W_CONTEXT *)>(intSliderKeyboardStep);
	return widgAddSlider(frontendScreen(), &init);
}
