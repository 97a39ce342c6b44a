// The game browser form: fetching, filtering and showing the lobby server's list of games, and joining one.
#include "src/titleui/widgets/gamebrowserform.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/strformat.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/joindescription.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netlobby/lobbyclient.h"
#include "lib/netplay/netsettings.h"
#include "lib/sdl/vxthreads.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/popover.h"
#include "lib/widget/screen.h"
#include "lib/widget/table.h"
#include "lib/widget/wrappers.h"
#include "src/comms/console.h"
#include "src/hci/multibutton.h"
#include "src/multiplay/hosting.h"
#include "src/multiplay/lobby.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/joiningscreen/joiningscreen.h"
#include "src/screens/joiningscreen/joiningwidgets.h"
#include "src/services/updatemanager.h"
#include "src/titleui/widgets/connecttoform.h"
#include "src/titleui/widgets/frontendimagebutton.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr size_t kMaxListings = 200;
constexpr size_t kOmittedCountLimit = 50;

PIELIGHT palette(int entry)
{
	return pal_Colours[entry];
}

// A label for a table cell: the given font and colour, cut with an ellipsis, transparent to clicks. It still
// takes the mouse, so that its tooltip shows.
std::shared_ptr<W_LABEL> makeCellLabel(WIDGET &parent, iV_fonts font, PIELIGHT colour)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font;
	label->fontColour = colour;
	label->setCanTruncate(true);
	label->setTransparentToClicks(true);
	parent.attach(label);
	return label;
}

// Two labels stacked from `top`, the second `gap` below the first.
void stackLabels(WIDGET &cell, W_LABEL &first, W_LABEL &second, int top, int gap)
{
	first.setGeometry(0, top, cell.width(), first.idealHeight());
	const int secondTop = first.y() + first.height() + gap;
	second.setGeometry(0, secondTop, cell.width(), second.idealHeight());
}

template <typename W> std::shared_ptr<W> sizedToIdeal(std::shared_ptr<W> widget)
{
	widget->setGeometry(0, 0, widget->idealWidth(), widget->idealHeight());
	return widget;
}

bool isCompatible(const netlobby::GameListing &listing)
{
	return NETisCurrentReplayFormat(listing.details.netcodeVersion.major, listing.details.netcodeVersion.minor);
}

bool isMatchmaking(uint8_t blindMode)
{
	return blindMode == 2 || blindMode == 4;
}

// Every connection names an IP version other than IPv4; no connections at all counts too.
bool isIPv6Only(const netlobby::GameListing &listing)
{
	return std::all_of(listing.connectionTypes.begin(), listing.connectionTypes.end(),
	                   [](const netlobby::ConnectionType &type)
	                   { return type.ipVersion.has_value() && *type.ipVersion != netlobby::IPVersion::ip4; });
}

const char *allianceText(uint8_t alliance)
{
	switch (alliance)
	{
	case 0:
		return _("FFA");
	case 1:
		return _("Alliances Allowed");
	case 2:
		return _("Teams");
	case 3:
		return _("Teams (No Shared Res)");
	default:
		return "";
	}
}

const char *kUpdateAvailableText = N_("There appears to be a game update available!");
} // namespace

// ---- information button

std::shared_ptr<VxInfoButton> VxInfoButton::make()
{
	struct Enabler : VxInfoButton
	{
	};
	std::shared_ptr<VxInfoButton> button = std::make_shared<Enabler>();
	button->setImage(uint16_t(233));
	button->setBorderDrawMode(BorderDrawMode::ImageOnlyWhenActive);
	button->setPadding(0, 0);
	return button;
}

// ---- status overlay

std::shared_ptr<LobbyStatusOverlayWidget> LobbyStatusOverlayWidget::make(const std::function<void()> &onReset)
{
	struct Enabler : LobbyStatusOverlayWidget
	{
	};
	std::shared_ptr<LobbyStatusOverlayWidget> overlay = std::make_shared<Enabler>();
	overlay->initialize(onReset);
	return sizedToIdeal(overlay);
}

void LobbyStatusOverlayWidget::initialize(const std::function<void()> &onReset)
{
	onResetLobbyAddressClickFunc = onReset;
	messageLabel = std::make_shared<W_LABEL>();
	messageLabel->fontID = font_medium_bold;
	messageLabel->fontColour = palette(17);
	messageLabel->setTextAlignment(WLAB_ALIGNCENTRE | WLAB_ALIGNTOP);
	messageLabel->setCanTruncate(true);
	messageLabel->setTransparentToClicks(true);
	attach(messageLabel);

	busyIndicator = makeJoiningIndicator(font_medium_bold);
	busyIndicator->hide();
	attach(busyIndicator);

	resetLobbyAddressButton = VxFrontendImageButton::make(uint16_t(236));
	resetLobbyAddressButton->setString(_("Reset Lobby Address to Default"));
	resetLobbyAddressButton->setPadding(6, 5);
	resetLobbyAddressButton->setBackgroundColor(palette(95));
	sizedToIdeal(resetLobbyAddressButton);
	resetLobbyAddressButton->hide();
	std::weak_ptr<LobbyStatusOverlayWidget> weakSelf =
	    std::static_pointer_cast<LobbyStatusOverlayWidget>(shared_from_this());
	resetLobbyAddressButton->addOnClickHandler(
	    [weakSelf](W_BUTTON &)
	    {
		    auto strongSelf = weakSelf.lock();
		    ASSERT_OR_RETURN(, strongSelf != nullptr, "No parent?");
		    ASSERT_OR_RETURN(, strongSelf->onResetLobbyAddressClickFunc != nullptr, "Func is null?");
		    strongSelf->onResetLobbyAddressClickFunc();
	    });
	attach(resetLobbyAddressButton);
}

void LobbyStatusOverlayWidget::setString(VxString text)
{
	messageLabel->setString(std::move(text));
	recalcLayout();
}

VxString LobbyStatusOverlayWidget::getString() const
{
	return messageLabel->getString();
}

void LobbyStatusOverlayWidget::recalcLayout()
{
	const int w = width();
	int top = 0;
	if (!messageLabel->getString().toStdString().empty())
	{
		const int labelWidth = std::min(messageLabel->idealWidth(), w);
		messageLabel->setGeometry((w - labelWidth) / 2, 0, labelWidth, messageLabel->idealHeight());
		top = messageLabel->height() + childSpacing;
	}
	if (busyIndicator->visible())
	{
		busyIndicator->setGeometry((w - busyIndicator->idealWidth()) / 2, top, busyIndicator->idealWidth(),
		                           busyIndicator->idealHeight());
		top = busyIndicator->y() + busyIndicator->height() + childSpacing;
	}
	if (resetLobbyAddressButton->visible())
	{
		const int buttonWidth = std::min(w, resetLobbyAddressButton->idealWidth());
		resetLobbyAddressButton->setGeometry((w - buttonWidth) / 2, top, buttonWidth,
		                                     resetLobbyAddressButton->idealHeight());
	}
}

int32_t LobbyStatusOverlayWidget::idealWidth()
{
	return std::max(messageLabel->idealWidth(), busyIndicator->idealWidth());
}

int32_t LobbyStatusOverlayWidget::idealHeight()
{
	int h = messageLabel->getString().toStdString().empty() ? 0 : iV_FontLineHeight(font_medium_bold);
	for (WIDGET *child :
	     {static_cast<WIDGET *>(busyIndicator.get()), static_cast<WIDGET *>(resetLobbyAddressButton.get())})
	{
		if (!child->visible())
			continue;
		if (h > 0)
			h += childSpacing;
		h += child->idealHeight();
	}
	return h;
}

void LobbyStatusOverlayWidget::display(int xOffset, int yOffset)
{
	if (!busyIndicator->visible())
		return;
	const int x0 = xOffset + x() + busyIndicator->x();
	const int y0 = yOffset + y() + busyIndicator->y();
	const int x1 = x0 + busyIndicator->width();
	const int y1 = y0 + busyIndicator->height();
	pie_FillRectColour(float(std::max(x0 - 20, 0)), float(std::max(y0 - 10, 0)),
	                   float(std::min(x1 + 20, pie_GetRenderWidth())), float(std::min(y1 + 20, pie_GetRenderHeight())),
	                   palette(95));
}

// ---- cells

std::shared_ptr<LobbyGameIconWidget> LobbyGameIconWidget::make(std::optional<uint16_t> image)
{
	struct Enabler : LobbyGameIconWidget
	{
	};
	std::shared_ptr<LobbyGameIconWidget> icon = std::make_shared<Enabler>();
	icon->initialize(image);
	return sizedToIdeal(icon);
}

void LobbyGameIconWidget::initialize(std::optional<uint16_t> requested)
{
	if (!requested)
		return;
	const size_t loaded = frontendImageCount();
	if (*requested >= loaded)
	{
		debug(LOG_ERROR, "frontend.img missing expected image id \"%u\" (num loaded: %zu) - remove any mods",
		      unsigned(*requested), loaded);
		missingImage = true;
		return;
	}
	image = requested;
}

void LobbyGameIconWidget::display(int xOffset, int yOffset)
{
	const int left = xOffset + x() + (width() - iconWidth) / 2;
	const int top = yOffset + y() + 4;
	if (image)
		drawFrontendImageTinted(*image, left, top, iconWidth, iconHeight, tintColour.value_or(palette(17)));
	else if (missingImage)
		pie_FillRectColour(float(left), float(top), float(left + iconWidth), float(top + iconHeight), palette(8));
}

std::shared_ptr<LobbyGamePlayersWidget> LobbyGamePlayersWidget::make(uint8_t current, uint8_t maximum)
{
	struct Enabler : LobbyGamePlayersWidget
	{
	};
	std::shared_ptr<LobbyGamePlayersWidget> cell = std::make_shared<Enabler>();
	cell->initialize(current, maximum);
	return sizedToIdeal(cell);
}

void LobbyGamePlayersWidget::initialize(uint8_t current, uint8_t maximum)
{
	label = makeCellLabel(*this, font_regular, palette(17));
	label->setTextAlignment(WLAB_ALIGNCENTRE | WLAB_ALIGNTOP);
	updateValue(current, maximum);
}

void LobbyGamePlayersWidget::updateValue(uint8_t current, uint8_t maximum)
{
	label->fontID = font_regular;
	label->fontColour = current == maximum ? palette(17) : palette(61);
	label->setString(VxString::fromUtf8(std::to_string(current) + "/" + std::to_string(maximum)));
}

void LobbyGamePlayersWidget::geometryChanged()
{
	label->setGeometry(0, 4, width(), std::max(height() - 8, 0));
}

int32_t LobbyGamePlayersWidget::idealWidth()
{
	return label->idealWidth();
}

int32_t LobbyGamePlayersWidget::idealHeight()
{
	return label->idealHeight() + 8;
}

std::shared_ptr<LobbyGameNameWidget> LobbyGameNameWidget::make(const VxString &gameName, const VxString &hostName,
                                                               const std::string &hostPublicKey)
{
	struct Enabler : LobbyGameNameWidget
	{
	};
	std::shared_ptr<LobbyGameNameWidget> cell = std::make_shared<Enabler>();
	cell->initialize(gameName, hostName, hostPublicKey);
	return sizedToIdeal(cell);
}

void LobbyGameNameWidget::initialize(const VxString &gameName, const VxString &hostName,
                                     const std::string &hostPublicKey)
{
	nameLabel = makeCellLabel(*this, font_regular, palette(16));
	hostLabel = makeCellLabel(*this, font_regular, palette(17));
	if (!hostPublicKey.empty())
	{
		hostLabel->setTip(vxFormatString(_("Host Name: %s"), hostName.toUtf8().c_str()) + "\n" +
		                  vxFormatString(_("ID: %s"), hostPublicKey.c_str()));
	}
	updateValue(gameName, hostName);
}

void LobbyGameNameWidget::updateValue(const VxString &gameName, const VxString &hostName)
{
	nameLabel->setString(gameName);
	hostLabel->setString(hostName);
}

void LobbyGameNameWidget::geometryChanged()
{
	stackLabels(*this, *nameLabel, *hostLabel, 4, 2);
}

int32_t LobbyGameNameWidget::idealWidth()
{
	return std::max(nameLabel->idealWidth(), hostLabel->idealWidth());
}

int32_t LobbyGameNameWidget::idealHeight()
{
	return nameLabel->idealHeight() + hostLabel->idealHeight() + 10;
}

std::shared_ptr<LobbyGameMapWidget> LobbyGameMapWidget::make(const VxString &mapName,
                                                             std::optional<AllianceType> alliance,
                                                             BLIND_MODE blindMode)
{
	struct Enabler : LobbyGameMapWidget
	{
	};
	std::shared_ptr<LobbyGameMapWidget> cell = std::make_shared<Enabler>();
	cell->initialize(mapName, alliance, blindMode);
	return sizedToIdeal(cell);
}

void LobbyGameMapWidget::initialize(const VxString &mapName, std::optional<AllianceType> alliance,
                                    BLIND_MODE blindMode)
{
	mapLabel = makeCellLabel(*this, font_regular, palette(17));
	detailsLabel = makeCellLabel(*this, font_small, palette(17));
	updateValue(mapName, alliance, blindMode);
}

void LobbyGameMapWidget::updateValue(const VxString &mapName, std::optional<AllianceType> alliance,
                                     BLIND_MODE blindMode)
{
	lastBlindMode = blindMode;
	if (isMatchmaking(blindMode))
	{
		mapLabel->fontID = font_regular_bold;
		mapLabel->fontColour = palette(17);
		mapLabel->setString(_("Matchmaking"));
	}
	else
	{
		mapLabel->fontID = font_regular;
		mapLabel->fontColour = palette(17);
		mapLabel->setString(mapName);
	}
	std::string details = alliance && *alliance < 4 ? allianceText(*alliance) : "";
	if (blindMode != 0 && blindMode != 2)
	{
		if (!details.empty())
			details += ", ";
		if (blindMode == 3 || blindMode == 4)
			details += _("Blind Game");
		else if (blindMode == 1)
			details += _("Blind Lobby");
	}
	detailsLabel->setString(VxString::fromUtf8(details));
}

void LobbyGameMapWidget::geometryChanged()
{
	stackLabels(*this, *mapLabel, *detailsLabel, 4, 2);
}

int32_t LobbyGameMapWidget::idealWidth()
{
	return std::max(mapLabel->idealWidth(), detailsLabel->idealWidth());
}

int32_t LobbyGameMapWidget::idealHeight()
{
	return mapLabel->idealHeight() + detailsLabel->idealHeight() + 10;
}

std::shared_ptr<LobbyGameModsWidget> LobbyGameModsWidget::make(const std::vector<netlobby::ModDetails> &mods,
                                                               bool noVtol, bool noTanks, bool noCyborgs)
{
	struct Enabler : LobbyGameModsWidget
	{
	};
	std::shared_ptr<LobbyGameModsWidget> cell = std::make_shared<Enabler>();
	cell->initialize(mods, noVtol, noTanks, noCyborgs);
	return sizedToIdeal(cell);
}

void LobbyGameModsWidget::initialize(const std::vector<netlobby::ModDetails> &mods, bool noVtol, bool noTanks,
                                     bool noCyborgs)
{
	modsLabel = makeCellLabel(*this, font_small, pal_RGBA(255, 50, 50, 255));
	limitsLabel = makeCellLabel(*this, font_small, palette(17));
	updateValue(mods, noVtol, noTanks, noCyborgs);
}

void LobbyGameModsWidget::updateValue(const std::vector<netlobby::ModDetails> &mods, bool noVtol, bool noTanks,
                                      bool noCyborgs)
{
	std::string names;
	for (const auto &mod : mods)
		names += (names.empty() ? "" : ", ") + mod.name;
	modsLabel->setString(VxString::fromUtf8(names));
	std::string limits;
	for (const auto &[set, text] : {std::pair{noTanks, _("No Tanks")}, std::pair{noVtol, _("No VTOL")},
	                                std::pair{noCyborgs, _("No Cyborgs")}})
	{
		if (!set)
			continue;
		if (!limits.empty())
			limits += " | ";
		limits += text;
	}
	limitsLabel->setString(VxString::fromUtf8(limits));
}

void LobbyGameModsWidget::geometryChanged()
{
	stackLabels(*this, *modsLabel, *limitsLabel, 6, 3);
}

int32_t LobbyGameModsWidget::idealWidth()
{
	return std::max(modsLabel->idealWidth(), limitsLabel->idealWidth());
}

int32_t LobbyGameModsWidget::idealHeight()
{
	return modsLabel->idealHeight() + limitsLabel->idealHeight() + 13;
}

std::shared_ptr<LobbyActionWidgets> LobbyActionWidgets::make(const std::function<void()> &onSpectate)
{
	struct Enabler : LobbyActionWidgets
	{
	};
	std::shared_ptr<LobbyActionWidgets> cell = std::make_shared<Enabler>();
	cell->initialize(onSpectate);
	return sizedToIdeal(cell);
}

void LobbyActionWidgets::initialize(const std::function<void()> &onSpectate)
{
	spectateButton = VxFrontendImageButton::make(uint16_t(239));
	spectateButton->setTip(_("Spectate Game"));
	spectateButton->setBorderDrawMode(VxFrontendImageButton::BorderDrawMode::ImageOnlyWhenActive);
	sizedToIdeal(spectateButton);
	if (onSpectate)
		spectateButton->addOnClickHandler([onSpectate](W_BUTTON &) { onSpectate(); });
	else
		spectateButton->hide();
	attach(spectateButton);
}

void LobbyActionWidgets::geometryChanged()
{
	spectateButton->setGeometry(width() - spectateButton->width(), 4, spectateButton->width(),
	                            spectateButton->height());
}

int32_t LobbyActionWidgets::idealWidth()
{
	return spectateButton->idealWidth();
}

int32_t LobbyActionWidgets::idealHeight()
{
	return spectateButton->idealHeight() + 8;
}

// ---- the browser

LobbyBrowser::LobbyBrowser() : WIDGET(WIDG_UNSPECIFIED) {}

LobbyBrowser::~LobbyBrowser()
{
	if (filtersPopover)
		filtersPopover->closeMenu();
}

std::shared_ptr<LobbyBrowser> LobbyBrowser::make(const std::function<void()> &onBack)
{
	struct Enabler : LobbyBrowser
	{
	};
	std::shared_ptr<LobbyBrowser> browser = std::make_shared<Enabler>();
	browser->initialize(onBack);
	return browser;
}

std::shared_ptr<VxMultiButton> LobbyBrowser::makeBackButton()
{
	return makeReturnMultiButton(P_("menu", "Return"));
}

void LobbyBrowser::initialize(const std::function<void()> &onBack)
{
	hideIPv6OnlyGames = vex_getLobbyFilterIPv6Only();
	std::weak_ptr<LobbyBrowser> weakSelf = std::static_pointer_cast<LobbyBrowser>(shared_from_this());

	backButton = makeBackButton();
	if (onBack)
		backButton->addOnClickHandler([onBack](W_BUTTON &) { widgDeferTask(onBack); });
	attach(backButton);

	connectToForm = ConnectToForm::make([](const VxString &text, bool asSpectator) {
		if (text.toUtf8().empty())
			return;
		const auto byLobby = joinGameFromConnectionStrOrGameId(text.toUtf8(), asSpectator);
		// A direct join by address is remembered for the next time.
		if (byLobby.has_value() && !*byLobby)
			vex_setServerName(text.toUtf8());
	});
	connectToForm->setGeometry(0, 0, connectToForm->idealWidth(), connectToForm->idealHeight());
	attach(connectToForm);

	filtersButton = VxFrontendImageButton::make(uint16_t(238));
	filtersButton->setString(_("Filters"));
	filtersButton->setPadding(7, 5);
	filtersButton->setBackgroundColor(palette(95));
	sizedToIdeal(filtersButton);
	filtersButton->addOnClickHandler(
	    [weakSelf](W_BUTTON &)
	    {
		    auto strongSelf = weakSelf.lock();
		    ASSERT_OR_RETURN(, strongSelf != nullptr, "No parent?");
		    strongSelf->displayFiltersOverlay(strongSelf->filtersButton);
	    });
	attach(filtersButton);

	refreshButton = VxFrontendImageButton::make(uint16_t(251));
	refreshButton->setString(_("Refresh"));
	refreshButton->setPadding(6, 5);
	refreshButton->setBackgroundColor(palette(95));
	sizedToIdeal(refreshButton);
	refreshButton->addOnClickHandler(
	    [weakSelf](W_BUTTON &)
	    {
		    auto strongSelf = weakSelf.lock();
		    ASSERT_OR_RETURN(, strongSelf != nullptr, "No parent?");
		    strongSelf->triggerAsyncGameListFetch();
	    });
	attach(refreshButton);

	gamesTable = createGamesList();
	attach(gamesTable);

	statusOverlay = LobbyStatusOverlayWidget::make(
	    [weakSelf]
	    {
		    auto strongSelf = weakSelf.lock();
		    ASSERT_OR_RETURN(, strongSelf != nullptr, "No parent?");
		    NETsetLobbyServerName(NETgetDefaultLobbyServerName());
		    strongSelf->triggerAsyncGameListFetch();
	    });
	attach(statusOverlay);

	motdList = ScrollableListWidget::make();
	motdList->setPadding({15, 15, 15, 15});
	attach(motdList);
	motdList->setGeometry(0, 0, 100, 3 * iV_FontLineHeight(font_regular) + 30);

	if (NETlobbyUnavailable())
	{
		statusOverlay->setString(_(kUpdateAvailableText));
		placeOverlay();
		statusOverlay->show();
		displayLobbyDisabledNotification();
	}
	else
	{
		triggerAsyncGameListFetch();
	}
}

std::shared_ptr<WIDGET> LobbyBrowser::createColumnHeaderLabel(const char *text, VxTextAlignment alignment, int leftPadding)
{
	auto label = std::make_shared<W_LABEL>();
	label->setTextAlignment(alignment);
	label->fontID = font_regular;
	label->fontColour = palette(17);
	label->setString(text);
	label->setGeometry(0, 0, label->getMaxLineWidth(), label->idealHeight());
	label->setCacheNeverExpires(true);
	label->setCanTruncate(true);
	return Margin{0, 0, 0, leftPadding}.wrap(label);
}

std::shared_ptr<ScrollableTableWidget> LobbyBrowser::createGamesList()
{
	const std::pair<const char *, VxTextAlignment> headers[] = {
	    {"", WLAB_ALIGNLEFT},        {"", WLAB_ALIGNCENTRE},      {_("Name"), WLAB_ALIGNLEFT},
	    {_("Details"), WLAB_ALIGNLEFT}, {_("Mods"), WLAB_ALIGNLEFT}, {"", WLAB_ALIGNLEFT}};
	const int32_t sizing[] = {TCOL_FIXED, TCOL_FIXED, TCOL_FILL, TCOL_FILL, TCOL_FILL, TCOL_FIXED};
	std::vector<TableColumn> columns;
	int headerHeight = iV_FontLineHeight(font_regular) + 14;
	for (size_t i = 0; i < 6; ++i)
	{
		auto header = createColumnHeaderLabel(headers[i].first, headers[i].second, 0);
		headerHeight = std::max(headerHeight, int(header->idealHeight()));
		columns.push_back({header, sizing[i]});
	}
	minimumColumnWidths = {16, 40, 150, 100, 60, 30};
	minimumTableWidth = 10 * int(minimumColumnWidths.size()) + 10;
	for (size_t w : minimumColumnWidths)
		minimumTableWidth += int(w);

	auto table = ScrollableTableWidget::make(columns, headerHeight);
	table->setColumnPadding({5, 5});
	table->setItemSpacing(2);
	table->setBackgroundColor(pal_RGBA(0, 0, 0, 0));
	table->setMinimumColumnWidths(minimumColumnWidths);
	table->setDrawColumnLines(false);
	return table;
}

void LobbyBrowser::geometryChanged()
{
	const int w = width(), h = height();
	backButton->setGeometry(10, 10, backButton->width(), backButton->height());
	refreshButton->setGeometry(w - refreshButton->idealWidth() - 10, 10, refreshButton->idealWidth(),
	                           refreshButton->idealHeight());
	filtersButton->setGeometry(refreshButton->x() - filtersButton->idealWidth() - 5, 10, filtersButton->idealWidth(),
	                           filtersButton->idealHeight());
	const int x = backButton->x() + backButton->width() + headerItemSpacing;
	const int formWidth = std::min(filtersButton->x() - headerItemSpacing - x, connectToForm->idealWidth());
	connectToForm->setGeometry(x, 10, std::max(formWidth, 1),
	                           std::max(refreshButton->idealHeight(), filtersButton->idealHeight()));
	int tableTop = 0;
	for (WIDGET *above : {static_cast<WIDGET *>(backButton.get()), static_cast<WIDGET *>(connectToForm.get()),
	                      static_cast<WIDGET *>(refreshButton.get()), static_cast<WIDGET *>(filtersButton.get())})
		tableTop = std::max(tableTop, above->y() + above->height());
	tableTop += 10;
	gamesTable->setGeometry(0, tableTop, w, std::max(h - motdList->height() - tableTop, 0));
	placeOverlay();
	gamesTable->setMinimumColumnWidths(minimumColumnWidths);
	motdList->setGeometry(0, h - motdList->height(), w, motdList->height());
}

// The overlay is centred on the table's height, measured from the top of the browser.
void LobbyBrowser::placeOverlay()
{
	const int h = statusOverlay->idealHeight();
	const int top = (gamesTable->height() - h) / 2;
	statusOverlay->setGeometry(0, top, width(), h);
}

void LobbyBrowser::display(int xOffset, int yOffset)
{
	const float x0 = float(xOffset + x() + gamesTable->x()), y0 = float(yOffset + y() + gamesTable->y());
	const float x1 = x0 + float(gamesTable->width()), y1 = y0 + float(gamesTable->height());
	pie_FillRectColour(x0, y0, x1, y1, pal_RGBA(150, 150, 150, 50));
	pie_FillRectColour(x0, y0, x1, y1, pal_RGBA(0, 0, 0, 70));
	pie_FillRectColour(x0, y0, x1, y1, palette(95));
	const float left = float(xOffset + x()), right = left + float(width());
	const float top = float(yOffset + y() + motdList->y()), bottom = top + float(motdList->height());
	pie_FillRectColour(left, top, right, bottom, palette(95));
	pie_FillRectColour(left, top, right, bottom, pal_RGBA(0, 0, 0, 128));
}

void LobbyBrowser::showBusy(bool busy)
{
	if (statusOverlay->busyIndicator->visible() == busy)
		return;
	statusOverlay->busyIndicator->show(busy);
	statusOverlay->recalcLayout();
}

void LobbyBrowser::triggerAsyncGameListFetch()
{
	if (asyncFetchInProgress)
		return;
	if (NETlobbyUnavailable())
	{
		statusOverlay->setString(_(kUpdateAvailableText));
		placeOverlay();
		statusOverlay->show();
		return;
	}
	refreshButton->setState(WBUT_DISABLED);
	showBusy(true);
	statusOverlay->resetLobbyAddressButton->hide();
	statusOverlay->recalcLayout();
	statusOverlay->setString("");
	placeOverlay();
	statusOverlay->show();

	std::weak_ptr<LobbyBrowser> weakSelf = std::static_pointer_cast<LobbyBrowser>(shared_from_this());
	const bool dispatched = netlobby::EnumerateGames(
	    NETgetLobbyServerName(),
	    [weakSelf](netlobby::ListResult result)
	    {
		    auto shared = std::make_shared<netlobby::ListResult>(std::move(result));
		    vxPostToMainThread(new VX_MAINTHREADEXECFUNC(
		        [weakSelf, shared]
		        {
			        auto strongSelf = weakSelf.lock();
			        if (!strongSelf)
			        {
				        debug(LOG_VX, "Widget gone");
				        return;
			        }
			        strongSelf->processAsyncGameListFetchResults(std::move(*shared));
		        }));
	    },
	    kMaxListings, std::nullopt);
	if (dispatched)
	{
		asyncFetchInProgress = true;
		return;
	}
	refreshButton->setState(0);
	showBusy(false);
	debug(LOG_INFO, "Failed to dispatch lobby list request");
	if (currentResults.empty())
	{
		statusOverlay->setString(_("Error dispatching request"));
		statusOverlay->show();
	}
	placeOverlay();
}

void LobbyBrowser::processAsyncGameListFetchResults(tl::expected<netlobby::ListResponse, netlobby::LobbyError> &&result)
{
	asyncFetchInProgress = false;
	refreshButton->setState(0);
	showBusy(false);
	if (result.has_value())
	{
		gamesTable->clearRows();
		motdList->clear();
		currentResults = std::move(result->games);
		populateTableFromGameList(true);
		if (!result->motd.empty())
			setMotd(result->motd);
		return;
	}
	// A rate limit keeps what is shown; with nothing shown it is a failure like any other.
	if (result.error().code == "RATE_LIMITED" && !currentResults.empty())
		return;
	statusOverlay->setString(_("Failed to connect to lobby server"));
	if (NETgetLobbyServerName() != NETgetDefaultLobbyServerName())
	{
		statusOverlay->resetLobbyAddressButton->show();
		statusOverlay->recalcLayout();
	}
	placeOverlay();
	statusOverlay->show();
	gamesTable->clearRows();
	motdList->clear();
	currentResults.clear();
}

void LobbyBrowser::populateTableFromGameList(bool afterFetch)
{
	if (!afterFetch && currentResults.empty())
		return;
	gamesTable->clearRows();
	const bool ipv6Disabled = vex_getLobbyDisableIPv6();
	bool newerVersionSeen = false;
	std::weak_ptr<LobbyBrowser> weakSelf = std::static_pointer_cast<LobbyBrowser>(shared_from_this());
	for (size_t i = 0; i < currentResults.size(); ++i)
	{
		const netlobby::GameListing &listing = currentResults[i];
		const auto &details = listing.details;
		newerVersionSeen =
		    newerVersionSeen || NETisNewerNetcodeVersion(details.netcodeVersion.major, details.netcodeVersion.minor);
		const bool compatible = isCompatible(listing);
		const bool ipv6Only = isIPv6Only(listing);
		if ((hideIncompatibleGames && !compatible) ||
		    (hideEmptyGames && details.players.cur == 0 && !isMatchmaking(details.blindMode)) ||
		    (hideModdedGames && !details.mods.empty()) || (hideIPv6OnlyGames && ipv6Only))
			continue;

		auto cells = createLobbyGameRowColumnWidgets(i, listing);
		int rowHeight = 0;
		for (const auto &cell : cells)
			rowHeight = std::max(rowHeight, int(cell->idealHeight()));
		auto row = TableRow::make(cells, rowHeight);
		row->setDisabledColor(pal_RGBA(0, 0, 0, 100));
		if (!compatible)
		{
			row->setDisabled(true);
			row->setDisabledColor(pal_RGBA(0, 0, 0, 120));
			row->setTip(std::string(_("Your version of Vexmoor is incompatible with this game.")) + "\n" +
			            vxFormatString(_("Host Version: %s"), details.version.c_str()));
		}
		else if (ipv6Only && ipv6Disabled)
		{
			row->setDisabled(true);
			row->setDisabledColor(pal_RGBA(0, 0, 0, 120));
			row->setTip(_("This game is IPv6-only, and you have the \"Enable IPv6\" option disabled in Options > "
			              "Defaults."));
		}
		else
		{
			row->setHighlightsOnMouseOver(true);
			row->setHighlightColor(pal_RGBA(5, 29, 245, 200));
			row->setBackgroundColor(isMatchmaking(details.blindMode) ? pal_RGBA(0, 20, 130, 50)
			                                                         : pal_RGBA(0, 0, 0, 50));
		}
		row->addOnClickHandler(
		    [weakSelf, i](W_BUTTON &)
		    {
			    auto strongSelf = weakSelf.lock();
			    ASSERT_OR_RETURN(, strongSelf != nullptr, "Parent no longer exists?");
			    strongSelf->joinLobbyGame(i, false);
		    });
		gamesTable->addRow(row);
	}

	if (gamesTable->numRows() > 0)
	{
		statusOverlay->hide();
	}
	else
	{
		const std::string omitted =
		    currentResults.size() > kOmittedCountLimit
		        ? std::string(_("(50+ omitted)"))
		        : vxFormatString(_("(%u omitted)"), unsigned(currentResults.size()));
		std::string text = hideEmptyGames || hideModdedGames
		                       ? std::string(_("No games matching filters")) + " " + omitted
		                       : std::string(_("No games for your version"));
		if (NETlobbyUnavailable() || VxInfoManager::isUpdateAvailable().value_or(false) || newerVersionSeen)
			text = _(kUpdateAvailableText);
		statusOverlay->setString(VxString::fromUtf8(text));
		statusOverlay->show();
	}
	placeOverlay();
}

std::vector<std::shared_ptr<WIDGET>> LobbyBrowser::createLobbyGameRowColumnWidgets(size_t index,
                                                                                   const netlobby::GameListing &listing)
{
	const auto &details = listing.details;
	std::weak_ptr<LobbyBrowser> weakSelf = std::static_pointer_cast<LobbyBrowser>(shared_from_this());
	std::vector<std::shared_ptr<WIDGET>> cells;
	cells.push_back(LobbyGameIconWidget::make(details.isPrivate ? std::optional<uint16_t>(241) : std::nullopt));
	if (isMatchmaking(details.blindMode))
	{
		const uint32_t queued = details.players.cur;
		auto icon = LobbyGameIconWidget::make(uint16_t(queued >= 1 ? 249 : 248));
		icon->setTip(queued != 0 ? vxFormatString(_("%d players queued"), int(queued)) : _("Matchmaking Room: Open"));
		icon->setTintColour(palette(16));
		cells.push_back(icon);
	}
	else
	{
		cells.push_back(LobbyGamePlayersWidget::make(uint8_t(details.players.cur), uint8_t(details.players.max)));
	}
	cells.push_back(LobbyGameNameWidget::make(VxString::fromUtf8(details.name), VxString::fromUtf8(details.host.name),
	                                          details.host.pk));
	cells.push_back(LobbyGameMapWidget::make(
	    VxString::fromUtf8(details.map.name),
	    details.alliance < 4 ? std::optional<AllianceType>(AllianceType(details.alliance)) : std::nullopt,
	    details.blindMode < 5 ? BLIND_MODE(details.blindMode) : BLIND_MODE_NONE));
	cells.push_back(LobbyGameModsWidget::make(details.mods, (details.limits & 4) != 0, (details.limits & 1) != 0,
	                                          (details.limits & 2) != 0));
	std::function<void()> onSpectate;
	if (details.spectators.availableSlots() > 0)
	{
		onSpectate = [weakSelf, index]
		{
			auto strongSelf = weakSelf.lock();
			ASSERT_OR_RETURN(, strongSelf != nullptr, "Parent no longer exists?");
			strongSelf->joinLobbyGame(index, true);
		};
	}
	cells.push_back(LobbyActionWidgets::make(onSpectate));
	// A click on a cell reaches the row; the mouse still rests on the cell, whose tooltip shows.
	for (const auto &cell : cells)
		cell->setTransparentToClicks(true);
	return cells;
}

void LobbyBrowser::joinLobbyGame(size_t index, bool asSpectator)
{
	ASSERT_OR_RETURN(, index < currentResults.size(), "Invalid idx: %zu", index);
	const netlobby::GameListing &listing = currentResults[index];
	clearActiveConsoleMessages();
	ingame.localOptionsReceived = false;
	const std::string &name = listing.details.name;
	const size_t length = std::min(name.size(), sizeof(game.name) - 1);
	std::memcpy(game.name, name.data(), length);
	game.name[length] = '\0';
	ExpectedHostProperties expected;
	expected.hostPublicKey = base64Decode(listing.details.host.pk);
	startLobbyJoiningAttemptInternal(sPlayer, NETgetLobbyServerName(), listing.id, asSpectator, expected,
	                                 &listing.connectionTypes);
}

void LobbyBrowser::setMotd(const std::string &motd)
{
	auto paragraph = std::make_shared<Paragraph>();
	paragraph->setGeometry(0, 0, int(motdList->calculateListViewWidth()), motdList->calculateListViewHeight());
	paragraph->setFont(font_regular);
	paragraph->setFontColor(palette(17));
	paragraph->setTransparentToMouse(true);
	paragraph->addText(motd);
	motdList->addItem(paragraph);
}

std::shared_ptr<PopoverMenuWidget> LobbyBrowser::createFiltersPopoverForm()
{
	auto menu = PopoverMenuWidget::make();
	std::weak_ptr<LobbyBrowser> weakSelf = std::static_pointer_cast<LobbyBrowser>(shared_from_this());
	const std::pair<const char *, bool LobbyBrowser::*> filters[] = {
	    {N_("Hide Incompatible Games"), &LobbyBrowser::hideIncompatibleGames},
	    {N_("Hide Empty Games"), &LobbyBrowser::hideEmptyGames},
	    {N_("Hide Modded Games"), &LobbyBrowser::hideModdedGames},
	    {N_("Hide IPv6-Only"), &LobbyBrowser::hideIPv6OnlyGames}};
	for (const auto &[text, member] : filters)
	{
		const bool isIPv6Filter = member == &LobbyBrowser::hideIPv6OnlyGames;
		addPopoverMenuOptionsCheckbox(menu, VxString::fromUtf8(_(text)), this->*member,
		                              [weakSelf, member = member, isIPv6Filter](VxAdvCheckbox &box)
		                              {
			                              auto strongSelf = weakSelf.lock();
			                              if (!strongSelf)
				                              return;
			                              (*strongSelf).*member = box.isChecked();
			                              if (isIPv6Filter)
				                              vex_setLobbyFilterIPv6Only(box.isChecked());
			                              strongSelf->populateTableFromGameList(false);
		                              });
	}
	menu->setGeometry(menu->x(), menu->y(), menu->idealWidth(), std::min(menu->idealHeight(), pie_GetRenderHeight()));
	return menu;
}

void LobbyBrowser::displayFiltersOverlay(const std::shared_ptr<WIDGET> &anchor)
{
	if (filtersPopover)
		filtersPopover->closeMenu();
	filtersButton->setState(WBUT_CLICKLOCK);
	filtersPopover = createFiltersPopoverForm();
	std::weak_ptr<LobbyBrowser> weakSelf = std::static_pointer_cast<LobbyBrowser>(shared_from_this());
	filtersPopover->openMenu(anchor, PopoverWidget::Alignment::LeftAligned, 0, 1,
	                         [weakSelf]
	                         {
		                         if (auto strongSelf = weakSelf.lock())
			                         strongSelf->filtersButton->setState(0);
	                         });
}

bool refreshLobbyBrowser(const std::shared_ptr<WIDGET> &widget)
{
	auto lobbyBrowser = std::dynamic_pointer_cast<LobbyBrowser>(widget);
	ASSERT_OR_RETURN(false, lobbyBrowser != nullptr, "Not a LobbyBrowser");
	lobbyBrowser->triggerAsyncGameListFetch();
	return true;
}

std::shared_ptr<VxAdvCheckbox> addPopoverMenuOptionsCheckbox(const std::shared_ptr<PopoverMenuWidget> &menu,
                                                             const VxString &title, bool isChecked,
                                                             const std::function<void(VxAdvCheckbox &)> &onClick)
{
	auto box = VxAdvCheckbox::make(title, VxString());
	box->fontId = font_regular;
	box->setOuterVerticalPadding(4);
	box->setInnerHorizontalPadding(5);
	box->setIsChecked(isChecked);
	sizedToIdeal(box);
	if (onClick)
	{
		box->addOnClickHandler(
		    [onClick](W_BUTTON &button)
		    {
			    auto *checkBoxButton = dynamic_cast<VxAdvCheckbox *>(&button);
			    ASSERT_OR_RETURN(, checkBoxButton != nullptr, "checkBoxButton is null");
			    onClick(*checkBoxButton);
		    });
	}
	menu->addMenuItem(box, false);
	return box;
}
