// The lobby player list's tabs: seat counts recounted every frame from the slot table, a click switching the list
// between players and spectators.
#include "src/titleui/widgets/playerboxtabs.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "src/data/init.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/titleui/widgets/lobbyhostoptions.h"
#include "src/titleui/widgets/optionspopover.h"

#include <array>
#include <string>

namespace
{
constexpr uint16_t kAllReadyImage = 100;
constexpr uint16_t kNotAllReadyImage = 99;

// The global is read anew on each call and may be null, so callers test the result before they use
// it.
const IMAGEFILE *tabsImageSheet()
{
	return static_cast<const IMAGEFILE *>(frontEndImages);
}

// Icons are drawn at half their pixel size, so an image 33 pixels wide takes 16. A missing sheet
// or an index past its end gives 0, which lets the layout go on without the icon.
int halfImageWidth(uint16_t image)
{
	return tabsImageSheet() && image < tabsImageSheet()->imageDefs.size()
	           ? int(iV_GetImageWidth(tabsImageSheet(), image)) / 2
	           : 0;
}
} // namespace

// The two labels are not attached as children: geometryChanged() places them and display() draws
// them by hand. The tip is built last because it reads the title's text.
std::shared_ptr<VxPlayerBoxTabButton> VxPlayerBoxTabButton::make(const std::string &title)
{
	auto button = std::make_shared<VxPlayerBoxTabButton>();
	button->titleLabel = std::make_shared<W_LABEL>();
	button->titleLabel->fontID = font_regular;
	button->titleLabel->fontColour = pal_Colours[16];
	button->titleLabel->setString(VxString::fromUtf8(title));
	// The height set here is the one geometryChanged() reads back to centre the title; only the
	// width is fitted to the tab later.
	button->titleLabel->setGeometry(0, 0, button->titleLabel->getMaxLineWidth(), button->titleLabel->idealHeight());
	button->titleLabel->setCanTruncate(true);
	button->countLabel = std::make_shared<W_LABEL>();
	button->countLabel->fontID = font_small;
	button->countLabel->fontColour = pal_Colours[16];
	button->refreshTip();
	return button;
}

// Called on every refresh, so the string and the layout are rebuilt only when a number has
// changed. Both counts start at zero, which means that a first call with 0 and 0 returns early and
// leaves the count label blank.
void VxPlayerBoxTabButton::setSlotCounts(uint8_t joined, uint8_t total)
{
	if (joined == joinedCount && total == totalCount)
		return;
	joinedCount = joined;
	totalCount = total;
	countLabel->setString(VxString::fromUtf8(std::to_string(joined) + " / " + std::to_string(total)));
	// A longer count text takes room from the title, as when "9 / 10" becomes "10 / 10", so both
	// labels are placed again.
	geometryChanged();
	refreshTip();
}

// Ready seats are measured against the joined ones, not against all seats: with 8 seats, 3 joined
// and 2 ready, the tip's second line reads "Joined: 3/8 - Ready: 2/3".
void VxPlayerBoxTabButton::refreshTip()
{
	setTip(titleLabel->getString().toStdString() + "\n" + _("Joined:") + " " + std::to_string(joinedCount) + "/" +
	       std::to_string(totalCount) + " - " + _("Ready:") + " " + std::to_string(readyCount) + "/" +
	       std::to_string(joinedCount));
}

// Works from the right edge inwards: the count gets its full width first and the title is cut to
// what remains. With a width of 200, a count 40 wide and a halved icon of 16, the count starts at
// 200 - 40 - 6 = 154, the title at 10 + 1 + 16 = 27, and the title is 154 - 5 - 27 = 122 wide.
void VxPlayerBoxTabButton::geometryChanged()
{
	const int w = width(), h = height();
	const int lw = countLabel->getMaxLineWidth(), lh = countLabel->idealHeight();
	const int countLeft = w - lw - (borderWidth + outerPaddingRight + innerPadding);
	countLabel->setGeometry(countLeft, (h - lh) / 2, lw, lh);
	// The icon's room is kept even while no icon is drawn, so the title does not jump sideways
	// when the first player joins.
	const int titleLeft = 2 * innerPadding + borderWidth + halfImageWidth(kAllReadyImage);
	const int th = titleLabel->height();
	titleLabel->setGeometry(titleLeft, (h - th) / 2, std::max(0, countLeft - innerPadding - titleLeft), th);
}

void VxPlayerBoxTabButton::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	const PIELIGHT face = selected ? pal_Colours[11] : pal_Colours[10];
	// The frame is the outer box left showing around an inner box one pixel smaller on each side.
	// Without a highlight both have the same colour and no frame is seen.
	pie_FillBoxOpaque(x0, y0, x1, y1, isHighlighted() ? pal_RGBA(255, 255, 255, 255) : face);
	pie_FillBoxOpaque(x0 + 1, y0 + 1, x1 - 1, y1 - 1, face);
	const bool down = (getState() & WBUT_DOWN_MASK) != 0;
	// A dark veil marks the tab that is not selected. Hovering lifts it and pressing brings it
	// back, while the selected tab is never veiled.
	if (!selected && (!isHighlighted() || down))
		pie_FillRectColour(x0 + 1, y0 + 1, x1 - 1, y1 - 1, pal_RGBA(0, 0, 0, 0x50));
	// With nobody joined, ready and joined would both be 0 and compare equal, so an empty tab
	// would show the all-ready mark without this test.
	if (totalCount != 0 && joinedCount != 0 && tabsImageSheet() != nullptr)
	{
		const uint16_t image = readyCount == joinedCount ? kAllReadyImage : kNotAllReadyImage;
		if (image < tabsImageSheet()->imageDefs.size())
		{
			const int iw = int(iV_GetImageWidth(tabsImageSheet(), image)) / 2;
			const int ih = int(iV_GetImageHeight(tabsImageSheet(), image)) / 2;
			iV_DrawAtlasImageTinted(tabsImageSheet(), image, x0 + borderWidth + innerPadding, y0 + (height() - ih) / 2,
			                        pal_RGBA(255, 255, 255, 255), pie_ScreenOrthoMatrix(),
			                        glm::vec2(float(iw), float(ih)));
		}
	}
	// The labels' positions are relative to the tab, so its top left corner is passed as their
	// offset.
	titleLabel->display(x0, y0);
	countLabel->display(x0, y0);
}

std::shared_ptr<VxPlayerBoxOptionsButton> VxPlayerBoxOptionsButton::make()
{
	auto button = std::make_shared<VxPlayerBoxOptionsButton>();
	button->label = std::make_shared<W_LABEL>();
	button->label->fontID = font_regular;
	button->label->fontColour = pal_Colours[16];
	button->label->setTextAlignment(WLAB_ALIGNCENTRE);
	button->label->setString("\u2699");
	// The layout function is stored in the label, which the button owns; a strong pointer to the
	// button would form a cycle and neither would be freed.
	std::weak_ptr<VxPlayerBoxOptionsButton> weak = button;
	button->label->setCalcLayout(
	    [weak](WIDGET *psWidget)
	    {
		    auto parent = weak.lock();
		    ASSERT_OR_RETURN(, parent != nullptr, "Parent is null");
		    psWidget->setGeometry(0, 0, parent->width(), parent->height());
	    });
	return button;
}

// Runs the label's layout function by hand, which stretches it over the whole button so that the
// centred text stays in the middle after a resize.
void VxPlayerBoxOptionsButton::geometryChanged()
{
	label->callCalcLayout();
}

void VxPlayerBoxOptionsButton::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	const bool down = (getState() & WBUT_DOWN_MASK) != 0;
	pie_FillBoxOpaque(x0, y0, x1, y1, isHighlighted() || down ? pal_RGBA(255, 255, 255, 255) : pal_Colours[10]);
	pie_FillBoxOpaque(x0 + 1, y0 + 1, x1 - 1, y1 - 1, pal_Colours[10]);
	// The face is bright only while hovered and not pressed; the frame above turns white in both
	// states.
	if (!isHighlighted() || down)
		pie_FillRectColour(x0 + 1, y0 + 1, x1 - 1, y1 - 1, pal_RGBA(0, 0, 0, 0x50));
	label->display(x0, y0);
}

std::shared_ptr<VxPlayerBoxTabs> VxPlayerBoxTabs::make(bool withOptionsButton,
                                                       const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI)
{
	auto tabs = std::make_shared<VxPlayerBoxTabs>();
	tabs->weakTitleUI = titleUI;
	std::weak_ptr<VxPlayerBoxTabs> weakSelf = tabs;
	// The order must follow the values of PlayerDisplayView, because refreshData() compares a
	// tab's index with the view's number and writes the player counts to tab 0 and the spectator
	// counts to tab 1. N_ only marks the titles for translation; _() looks them up in the loop.
	const std::pair<const char *, PlayerDisplayView> views[] = {{N_("Players"), PlayerDisplayView::Players},
	                                                            {N_("Spectators"), PlayerDisplayView::Spectators}};
	for (const auto &[title, view] : views)
	{
		auto tab = VxPlayerBoxTabButton::make(_(title));
		tab->selected = view == PlayerDisplayView::Players;
		tab->addOnClickHandler(
		    [weakSelf, view = view](W_BUTTON &)
		    {
			    // The switch is put off until after the click handler, and the tabs are held
			    // weakly because they may have been destroyed in between.
			    widgDeferTask(
			        [weakSelf, view]
			        {
				        auto self = weakSelf.lock();
				        ASSERT_OR_RETURN(, self != nullptr, "Self is null?");
				        self->setDisplayView(view);
			        });
		    });
		tabs->tabButtons.push_back(tab);
		tabs->attach(tab);
	}
	if (withOptionsButton)
	{
		tabs->optionsButton = VxPlayerBoxOptionsButton::make();
		tabs->optionsButton->setTip(_("Host Options"));
		tabs->optionsButton->addOnClickHandler(
		    [](W_BUTTON &button)
		    {
			    // The tabs are found through the button's parent, so the handler stored in the
			    // button needs no pointer of its own to them.
			    auto parent = std::dynamic_pointer_cast<VxPlayerBoxTabs>(button.parent());
			    ASSERT_OR_RETURN(, parent != nullptr, "No parent");
			    parent->displayOptionsOverlay(button.shared_from_this());
		    });
		tabs->attach(tabs->optionsButton);
	}
	tabs->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    auto *self = dynamic_cast<VxPlayerBoxTabs *>(psWidget);
		    ASSERT_OR_RETURN(, self != nullptr, "Wrong type of psWidget??");
		    self->recalculateTabLayout();
	    });
	// Fills in counts and tips at once, so the tabs are right before the first run().
	tabs->refreshData();
	return tabs;
}

// The overlay is registered apart from the tabs' own widget tree, so it has to be taken down here
// if the tabs go while the popover is open.
VxPlayerBoxTabs::~VxPlayerBoxTabs()
{
	if (optionsOverlayScreen)
		widgUnregisterOverlayScreen(optionsOverlayScreen);
}

void VxPlayerBoxTabs::displayOptionsOverlay(const std::shared_ptr<WIDGET> &)
{
	auto ownScreen = screenPointer();
	ASSERT(ownScreen != nullptr, "The VxPlayerBoxTabs does not have an associated screen pointer?");
	std::weak_ptr<VxPlayerBoxTabs> weakSelf = std::static_pointer_cast<VxPlayerBoxTabs>(shared_from_this());
	optionsOverlayScreen = openOptionsPopover(
	    ownScreen, createOptionsPopoverForm(),
	    [](WIDGET *psWidget)
	    {
		    const int screenWidth = pie_GetRenderWidth(), screenHeight = pie_GetRenderHeight();
		    // At least 400 wide, but with a margin of 20 pixels on each side taking precedence. On
		    // a 1920 by 1080 screen a form wanting 300 by 1200 gets 400 by 1040 at 760, 20; on a
		    // screen 420 wide the width drops to 380.
		    const int w = std::min(screenWidth - 40, std::max(psWidget->idealWidth(), 400));
		    const int h = std::min(screenHeight - 40, psWidget->idealHeight());
		    psWidget->setGeometry(int(unsigned(screenWidth - w) / 2), int(unsigned(screenHeight - h) / 2), w, h);
	    },
	    [weakSelf]
	    {
		    // Only the pointer is dropped here, since openOptionsPopover() has already
		    // unregistered the screen when it runs this callback.
		    if (auto self = weakSelf.lock())
			    self->optionsOverlayScreen.reset();
	    });
}

std::shared_ptr<LobbyHostOptionsForm> VxPlayerBoxTabs::createOptionsPopoverForm()
{
	std::weak_ptr<VxPlayerBoxTabs> weakSelf = std::static_pointer_cast<VxPlayerBoxTabs>(shared_from_this());
	auto form = LobbyHostOptionsForm::make(weakTitleUI,
	                                       [weakSelf]
	                                       {
		                                       auto self = weakSelf.lock();
		                                       // The popover may already have been closed by a
		                                       // click outside or Escape, which clears the pointer;
		                                       // a later close request from the form then does
		                                       // nothing.
		                                       if (!self || !self->optionsOverlayScreen)
			                                       return;
		                                       widgUnregisterOverlayScreen(self->optionsOverlayScreen);
		                                       self->optionsOverlayScreen.reset();
	                                       });
	form->setGeometry(0, 0, form->idealWidth(), form->idealHeight());
	return form;
}

void VxPlayerBoxTabs::setDisplayView(PlayerDisplayView view)
{
	// Stored before the lobby is told to update, and kept even when the lobby is gone and the
	// update is skipped.
	displayView = view;
	auto lobby = weakTitleUI.lock();
	ASSERT_OR_RETURN(, lobby != nullptr, "No parent title UI");
	lobby->updatePlayers();
}

// Sorts each slot into a closed seat, a spectator seat or a player seat and counts seats, joined
// and ready. Four player slots holding a ready human, an unready human, a bot and nobody give 4
// seats, 3 joined and 2 ready.
void VxPlayerBoxTabs::refreshData()
{
	for (size_t i = 0; i < tabButtons.size(); ++i)
		tabButtons[i]->selected = i == size_t(displayView);
	uint8_t playersTotal = 0, playersJoined = 0, playersReady = 0;
	uint8_t spectatorsTotal = 0, spectatorsJoined = 0, spectatorsReady = 0;
	for (unsigned i = 0; i < MAX_CONNECTED_PLAYERS && i < NetPlay.players.size(); ++i)
	{
		const PLAYER &slot = NetPlay.players[i];
		// Hosting seats the host without clearing the closed mark a settings file or challenge may have given its
		// slot, so a closed slot can be held: a human in it is seated and counts, or the host would be missing.
		const int8_t ai = slot.allocated && slot.ai == AI_CLOSED ? AI_OPEN : slot.ai;
		if (ai == AI_CLOSED)
			continue;
		if (isSpectatorOnlySlot(i))
		{
			// A slot reserved for spectators is counted only if it is also flagged as spectator
			// and open; it never falls through to the player counts.
			if (!slot.isSpectator || ai != AI_OPEN)
				continue;
			++spectatorsTotal;
			if (slot.allocated)
			{
				++spectatorsJoined;
				spectatorsReady += slot.ready ? 1 : 0;
			}
			continue;
		}
		++playersTotal;
		// An open slot is a human's seat. Unoccupied, it adds to the total alone.
		if (ai == AI_OPEN)
		{
			if (slot.allocated)
			{
				++playersJoined;
				playersReady += slot.ready ? 1 : 0;
			}
			continue;
		}
		// What is neither closed nor open is a bot, which takes its seat and is ready from the
		// start, so that bots do not hold back the all-ready mark.
		ASSERT(!slot.allocated, "Expecting AI bots to not be flagged as allocated?");
		++playersJoined;
		++playersReady;
	}
	const std::pair<VxPlayerBoxTabButton *, std::array<uint8_t, 3>> counts[] = {
	    {tabButtons[0].get(), {playersJoined, playersTotal, playersReady}},
	    {tabButtons[1].get(), {spectatorsJoined, spectatorsTotal, spectatorsReady}}};
	for (const auto &[tab, c] : counts)
	{
		// setSlotCounts() may rebuild the tip with the previous ready count, so the tip is built
		// again once readyCount is stored.
		tab->setSlotCounts(c[0], c[1]);
		tab->readyCount = c[2];
		tab->refreshTip();
	}
}

// The options button is a square at the right end and the tabs share the rest equally. At 430 by
// 30 with the button, 400 remain and each of two tabs gets 200; a remainder from the division
// stays empty at the right of the tabs.
void VxPlayerBoxTabs::recalculateTabLayout()
{
	const int w = width(), h = height();
	int room = w;
	if (optionsButton)
	{
		optionsButton->setGeometry(w - h, 0, h, h);
		room = w - h;
	}
	const int each = tabButtons.empty() ? 0 : room / int(tabButtons.size());
	int left = 0;
	for (const auto &tab : tabButtons)
	{
		tab->setGeometry(left, 0, each, h);
		left += each;
	}
}

void VxPlayerBoxTabs::run(W_CONTEXT *)
{
	refreshData();
}

void VxPlayerBoxTabs::geometryChanged()
{
	recalculateTabLayout();
}
