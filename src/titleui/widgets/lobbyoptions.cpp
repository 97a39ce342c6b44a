// The lobby's game options panel: status bar, game name, map, the five option rows with their preference marks and
// counts, and the structure-limit rows.
#include "src/titleui/widgets/lobbyoptions.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/editbox.h"
#include "lib/widget/popover.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "lib/widget/wrappers.h"
#include "src/comms/console.h"
#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/hci/multibutton.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/limits.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/optionprefs.h"
#include "src/multiplay/roommessages.h"
#include "src/save/saveload.h"
#include "src/save/savename.h"
#include "src/screens/loadsavedialog.h"
#include "src/screens/lobbyscreen/limitscreen.h"
#include "src/screens/lobbyscreen/lobbymappreview.h"
#include "src/screens/screensize.h"
#include "src/titleui/widgets/frontendimagebutton.h"
#include "src/titleui/widgets/lobbypasswordpopover.h"
#include "src/titleui/widgets/optionsform.h"

#include <algorithm>
#include <cstring>

namespace
{
// This is the local role, not the network one: it is also true in an offline skirmish or
// challenge. Code that sends something to other players tests NetPlay.isHost as well.
bool hostOrSingle()
{
	return ingame.side == InGameSide::HOST_OR_SINGLEPLAYER;
}

void displayPlainRowBackground(WIDGET *widget, int xOffset, int yOffset)
{
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	pie_FillBoxOpaque(x, y, x + widget->width(), y + widget->height(), pal_Colours[10]);
}

void displayHeaderRowBackground(WIDGET *widget, int xOffset, int yOffset)
{
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	pie_FillRectColour(x, y, x + widget->width(), y + widget->height(), pal_RGBA(14, 12, 55, 255));
}

// Draws a frame while the box is being edited, a thin outline while the mouse is over it and
// nothing otherwise, so at rest the name looks like a plain label. The cast needs the function to
// be installed on a W_EDITBOX, as addGameNameRow does.
void displayGameNameBox(WIDGET *widget, int xOffset, int yOffset)
{
	auto *box = static_cast<W_EDITBOX *>(widget);
	const int x = xOffset + box->x(), y = yOffset + box->y();
	if (box->isEditing())
		drawFramedBox(x, y, box->width(), box->height());
	else if ((box->editState() & WEDB_HOVER) != 0)
		{
		const int x1 = x + box->width(), y1 = y + box->height();
		iV_Lines({{x, y, x1, y}, {x1, y, x1, y1}, {x1, y1, x, y1}, {x, y1, x, y}}, pal_Colours[63]);
	}
}

// Gives the small row buttons one size: a 16 pixel image in a 24 by 24 button, the same height as
// the game name box.
std::shared_ptr<VxFrontendImageButton> makeRowImageButton(uint16_t image)
{
	auto button = VxFrontendImageButton::make(image);
	button->setBorderDrawMode(VxFrontendImageButton::BorderDrawMode::ImageOnlyWhenActive);
	button->setPadding(0, 0);
	button->setImageDimensions(16);
	button->setGeometry(0, 0, 24, 24);
	return button;
}

std::shared_ptr<VxFrontendImageButton> makeHeaderLabel(const char *text)
{
	auto label = VxFrontendImageButton::make(243);
	label->setImageDimensions(12);
	label->setString(text);
	label->setPadding(4, 0);
	label->setImageHorizontalOffset(-10);
	label->setBorderDrawMode(VxFrontendImageButton::BorderDrawMode::None);
	// The label is built from a button class to get an image beside the text, so it is made
	// transparent to the mouse and does not react like a button.
	label->setTransparentToMouse(true);
	label->setCustomTextColors(pal_Colours[60], pal_Colours[60]);
	PIELIGHT imageColour = pal_Colours[17];
	// Halves the opacity of the image but not of the text; an alpha of 255 becomes 127.
	imageColour.a = uint8_t(imageColour.a / 2);
	label->setCustomImageColor(imageColour);
	return label;
}

// Starts editing the box as a click at its top-right corner would: the cursor after the text.
void startEditingAtEnd(W_EDITBOX &box)
{
	W_CONTEXT context;
	// The click is given in the coordinates of the box's parent, so the offsets are the parent's
	// screen position. A box at x 10 inside a parent at 290 has an absolute x of 300, giving an
	// offset of 290 and, with a width of 150, a click at 160.
	context.xOffset = box.absolutePosX() - box.x();
	context.yOffset = box.absolutePosY() - box.y();
	context.mx = box.x() + box.width();
	context.my = box.y();
	box.simulateClick(&context, true);
}

// Returns a null image when the sheet is not loaded or the id is past its end. Callers test isNull
// or pass the result on, so a missing image does not lead to an out-of-range read.
AtlasImage frontendImage(uint16_t id)
{
	const auto *sheet = static_cast<const IMAGEFILE *>(frontEndImages);
	if (sheet == nullptr || id >= sheet->imageDefs.size())
		return AtlasImage();
	return AtlasImage{sheet, id};
}

// The five option rows: their labels, the locked flag that stops the host changing them, and their values.
struct OptionValue
{
	// The number is what the game record stores and also the button's key in its row. The tip is
	// kept untranslated and goes through gettext when the button is made.
	int value;
	uint16_t image, pressed;
	const char *tip;
};
struct LobbyOptionRow
{
	const char *label;
	bool LockedOptions::*locked; // null: never locked
	std::vector<OptionValue> values;
};
// Built once, on the first call. The values are listed in the order the buttons are added, which
// is not always numeric: alliances run 0, 1, 3, 2.
const std::vector<LobbyOptionRow> &optionRows()
{
	static const std::vector<LobbyOptionRow> rows = {
	    {N_("Scavengers"),
	     &LockedOptions::scavengers,
	     {{2, 224, 225, N_("Ultimate Scavengers")}, {1, 192, 194, N_("Scavengers")}, {0, 193, 195, N_("No Scavengers")}}},
	    {N_("Alliances"),
	     &LockedOptions::alliances,
	     {{0, 42, 45, N_("No Alliances")},
	      {1, 44, 47, N_("Allow Alliances")},
	      {3, 216, 217, N_("Locked Teams, No Shared Research")},
	      {2, 127, 126, N_("Locked Teams")}}},
	    {N_("Power"),
	     &LockedOptions::power,
	     {{0, 61, 39, N_("Low Power Levels")}, {1, 37, 40, N_("Medium Power Levels")}, {2, 38, 41, N_("High Power Levels")}}},
	    {N_("Base"),
	     &LockedOptions::bases,
	     {{0, 74, 77, N_("Start with No Bases")},
	      {1, 75, 78, N_("Start with Bases")},
	      {2, 76, 79, N_("Start with Advanced Bases")}}},
	    {N_("Tech"),
	     nullptr,
	     {{1, 68, 71, N_("Technology Level 1")},
	      {2, 69, 72, N_("Technology Level 2")},
	      {3, 70, 73, N_("Technology Level 3")},
	      {4, 96, 97, N_("Technology Level 4")}}},
	};
	return rows;
}
// These are indexes into optionRows(), so the two lists must keep the same order; a row inserted
// in one alone would pair labels with the wrong game fields.
enum OptionRowIndex
{
	ROW_SCAVENGERS = 0,
	ROW_ALLIANCES,
	ROW_POWER,
	ROW_BASE,
	ROW_TECH,
};

bool rowLocked(int row)
{
	const auto member = optionRows()[size_t(row)].locked;
	// The null test comes first because the tech row has no lock member, and reading through a
	// null member pointer is undefined.
	return member != nullptr && currentLockedOptions().*member;
}

// The game field each row sets.
uint32_t gameOption(int row)
{
	switch (row)
	{
	case ROW_SCAVENGERS: return game.scavengers;
	case ROW_ALLIANCES: return game.alliance;
	case ROW_POWER: return game.power;
	case ROW_BASE: return game.base;
	default: return game.techLevel;
	}
}

// The counterpart of gameOption; both switches must name the same field for a row, since the
// choose handler compares with one and stores with the other. Values are narrowed to the field's
// type, which the small numbers in optionRows() fit.
void setGameOption(int row, int value)
{
	switch (row)
	{
	case ROW_SCAVENGERS: game.scavengers = uint8_t(value); break;
	case ROW_ALLIANCES: game.alliance = uint8_t(value); break;
	case ROW_POWER: game.power = uint8_t(value); break;
	case ROW_BASE: game.base = uint8_t(value); break;
	default: game.techLevel = uint32_t(value); break;
	}
}

struct LimitIcon
{
	uint16_t image;
	const char *tip;
};
// The position in this table is the bit number in ingame.flags. Flags of 33, that is bits 0 and 5,
// give the tank icon and the structure limit icon.
const LimitIcon kLimitIcons[] = {
    {203, N_("Tanks disabled!!")},           {202, N_("Cyborgs disabled.")},
    {201, N_("VTOLs disabled.")},            {204, N_("Satellite Uplink disabled.")},
    {205, N_("Laser Satellite disabled.")}, {184, N_("Structure Limits Enforced.")},
};
} // namespace

// Appends the player count to the map name: a map for eight players ends in " (8P)".
std::string lobbyMapText()
{
	return mapNameWithoutTechlevel(game.map) + " (" + std::to_string(unsigned(game.maxPlayers)) + "P)";
}

// ---- option rows and buttons ----

void LobbyMultiOptionsChoiceWidget::stateChanged()
{
	for (const auto &[button, value] : buttons)
	{
		const bool current = value == currentValue_;
		// The lock on the current value wins over the disabled state, so in a disabled row the
		// chosen button can still show as locked. Every button's state is overwritten here, so a
		// state set on a single button is lost and has to be set again afterwards.
		button->setState(current && lockCurrent ? unsigned(WBUT_LOCK) : disabled ? unsigned(WBUT_DISABLED) : 0u);
		// The selected look is kept apart from the button state, so the current value stays
		// visible when the button is disabled or not locked. Buttons of another class are left
		// alone.
		if (auto *option = dynamic_cast<VxLobbyMultiOptionButton *>(button.get()))
			option->isSelected = current;
	}
}

void VxLobbyMultiOptionButton::setVoteTotal(int total)
{
	voteTotal = total;
	// A total of zero gives an empty text rather than "0", and display skips the count altogether
	// in that case.
	voteTotalText = VxCachedText(total > 0 ? VxString::fromUtf8(std::to_string(total)) : VxString(), font_regular, 100);
}

// Draws in layers: the images, a shade for unavailable buttons, the vote count at the lower right
// and the star mark at the lower left. Later layers cover earlier ones.
void VxLobbyMultiOptionButton::display(int xOffset, int yOffset)
{
	const int left = xOffset + x(), top = yOffset + y(), right = left + width(), bottom = top + height();
	const unsigned buttonState = getState();
	const bool pressedLook = (buttonState & (WBUT_DOWN_MASK)) != 0 || isSelected;
	// drawUnavailable changes the look without touching the state, so a client's buttons appear
	// unavailable and can still be clicked to mark a preference.
	const bool unavailableLook = (buttonState & WBUT_DISABLED) != 0 || drawUnavailable == 1;
	const glm::mat4 matrix = pie_ScreenOrthoMatrix();
	const auto draw = [&](const AtlasImage &image)
	{
		if (!image.isNull())
			iV_DrawAtlasImage(image.images, image.id, left, top, matrix, nullptr, 255);
	};
	if (!images.normal.isNull())
	{
		draw(images.normal);
		if (pressedLook)
			draw(images.down);
		if (unavailableLook)
			draw(images.disabled);
		if (isHighlighted())
			draw(images.highlighted);
	}
	// Buttons made by addMultiOptButtonT have no disabled image, so the dimming is drawn as a
	// translucent box instead.
	if (unavailableLook && !images.normal.isNull() && images.disabled.isNull())
	{
		PIELIGHT shade = pal_Colours[95];
		const int a = std::clamp(int(shade.a), 70, 120);
		// A selected button is dimmed to about a third so that it stands out: an alpha of 120
		// becomes 120 * 86 / 256 = 40.
		shade.a = uint8_t(isSelected ? a * 86 / 256 : a);
		pie_FillRectColour(left, top, right, bottom, shade);
	}
	if (showVotes && voteTotal != 0)
	{
		VxText &text = voteTotalText.use(realTime);
		const int w = text.width(), lineSize = text.lineSize(), above = text.aboveBase();
		const int baseline = bottom - lineSize - above;
		// The dark box behind the count is as wide as the text plus padding, but its left edge
		// stops at the button's own edge when the number is long.
		pie_FillBoxOpaque(std::max(left, right - w - 4), bottom - lineSize - 1, right - 2, bottom - 1, pal_Colours[95]);
		// The count is drawn twice, first as a shadow and then one pixel up and to the right in
		// the mark colour, which keeps it readable on the image.
		text.render(right - w - 4, baseline, pal_Colours[0]);
		text.render(right - w - 3, baseline - 1, voteMarkColour);
	}
	else
	{
		// While no count is drawn the cached text gets its chance to expire here, as the use call
		// above is not reached.
		voteTotalText.releaseIfExpired(realTime);
	}
	// A player's own preference shows at full strength. Hovering over an unmarked button previews
	// the same mark with an alpha of 120.
	if (hasLocalVote || (isHighlighted() && showVoteMarkOnHighlight))
	{
		const int n = voteMarkSize, t = bottom - n;
		pie_FillRectColour(left + 2, t - 2, left + 2 + n, t - 2 + n, pal_Colours[95]);
		const auto *sheet = static_cast<const IMAGEFILE *>(frontEndImages);
		// The sheet and the id are checked before the image is measured, so without the image just
		// the dark square is drawn.
		if (sheet != nullptr && 244 < sheet->imageDefs.size())
		{
			const glm::vec2 markSize(float(iV_GetImageWidth(sheet, 244)), float(iV_GetImageHeight(sheet, 244)));
			PIELIGHT mark = voteMarkColour;
			if (!hasLocalVote)
				mark.a = 120;
			iV_DrawAtlasImageTinted(sheet, 244, left + 1, t - 1, pal_Colours[0], matrix, markSize);
			iV_DrawAtlasImageTinted(sheet, 244, left + 2, t - 2, mark, matrix, markSize);
		}
	}
}

// The type of value selects the preference being counted or toggled: ScavType 1 and PowerSetting 1
// are the same number but different options. Callers must therefore convert to the right enum
// before calling.
template <typename T>
void VxMultiLobbyOptionsImpl::addMultiOptButtonT(const std::shared_ptr<MultibuttonWidget> &row, T value,
                                                 AtlasImage image, AtlasImage pressedImage, const char *tip)
{
	auto button = std::make_shared<VxLobbyMultiOptionButton>();
	const AtlasImage highlight = image.isNull() ? AtlasImage() : lobbyButtonHighlightImage(image.images, image.id);
	button->setImages(W_BUTTON::Images{image, pressedImage, highlight, AtlasImage()});
	button->setTip(tip);
	// An image that is missing or no more than one pixel wide would leave a button too small to
	// hit, so 24 by 24 is used instead.
	if (!image.isNull() && iV_GetImageWidth(image.images, image.id) > 1)
		button->setGeometry(0, 0, int(iV_GetImageWidth(image.images, image.id)),
		                    int(iV_GetImageHeight(image.images, image.id)));
	else
		button->setGeometry(0, 0, 24, 24);
	// A client is neither the local host or single player nor the network host. Its buttons mark
	// preferences instead of changing the game.
	const bool client = !hostOrSingle() && !NetPlay.isHost;
	if (client)
	{
		button->drawUnavailable = 1;
		// Limits how quickly a client can toggle the same preference again.
		button->minClickInterval = 1000;
	}
	button->showVotes = hostOrSingle() && NetPlay.isHost;
	std::weak_ptr<VxLobbyMultiOptionButton> weakButton = button;
	// The panel keeps this closure to bring the button up to date later. It holds the button
	// weakly, so the closure does not extend its life.
	auto refresh = [weakButton, value]
	{
		auto strong = weakButton.lock();
		ASSERT_OR_RETURN(, strong != nullptr, "No longer valid");
		if (hostOrSingle() || NetPlay.isHost)
		{
			strong->hasLocalVote = false;
			// Votes are counted for a host with networking on; an offline game gets zero and so
			// shows no number.
			strong->setVoteTotal(hostOrSingle() && NetPlay.isHost && NetPlay.bComms ? countMultiOptPrefValue(value, true)
			                                                                         : 0);
		}
		else
		{
			strong->hasLocalVote = hasMultiOptPrefValue(value);
			strong->setVoteTotal(0);
		}
	};
	voteRefreshers.push_back(refresh);
	refresh();
	if (client)
	{
		button->addOnClickHandler(
		    [value](W_BUTTON &clicked)
		    {
			    auto *option = dynamic_cast<VxLobbyMultiOptionButton *>(&clicked);
			    ASSERT_OR_RETURN(, option != nullptr, "Null button?");
			    const bool has = hasMultiOptPrefValue(value);
			    setMultiOptPrefValue(value, !has);
			    // The mark is changed on the clicked button at once instead of waiting for the
			    // next refreshData.
			    option->hasLocalVote = !has;
			    option->showVoteMarkOnHighlight = true;
		    });
	}
	// The value doubles as the button's key, which is what lets choose(game.power) and the like
	// find the matching button.
	row->addButton(int(value), button);
	optionButtons.push_back(button);
}

// ---- status bar ----

std::shared_ptr<VxMultiLobbyStatusBar> VxMultiLobbyStatusBar::make(bool isChallenge)
{
	struct Enabler : VxMultiLobbyStatusBar
	{
	};
	std::shared_ptr<VxMultiLobbyStatusBar> bar = std::make_shared<Enabler>();
	bar->initialize(isChallenge);
	return bar;
}

void VxMultiLobbyStatusBar::initialize(bool challenge)
{
	isChallenge = challenge;
	titleLabel = std::make_shared<W_LABEL>();
	titleLabel->fontID = font_small;
	titleLabel->fontColour = pal_Colours[17];
	valueLabel = std::make_shared<W_LABEL>();
	valueLabel->fontID = font_small;
	valueLabel->fontColour = pal_Colours[17];
	valueLabel->setTextAlignment(WLAB_ALIGNRIGHT);
	attach(titleLabel);
	attach(valueLabel);
	refreshData();
}

// Together with value() this tells three situations apart: a client, an offline game and a hosted
// one. The client test must come first, since the later cases assume the local side runs the game.
// An offline skirmish reads "Skirmish:" and "Local (Offline)".
std::string VxMultiLobbyStatusBar::title() const
{
	if (!hostOrSingle())
		return _("Connected to Host:");
	if (!NetPlay.bComms)
		return isChallenge ? _("Challenge:") : _("Skirmish:");
	return _("Hosting:");
}

std::string VxMultiLobbyStatusBar::value() const
{
	// The host's index is checked against the player list, and an index outside it gives an empty
	// name.
	if (!hostOrSingle())
		return NetPlay.hostPlayer < NetPlay.players.size() ? NetPlay.players[NetPlay.hostPlayer].name : "";
	if (!NetPlay.bComms)
		return _("Local (Offline)");
	return NETisGamePasswordLocked() ? _("Password-Protected (Private)") : _("Open (Public)");
}

void VxMultiLobbyStatusBar::refreshData()
{
	titleLabel->setString(VxString::fromUtf8(title()));
	valueLabel->setString(VxString::fromUtf8(value()));
}

void VxMultiLobbyStatusBar::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y();
	pie_FillBoxOpaque(x0, y0, x0 + width(), y0 + height(), pal_RGBA(0, 0, 0, 255));
}

void VxMultiLobbyStatusBar::geometryChanged()
{
	const int p = horizontalPadding;
	// Splits the bar into two equal halves with a gap between them. With a padding of 10 and a
	// width of 300 each label is 140 - 5 = 135 wide: the title spans 10 to 145 and the value 155
	// to 290.
	const int w = (width() - 2 * p) / 2 - p / 2;
	titleLabel->setGeometry(p, 0, w, height());
	valueLabel->setGeometry(width() - w - p, 0, w, height());
}

int32_t VxMultiLobbyStatusBar::idealWidth()
{
	// Three paddings: left, right and the gap between the two labels.
	return 3 * horizontalPadding + titleLabel->getMaxLineWidth() + valueLabel->getMaxLineWidth();
}

int32_t VxMultiLobbyStatusBar::idealHeight()
{
	return std::max(titleLabel->requiredHeight(), valueLabel->requiredHeight()) + 2 * verticalPadding;
}

// ---- the panel ----

VxMultiLobbyOptionsImpl::~VxMultiLobbyOptionsImpl()
{
	// The popover must not stay open after the panel it belongs to. Weak pointers to the panel
	// have already expired at this point, so a close handler that locks one gets null.
	if (overlayPopover)
		overlayPopover->close();
}

std::shared_ptr<VxMultiLobbyOptionsImpl>
VxMultiLobbyOptionsImpl::make(bool isChallenge, const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI)
{
	struct Enabler : VxMultiLobbyOptionsImpl
	{
	};
	std::shared_ptr<VxMultiLobbyOptionsImpl> panel = std::make_shared<Enabler>();
	// initialize must run after the shared pointer exists: the rows it builds call
	// shared_from_this, which throws std::bad_weak_ptr for an object no shared pointer owns yet.
	panel->initialize(isChallenge, titleUI);
	return panel;
}

std::shared_ptr<VxMultiLobbyOptionsWidgetBase>
createMultiLobbyOptionsWidget(bool isChallenge, const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI)
{
	return VxMultiLobbyOptionsImpl::make(isChallenge, titleUI);
}

// The row gets its ideal size before it is wrapped and measured again with its margins, so its
// buttons must already be in place. A null background is allowed, and the option rows use it.
void VxMultiLobbyOptionsImpl::addRow(const std::shared_ptr<WIDGET> &row, WIDGET_DISPLAY background)
{
	row->setGeometry(0, 0, row->idealWidth(), row->idealHeight());
	auto wrapper = Margin{rowMarginVertical, rowMarginRight, rowMarginVertical, rowMarginLeft}.wrap(row);
	wrapper->setGeometry(0, 0, wrapper->idealWidth(), wrapper->idealHeight());
	wrapper->displayFunction = background;
	optionsList->addItem(wrapper);
}

void VxMultiLobbyOptionsImpl::initialize(bool challenge, const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI)
{
	isChallenge = challenge;
	weakTitleUI = titleUI;
	statusBar = VxMultiLobbyStatusBar::make(isChallenge);
	attach(statusBar);
	optionsList = ScrollableListWidget::make();
	PIELIGHT listBackground = pal_Colours[95];
	// Keeps the list at least 200 opaque whatever the palette says, so that text stays readable
	// over the backdrop.
	listBackground.a = std::max<uint8_t>(listBackground.a, 200);
	optionsList->setBackgroundColor(listBackground);
	optionsList->setItemSpacing(1);
	optionsList->setDrawRowLines(true);

	addGameNameRow();
	// In the two simple lobby blind modes a player who is not the host gets no map row. mapLabel
	// then stays null, which setGameOptionStates allows for.
	if ((game.blindMode != BLIND_LOBBY_SIMPLE_LOBBY && game.blindMode != BLIND_GAME_SIMPLE_LOBBY) ||
	    NetPlay.isHost)
		addMapRow();
	std::weak_ptr<VxMultiLobbyOptionsImpl> weakSelf = std::static_pointer_cast<VxMultiLobbyOptionsImpl>(shared_from_this());
	addHeaderRow(N_("Match Options"),
	             [this, weakSelf](LobbyMultiOptionsSectionWidget &row)
	             {
		             matchOptionsButton = makeRowImageButton(238);
		             matchOptionsButton->addOnClickHandler(
		                 [weakSelf](W_BUTTON &)
		                 {
			                 widgDeferTask(
			                     [weakSelf]
			                     {
				                     // The menu opens in a deferred task, by which time the panel
				                     // may be gone, so it is locked again here.
				                     auto self = weakSelf.lock();
				                     ASSERT_OR_RETURN(, self != nullptr, "No parent");
				                     self->displayMatchOptionsMenu(self->matchOptionsButton);
			                     });
		                 });
		             row.addButton(1, matchOptionsButton);
		             // Added buttons take the row's state: a button's own state is set after.
		             if (isChallenge)
			             matchOptionsButton->setState(WBUT_DISABLED);
	             });
	scavengersChoice = addOptionRow(ROW_SCAVENGERS);
	alliancesChoice = addOptionRow(ROW_ALLIANCES);
	powerChoice = addOptionRow(ROW_POWER);
	baseChoice = addOptionRow(ROW_BASE);
	// A challenge has no tech row, so techChoice stays null there and is tested before use.
	if (!isChallenge)
		techChoice = addOptionRow(ROW_TECH);
	// Needs the four choice rows above, which it uses without a null test, so it cannot run
	// earlier. It also fills in the game name of a networked game, which addGameNameRow leaves
	// blank.
	setGameOptionStates();
	addLimitsRows();
	attach(optionsList);
}

void VxMultiLobbyOptionsImpl::addGameNameRow()
{
	auto row = std::make_shared<LobbyMultiOptionsSectionWidget>();
	row->setOuterPaddingX(-4, 0);
	W_EDBINIT init;
	init.pBoxDisplay = displayGameNameBox;
	gameNameEditBox = std::make_shared<W_EDITBOX>(&init);
	gameNameEditBox->setPlaceholder(_("Set Game Name"));
	gameNameEditBox->setPlaceholderTextColor(pal_Colours[8]);
	gameNameEditBox->setMaxStringSize(128);
	gameNameEditBox->setGeometry(0, 0, 150, 24);
	// Without networking the name cannot be edited: a challenge shows its own name and a skirmish
	// a fixed text.
	if (!NetPlay.bComms)
	{
		gameNameEditBox->setString(isChallenge ? game.name : _("One-Player Skirmish"));
		gameNameEditBox->setState(WEDB_DISABLED);
	}
	std::weak_ptr<VxMultiLobbyOptionsImpl> weakSelf = std::static_pointer_cast<VxMultiLobbyOptionsImpl>(shared_from_this());
	// The same commit serves Return and the end of editing. If both fire for one edit, the second
	// finds the name unchanged and sends nothing.
	const auto commit = [weakSelf](W_EDITBOX &)
	{
		if (auto self = weakSelf.lock())
			self->commitGameName();
	};
	gameNameEditBox->setOnReturnHandler(commit);
	gameNameEditBox->setOnEditingStoppedHandler(commit);
	// Puts the stored name back, so if the end of editing then commits, it commits the old name.
	gameNameEditBox->setOnEscapeHandler([](W_EDITBOX &box) { box.setString(game.name); });
	row->setLabel(gameNameEditBox);
	if (NetPlay.bComms)
	{
		auto edit = makeRowImageButton(247);
		std::weak_ptr<W_EDITBOX> weakBox = gameNameEditBox;
		edit->addOnClickHandler(
		    [weakBox](W_BUTTON &)
		    {
			    widgDeferTask(
			        [weakBox]
			        {
				        auto box = weakBox.lock();
				        ASSERT_OR_RETURN(, box != nullptr, "Null edit box");
				        startEditingAtEnd(*box);
			        });
		    });
		row->addButton(1, edit);
		if (hostOrSingle())
		{
			edit->setTip(_("Edit Game Name"));
		}
		else
		{
			edit->setTip(_("Game Name"));
			// Set after addButton, because the row gives an added button the row's own state.
			edit->setState(WBUT_DISABLED);
		}
		if (hostOrSingle())
		{
			// Created for the host alone. On a client and in an offline game the pointer stays
			// null, and later code tests it before changing the image or the state.
			passwordButton = makeRowImageButton(NETisGamePasswordLocked() ? 241 : 242);
			passwordButton->addOnClickHandler(
			    [weakSelf](W_BUTTON &)
			    {
				    widgDeferTask(
				        [weakSelf]
				        {
					        auto self = weakSelf.lock();
					        ASSERT_OR_RETURN(, self != nullptr, "No parent");
					        self->displayPasswordOverlayForm(self->passwordButton);
				        });
			    });
			row->addButton(2, passwordButton);
		}
	}
	addRow(row, displayPlainRowBackground);
}

void VxMultiLobbyOptionsImpl::addMapRow()
{
	mapRow = std::make_shared<LobbyMultiOptionsSectionWidget>();
	mapLabel = std::make_shared<W_LABEL>();
	mapLabel->setString(VxString::fromUtf8(lobbyMapText()));
	mapRow->setLabel(mapLabel);
	auto preview = makeRowImageButton(239);
	preview->setTip(_("Click to see Map"));
	// The preview is open to clients too; it just shows the map. Choosing another one is limited
	// to the host below.
	preview->addOnClickHandler([](W_BUTTON &)
	                           { widgDeferTask([] { loadMapPreview(true); }); });
	mapRow->addButton(1, preview);
	auto chooser = makeRowImageButton(240);
	chooser->setTip(_("Select Map\nCan be blocked by players' votes"));
	std::weak_ptr<VxMultiplayerOptionsTitleUI> weakLobby = weakTitleUI;
	// Without a title UI there is nothing to open the chooser on, so the handler is left out and
	// the button is disabled.
	const bool given = !weakTitleUI.expired();
	if (given)
	{
		chooser->addOnClickHandler(
		    [weakLobby](W_BUTTON &)
		    {
			    auto lobby = weakLobby.lock();
			    ASSERT_OR_RETURN(, lobby != nullptr, "Null title UI?");
			    lobby->openMapChooser();
		    });
	}
	mapRow->addButton(2, chooser);
	if (!given || isChallenge || !hostOrSingle())
		chooser->setState(WBUT_DISABLED);
	addRow(mapRow, displayPlainRowBackground);
}

void VxMultiLobbyOptionsImpl::addHeaderRow(const char *text,
                                           const std::function<void(LobbyMultiOptionsSectionWidget &)> &addButtons)
{
	auto row = std::make_shared<LobbyMultiOptionsSectionWidget>();
	row->setLabel(makeHeaderLabel(_(text)));
	// Called straight away, before addRow measures the row, so the added buttons count towards its
	// size. This is also why the callbacks may capture the bare this pointer.
	addButtons(*row);
	addRow(row, displayHeaderRowBackground);
}

std::shared_ptr<LobbyMultiOptionsChoiceWidget> VxMultiLobbyOptionsImpl::addOptionRow(int index)
{
	const LobbyOptionRow &spec = optionRows()[size_t(index)];
	auto row = std::make_shared<LobbyMultiOptionsChoiceWidget>(hostOrSingle());
	row->setLabel(_(spec.label));
	for (const OptionValue &v : spec.values)
	{
		const AtlasImage image = frontendImage(v.image), pressed = frontendImage(v.pressed);
		// The table holds plain integers; each case converts them to the enum of its own option,
		// which picks the matching preference functions inside the template.
		switch (index)
		{
		case ROW_SCAVENGERS: addMultiOptButtonT(row, ScavType(v.value), image, pressed, _(v.tip)); break;
		case ROW_ALLIANCES: addMultiOptButtonT(row, AllianceType(v.value), image, pressed, _(v.tip)); break;
		case ROW_POWER: addMultiOptButtonT(row, PowerSetting(v.value), image, pressed, _(v.tip)); break;
		case ROW_BASE: addMultiOptButtonT(row, CampType(v.value), image, pressed, _(v.tip)); break;
		default: addMultiOptButtonT(row, TechLevel(v.value), image, pressed, _(v.tip)); break;
		}
	}
	// A lock disables the row for the host alone. A client's row stays enabled so that its buttons
	// can still take preference clicks, while the can-choose handler below stops it from changing
	// the game.
	if (index != ROW_TECH)
		row->enable(!(rowLocked(index) && hostOrSingle()));
	row->setCanChooseHandler([index](MultibuttonWidget &, int) { return hostOrSingle() && !rowLocked(index); });
	row->addOnChooseHandler(
	    [index](MultibuttonWidget &, int value)
	    {
		    // Putting the current settings into the rows chooses them again: that changes nothing.
		    if (!hostOrSingle() || gameOption(index) == uint32_t(value))
			    return;
		    // The game record is changed first, because everything that follows reads or sends it.
		    setGameOption(index, value);
		    if (index == ROW_ALLIANCES)
			    playersUpdatedFlag = true;
		    // Ready marks were given for the old settings, so a real change withdraws them.
		    clearAllReadyStatus(false, false);
		    if (NetPlay.isHost)
		    {
			    sendOptions();
			    // The lobby listing carries alliances, tech, power and base but not scavengers, so
			    // a scavenger change goes to the players and leaves the listing alone.
			    if (index != ROW_SCAVENGERS)
				    NETsetLobbyListingOptions(game.alliance, uint8_t(game.techLevel), game.power, game.base);
		    }
	    });
	addRow(row, nullptr);
	return row;
}

void VxMultiLobbyOptionsImpl::addLimitsRows()
{
	addHeaderRow(N_("Limits"),
	             [this](LobbyMultiOptionsSectionWidget &row)
	             {
		             limitsPrint = makeRowImageButton(233);
		             limitsPrint->addOnClickHandler(
		                 [](W_BUTTON &)
		                 {
			                 widgDeferTask(
			                     []
			                     {
				                     printStructureLimitsInfo(ingame.structureLimits, [](const std::string &line)
				                                              { addConsoleMessage(line, 0, -1, false, 0); });
			                     });
		                 });
		             row.addButton(1, limitsPrint);
		             if (hostOrSingle())
		             {
			             limitsOpen = makeRowImageButton(238);
			             limitsOpen->addOnClickHandler(
			                 [](W_BUTTON &)
			                 {
				                 widgDeferTask(
				                     []
				                     {
					                     // Deferred because switching the title UI replaces the
					                     // screen that holds this button. The current lobby is
					                     // handed to the limits screen.
					                     auto lobby = std::dynamic_pointer_cast<VxMultiplayerOptionsTitleUI>(currentTitleUI);
					                     switchTitleUI(std::make_shared<VxMultiLimitTitleUI>(lobby));
				                     });
			                 });
			             row.addButton(2, limitsOpen);
		             }
	             });
	// Built without addRow because the wrapper has to be kept: the whole row, margins included, is
	// hidden when there is no icon to show.
	limitIconsRow = std::make_shared<LobbyMultiOptionsSectionWidget>();
	addLimitIcons(limitIconsRow);
	// With no icons the row could end up flat, so it is kept at least as high as one 24 pixel
	// button.
	limitIconsRow->setGeometry(0, 0, limitIconsRow->idealWidth(), std::max(limitIconsRow->idealHeight(), 24));
	limitIconsRowWrapper = Margin{rowMarginVertical, rowMarginRight, rowMarginVertical, rowMarginLeft}.wrap(limitIconsRow);
	limitIconsRowWrapper->setGeometry(0, 0, limitIconsRowWrapper->idealWidth(), limitIconsRowWrapper->idealHeight());
	limitIconsRowWrapper->show(limitIconsRow->numButtons() > 0);
	optionsList->addItem(limitIconsRowWrapper);
}

void VxMultiLobbyOptionsImpl::addLimitIcons(const std::shared_ptr<MultibuttonWidget> &row)
{
	// Walks the bits in step with kLimitIcons; the bound must equal the table's length. These
	// icons have no click handler and use the same image pressed and unpressed.
	for (int bit = 0; bit < 6; ++bit)
	{
		if ((ingame.flags & (1u << bit)) == 0)
			continue;
		auto icon = std::make_shared<VxLobbyMultiOptionButton>();
		const AtlasImage image = frontendImage(kLimitIcons[bit].image);
		icon->setImages(W_BUTTON::Images{image, image, AtlasImage(), AtlasImage()});
		icon->setTip(_(kLimitIcons[bit].tip));
		icon->setGeometry(0, 0, 24, 24);
		row->addButton(bit, icon);
	}
}

void VxMultiLobbyOptionsImpl::commitGameName()
{
	if (!gameNameEditBox)
		return;
	const std::string typed = gameNameEditBox->getString().toStdString();
	// An empty name is not accepted: the box goes back to the stored one and nothing is sent.
	if (typed.empty())
	{
		gameNameEditBox->setString(game.name);
		return;
	}
	// Copied before the buffer is overwritten, as the comparison below needs the old text.
	const std::string previous = game.name;
	// The typed text is passed as an argument, not as the format, so a percent sign stays literal.
	// Text longer than the buffer is cut, and the box then shows the name as it was finally
	// stored.
	snprintf(game.name, sizeof(game.name), "%s", typed.c_str());
	sanitizeFileNameText(game.name);
	gameNameEditBox->setString(game.name);
	if (typed != previous && NetPlay.isHost && NetPlay.bComms)
	{
		NETsetLobbyOptField(game.name, 1);
		sendOptions();
		postRoomSystemMessageLocally(_("Game Name Updated."));
	}
}

// Copies the game record into the widgets, when the panel is built and again on each refresh.
// Calling it repeatedly does no harm: choose can trigger the choose handler, but that returns
// early when the value equals the one in the record.
void VxMultiLobbyOptionsImpl::setGameOptionStates()
{
	if (gameNameEditBox)
	{
		if (NetPlay.bComms)
		{
			gameNameEditBox->setString(game.name);
			gameNameEditBox->setState(hostOrSingle() ? 0 : WEDB_DISABLED);
		}
		else
		{
			gameNameEditBox->setString(isChallenge ? game.name : _("One-Player Skirmish"));
			gameNameEditBox->setState(WEDB_DISABLED);
		}
	}
	if (passwordButton)
		passwordButton->setImage(NETisGamePasswordLocked() ? 241 : 242);
	if (mapLabel)
		mapLabel->setString(VxString::fromUtf8(lobbyMapText()));
	const auto scavengerButtons = [this](bool enabled)
	{
		// Affects the two buttons that add scavengers. "No Scavengers", value 0, stays usable on a
		// map that has none.
		for (int value : {2, 1})
			if (auto button = scavengersChoice->getButtonByValue(value))
				button->setState(enabled ? 0u : unsigned(WBUT_DISABLED));
	};
	// Undoes an earlier disabling when the map now has scavengers, but leaves a row disabled by a
	// lock alone.
	if (game.mapHasScavengers && !scavengersChoice->isDisabled())
		scavengerButtons(true);
	scavengersChoice->enable(!(rowLocked(ROW_SCAVENGERS) && hostOrSingle()));
	alliancesChoice->enable(!(rowLocked(ROW_ALLIANCES) && hostOrSingle()));
	powerChoice->enable(!(rowLocked(ROW_POWER) && hostOrSingle()));
	baseChoice->enable(!(rowLocked(ROW_BASE) && hostOrSingle()));
	scavengersChoice->choose(game.scavengers);
	alliancesChoice->choose(game.alliance);
	powerChoice->choose(game.power);
	baseChoice->choose(game.base);
	if (techChoice)
		techChoice->choose(int(game.techLevel));
	// Last: enabling a row and choosing a value give every button of the row its state again.
	if (!game.mapHasScavengers)
		scavengerButtons(false);
}

void VxMultiLobbyOptionsImpl::refreshData()
{
	// Called when settings or preferences may have changed. The widgets are updated in place,
	// apart from the limit icons, which are removed and built again from ingame.flags.
	statusBar->refreshData();
	setGameOptionStates();
	for (const auto &refresh : voteRefreshers)
		refresh();
	// Runs after the refreshers, which set the totals; this decides whether the totals are drawn.
	const bool votes = playerPreferencesShown();
	for (const auto &button : optionButtons)
		button->showVotes = votes;
	limitIconsRow->clearButtons();
	addLimitIcons(limitIconsRow);
	limitIconsRow->setGeometry(0, 0, limitIconsRow->idealWidth(), std::max(limitIconsRow->idealHeight(), 24));
	limitIconsRowWrapper->show(limitIconsRow->numButtons() > 0);
	// Showing or hiding the icon row changes the height of the list's content, so the list has to
	// lay out its items again.
	optionsList->setLayoutDirty();
}

bool VxMultiLobbyOptionsImpl::playerPreferencesShown() const
{
	// The host's choice from the match options menu wins once it has been made. Until then
	// preferences are shown to a network host and to nobody else.
	return showPlayerPrefsOverride.value_or(hostOrSingle() && NetPlay.isHost);
}

void VxMultiLobbyOptionsImpl::displayOptionsOverlay(const std::shared_ptr<WIDGET> &anchor,
                                                    const std::shared_ptr<WIDGET> &content,
                                                    const std::function<void()> &onClose)
{
	// The panel has one overlay at a time, so the old one is closed before the pointer to it is
	// replaced; otherwise it could no longer be closed from here.
	if (overlayPopover)
		overlayPopover->close();
	overlayPopover = PopoverWidget::makePopover(anchor, content, PopoverWidget::Style::Interactive,
	                                            PopoverWidget::Alignment::LeftAligned, 0, 1, onClose);
}

void VxMultiLobbyOptionsImpl::displayPasswordOverlayForm(const std::shared_ptr<WIDGET> &anchor)
{
	// Keeps the button looking pressed while the form is open; the close handler resets it.
	if (passwordButton)
		passwordButton->setState(WBUT_CLICKLOCK);
	std::weak_ptr<VxMultiLobbyOptionsImpl> weakSelf =
	    std::static_pointer_cast<VxMultiLobbyOptionsImpl>(shared_from_this());
	// The popover receives a weak pointer to the panel, since the panel already holds the popover
	// and a strong one back would form a cycle.
	auto popover = VxLobbyPasswordOptionPopover::make(weakSelf, lastPasswordText);
	popover->setGeometry(0, 0, popover->idealWidth(), popover->idealHeight());
	// The close handler belongs to the overlay that shows this form, so it holds the form weakly
	// instead of keeping it alive itself.
	std::weak_ptr<VxLobbyPasswordOptionPopover> weakPopover = popover;
	displayOptionsOverlay(anchor, popover,
	                      [weakSelf, weakPopover]
	                      {
		                      auto self = weakSelf.lock();
		                      auto shown = weakPopover.lock();
		                      ASSERT_OR_RETURN(, self != nullptr && shown != nullptr, "No widget");
		                      // What was typed and not confirmed is offered again at the next opening.
		                      self->lastPasswordText =
		                          shown->passwordBox()->getString();
		                      if (self->passwordButton)
			                      self->passwordButton->setState(0);
	                      });
	// Editing starts at once, the cursor after the text.
	widgDeferTask(
	    [weakPopover]
	    {
		    auto shown = weakPopover.lock();
		    ASSERT_OR_RETURN(, shown != nullptr, "No widget");
		    startEditingAtEnd(*shown->passwordBox());
	    });
}

std::shared_ptr<WIDGET> addClickableMenuItem(const std::shared_ptr<PopoverMenuWidget> &menu, const VxString &text,
                                             const std::function<void(WIDGET_KEY)> &onClick, bool disabled)
{
	auto item = VxClickableOptionsChoiceWidget::makeMenuItem(text.toUtf8(), onClick, disabled, font_regular, WLAB_ALIGNLEFT);
	menu->addMenuItem(item, true);
	return item;
}

// The menu is built afresh at each opening, so its entries match the current role and the current
// visibility of preferences. In a challenge played locally neither role applies and the menu would
// be empty, which fits the disabled button there.
std::shared_ptr<PopoverMenuWidget> VxMultiLobbyOptionsImpl::buildMatchOptionsMenu()
{
	auto menu = PopoverMenuWidget::make();
	const bool host = hostOrSingle() && !isChallenge;
	const bool client = !hostOrSingle() && !NetPlay.isHost;
	const auto text = [](const char *s) { return VxString::fromUtf8(_(s)); };
	if (host)
		addClickableMenuItem(menu, text("Randomize Options"), [](WIDGET_KEY) { randomizeLimit(); }, false);
	if (client)
	{
		// A disabled item without a handler serves as a heading.
		addClickableMenuItem(menu, text("Match Option Preferences:"), nullptr, true);
		addClickableMenuItem(
		    menu, text("Star All"),
		    [](WIDGET_KEY)
		    {
			    // The role is tested again on the click because it may have changed while the menu
			    // was open.
			    if (!hostOrSingle() && !NetPlay.isHost)
				    setAllMultiOptPrefValues(true);
		    },
		    false);
		addClickableMenuItem(
		    menu, text("Clear All"),
		    [](WIDGET_KEY)
		    {
			    if (!hostOrSingle() && !NetPlay.isHost)
				    resetMultiOptionPrefValues(selectedPlayer);
		    },
		    false);
	}
	if (host)
	{
		addClickableMenuItem(menu, text("Match Option Preferences:"), nullptr, true);
		const bool shown = playerPreferencesShown();
		std::weak_ptr<VxMultiLobbyOptionsImpl> weakSelf =
		    std::static_pointer_cast<VxMultiLobbyOptionsImpl>(shared_from_this());
		addClickableMenuItem(
		    menu, text(shown ? "Hide Player Preferences" : "Show Player Preferences"),
		    [weakSelf, show = !shown](WIDGET_KEY)
		    {
			    auto self = weakSelf.lock();
			    ASSERT_OR_RETURN(, self != nullptr, "Missing pointer");
			    self->showPlayerPrefsOverride = show;
			    // Applied to the buttons directly, so the change is visible before the menu closes
			    // and refreshData runs.
			    for (const auto &button : self->optionButtons)
				    button->showVotes = show;
		    },
		    false);
	}
	// The height is capped at the screen's so that a long menu does not reach beyond it.
	menu->setGeometry(menu->x(), menu->y(), menu->idealWidth(), std::min(menu->idealHeight(), int32_t(pie_GetRenderHeight())));
	return menu;
}

void VxMultiLobbyOptionsImpl::displayMatchOptionsMenu(const std::shared_ptr<WIDGET> &anchor)
{
	auto menu = buildMatchOptionsMenu();
	if (matchOptionsButton)
		matchOptionsButton->setState(WBUT_CLICKLOCK);
	if (overlayPopover)
		overlayPopover->close();
	std::weak_ptr<VxMultiLobbyOptionsImpl> weakSelf =
	    std::static_pointer_cast<VxMultiLobbyOptionsImpl>(shared_from_this());
	overlayPopover = menu->openMenu(anchor, PopoverWidget::Alignment::LeftAligned, 0, 1,
	                                [weakSelf]
	                                {
		                                if (auto self = weakSelf.lock())
		                                {
			                                // The entries can change preferences, options or the
			                                // visibility of votes, so the whole panel is refreshed
			                                // once the menu closes.
			                                self->refreshData();
			                                if (self->matchOptionsButton)
				                                self->matchOptionsButton->setState(0);
		                                }
	                                });
}

int32_t VxMultiLobbyOptionsImpl::idealWidth()
{
	return std::max(statusBar->idealWidth(), optionsList->idealWidth());
}

int32_t VxMultiLobbyOptionsImpl::idealHeight()
{
	// The extra pixel is the gap between the status bar and the list, which geometryChanged leaves
	// as well.
	return statusBar->idealHeight() + optionsList->idealHeight() + 1;
}

void VxMultiLobbyOptionsImpl::geometryChanged()
{
	if (width() == 0 || height() == 0)
		return;
	const int barHeight = statusBar->idealHeight();
	statusBar->setGeometry(0, 0, width(), barHeight);
	const int ideal = optionsList->idealHeight();
	int listHeight = std::min(ideal, height() - barHeight - 1);
	if (listHeight < ideal)
	{
		const int rowHeight = 2 * rowMarginVertical + 25;
		// A list that does not fit is cut to whole rows, so none is sliced at the bottom. A row is
		// a 24 pixel button, one pixel of spacing and two margins: with a margin of 5 that is 35,
		// and 200 pixels of room give 200 / 35 * 35 = 175.
		listHeight = listHeight / rowHeight * rowHeight;
	}
	// In a panel lower than the status bar the room is negative; the max turns that into an empty
	// list.
	optionsList->setGeometry(0, barHeight + 1, width(), std::max(0, listHeight));
}
