// The start-hosting button and its advanced hosting options popover. The options write straight into the lobby
// state that hosting reads: the spectator-host flag and the game's blind mode; nothing is saved.
#include "src/titleui/widgets/starthostingbutton.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplay.h"
#include "lib/widget/screen.h"
#include "src/multiplay/challengesettings.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multiplay.h"
#include "src/titleui/widgets/frontendimagebutton.h"
#include "src/titleui/widgets/optionsdropdown.h"
#include "src/titleui/widgets/optionsform.h"
#include "src/titleui/widgets/optionspopover.h"

#include <algorithm>

namespace
{
constexpr uint16_t kAdvancedOptionsImage = 238;
constexpr int kOptionsButtonMinSize = 16;
constexpr int kPopoverWidth = 400, kPopoverMaxHeight = 350;

// The list shows three modes; the two simple-lobby modes read as their plain counterparts.
size_t blindModeChoiceIndex(BLIND_MODE mode)
{
	// The result is a position in the choices list built by makeHostOptionsForm(), so the two must
	// keep the same order. A value outside 1 to 4 selects the first entry.
	switch (static_cast<unsigned>(mode))
	{
	case 1:
	case 2:
		return 1;
	case 3:
	case 4:
		return 2;
	default:
		return 0;
	}
}
} // namespace

std::shared_ptr<VxStartHostingButton>
VxStartHostingButton::make(const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI)
{
	// The local subclass has a public implicit constructor, so make_shared can create the object
	// even where the base class keeps its own constructor protected.
	struct Enabler : VxStartHostingButton
	{
	};
	std::shared_ptr<VxStartHostingButton> button = std::make_shared<Enabler>();
	button->weakTitleUI = titleUI;
	// Has to wait until a shared pointer owns the button, because initialize() calls
	// shared_from_this().
	button->initialize();
	return button;
}

// An open popover sits on a separately registered screen, which would outlast the button if it
// were not unregistered here.
VxStartHostingButton::~VxStartHostingButton()
{
	if (optionsOverlayScreen)
		widgUnregisterOverlayScreen(optionsOverlayScreen);
}

void VxStartHostingButton::initialize()
{
	setString(_("Start Hosting"));
	captionText.setText(getString(), font_medium);
	// Sizes the button to its caption. The options button does not exist yet, so any layout run by
	// this call has nothing to place.
	setGeometry(0, 0, captionText.width() + 10, iV_FontLineHeight(font_medium) + 16);
	// Decided once, at creation: without network play, or when not on the hosting side,
	// optionsButton stays null, and geometryChanged() has to allow for that.
	if (!NetPlay.bComms || ingame.side != InGameSide::HOST_OR_SINGLEPLAYER)
		return;
	optionsButton = VxFrontendImageButton::make(kAdvancedOptionsImage);
	optionsButton->setBorderDrawMode(VxFrontendImageButton::BorderDrawMode::ImageOnlyWhenActive);
	optionsButton->setPadding(0, 0);
	optionsButton->setImageDimensions(16);
	optionsButton->setTip(_("Configure Advanced Hosting Options"));
	attach(optionsButton);
	std::weak_ptr<VxStartHostingButton> weakSelf = std::static_pointer_cast<VxStartHostingButton>(shared_from_this());
	optionsButton->addOnClickHandler(
	    [weakSelf](W_BUTTON &button)
	    {
		    // Both pointers are weak because the popover opens in a deferred task, by which time
		    // either widget may have been destroyed.
		    std::weak_ptr<WIDGET> weakButton = button.shared_from_this();
		    widgDeferTask(
		        [weakSelf, weakButton]
		        {
			        auto self = weakSelf.lock();
			        ASSERT_OR_RETURN(, self != nullptr, "No parent form");
			        self->displayOptionsOverlay(weakButton.lock());
		        });
	    });
	// The size was set before the options button was made, so the layout is run again to place it.
	geometryChanged();
}

void VxStartHostingButton::geometryChanged()
{
	if (!optionsButton)
		return;
	const int w = width(), h = height();
	// The options button is a square at the right edge unless the height is below the minimum: a
	// height of 30 gives 30 by 30, a height of 12 gives 16 wide by 12 tall.
	const int side = std::max(h, kOptionsButtonMinSize);
	optionsButton->setGeometry(w - side, 0, side, h);
}

void VxStartHostingButton::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	const unsigned buttonState = getState();
	const bool disabled = (buttonState & WBUT_DISABLED) != 0;
	const bool down = (buttonState & (WBUT_LOCK | WBUT_CLICKLOCK | WBUT_PRESSED)) != 0;
	// The whole box is filled with the frame colour and then covered one pixel further in, which
	// leaves a thin frame.
	pie_FillBoxOpaque(x0, y0, x1, y1,
	                  disabled ? pal_Colours[18] : (isHighlighted() ? pal_Colours[16] : pal_Colours[17]));
	PIELIGHT face = down ? pal_Colours[62] : pal_Colours[10];
	// Applied after the pressed colour, so a disabled button looks disabled even while it is
	// locked or pressed.
	if (disabled)
		face = pal_RGBA(10, 0, 70, 125);
	pie_FillBoxOpaque(x0 + 1, y0 + 1, x1 - 1, y1 - 1, face);
	if (getString().toStdString().empty())
		return;
	// Set again on each draw, so that a caption changed through setString() shows without further
	// calls.
	captionText.setText(getString(), font_medium);
	PIELIGHT textColour = pal_Colours[16];
	if (disabled)
	{
		textColour = pal_Colours[18];
		textColour.a = static_cast<uint8_t>(textColour.a / 2);
	}
	// Centres the text in both directions; subtracting aboveBase() turns the top of the centred
	// line into the baseline from which the text is drawn.
	captionText.render(x0 + (width() - captionText.width()) / 2,
	                   y0 - captionText.aboveBase() + (height() - captionText.lineSize()) / 2, textColour);
}

void VxStartHostingButton::displayOptionsOverlay(const std::shared_ptr<WIDGET> &)
{
	auto lockedScreen = screenPointer();
	ASSERT_OR_RETURN(, lockedScreen != nullptr, "lockedScreen != nullptr");
	// An opening while one is still registered replaces it, so that no overlay screen is left behind unreachable.
	if (optionsOverlayScreen)
		widgUnregisterOverlayScreen(optionsOverlayScreen);
	std::weak_ptr<VxStartHostingButton> weakSelf = std::static_pointer_cast<VxStartHostingButton>(shared_from_this());
	optionsOverlayScreen = openOptionsPopover(
	    lockedScreen, createOptionsPopoverForm(),
	    [](WIDGET *psWidget)
	    {
		    const int screenWidth = pie_GetRenderWidth(), screenHeight = pie_GetRenderHeight();
		    // Keeps the size chosen in createOptionsPopoverForm() and only centres it again: 400
		    // by 350 on a 1280 by 720 screen lands at 440, 185.
		    psWidget->setGeometry((screenWidth - psWidget->width()) / 2, (screenHeight - psWidget->height()) / 2,
		                          psWidget->width(), psWidget->height());
	    },
	    [weakSelf]
	    {
		    // The screen is already unregistered when this runs, so it is enough to let go of the
		    // pointer.
		    if (auto self = weakSelf.lock())
			    self->optionsOverlayScreen.reset();
	    });
}

std::shared_ptr<WIDGET> VxStartHostingButton::createOptionsPopoverForm()
{
	std::weak_ptr<VxStartHostingButton> weakSelf = std::static_pointer_cast<VxStartHostingButton>(shared_from_this());
	auto form = HostingAdvancedOptionsForm::make(std::static_pointer_cast<VxStartHostingButton>(shared_from_this()),
	                                             [weakSelf]
	                                             {
		                                             auto self = weakSelf.lock();
		                                             // The form calls this from a deferred task, so a
		                                             // click outside or Escape may have closed the
		                                             // popover first; the pointer is then empty and there
		                                             // is nothing left to do.
		                                             if (!self || !self->optionsOverlayScreen)
			                                             return;
		                                             // Unregistering needs the pointer, so it comes
		                                             // before the reset that drops this button's hold on
		                                             // the overlay.
		                                             widgUnregisterOverlayScreen(self->optionsOverlayScreen);
		                                             self->optionsOverlayScreen.reset();
	                                             });
	// Set twice on purpose: the first call lays the contents out at the final width, and only then
	// is the ideal height asked for. An ideal height of 220 is kept, while 500 is cut to 350.
	form->setGeometry(0, 0, kPopoverWidth, kPopoverMaxHeight);
	form->setGeometry(0, 0, kPopoverWidth, std::min(form->idealHeight(), kPopoverMaxHeight));
	return form;
}

std::shared_ptr<HostingAdvancedOptionsForm>
HostingAdvancedOptionsForm::make(const std::shared_ptr<VxStartHostingButton> &parent,
                                 const std::function<void()> &onCloseFunc)
{
	struct Enabler : HostingAdvancedOptionsForm
	{
	};
	std::shared_ptr<HostingAdvancedOptionsForm> form = std::make_shared<Enabler>();
	// Building the options calls shared_from_this(), so this cannot move into a constructor, where
	// no shared pointer owns the form yet.
	form->initialize(parent, onCloseFunc);
	return form;
}

void HostingAdvancedOptionsForm::initialize(const std::shared_ptr<VxStartHostingButton> &parent,
                                            const std::function<void()> &onCloseFunc)
{
	// Must come before makeHostOptionsForm(), which copies weakTitleUI into its callbacks; set
	// later, those copies would stay empty and the options would find no lobby.
	if (parent)
		weakTitleUI = parent->titleUI();
	formTitle = std::make_shared<W_LABEL>();
	formTitle->fontID = font_regular_bold;
	formTitle->fontColour = pal_Colours[17];
	formTitle->setString(_("Advanced Hosting Options:"));
	formTitle->setCanTruncate(true);
	formTitle->setTransparentToMouse(true);
	formTitle->setGeometry(outerPaddingX, outerPaddingY, formTitle->getMaxLineWidth(),
	                       iV_FontLineHeight(font_regular_bold));
	attach(formTitle);

	closeButton = VxFrontendImageButton::make(std::nullopt);
	closeButton->setString(_("Close"));
	closeButton->addOnClickHandler(
	    [onCloseFunc](W_BUTTON &)
	    {
		    // Closing releases the overlay that holds this form and its Close button, so it is
		    // deferred rather than done inside the button's own click handler. The callback is
		    // copied into the task and does not depend on the form still existing.
		    widgDeferTask(
		        [onCloseFunc]
		        {
			        if (onCloseFunc)
				        onCloseFunc();
		        });
	    });
	closeButton->setPadding(7, closeButtonPaddingY);
	attach(closeButton);

	optionsForm = makeHostOptionsForm();
	attach(optionsForm);
}

// A false result tells the dropdown's caller that the value was not taken, which happens when the
// lobby is gone; the flag is then left as it was.
bool HostingAdvancedOptionsForm::setSpectatorHost(bool value)
{
	auto lobby = weakTitleUI.lock();
	ASSERT_OR_RETURN(false, lobby != nullptr, "No parent multi options title ui?");
	setOption_SpectatorHost(value);
	return true;
}

bool HostingAdvancedOptionsForm::setBlindMode(BLIND_MODE value)
{
	auto lobby = weakTitleUI.lock();
	ASSERT_OR_RETURN(false, lobby != nullptr, "No parent multi options title ui?");
	// Turning blind mode off is accepted in either role, whereas the other modes need a spectator
	// host. A refused value leaves game.blindMode untouched.
	ASSERT_OR_RETURN(false, value == BLIND_MODE_NONE || getOption_SpectatorHost(),
	                 "Blind modes are only available when host is a spectator");
	game.blindMode = value;
	return true;
}

std::shared_ptr<OptionsForm> HostingAdvancedOptionsForm::makeHostOptionsForm()
{
	auto form = OptionsForm::make();
	// The callbacks below are stored in the options form, which this form owns, so they hold the
	// lobby and this form weakly to avoid keeping them alive in a cycle.
	std::weak_ptr<VxMultiplayerOptionsTitleUI> titleUI = weakTitleUI;
	std::weak_ptr<HostingAdvancedOptionsForm> weakSelf =
	    std::static_pointer_cast<HostingAdvancedOptionsForm>(shared_from_this());
	// Shared by both dropdowns. If the lobby is gone it answers false, which reads as a player
	// host.
	const auto spectatorHost = [titleUI]
	{
		auto lobby = titleUI.lock();
		ASSERT_OR_RETURN(false, lobby != nullptr, "No parent multi options title ui?");
		return getOption_SpectatorHost();
	};

	form->addOptionInternal(OptionInfo("mp.hostRole", N_("Host Role"), ""),
	                        OptionsDropdown<bool>::make(
	                            [spectatorHost]
	                            {
		                            OptionChoices<bool> result;
		                            result.choices = {
		                                {_("Player Host"), _("Host is a player in the game (the default)."), false},
		                                {_("Spectator Host"), _("Host is a spectator in the game."), true}};
		                            // Index 0 is the false entry and index 1 the true one, so
		                            // reordering the choices means changing this line too.
		                            result.currentIdx = spectatorHost() ? 1 : 0;
		                            return result;
	                            },
	                            [weakSelf](const bool &value)
	                            {
		                            auto self = weakSelf.lock();
		                            ASSERT_OR_RETURN(false, self != nullptr, "No parent?");
		                            return self->setSpectatorHost(value);
	                            },
	                            false, 5),
	                        false, 0);

	form->addOptionInternal(
	    OptionInfo("mp.blindMode", N_("Blind Mode"),
	               N_("Whether and when players are blinded to other players' identities."))
	        .addAvailabilityCondition(
	            [titleUI](const OptionInfo &) -> OptionInfo::AvailabilityResult
	            {
		            auto lobby = titleUI.lock();
		            // The extra parentheses keep the macro from splitting the braced value at its
		            // comma.
		            ASSERT_OR_RETURN((OptionInfo::AvailabilityResult{false, ""}), lobby != nullptr,
		                             "No parent multi options title ui?");
		            // Pairs the condition with the text that explains it. The role is read at each
		            // evaluation, so the answer follows a change made in the dropdown above.
		            return {getOption_SpectatorHost(),
		                    _("Blind modes are only available when host is a Spectator Host.")};
	            }),
	    OptionsDropdown<BLIND_MODE>::make(
	        [spectatorHost]
	        {
		        // The two blind entries carry a flag that is set while the host is a player,
		        // matching the rule setBlindMode() enforces; "None" carries no such flag.
		        const bool blindAllowed = spectatorHost();
		        OptionChoices<BLIND_MODE> result;
		        result.choices = {
		            {_("None"), _("Players' identities are visible, in lobby and in game (the default)."),
		             BLIND_MODE_NONE},
		            {_("Blind Lobby"),
		             _("Players' identities are hidden from everyone (except the spectator host) until the game "
		               "starts."),
		             BLIND_LOBBY, !blindAllowed},
		            {_("Blind Game"),
		             _("Players' identities are hidden from everyone (except the spectator host) until the game ends."),
		             BLIND_GAME, !blindAllowed}};
		        // A stored mode of 2 shows as "Blind Lobby" and 4 as "Blind Game". Building the
		        // list leaves the stored mode alone; only a choice made by the user overwrites it.
		        result.currentIdx = blindModeChoiceIndex(game.blindMode);
		        return result;
	        },
	        [weakSelf](const BLIND_MODE &value)
	        {
		        auto self = weakSelf.lock();
		        ASSERT_OR_RETURN(false, self != nullptr, "No parent?");
		        return self->setBlindMode(value);
	        },
	        true, 5),
	    false, 0);
	return form;
}

void HostingAdvancedOptionsForm::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y();
	displayOptionsPopoverFace(x0, y0, x0 + width(), y0 + height());
}

void HostingAdvancedOptionsForm::geometryChanged()
{
	const int w = width(), h = height();
	// Sizes too small to hold anything are skipped, and the children keep their previous places.
	if (w < 2 || h < 2)
		return;
	const int cw = closeButton->idealWidth(), ch = closeButton->idealHeight();
	// Raised by its own vertical padding, so that the caption inside it, rather than the button's
	// edge, starts at the outer padding like the title.
	closeButton->setGeometry(w - outerPaddingX - cw, outerPaddingY - closeButtonPaddingY, cw, ch);
	const int header = std::max(formTitle->height(), closeButton->height() - closeButtonPaddingY);
	const int room = h - 2 * outerPaddingY - titleSpacing - header;
	const int left = outerPaddingX + optionsFormIndent;
	const int top = outerPaddingY + std::max(formTitle->idealHeight(), closeButton->idealHeight()) + titleSpacing;
	// The options take their ideal height or the room left under the header, whichever is less,
	// and both sides are held at zero or above when the form is smaller than its paddings.
	optionsForm->setGeometry(left, top, std::max(0, w - outerPaddingX - left),
	                         std::max(0, std::min(optionsForm->idealHeight(), room)));
}

// Counts the options' width and the indent but not the title or the Close button, so those two do
// not widen the form.
int32_t HostingAdvancedOptionsForm::idealWidth()
{
	return 2 * outerPaddingX + optionsFormIndent + optionsForm->idealWidth();
}

// Adds up the paddings, spacing, header and options from ideal sizes alone, so it does not depend
// on the form's current height. A new row in geometryChanged() has to be added here as well, or
// createOptionsPopoverForm() will make the popover too short.
int32_t HostingAdvancedOptionsForm::idealHeight()
{
	return 2 * outerPaddingY + titleSpacing + optionsForm->idealHeight() +
	       std::max(formTitle->idealHeight(), closeButton->idealHeight() - closeButtonPaddingY);
}
