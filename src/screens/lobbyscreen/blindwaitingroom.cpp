// The blind waiting room: a title banner with an info button, then sections for the host, the local player's own
// row, the room's status and the count of ready players. The status and the count refresh twice a second.
#include "src/screens/lobbyscreen/blindwaitingroom.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netfiles.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "src/multiplay/identity.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/roommessages.h"
#include "src/screens/joiningscreen/joiningwidgets.h"
#include "src/screens/lobbyscreen/playerrow.h"
#include "src/titleui/widgets/frontendimagebutton.h"
#include "src/titleui/widgets/gamebrowserform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

namespace
{
using Clock = std::chrono::steady_clock;
// Shortest time between two refreshes of the status line or of the ready count. Each of those two
// sections keeps its own lastUpdate, so they are timed independently.
constexpr auto kUpdateInterval = std::chrono::milliseconds(500);

// The label is attached to the parent and already measured when it is returned, so a caller can
// place other widgets from its height before any layout pass, as VxBlindRoomPlayerInfo::make does
// with the caption.
std::shared_ptr<W_LABEL> makeLabel(WIDGET &parent, const std::string &text, int paletteEntry, bool truncating,
                                   bool mouseTransparent)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font_regular;
	label->fontColour = pal_Colours[paletteEntry];
	label->setString(VxString::fromUtf8(text));
	label->setCanTruncate(truncating);
	label->setTransparentToMouse(mouseTransparent);
	// Measured last, because both the line width and the height depend on the font and the text
	// set above.
	label->setGeometry(0, 0, label->getMaxLineWidth(), label->requiredHeight());
	parent.attach(label);
	return label;
}

// One tally of the slot table. A host in an allocated slot is also counted among the players or
// the spectators, so hostReady is extra information and not a further head.
struct RoomCounts
{
	size_t playersReady = 0, playersNotReady = 0, spectatorsReady = 0, spectatorsNotReady = 0, computers = 0;
	bool hostReady = false;
};

// Slots below game.maxPlayers are player slots and the rest are spectator slots. With maxPlayers
// at 4, a person in slot 3 counts as a player and one in slot 4 as a spectator.
RoomCounts countRoom()
{
	RoomCounts counts;
	for (uint32_t slot = 0; slot < NetPlay.players.size(); ++slot)
	{
		const PLAYER &p = NetPlay.players[slot];
		const bool playerSlot = slot < game.maxPlayers;
		if (!p.allocated)
		{
			// An unallocated slot counts as a computer only if it is a player slot with an ai of 0
			// or more. Any other unallocated slot adds nothing.
			counts.computers += playerSlot && p.ai >= 0 ? 1 : 0;
			continue;
		}
		// Binds a reference to the one counter of four that fits, so a single increment below
		// serves all cases.
		size_t &count = playerSlot ? (p.ready ? counts.playersReady : counts.playersNotReady)
		                           : (p.ready ? counts.spectatorsReady : counts.spectatorsNotReady);
		++count;
	}
	// A host index outside the table, or a host slot that is not allocated, reads as not ready.
	const uint32_t host = NetPlay.hostPlayer;
	counts.hostReady = host < NetPlay.players.size() && NetPlay.players[host].allocated && NetPlay.players[host].ready;
	return counts;
}

// Two values are passed whatever the format uses: a format with one %zu ignores the second, which
// is why the computers' line passes 0. Formats must use %zu and no other conversion. Results
// longer than 255 bytes are cut.
std::string formatted(const char *format, size_t a, size_t b)
{
	char text[256];
	snprintf(text, sizeof(text), format, a, b);
	return text;
}
} // namespace

// The checks run from the most general obstacle to the most specific and the first match wins, so
// their order is part of the result.
std::string blindWaitingRoomStatus()
{
	const RoomCounts counts = countRoom();
	const size_t readyOrComputer = counts.playersReady + counts.computers;
	// Any result but -1 puts the teams first. Ready players, unready players and computers are
	// then added up: one unready player and one computer make 2, so the host is asked to configure
	// teams, while a lone player still waits for others.
	if (soleTeamExcept(unsigned(-1)) != -1)
		return counts.playersNotReady + readyOrComputer >= 2 ? _("Waiting for host to configure teams")
		                                                     : _("Waiting for players");
	const uint32_t me = realSelectedPlayer;
	// An unready local player is told about their own part before anyone else's: a download below
	// 100 percent comes first, then the ready check.
	if (me < NetPlay.players.size() && !NetPlay.players[me].ready)
		return NETgetDownloadProgress(me) == 100 ? _("Waiting for you to check ready") : _("Downloading map / mods");
	// Needs both sides: somebody ready (or a computer) and at least one player who is not.
	if (readyOrComputer != 0 && counts.playersNotReady != 0)
		return _("Waiting for players");
	const uint32_t host = NetPlay.hostPlayer;
	// Tested before the spectators, because an unready host sitting in a spectator slot is itself
	// counted in spectatorsNotReady and would otherwise give "Waiting for spectators".
	if (!counts.hostReady && host < NetPlay.players.size() && NetPlay.players[host].isSpectator)
		return _("Waiting for host to start game");
	if (counts.spectatorsNotReady != 0)
		return _("Waiting for spectators");
	return _("Waiting for players");
}

// The count and the text come from the same tally, so the number shown and its tooltip agree.
// Lines for computers and spectators appear only when there are some: 3 ready, 1 not ready, 2
// computers and no spectators give a players line, "AI Bots: 2" and the host line.
std::string blindPlayersReadyTooltip(size_t &playersReady)
{
	const RoomCounts counts = countRoom();
	playersReady = counts.playersReady;
	std::string tip = formatted(_("Players: (%zu ready, %zu not ready)"), counts.playersReady, counts.playersNotReady);
	if (counts.computers > 0)
		tip += "\n" + formatted(_("AI Bots: %zu"), counts.computers, 0);
	if (counts.spectatorsReady + counts.spectatorsNotReady > 0)
		tip += "\n" + formatted(_("Spectators: (%zu ready, %zu not ready)"), counts.spectatorsReady,
		                        counts.spectatorsNotReady);
	char host[128];
	snprintf(host, sizeof(host), _("Host: %s"), counts.hostReady ? _("ready") : _("not ready"));
	return tip + "\n" + host;
}

// A host slot below MAX_PLAYER_SLOTS is taken as a playing host. For others the public key is
// shown in base64, and an empty identity gives an empty tooltip.
std::string blindRoomHostTooltip()
{
	if (NetPlay.hostPlayer < MAX_PLAYER_SLOTS)
		return _("NOTE: Host is also a player.");
	const EcKey identity = playerRealIdentity(NetPlay.hostPlayer);
	if (identity.empty())
		return {};
	const std::string key = base64Encode(identity.toBytes(EcKey::Public));
	return std::string(_("Player ID: ")) + "\n" + (key.empty() ? std::string(_("(none)")) : key);
}

// The room's title on a bar, with the info button that tells the blind-mode rules again.
class VxRoomTitleBanner : public WIDGET
{
public:
	VxRoomTitleBanner() : WIDGET(WIDG_UNSPECIFIED) {}
	// The info button exists only when a callback is given, so the layout methods test infoButton
	// but use titleLabel without a test. The label must therefore be set before the banner's
	// geometry first changes.
	static std::shared_ptr<VxRoomTitleBanner> make(const std::string &title, const std::function<void()> &onInfoClick)
	{
		auto banner = std::make_shared<VxRoomTitleBanner>();
		banner->onInfoClick = onInfoClick;
		banner->titleLabel = makeLabel(*banner, title, 16, true, true);
		if (onInfoClick)
		{
			banner->infoButton = VxInfoButton::make();
			banner->infoButton->setImageDimensions(16);
			banner->attach(banner->infoButton);
			// The handler is stored in a button that the banner owns. Capturing the banner
			// strongly would make a cycle that keeps both alive for good.
			std::weak_ptr<VxRoomTitleBanner> weak = banner;
			banner->infoButton->addOnClickHandler(
			    [weak](W_BUTTON &)
			    {
				    auto strong = weak.lock();
				    ASSERT_OR_RETURN(, strong != nullptr, "No parent?");
				    if (strong->onInfoClick)
					    strong->onInfoClick();
			    });
		}
		return banner;
	}
	void display(int xOffset, int yOffset) override
	{
		const int x0 = xOffset + x(), y0 = yOffset + y();
		pie_FillBoxOpaque(x0, y0, x0 + width(), y0 + height(), pal_Colours[11]);
	}
	void geometryChanged() override
	{
		// The button's space is kept free even when there is no button. At a width of 300 the
		// title gets 300 - 20 - 16 - 10 = 254 pixels from x 10, and the button starts at 274 and
		// runs to the right edge. The max calls stop a very small banner from producing negative
		// sizes.
		titleLabel->setGeometry(sidePadding, topPadding, std::max(0, width() - 2 * sidePadding - 16 - sidePadding),
		                        std::max(0, height() - bottomPadding - topPadding));
		if (infoButton)
			infoButton->setGeometry(width() - sidePadding - 16, topPadding, sidePadding + 16,
			                        std::max(0, height() - bottomPadding - topPadding));
	}
	int32_t idealHeight() override
	{
		return std::max(titleLabel->idealHeight(), infoButton ? infoButton->idealHeight() : 0) + topPadding +
		       bottomPadding;
	}

	std::function<void()> onInfoClick;

private:
	std::shared_ptr<W_LABEL> titleLabel;
	std::shared_ptr<VxInfoButton> infoButton;
	int topPadding = 10, bottomPadding = 10, sidePadding = 10;
};

// A section of the room: a caption and what it captions.
class VxBlindRoomSection : public WIDGET
{
public:
	VxBlindRoomSection() : WIDGET(WIDG_UNSPECIFIED) {}

protected:
	// The caption lets the mouse through to the section behind it, which matters where the section
	// itself supplies the tooltip.
	void addCaption(const std::string &text) { caption = makeLabel(*this, text, 18, false, true); }

	std::shared_ptr<W_LABEL> caption;
	int topPadding = 4, bottomPadding = 4, spacing = 10;
};

// The name label takes the mouse so that its own tooltip can show. NetPlay.hostPlayer indexes the
// slot table directly here, so it must be a valid slot while this section exists.
class VxBlindRoomHostInfo : public VxBlindRoomSection
{
public:
	static std::shared_ptr<VxBlindRoomHostInfo> make()
	{
		auto section = std::make_shared<VxBlindRoomHostInfo>();
		section->addCaption(_("Host:"));
		section->hostNameLabel = makeLabel(*section, NetPlay.players[NetPlay.hostPlayer].name, 17, true, false);
		section->hostNameLabel->setTip(blindRoomHostTooltip());
		return section;
	}
	// The name is read again on each run and so follows a rename. The tooltip is set once in
	// make() and stays as it was then.
	void run(W_CONTEXT *) override { hostNameLabel->setString(NetPlay.players[NetPlay.hostPlayer].name); }
	void geometryChanged() override
	{
		caption->setGeometry(0, 0, caption->getMaxLineWidth(), height());
		const int x0 = caption->x() + caption->width() + spacing;
		hostNameLabel->setGeometry(x0, 0, std::max(0, width() - x0), height());
	}
	int32_t idealHeight() override
	{
		return std::max(caption->idealHeight(), hostNameLabel->idealHeight()) + topPadding + bottomPadding;
	}

private:
	std::shared_ptr<W_LABEL> hostNameLabel;
};

// Wraps the lobby's ordinary player row for selectedPlayer, under a caption.
class VxBlindRoomPlayerInfo : public VxBlindRoomSection
{
public:
	static std::shared_ptr<VxBlindRoomPlayerInfo> make(const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI)
	{
		auto section = std::make_shared<VxBlindRoomPlayerInfo>();
		section->addCaption(_("You:"));
		section->playerRow = VxPlayerRow::make(selectedPlayer, titleUI);
		section->attach(section->playerRow);
		// The row gets its full size at once, since geometryChanged() leaves it alone until the
		// section has a width.
		section->playerRow->setGeometry(0, section->caption->y() + section->caption->height() + section->spacing,
		                                kRowWidth, kRowHeight);
		return section;
	}
	void geometryChanged() override
	{
		caption->setGeometry(0, 0, caption->getMaxLineWidth(), caption->idealHeight());
		// A section without a width yet keeps the row's first size instead of squeezing it to
		// nothing. Later the row shrinks with a narrow section but never grows past kRowWidth.
		if (width() > 0)
			playerRow->setGeometry(0, caption->y() + caption->height() + 10, std::min(width(), kRowWidth), kRowHeight);
	}
	// With a caption 16 pixels high this gives 4 + 4 + 16 + 10 + 38 = 72. The 10 must match the
	// gap used in geometryChanged().
	int32_t idealHeight() override { return topPadding + bottomPadding + caption->idealHeight() + 10 + kRowHeight; }
	const std::shared_ptr<VxPlayerRow> &row() const { return playerRow; }

private:
	static constexpr int kRowWidth = 282, kRowHeight = 38;
	std::shared_ptr<VxPlayerRow> playerRow;
};

class VxBlindRoomStatusInfo : public VxBlindRoomSection
{
public:
	static std::shared_ptr<VxBlindRoomStatusInfo> make()
	{
		auto section = std::make_shared<VxBlindRoomStatusInfo>();
		section->spacing = 5;
		section->addCaption(_("Status:"));
		section->statusLabel = makeLabel(*section, "", 17, true, false);
		section->busyIndicator = std::make_shared<VxJoiningIndeterminateIndicatorWidget>(font_regular_bold);
		section->attach(section->busyIndicator);
		section->busyIndicator->setGeometry(0, 0, section->busyIndicator->idealWidth(),
		                                    section->busyIndicator->idealHeight());
		return section;
	}
	void run(W_CONTEXT *) override
	{
		const Clock::time_point now = Clock::now();
		// lastUpdate is empty on the first run, so the text appears at once instead of after half
		// a second.
		if (lastUpdate && now - *lastUpdate < kUpdateInterval)
			return;
		statusText = VxString::fromUtf8(blindWaitingRoomStatus());
		statusLabel->setString(statusText);
		lastUpdate = now;
	}
	void geometryChanged() override
	{
		caption->setGeometry(0, 0, caption->getMaxLineWidth(), caption->idealHeight());
		const int top = caption->y() + caption->height() + spacing;
		// The indicator sits at the right edge and the text takes what is left. At a width of 250,
		// with an indicator of 20 and a spacing of 5, the text gets 225 pixels and the indicator
		// starts at 230.
		const int w = busyIndicator->idealWidth();
		statusLabel->setGeometry(0, top, std::max(0, width() - w - spacing), statusLabel->idealHeight());
		busyIndicator->setGeometry(width() - w, top, w, busyIndicator->idealHeight());
	}
	int32_t idealHeight() override
	{
		return topPadding + bottomPadding + caption->idealHeight() + spacing + statusLabel->idealHeight();
	}

private:
	std::shared_ptr<W_LABEL> statusLabel;
	std::shared_ptr<VxJoiningIndeterminateIndicatorWidget> busyIndicator;
	VxString statusText;
	std::optional<Clock::time_point> lastUpdate;
};

// The tooltip belongs to the whole section: the caption and the count both let the mouse through,
// so getTip() answers for either of them.
class VxBlindPlayersReadyInfo : public VxBlindRoomSection
{
public:
	static std::shared_ptr<VxBlindPlayersReadyInfo> make()
	{
		auto section = std::make_shared<VxBlindPlayersReadyInfo>();
		section->addCaption(_("Players ready & waiting for match:"));
		section->countLabel = makeLabel(*section, "0", 18, true, true);
		return section;
	}
	std::string getTip() override { return tooltipText; }
	void run(W_CONTEXT *) override
	{
		const Clock::time_point now = Clock::now();
		if (lastUpdate && now - *lastUpdate < kUpdateInterval)
			return;
		size_t ready = 0;
		tooltipText = blindPlayersReadyTooltip(ready);
		countLabel->setString(VxString::fromUtf8(std::to_string(ready)));
		lastUpdate = now;
		// The count's width can change with its digits, as from 9 to 10, so the section is laid
		// out again to keep the number against the right edge.
		geometryChanged();
	}
	void geometryChanged() override
	{
		// The count is placed first because the caption's width is whatever remains to its left,
		// less a gap of 10.
		const int countWidth = countLabel->getMaxLineWidth();
		countLabel->setGeometry(width() - countWidth, 0, countWidth, height());
		caption->setGeometry(0, 0, std::max(0, countLabel->x() - 10), height());
	}
	int32_t idealHeight() override
	{
		return std::max(caption->idealHeight(), countLabel->idealHeight()) + topPadding + bottomPadding;
	}

private:
	std::shared_ptr<W_LABEL> countLabel;
	std::string tooltipText;
	std::optional<Clock::time_point> lastUpdate;
};

VxPlayerBlindWaitingRoom::~VxPlayerBlindWaitingRoom() = default;

// The sections are built in initialize(), not in the constructor. layout() uses them without null
// checks, so a panel should be made here and not by constructing it directly.
std::shared_ptr<VxPlayerBlindWaitingRoom>
VxPlayerBlindWaitingRoom::make(const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI)
{
	auto panel = std::make_shared<VxPlayerBlindWaitingRoom>();
	panel->initialize(titleUI);
	return panel;
}

void VxPlayerBlindWaitingRoom::initialize(const std::shared_ptr<VxMultiplayerOptionsTitleUI> &lobby)
{
	titleUI = lobby;
	// The notice is opened from a deferred task, so it does not come up in the middle of the
	// button's click handling.
	banner = VxRoomTitleBanner::make(_("Waiting Room"), [] { widgDeferTask([] { showBlindModeNotice(); }); });
	attach(banner);
	hostInfo = VxBlindRoomHostInfo::make();
	attach(hostInfo);
	playerInfo = VxBlindRoomPlayerInfo::make(lobby);
	attach(playerInfo);
	statusInfo = VxBlindRoomStatusInfo::make();
	attach(statusInfo);
	readyInfo = VxBlindPlayersReadyInfo::make();
	attach(readyInfo);
	// Set after all five children are in place, because the callback goes straight to layout().
	setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    auto *panel = dynamic_cast<VxPlayerBlindWaitingRoom *>(psWidget);
		    ASSERT_OR_RETURN(, panel != nullptr, "Wrong type of psWidget??");
		    panel->layout();
	    });
}

// Stacks the sections from the top, each one starting from the geometry just given to the one
// before, so the order of these calls matters. The ready count is instead fixed to the bottom: in
// a panel 400 high with a ready section of 24, it starts at 400 - 24 - 15 = 361.
void VxPlayerBlindWaitingRoom::layout()
{
	const int w = width(), h = height();
	banner->setGeometry(0, 0, w, banner->idealHeight());
	const int inner = std::max(0, w - 2 * sideInset);
	int top = banner->y() + banner->height() + bannerSpacing;
	hostInfo->setGeometry(sideInset, top, inner, hostInfo->idealHeight());
	top = hostInfo->y() + hostInfo->height() + sectionSpacing;
	playerInfo->setGeometry(sideInset, top, inner, playerInfo->idealHeight());
	top = playerInfo->y() + playerInfo->height() + sectionSpacing;
	statusInfo->setGeometry(sideInset, top, inner, statusInfo->idealHeight());
	const int readyHeight = readyInfo->idealHeight();
	readyInfo->setGeometry(sideInset, h - readyHeight - bottomInset, inner, readyHeight);
}

void VxPlayerBlindWaitingRoom::geometryChanged()
{
	layout();
}

void VxPlayerBlindWaitingRoom::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y();
	pie_FillBoxOpaque(x0, y0, x0 + width(), y0 + height(), pal_Colours[10]);
	pie_DrawBoxOutline(x0, y0, x0 + width(), y0 + height(), pal_Colours[11], pal_Colours[11]);
}

// Meaningful only after layout() has placed the section.
int VxPlayerBlindWaitingRoom::getPlayerRowY0() const
{
	ASSERT_OR_RETURN(0, playerInfo != nullptr, "Invalid widget?");
	return playerInfo->y();
}

// A null panel fails the cast as well and also gives 0.
int getVxPlayerBlindWaitingRoomPlayerRowY0(const std::shared_ptr<WIDGET> &panel)
{
	auto room = std::dynamic_pointer_cast<VxPlayerBlindWaitingRoom>(panel);
	ASSERT_OR_RETURN(0, room != nullptr, "Invalid widget");
	return room->getPlayerRowY0();
}
