// The player box's rows: drawing of the team, colour, player and ready segments and what their clicks do.
#include "src/screens/lobbyscreen/playerrow.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/trig.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/netplay/netfiles.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/dialogs.h"
#include "lib/sdl/vxwindow.h"
#include "lib/widget/screen.h"
#include "src/data/init.h"
#include "src/hci/multibutton.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/identity.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/playercolour.h"
#include "src/objects/baseobject.h"
#include "src/save/saveload.h"
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/screens/screensize.h"

#include <cstdio>

namespace
{
// A row is a set of buttons that carry their slot number in userData2, and the draw functions read
// that slot's record in NetPlay.players anew at each frame. Tips, locks and the choice between
// ready and difficulty button change only when updateState runs, which addPlayerBox does for each
// row it shows. A click handler checks the rights and locks that hold at that moment, then defers
// the chooser or ready change until the widget pass is over.
constexpr int kRowHeight = 38;
// The "READY?" caption's line at the top of the ready box; the ready button's 24-pixel box fills the rest.
constexpr int kReadyBoxWidth = 41;

// Keeps a row's laid-out text between frames so that an unchanged name or badge is not measured
// and shortened again. shownName and shownBadge hold the full text, not the shortened one, or the
// comparison would fail at each frame. The player info button owns it through userData.
struct PlayerRowDisplayCache
{
	std::string shownName;
	std::string shownBadge;
	VxText nameText;
	VxText subText;
	VxText badgeText;
};

// Null while the front-end images are not loaded; the drawing helpers test for that.
const IMAGEFILE *frontendSheet()
{
	return static_cast<const IMAGEFILE *>(frontEndImages);
}

void drawImage(unsigned image, int x, int y, uint8_t alpha = 255)
{
	if (frontendSheet() != nullptr)
		iV_DrawAtlasImage(frontendSheet(), static_cast<uint16_t>(image), x, y, pie_ScreenOrthoMatrix(), nullptr, alpha);
}

PIELIGHT withAlpha(PIELIGHT colour, uint8_t alpha)
{
	colour.a = alpha;
	return colour;
}

bool teamsMode()
{
	return game.alliance == ALLIANCES_TEAMS || game.alliance == ALLIANCES_UNSHARED;
}

// While this holds, a client neither sees nor changes teams and positions; the host still can.
bool simpleBlind()
{
	return game.blindMode == 2 || game.blindMode == 4;
}

// Player names, identities and ranks are hidden in blind games, except from a host who only watches.
bool identitiesShown()
{
	return game.blindMode == BLIND_MODE_NONE || (NetPlay.isHost && NetPlay.hostPlayer >= 13);
}

// Level 1 is the best, 3 the lowest and 0 none. The limits must fall from first to third, as the
// first match wins, and each must be exceeded: with 600, 300 and 150, a value of 601 gives 1, 600
// gives 2 and 150 gives 0.
int thresholdLevel(uint32_t value, uint32_t first, uint32_t second, uint32_t third)
{
	return value > first ? 1 : value > second ? 2 : value > third ? 3 : 0;
}

// Three medals stand one above the other with a star beside them. A hidden identity or fewer than
// five games played gives a single placeholder icon instead, so ranks cannot be read in a blind
// game.
void drawRankIcons(unsigned j, int x, int y)
{
	if (!identitiesShown())
	{
		drawImage(117, x + 4, y + 13);
		return;
	}
	const PLAYERSTATS &stats = multiStatsOf(j);
	if (stats.played <= 4)
	{
		drawImage(110, x + 4, y + 13);
		return;
	}
	const PlayerRankLevels levels = playerRankLevels(stats);
	static const unsigned medals[] = {62, 109, 122};
	static const unsigned stars[] = {58, 59, 60};
	// Level 0 must be skipped here and below, since level - 1 is the array index.
	if (levels.kills != 0)
		drawImage(medals[levels.kills - 1], x + 4, y + 3);
	if (levels.played != 0)
		drawImage(medals[levels.played - 1], x + 4, y + 13);
	if (levels.wins != 0)
		drawImage(medals[levels.wins - 1], x + 4, y + 23);
	if (levels.ratio != 0)
		drawImage(stars[levels.ratio - 1], x + 16, y + 11);
}

// Lays the badge out only when its text changes, and cuts it so that it leaves room for the name.
void layOutBadge(PlayerRowDisplayCache &cache, const std::string &badge, int w)
{
	if (badge == cache.shownBadge)
		return;
	cache.shownBadge = badge;
	cache.badgeText.setText(VxString::fromUtf8(badge), font_small);
	// The badge gets 65 percent of the width right of the icons: a 184-pixel segment gives (184 -
	// 32) * 0.65, so 98 pixels.
	const int limit = static_cast<int>((w - 32) * 0.65);
	if (cache.badgeText.width() <= limit)
		return;
	std::string shown = badge;
	// The ellipsis counts towards the limit. The empty test ends the loop when even the ellipsis
	// alone is too wide.
	while (!shown.empty() &&
	       iV_MeasureTextWidth(VxString::fromUtf8(shown), font_small) + iV_EllipsisPixelWidth(font_small) > limit)
		shown.pop_back();
	cache.badgeText.setText(VxString::fromUtf8(shown + "\u2026"), font_small);
}

// Right-aligns the badge by its measured width, so layOutBadge must have run first.
void drawAdminBadge(PlayerRowDisplayCache &cache, int x, int y, int w, bool faded)
{
	const int right = x + w, left = right - cache.badgeText.width();
	PIELIGHT back = pal_Colours[11];
	back.a = uint8_t(back.a * (faded ? 0.3f : 0.75f));
	pie_FillRectColour(left - 4, y, right, y + cache.badgeText.lineSize() + 2, back);
	PIELIGHT text = pal_Colours[17];
	if (faded)
		text.a = uint8_t(text.a * 0.3f);
	cache.badgeText.render(left - 2, y + 1 - cache.badgeText.aboveBase(), text);
}

// The frame behind the ready or difficulty button; userData2 holds the slot, which decides how the
// box is drawn.
class ReadyBoxContainerWidget : public W_FORM
{
public:
	void display(int xOffset, int yOffset) override
	{
		const int x0 = xOffset + x(), y0 = yOffset + y(), w = width(), h = height();
		drawBoxForPlayerInfoSegment(userData2, x0, y0, w, h);
		if (!pulseHighlight)
			return;
		// One slow blue pulse every 2.5 seconds over the box of a player who should check Ready.
		const uint16_t angle = static_cast<uint16_t>((vxGetTicks() % 2500) * 65536 / 2500);
		// At 625 ticks into the period the angle is 16384, a quarter turn, and the alpha peaks at
		// 155 + 75 = 230; half a period later it is down to 80. Both ends fit the byte it is cast
		// to.
		pie_FillRectColour(float(x0 + 2), float(y0 + 1), float(x0 + w - 1), float(y0 + h - 1),
		                   pal_RGBA(3, 15, 252, static_cast<uint8_t>(155 + iSineR(angle, 75))));
	}

	bool pulseHighlight = false;
};

void setPulseHighlight(const std::shared_ptr<W_FORM> &container, bool on)
{
	// The row stores the container as a plain form, hence the cast; an empty pointer is ignored.
	if (auto *box = dynamic_cast<ReadyBoxContainerWidget *>(container.get()))
		box->pulseHighlight = on;
}

// Draws the team number, or the spectator icon in its place whatever the alliance mode.
void displayTeamChooser(WIDGET *widget, int xOffset, int yOffset)
{
	const unsigned j = widget->userData2;
	if (j >= MAX_CONNECTED_PLAYERS)
	{
		ASSERT(false, "Index (%u) out of bounds", j);
		return;
	}
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	drawBoxForPlayerInfoSegment(j, x, y, widget->width(), widget->height());
	const PLAYER &player = NetPlay.players[j];
	if (player.isSpectator)
	{
		drawImage(226, x + 1, y + 8);
		return;
	}
	// The box is still drawn, but without a number, when there are no teams or when a client of a
	// simple blind game must not learn them.
	if ((simpleBlind() && !NetPlay.isHost) || !teamsMode())
		return;
	if (player.team < 0 || player.team > 10)
	{
		ASSERT(false, "Team index out of bounds");
		return;
	}
	// Teams 0 to 10 use consecutive images, so team 3 draws image 131.
	drawImage(128 + player.team, x + 1, y + 8);
}

void displayColourAndFaction(WIDGET *widget, int xOffset, int yOffset)
{
	const unsigned j = widget->userData2;
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	drawBoxForPlayerInfoSegment(j, x, y, widget->width(), widget->height());
	if (j >= NetPlay.players.size())
		return;
	const auto &files = NetPlay.players[j].vxFiles;
	ASSERT(files != nullptr, "Null vxFiles");
	// While the slot's vxFiles list has entries, the box stays empty.
	if (files && !files->empty())
		return;
	const PLAYER &player = NetPlay.players[j];
	// An empty slot has neither a human nor an enabled difficulty, and so shows no colour.
	if ((isHumanPlayer(j) || player.difficulty != AIDifficulty::DISABLED) && !player.isSpectator && frontendSheet())
	{
		iV_DrawAtlasImageWithMask(frontendSheet(), 31, frontendSheet(), 32, x + 3, y + 9,
		                          pal_GetTeamColour(playerColourIndex(j)), pie_ScreenOrthoMatrix());
		// Factions 0 to 2 use images 218 to 220 and other values image 34. The index is checked
		// against the sheet because an older or smaller sheet may lack them.
		const unsigned emblem = player.faction <= 2 ? 218 + player.faction : 34;
		if (emblem < frontendSheet()->imageDefs.size())
			iV_DrawAtlasImageScaled(frontendSheet(), static_cast<uint16_t>(emblem), float(x), float(y), pal_RGBA(255, 255, 255, 255),
			                        glm::vec2(11, 9), pie_ScreenOrthoMatrix());
	}
}

// Shows one of three things: the map download while it runs, then name, status and rank for a
// connected player, or else the AI's name or the state of an empty slot.
void displayPlayer(WIDGET *widget, int xOffset, int yOffset)
{
	const unsigned j = widget->userData2;
	auto *cache = static_cast<PlayerRowDisplayCache *>(widget->userData);
	if (j >= NetPlay.players.size() || cache == nullptr)
		return;
	const int x = xOffset + widget->x(), y = yOffset + widget->y(), w = widget->width();
	drawBoxForPlayerInfoSegment(j, x, y, w, widget->height());
	const PLAYER &player = NetPlay.players[j];
	const unsigned progress = NETgetDownloadProgress(j);
	char buffer[256];
	if (progress != 100)
	{
		snprintf(buffer, sizeof(buffer), j == selectedPlayer ? _("Map: %u%% downloaded") : _("Sending Map: %u%% "),
		         progress);
		cache->nameText.setText(VxString::fromUtf8(buffer), font_regular);
		cache->nameText.render(x + 5, y + 22, pal_Colours[60]);
		// nameText now holds the progress line, so shownName must say so; otherwise the name would
		// match the cache after the download and the old progress text would stay.
		cache->shownName = buffer;
		return;
	}
	if (ingame.localOptionsReceived && player.allocated)
	{
		std::string name = getPlayerName(j, false);
		const uint32_t ping = ingame.pingTimes[j];
		// In a blind game the local player in a slot from 14 up sees their own stored name instead
		// of what getPlayerName gives.
		if (game.blindMode != BLIND_MODE_NONE && j >= 14 && j == selectedPlayer)
			name = player.name;
		const std::string badge = player.isAdmin ? _("Admin") : "";
		// The first match wins: oneself, then a player without a known ping, then any blind game.
		// The known-player test comes after the blind one, so the colour does not give away an
		// identity there.
		PIELIGHT colour = j == selectedPlayer ? pal_Colours[16]
		                  : ping >= PING_UNKNOWN_MS ? pal_Colours[91]
		                  : game.blindMode != 0     ? pal_Colours[94]
		                  : isLocallyKnownPlayer(name, multiStatsOf(j).identity) ? pal_Colours[93]
		                                                                          : pal_Colours[92];
		if (name != cache->shownName)
		{
			// The name starts 32 pixels in, right of the rank icons, and is shortened until it
			// fits with its three dots.
			const int limit = w - 32;
			std::string shown = name;
			if (iV_MeasureTextWidth(VxString::fromUtf8(shown), font_regular) > limit)
			{
				while (!shown.empty() && iV_MeasureTextWidth(VxString::fromUtf8(shown + "..."), font_regular) > limit)
					shown.pop_back();
				shown += "...";
			}
			cache->nameText.setText(VxString::fromUtf8(shown), font_regular);
			cache->shownName = name;
		}
		std::string status;
		if (j == NetPlay.hostPlayer && NetPlay.bComms)
			status = _("HOST");
		else if (j <= 10 && game.blindMode != BLIND_MODE_NONE && NetPlay.hostPlayer >= 13 && NetPlay.isHost)
			status = std::string("\"") + getPlayerGenericName(static_cast<int>(j)) + "\"";
		if (NetPlay.bComms && j != selectedPlayer)
		{
			status += std::string(status.empty() ? "" : ", ") + _("Ping") + ": ";
			// These bytes are the UTF-8 infinity sign, shown while there is no usable ping.
			if (ping >= PING_UNKNOWN_MS)
				status += "\xE2\x88\x9E";
			else if (game.blindMode == 0 || j == NetPlay.hostPlayer || (NetPlay.isHost && NetPlay.hostPlayer >= 13))
			{
				snprintf(buffer, sizeof(buffer), "%03d", static_cast<int>(ping));
				status += buffer;
			}
			else
				status += ping <= 350 ? "Ok" : "++";
		}
		const bool highlighted = (widget->getState() & WBUT_HOVER) != 0;
		if (!badge.empty())
		{
			// Must come before either drawing of the badge, which takes its width from this text.
			layOutBadge(*cache, badge, w);
			// Under the pointer the badge fades behind the name.
			if (highlighted)
				drawAdminBadge(*cache, x, y, w, true);
		}
		// With a status line below it the name moves up 5 pixels; the 32 pixels on the left are
		// left for the rank icons.
		cache->nameText.render(x + 32, y + (status.empty() ? 22 : 17), colour);
		if (!status.empty())
		{
			cache->subText.setText(VxString::fromUtf8(status), font_small);
			cache->subText.render(x + 32, y + 28, pal_Colours[17]);
		}
		drawRankIcons(j, x, y);
		// Away from the pointer the badge is drawn last, over the end of a long name.
		if (!badge.empty() && !highlighted)
			drawAdminBadge(*cache, x, y, w, false);
		return;
	}
	if (player.ai >= 0)
		drawImage(108, x, y + 11);
	// An index past the AI list is caught before the name is asked for; challenges are exempt from
	// this test.
	if (!challengeActive() && player.ai >= 0 && static_cast<size_t>(player.ai) >= getAIData().size())
	{
		ASSERT(false, "Uh-oh, AI index out of bounds");
		return;
	}
	std::string text = player.ai == AI_CLOSED ? _("Closed")
	                   : player.ai == AI_OPEN ? (player.isSpectator ? _("Spectator") : _("Open"))
	                                          : getPlayerName(j, false);
	cache->nameText.setText(VxString::fromUtf8(text.substr(0, 99)), font_regular);
	cache->nameText.render(x + 32, y + 22,
	                       text == _("Spectator") ? withAlpha(pal_Colours[60], 220) : pal_Colours[60]);
	// As with the progress line, this makes a player who later takes the slot get a fresh layout.
	cache->shownName = text;
}

// The slot number must be in userData2 before the first draw, as the draw functions have no other
// link to their row.
std::shared_ptr<W_BUTTON> makeSegmentButton(unsigned playerIdx, int x, int width, WIDGET_DISPLAY draw)
{
	auto button = std::make_shared<W_BUTTON>();
	button->setGeometry(x, 0, width, kRowHeight);
	button->userData2 = playerIdx;
	button->displayFunction = draw;
	return button;
}

// Makes the ready box's image button once (found again by its id) and sets its place, picture and alpha.
void placeReadyBoxButton(std::shared_ptr<VxMultiButton> &button, W_FORM &box, uint32_t id, int x, int y,
                         unsigned image, uint8_t alpha)
{
	// The tip is passed again so that placing an existing button does not lose it.
	button = addMultiBut(box, id, x, y, kReadyBoxWidth, kRowHeight, button ? button->getTip().c_str() : "", image,
	                     image, 0, 11, alpha);
}

// Every click runs after the current widget pass, holding the lobby only weakly.
void deferWithLobby(const std::weak_ptr<VxMultiplayerOptionsTitleUI> &weak,
                    std::function<void(VxMultiplayerOptionsTitleUI &)> task)
{
	widgDeferTask(
	    [weak, task]
	    {
		    // The strong pointer keeps the lobby alive until the task has finished.
		    auto lobby = weak.lock();
		    if (!lobby)
		    {
			    ASSERT(false, "Title UI is gone?");
			    return;
		    }
		    task(*lobby);
	    });
}
} // namespace

PlayerRankLevels playerRankLevels(const PLAYERSTATS &stats)
{
	PlayerRankLevels levels;
	levels.kills = thresholdLevel(stats.totalKills, 600, 300, 150);
	levels.played = thresholdLevel(stats.played, 200, 100, 50);
	levels.wins = thresholdLevel(stats.wins, 80, 40, 10);
	const uint32_t w = stats.wins, l = stats.losses;
	// Each level needs both a minimum of wins and a ratio to losses. 24 wins and 2 losses give 1
	// as 24 > 16; with 3 losses 24 > 24 fails and the result is 2. Five wins give 0 even without a
	// loss.
	levels.ratio = w >= 24 && w > 8 * l ? 1 : w >= 12 && w > 4 * l ? 2 : w >= 6 && w > 2 * l ? 3 : 0;
	return levels;
}

// Copies the public key as base64 text. Returns false when identities are hidden, the slot has no
// identity or the clipboard refuses the text.
bool copyPlayerIdentityToClipboard(unsigned playerIdx)
{
	if (!identitiesShown())
		return false;
	const EcKey identity = playerRealIdentity(playerIdx);
	if (identity.empty())
		return false;
	return vxSetClipboardText(base64Encode(identity.toBytes(EcKey::Public)).c_str());
}

// Draws the background shared by the row's segments, one pixel larger than the segment for
// spectators so that neighbours join up. An index past the table still gets the plain frame after
// the assertion.
void drawBoxForPlayerInfoSegment(unsigned playerIdx, int x, int y, int w, int h)
{
	if (playerIdx >= NetPlay.players.size())
	{
		ASSERT(false, "Invalid playerIdx: %zu", static_cast<size_t>(playerIdx));
	}
	else if (NetPlay.players[playerIdx].isSpectator)
	{
		if (isSpectatorOnlySlot(playerIdx))
		{
			pie_FillRectColour(x - 1, y - 1, x + w + 1, y + h + 1, withAlpha(pal_Colours[62], 175));
			return;
		}
		// A spectator in a player slot gets an opaque base below the tint, unlike the see-through
		// box of a spectator-only slot.
		pie_FillBoxOpaque(x - 1, y - 1, x + w + 1, y + h + 1, pal_Colours[11]);
		pie_FillRectColour(x, y, x + w, y + h, withAlpha(pal_Colours[62], 200));
		return;
	}
	drawFramedBox(x, y, w, h);
}

VxPlayerRow::~VxPlayerRow() = default;

std::shared_ptr<VxPlayerRow> VxPlayerRow::make(unsigned playerIdx,
                                               const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI)
{
	auto row = std::make_shared<VxPlayerRow>();
	row->titleUI = titleUI;
	row->playerIdx = playerIdx;
	// The lobby owns its rows, so a strong pointer in their handlers would form a cycle and
	// neither would be freed.
	std::weak_ptr<VxMultiplayerOptionsTitleUI> weak = titleUI;

	row->teamButton = makeSegmentButton(playerIdx, 0, 28, displayTeamChooser);
	row->teamButton->addOnClickHandler(
	    [weak, playerIdx](W_BUTTON &)
	    {
		    const LockedOptions &locked = currentLockedOptions();
		    // One of the two locks alone still leaves something to choose, so the click is refused
		    // only when teams and spectators are both locked.
		    if ((locked.teams && locked.spectators) || (simpleBlind() && !NetPlay.isHost))
			    return;
		    if (playerIdx != selectedPlayer && !isHostOrAdmin())
			    return;
		    deferWithLobby(weak, [playerIdx](VxMultiplayerOptionsTitleUI &lobby) { lobby.openTeamChooser(playerIdx); });
	    });
	row->attach(row->teamButton);

	row->colourButton = makeSegmentButton(playerIdx, 28, 29, displayColourAndFaction);
	row->colourButton->addOnClickHandler(
	    [weak, playerIdx](W_BUTTON &)
	    {
		    // Others' colours are for the host and admins, and a spectator has no colour to
		    // change.
		    if ((playerIdx != selectedPlayer && !isHostOrAdmin()) || NetPlay.players[playerIdx].isSpectator)
			    return;
		    deferWithLobby(weak,
		                   [playerIdx](VxMultiplayerOptionsTitleUI &lobby) { lobby.openColourChooser(playerIdx); });
	    });
	row->attach(row->colourButton);

	row->updateReadyButton();

	// The width of 100 holds until geometryChanged fits the segment between the colour button and
	// the ready box.
	row->playerInfoButton = makeSegmentButton(playerIdx, 57, 100, displayPlayer);
	// Lets the right button raise a click too, which the handler needs to copy an identity or
	// distribute an AI.
	row->playerInfoButton->style |= WBUT_ACCEPT_SECONDARY;
	// The button holds a raw pointer, so the delete callback must free it; clearing it there makes
	// displayPlayer return early.
	row->playerInfoButton->userData = new PlayerRowDisplayCache();
	row->playerInfoButton->setOnDelete(
	    [](WIDGET *widget)
	    {
		    delete static_cast<PlayerRowDisplayCache *>(widget->userData);
		    widget->userData = nullptr;
	    });
	row->playerInfoButton->addOnClickHandler(
	    [weak, playerIdx](W_BUTTON &button)
	    {
		    const PLAYER &player = NetPlay.players[playerIdx];
		    const bool secondary = button.getOnClickButtonPressed() == WKEY_SECONDARY;
		    // Comes before the rights test, so any player can copy another's identity if it is
		    // shown at all.
		    if (secondary && player.allocated)
		    {
			    copyPlayerIdentityToClipboard(playerIdx);
			    return;
		    }
		    if (playerIdx != selectedPlayer && !isHostOrAdmin())
			    return;
		    const LockedOptions &locked = currentLockedOptions();
		    // Moving oneself needs a slot to move to; the host and admins may open the chooser for
		    // any connected player.
		    const bool mayMove = (playerIdx == selectedPlayer && !playerIndexSwapCandidates(playerIdx).empty()) ||
		                         (player.allocated && isHostOrAdmin());
		    if (mayMove && playerIdx <= 10 && !locked.position && !isSpectatorOnlySlot(playerIdx) &&
		        (!simpleBlind() || NetPlay.isHost))
		    {
			    deferWithLobby(weak, [playerIdx](VxMultiplayerOptionsTitleUI &lobby)
			                   { lobby.openPositionChooser(playerIdx); });
			    return;
		    }
		    if (!player.allocated && !locked.ai && NetPlay.isHost)
		    {
			    // A right click spreads this slot's AI to the other computer players. Slots above
			    // 10 are for spectators, so there either button opens the chooser.
			    if (!secondary || playerIdx > 10)
				    deferWithLobby(weak,
				                   [playerIdx](VxMultiplayerOptionsTitleUI &lobby) { lobby.openAiChooser(playerIdx); });
			    else
				    distributeComputerPlayerChoice(playerIdx, weak);
		    }
	    });
	row->attach(row->playerInfoButton);
	// Has to come last, as it sets tips on all three buttons made above.
	row->updateState();
	return row;
}

// Keeps the ready box at the right edge and gives the rest to the name. A row 282 wide puts the
// ready box at 241 and leaves 241 - 57 = 184 for the name. The pointers are tested because a row
// may be sized before its parts exist.
void VxPlayerRow::geometryChanged()
{
	if (readyBoxContainer)
		readyBoxContainer->setGeometry(std::max(0, width() - kReadyBoxWidth), 0, kReadyBoxWidth, kRowHeight);
	if (playerInfoButton)
		playerInfoButton->setGeometry(57, 0, std::max(1, width() - kReadyBoxWidth - 57), height());
}

// Brings tips and buttons in line with the slot, the locks and the local player's rights. The tips
// mirror the click handlers' conditions, so a change to one needs the same change in the other.
void VxPlayerRow::updateState()
{
	const unsigned i = playerIdx;
	const PLAYER &player = NetPlay.players[i];
	const LockedOptions &locked = currentLockedOptions();
	const bool mayAct = i == selectedPlayer || isHostOrAdmin();
	if (player.isSpectator)
		teamButton->setTip(_("Spectator"));
	else if (mayAct && (!simpleBlind() || NetPlay.isHost) && !locked.teams)
		teamButton->setTip(_("Choose Team"));
	else
		teamButton->setTip(locked.teams ? _("Teams locked") : "");
	// A spectator keeps this button in every alliance mode because it carries the spectator icon.
	const bool showTeam = teamsMode() || player.isSpectator || (bMultiPlayer && NetPlay.bComms) ||
	                      (!NetPlay.isHost && ingame.localJoiningInProgress);
	teamButton->show(showTeam);
	colourButton->setTip((i == selectedPlayer || NetPlay.isHost) && !player.isSpectator
	                         ? _("Click to change player colour")
	                         : "");
	std::string tip;
	// The first case that fits sets the tip: moving a player, then changing a slot as host, then
	// the AI's own description. A client of a blind network game does not get that description
	// outside challenges.
	if ((i == selectedPlayer || NetPlay.isHost) && player.allocated && !locked.position && !isSpectatorOnlySlot(i) &&
	    (!simpleBlind() || NetPlay.isHost))
		tip = _("Click to change player position");
	else if (!player.allocated && NetPlay.isHost && !locked.ai)
		tip = isSpectatorOnlySlot(i) ? _("Click to close spectator slot")
		                             : _("Click to change AI, right click to distribute choice");
	else if (!player.allocated && player.ai >= 0 && static_cast<size_t>(player.ai) < getAIData().size() &&
	         (NetPlay.isHost || game.blindMode == BLIND_MODE_NONE || !NetPlay.bComms || challengeActive()))
		tip = getAIData()[player.ai].tip;
	// The identity goes below whatever tip was chosen, under the same rule as copying it.
	if (player.allocated && identitiesShown())
	{
		const EcKey identity = playerRealIdentity(i);
		if (!identity.empty())
		{
			const std::string key = base64Encode(identity.toBytes(EcKey::Public));
			tip += std::string(tip.empty() ? "" : "\n") + _("Player ID: ") + "\n" + (key.empty() ? _("(none)") : key);
		}
	}
	playerInfoButton->setTip(tip);
	updateReadyButton();
}

// Leaves the box with the ready button and caption for a connected player, the difficulty button
// for a computer player, or nothing for an empty slot. Each refresh reuses the widgets that still
// apply.
void VxPlayerRow::updateReadyButton()
{
	const unsigned i = playerIdx;
	const PLAYER &player = NetPlay.players[i];
	if (!readyBoxContainer)
	{
		readyBoxContainer = std::make_shared<ReadyBoxContainerWidget>();
		readyBoxContainer->userData2 = i;
		// 241 + 41 is 282, the width addPlayerBox gives a row, so the box is in place before the
		// first layout.
		readyBoxContainer->setGeometry(241, 0, kReadyBoxWidth, kRowHeight);
		attach(readyBoxContainer);
	}
	// Focus is cleared before the widget is detached so that it does not stay with a widget no
	// longer in the tree. Resetting the pointer makes the next refresh build a new button with its
	// handler.
	auto remove = [](auto &widget)
	{
		if (widget)
		{
			widgClearFocusFrom(widget.get());
			if (auto parent = widget->parent())
				parent->detach(widget);
			widget.reset();
		}
	};
	if (player.allocated && playersCanCheckReady())
	{
		remove(difficultyButton);
		// The state picks both image and tip: 0 waiting (image 178), 1 ready (179), 2 downloading
		// (180). A running download wins over the ready flag.
		const int d = NETgetDownloadProgress(i) != 100 ? 2 : (player.ready ? 1 : 0);
		const bool own = i == selectedPlayer;
		const bool dim = (player.isSpectator && player.ready) || !own;
		// Must be read before the button is placed, which fills the pointer.
		const bool created = readyButton == nullptr;
		// Button and caption ids are 23 apart: slot 22 has button 102946, just below the first
		// caption id, 102947.
		placeReadyBoxButton(readyButton, *readyBoxContainer, 102924 + i, 3, 10, 178 + d,
		                    dim ? 125 : 255);
		static const char *const ownTips[] = {N_("Click when ready"), N_("Waiting for other players"),
		                                      N_("Waiting for download")};
		static const char *const otherTips[] = {N_("Waiting for player"), N_("Player is ready"),
		                                        N_("Player is downloading")};
		// The tables hold untranslated text marked for the catalogue; translating here follows the
		// current language, which a static array filled once would not.
		readyButton->setTip(_(own ? ownTips[d] : otherTips[d]));
		setPulseHighlight(readyBoxContainer, own && d == 0 && !dim && playersShouldCheckReadyNow());
		readyButton->minClickInterval = 1000;
		// Lifts the lock that readyButtonClicked set, and any lock from an earlier dimmed state.
		readyButton->unlock();
		// The host's buttons on other rows look dim but stay clickable, because readyButtonClicked
		// handles kicking.
		if (dim && !NetPlay.isHost)
		{
			// Locked against clicks without being drawn pressed.
			readyButton->downStateMask = WBUT_PRESSED | WBUT_CLICKLOCK;
			readyButton->setState(readyButton->getState() | WBUT_LOCK);
		}
		// Added once per button; a handler added at each refresh would toggle Ready several times
		// per click.
		if (created)
		{
			std::weak_ptr<VxMultiplayerOptionsTitleUI> weak = titleUI;
			readyButton->addOnClickHandler(
			    [weak, i](W_BUTTON &button)
			    {
				    std::weak_ptr<WIDGET> weakButton = button.shared_from_this();
				    deferWithLobby(weak, [i, weakButton](VxMultiplayerOptionsTitleUI &) { readyButtonClicked(i, weakButton); });
			    });
		}
		if (!readyTextLabel)
		{
			readyTextLabel = std::make_shared<W_LABEL>();
			readyTextLabel->id = 102947 + i;
			readyBoxContainer->attach(readyTextLabel);
		}
		readyTextLabel->setGeometry(0, 0, kReadyBoxWidth, 17);
		readyTextLabel->setTextAlignment(WLAB_ALIGNCENTRE | WLAB_ALIGNBOTTOM);
		readyTextLabel->fontID = font_small;
		readyTextLabel->fontColour = pal_Colours[own ? 16 : 17];
		readyTextLabel->setString(_("READY?"));
		// The caption reaches down to 17 while the button starts at 10, so clicks on the overlap
		// must pass through it.
		readyTextLabel->setTransparentToMouse(true);
		return;
	}
	remove(readyButton);
	remove(readyTextLabel);
	setPulseHighlight(readyBoxContainer, false);
	// A connected player before the ready stage and a slot without an AI have no difficulty to
	// show.
	if (player.allocated || player.ai < 0)
	{
		remove(difficultyButton);
		return;
	}
	const int difficulty = static_cast<int>(player.difficulty);
	const unsigned image = difficultyIconImage(difficulty);
	std::string description;
	// Only levels 1 to 4 have a name and an AI-specific tip, so the range test also guards the
	// array index below.
	if (difficulty >= 1 && difficulty <= 4)
	{
		description = _(getDifficultyListStr(difficulty));
		if (static_cast<size_t>(player.ai) < getAIData().size() && !getAIData()[player.ai].difficultyTips[difficulty].empty())
			description += "\n" + getAIData()[player.ai].difficultyTips[difficulty];
		description = description.substr(0, 382);
	}
	const bool mayChange = NetPlay.isHost && !currentLockedOptions().difficulty;
	const bool created = difficultyButton == nullptr;
	placeReadyBoxButton(difficultyButton, *readyBoxContainer, 113799 + i, 6, 4, image, mayChange ? 255 : 125);
	// Those who cannot change the difficulty get its description instead of the hint to click.
	difficultyButton->setTip(mayChange ? _("Click to change difficulty") : description);
	if (created)
	{
		std::weak_ptr<VxMultiplayerOptionsTitleUI> weak = titleUI;
		difficultyButton->addOnClickHandler(
		    [weak, i](W_BUTTON &)
		    {
			    // Tested again at the click, since the handler stays on the button while locks can
			    // change.
			    if (currentLockedOptions().difficulty || !NetPlay.isHost)
				    return;
			    deferWithLobby(weak, [i](VxMultiplayerOptionsTitleUI &lobby) { lobby.openDifficultyChooser(i); });
		    });
	}
}
