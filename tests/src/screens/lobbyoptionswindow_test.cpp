// The lobby's options panel in real windows: the map preview behind the lobby (shown over the hidden lobby on
// request, a placeholder when the map is missing, black for a client of a blind game), the structure limits screen
// and the printed limits, and the match options menu in a skirmish; the host's game password popover and match options
// menu in a hosted game; the advanced hosting options (a host that only watches, the blind modes) and the hosting that
// follows them. The program is a fresh run of this test binary; its frames are read back as PNGs and checked here.
#include <gtest/gtest.h>

#include <set>

#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplay.h"
#include "lib/widget/editbox.h"
#include "lib/widget/popover.h"
#include "src/comms/console.h"
#include "src/data/levels.h"
#include "src/hci/interfacescreen.h"
#include "src/multiplay/challengesettings.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/multiplaydefs.h"
#include "src/multiplay/roommessages.h"
#include "src/screens/lobbyscreen/limitscreen.h"
#include "src/screens/lobbyscreen/lobbymappreview.h"
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/screens/lobbyscreen/mapchooser.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"
#include "src/titleui/frontend.h"
#include "src/titleui/widgets/frontendimagebutton.h"
#include "src/titleui/widgets/lobbyoptions.h"
#include "src/titleui/widgets/lobbypasswordpopover.h"
#include "src/titleui/widgets/optionsdropdown.h"
#include "src/titleui/widgets/optionsform.h"
#include "src/titleui/widgets/starthostingbutton.h"
#include "tests/netplay/loopback.h"
#include "tests/src/screens/lobbywindow.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lobbyoptionswindowtest
{
using namespace lobbywindow;

namespace
{
// The console's lines since the driver began listening (main thread only).
std::shared_ptr<std::vector<std::string>> consoleLines;

VxMultiLobbyOptionsImpl *lobbyOptionsPanel()
{
	auto lobby = currentLobbyScreen();
	return lobby && lobby == currentTitleUI ? dynamic_cast<VxMultiLobbyOptionsImpl *>(lobby->multiLobbyOptionsForm.get())
	                                        : nullptr;
}

void openSkirmishLobby()
{
	skirmishLobbyFromTheMenus([] { return lobbyOptionsPanel() != nullptr && std::string(game.map) == "Sk-Rush"; });
}

// Shows the preview of another map state for one shot, then the game's own map again.
void shotOfPreview(const std::string &name, const char *map, BLIND_MODE blindMode, bool host)
{
	const std::string savedMap = onMain([] { return std::string(game.map); });
	const bool savedHost = onMain([] { return NetPlay.isHost; });
	onMain(
	    [map, blindMode, host]
	    {
		    snprintf(game.map, sizeof(game.map), "%s", map);
		    game.blindMode = blindMode;
		    NetPlay.isHost = host;
		    srand(38); // the placeholder's marks fall the same way every run
		    loadMapPreview(false);
	    });
	screenshot(configDir, name);
	onMain(
	    [savedMap, savedHost]
	    {
		    snprintf(game.map, sizeof(game.map), "%s", savedMap.c_str());
		    game.blindMode = BLIND_MODE_NONE;
		    NetPlay.isHost = savedHost;
		    loadMapPreview(false);
	    });
}

// The match options menu's entry of that text, while the menu is open.
WIDGET *matchOptionEntry(WIDGET &widget, const std::string &text)
{
	if (auto *item = dynamic_cast<VxClickableOptionsChoiceWidget *>(&widget))
		return item->getString().toStdString() == text ? item : nullptr;
	for (const auto &child : widget.children())
		if (WIDGET *found = matchOptionEntry(*child, text))
			return found;
	return nullptr;
}

void chooseMatchOption(const std::string &text)
{
	const auto entry = [text]() -> WIDGET *
	{
		auto *panel = lobbyOptionsPanel();
		const auto popover = panel ? panel->openPopover() : nullptr;
		return popover && popover->isOpen() ? matchOptionEntry(*popover, text) : nullptr;
	};
	// A click while another popover is open only closes that one.
	for (int attempt = 0; attempt < 3 && !onMain([entry] { return clickable(entry()); }); ++attempt)
	{
		clickWidget([] { return lobbyOptionsPanel() ? lobbyOptionsPanel()->matchOptions().get() : nullptr; });
		waitFor([entry] { return clickable(entry()); }, 10s);
	}
	CHECK_OR_EXIT(onMain([entry] { return clickable(entry()); }), 40);
	screenshot(configDir, "match-options-" + std::to_string(text.size()));
	clickWidget(entry);
}

VxStartHostingButton *startHostingButton()
{
	return psWScreen ? dynamic_cast<VxStartHostingButton *>(widgGetFromID(psWScreen, MULTIOP_STARTHOSTING)) : nullptr;
}

void previewDriver()
{
	openSkirmishLobby();
	// Offline the start-hosting button is its caption alone: no advanced hosting options.
	CHECK_OR_EXIT(onMain(
	                  []
	                  {
		                  VxStartHostingButton *button = startHostingButton();
		                  return button && !button->advancedOptionsButton() && button->children().empty();
	                  }),
	              20);
	// The lobby shows the map from its start, the start positions numbered over it.
	CHECK_OR_EXIT(onMain([] { return screen_MapPreviewPlayersShown() && hideTime == 0; }), 13);
	screenshot(configDir, "lobby-over-preview");

	// "Click to see Map" hides the lobby over the whole preview until a click (the title screens keep game time
	// still, so the hiding never lapses by itself there); that click reaches none of the lobby's buttons, not even
	// the map chooser's under the pointer.
	clickWidget([] { return lobbyOptionsPanel() ? lobbyOptionsPanel()->mapPreviewButton().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return hideTime != 0; }), 14);
	screenshot(configDir, "map-preview");
	CHECK_OR_EXIT(onMain([] { return hideTime != 0; }), 15);
	const auto chooserAt = onMain(
	    []
	    {
		    WIDGET *w = lobbyOptionsPanel()->mapChooserButton().get();
		    return std::make_pair(w->absolutePosX() + w->width() / 2, w->absolutePosY() + w->height() / 2);
	    });
	clickAt(chooserAt.first, chooserAt.second);
	CHECK_OR_EXIT(waitFor([] { return hideTime == 0; }), 16);
	waitFrames(5);
	CHECK_OR_EXIT(onMain([] { return !requesterOpen; }), 17);
	screenshot(configDir, "lobby-after-preview");

	shotOfPreview("preview-missing-map", "NoSuchMap", BLIND_MODE_NONE, true);
	shotOfPreview("preview-blind-client", "Duel", BLIND_LOBBY_SIMPLE_LOBBY, false);
	shotOfPreview("preview-blind-host", "Duel", BLIND_LOBBY_SIMPLE_LOBBY, true);

	// The limits screen: the first kind's slider taken to its left end is accepted as a limit of 0; the lobby then
	// prints the changed limit into the console.
	onMain([] {
		consoleLines = std::make_shared<std::vector<std::string>>();
		static ConsoleMessageListener listener = std::make_shared<std::function<void(const ConsoleMessage &)>>(
		    [](const ConsoleMessage &message) { consoleLines->push_back(message.text ? message.text : ""); });
		addConsoleMessageListener(listener);
	});
	clickWidget([] { return lobbyOptionsPanel() ? lobbyOptionsPanel()->limitsScreenButton().get() : nullptr; });
	const auto limitScreen = [] { return std::dynamic_pointer_cast<VxMultiLimitTitleUI>(currentTitleUI); };
	CHECK_OR_EXIT(waitFor([limitScreen] { return limitScreen() != nullptr && widgGetFromID(psWScreen, IDLIMITS_ENTRIES_START + 1) != nullptr; }), 50);
	screenshot(configDir, "limits-screen");
	const uint32_t kind = onMain([] { return widgGetFromID(psWScreen, IDLIMITS_ENTRIES_START)->userData2; });
	const auto sliderLeft = onMain([] {
		WIDGET *w = widgGetFromID(psWScreen, IDLIMITS_ENTRIES_START + 1);
		return std::make_pair(w->absolutePosX() + 2, w->absolutePosY() + w->height() / 2);
	});
	CHECK_OR_EXIT(waitFor([] { return clickable(widgGetFromID(psWScreen, IDLIMITS_ENTRIES_START + 1)); }), 51);
	clickAt(sliderLeft.first, sliderLeft.second);
	CHECK_OR_EXIT(waitFor([kind] { return asStructureStats[kind].upgrade[0].limit == 0; }), 52);
	screenshot(configDir, "limits-screen-changed");
	clickWidget([] { return widgGetFromID(psWScreen, IDLIMITS_OK); });
	CHECK_OR_EXIT(waitFor([kind] {
		              if (!lobbyOptionsPanel())
			              return false;
		              for (const StructureLimitEntry &entry : ingame.structureLimits)
			              if (entry.id == kind && entry.limit == 0)
				              return true;
		              return false;
	              }),
	              53);
	clickWidget([] { return lobbyOptionsPanel() ? lobbyOptionsPanel()->limitsPrintButton().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([kind] {
		              const std::string wanted = "[" + std::to_string(kind) + "] Limit [";
		              bool header = false, row = false;
		              for (const std::string &line : *consoleLines)
		              {
			              header = header || line.rfind("Changed structure limits [", 0) == 0;
			              row = row || (line.rfind(wanted, 0) == 0 && line.find("]: 0 (default: ") != std::string::npos);
		              }
		              return header && row;
	              }),
	              54);
	screenshot(configDir, "limits-printed");

	// Offline the match options menu randomizes the match: a limit set is made and the map's four slots keep
	// distinct positions.
	chooseMatchOption("Randomize Options");
	CHECK_OR_EXIT(waitFor([] { return !ingame.structureLimits.empty(); }), 18);
	CHECK_OR_EXIT(onMain([] {
		              std::set<int> positions;
		              for (int slot = 0; slot < 4; ++slot)
			              if (NetPlay.players[slot].position >= 0 && NetPlay.players[slot].position < 4)
				              positions.insert(NetPlay.players[slot].position);
		              return game.maxPlayers == 4 && positions.size() == 4 && game.techLevel >= 1 &&
		                     game.techLevel <= 4;
	              }),
	              19);
	quitProgram();
}

VxLobbyPasswordOptionPopover *passwordPopover()
{
	auto *panel = lobbyOptionsPanel();
	const auto popover = panel ? panel->openPopover() : nullptr;
	if (!popover || !popover->isOpen() || popover->children().empty())
		return nullptr;
	return dynamic_cast<VxLobbyPasswordOptionPopover *>(popover->children().front().get());
}

void optionsHostDriver()
{
	hostLobbyFromTheMenus([] { return lobbyOptionsPanel() != nullptr; });
	clickWidget([] { return widgGetFromID(psWScreen, MULTIOP_STARTHOSTING); });
	CHECK_OR_EXIT(waitFor([] { return isLobbyActive() && NetPlay.isHost && NetPlay.bComms; }, 60s), 33);

	// The password button opens the popover with editing under way; a typed password and Return lock the game.
	clickWidget([] { return lobbyOptionsPanel() ? lobbyOptionsPanel()->passwordOptionsButton().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return passwordPopover() != nullptr && passwordPopover()->passwordBox()->isEditing(); }),
	              34);
	typeText("hunter22");
	CHECK_OR_EXIT(waitFor([] { return passwordPopover()->passwordBox()->getString() == "hunter22"; }), 35);
	screenshot(configDir, "password-typed");
	tapKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
	CHECK_OR_EXIT(waitFor([] {
		              return NETisGamePasswordLocked() && std::string(NetPlay.gamePassword) == "hunter22" &&
		                     lobbyOptionsPanel()->status()->value() == "Password-Protected (Private)" &&
		                     lobbyOptionsPanel()->passwordOptionsButton()->getImage() == std::optional<uint16_t>(241);
	              }),
	              36);
	CHECK_OR_EXIT(onMain([] { return roomHas("password is now required") && !roomHas("hunter22"); }), 37);
	screenshot(configDir, "password-set");
	// Escape empties the box (the box's own first Escape) and opens the game again.
	clickWidget([] { return passwordPopover() ? passwordPopover()->passwordBox().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return passwordPopover()->passwordBox()->isEditing(); }), 41);
	tapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	CHECK_OR_EXIT(waitFor([] { return passwordPopover()->passwordBox()->getString().toStdString().empty(); }), 42);
	tapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	CHECK_OR_EXIT(waitFor([] {
		              return !NETisGamePasswordLocked() && NetPlay.gamePassword[0] == '\0' &&
		                     lobbyOptionsPanel()->status()->value() == "Open (Public)" &&
		                     roomHas("*** password is NOT required! ***") &&
		                     lobbyOptionsPanel()->passwordOptionsButton()->getImage() == std::optional<uint16_t>(242);
	              }),
	              38);

	// A click outside closes the popover (it covers the "Match Options" button); the host hides the preference
	// counts.
	clickAt(250, 400);
	CHECK_OR_EXIT(waitFor([] { return passwordPopover() == nullptr; }), 43);
	chooseMatchOption("Hide Player Preferences");
	CHECK_OR_EXIT(waitFor([] { return !lobbyOptionsPanel()->playerPreferencesShown(); }), 39);

	// The return button ends the hosting and opens a fresh lobby on the default map, which the data has, and says
	// again how to host and that the router will not be asked to open the port.
	// (A click while the match options menu is still open only closes it: a person clicks again.)
	CHECK_OR_EXIT(clickUntil([] { return widgGetFromID(psWScreen, MULTIOP_BACK); }, [] { return isLobbyActive(); },
	                         [] {
		                         return !isLobbyActive() && lobbyOptionsPanel() != nullptr &&
		                                levFindDataSet(game.map, &game.hash) != nullptr &&
		                                widgGetFromID(psWScreen, MULTIOP_STARTHOSTING) != nullptr &&
		                                widgGetFromID(psWScreen, MULTIOP_STARTHOSTING)->visible();
	                         }),
	              44);
	CHECK_OR_EXIT(onMain([] {
		              return roomHas("Press the start hosting button") &&
		                     roomHas("Port mapping disabled by user. Autoconfig of port");
	              }),
	              45);
	screenshot(configDir, "fresh-lobby-after-hosting");
	// That lobby never hosted: its return button leaves it for the multiplayer menu.
	CHECK_OR_EXIT(clickUntil([] { return widgGetFromID(psWScreen, MULTIOP_BACK); },
	                         [] { return currentLobbyScreen() != nullptr; },
	                         [] { return menuShown(MULTIPLAYER, FRONTEND_HOST); }),
	              60);
	quitProgram();
}

// The advanced hosting options, while open (main thread only).
HostingAdvancedOptionsForm *advancedOptions()
{
	VxStartHostingButton *button = startHostingButton();
	auto overlay = button ? button->optionsOverlay() : nullptr;
	if (!overlay || overlay->psForm->children().empty() || overlay->psForm->children()[0]->children().empty())
		return nullptr;
	return dynamic_cast<HostingAdvancedOptionsForm *>(overlay->psForm->children()[0]->children()[0].get());
}

VxOptionsDropdownWidget *advancedOptionValue(const std::string &optionId)
{
	HostingAdvancedOptionsForm *form = advancedOptions();
	return form ? dynamic_cast<VxOptionsDropdownWidget *>(form->options()->valueWidget(optionId).get()) : nullptr;
}

bool blindModeRowUnavailable()
{
	return advancedOptions()->options()->optionRow("mp.blindMode")->wrapper()->unavailable();
}

// Whether the choice of that name in the blind-mode list is disabled.
bool blindChoiceDisabled(const std::string &name)
{
	auto *dropdown = dynamic_cast<OptionsDropdown<BLIND_MODE> *>(advancedOptionValue("mp.blindMode"));
	for (const auto &choice : dropdown->choices().choices)
		if (choice.displayName == name)
			return choice.disabled;
	return false;
}

// Spectator seats waiting for a joiner.
unsigned freeSpectatorSeats()
{
	unsigned free = 0;
	for (uint32_t slot = 13; slot < NetPlay.players.size(); ++slot)
		free += !NetPlay.players[slot].allocated && NetPlay.players[slot].isSpectator &&
		        NetPlay.players[slot].ai == AI_OPEN;
	return free;
}

void openAdvancedOptions(int failCode)
{
	clickWidget([] { return startHostingButton() ? startHostingButton()->advancedOptionsButton().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return advancedOptions() != nullptr && clickable(advancedOptionValue("mp.hostRole")); }),
	              failCode);
}

// Opens the option's list by a click on it and clicks the entry of that name. With a shot name the open list is
// captured first, its screen rectangle written beside the shot.
void chooseAdvanced(const std::string &optionId, const std::string &entry, int failCode, const std::string &shot = "")
{
	clickWidget([optionId] { return advancedOptionValue(optionId); });
	CHECK_OR_EXIT(waitFor([optionId] { return advancedOptionValue(optionId)->isOpen(); }), failCode);
	waitFrames(5);
	if (!shot.empty())
	{
		screenshot(configDir, shot);
		const VxRect list = onMain([optionId] { return advancedOptionValue(optionId)->listScreenRect(); });
		std::ofstream(configDir + "/shots/" + shot + ".rect")
		    << list.x0 << ' ' << list.y0 << ' ' << list.width() << ' ' << list.height() << '\n';
	}
	clickWidget(
	    [optionId, entry]() -> WIDGET *
	    {
		    VxOptionsDropdownWidget *dropdown = advancedOptionValue(optionId);
		    ScrollableListWidget *list = dropdown ? dropdown->openList() : nullptr;
		    for (size_t i = 0; list && i < list->numItems(); ++i)
			    if (dropdown->getItem(i)->getString().toStdString() == entry)
				    return list->item(i).get();
		    return nullptr;
	    });
	CHECK_OR_EXIT(waitFor([optionId, entry] { return advancedOptionValue(optionId)->shownText() == entry; }),
	              failCode + 1);
}

void advancedHostDriver()
{
	hostLobbyFromTheMenus([] { return lobbyOptionsPanel() != nullptr; });
	CHECK_OR_EXIT(onMain(
	                  []
	                  {
		                  VxStartHostingButton *button = startHostingButton();
		                  return button && button->advancedOptionsButton() &&
		                         button->advancedOptionsButton()->getTip() == "Configure Advanced Hosting Options" &&
		                         !getOption_SpectatorHost() && game.blindMode == BLIND_MODE_NONE;
	                  }),
	              33);
	// A host that plays may not blind the players: the row says why and its blind choices are disabled.
	openAdvancedOptions(34);
	CHECK_OR_EXIT(onMain(
	                  []
	                  {
		                  return advancedOptionValue("mp.hostRole")->shownText() == "Player Host" &&
		                         advancedOptionValue("mp.blindMode")->shownText() == "None" &&
		                         blindModeRowUnavailable() && blindChoiceDisabled("Blind Lobby") &&
		                         blindChoiceDisabled("Blind Game");
	                  }),
	              35);
	screenshot(configDir, "advanced-hosting-player-host");
	tapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	CHECK_OR_EXIT(waitFor([] { return startHostingButton()->optionsOverlay() == nullptr; }), 36);

	// A spectator host may; going back to playing clears the blind mode at once.
	openAdvancedOptions(37);
	chooseAdvanced("mp.hostRole", "Spectator Host", 38, "host-role-list-open");
	CHECK_OR_EXIT(waitFor(
	                  []
	                  {
		                  return getOption_SpectatorHost() && !blindModeRowUnavailable() &&
		                         !blindChoiceDisabled("Blind Lobby") && !blindChoiceDisabled("Blind Game");
	                  }),
	              40);
	chooseAdvanced("mp.blindMode", "Blind Game", 41);
	CHECK_OR_EXIT(onMain([] { return game.blindMode == BLIND_GAME; }), 43);
	chooseAdvanced("mp.hostRole", "Player Host", 44);
	CHECK_OR_EXIT(waitFor(
	                  []
	                  {
		                  return !getOption_SpectatorHost() && game.blindMode == BLIND_MODE_NONE &&
		                         advancedOptionValue("mp.blindMode")->shownText() == "None" &&
		                         blindModeRowUnavailable() && blindChoiceDisabled("Blind Game");
	                  }),
	              46);
	chooseAdvanced("mp.hostRole", "Spectator Host", 47);
	chooseAdvanced("mp.blindMode", "Blind Lobby", 49);
	screenshot(configDir, "advanced-hosting-spectator-blind-lobby");
	clickWidget([] { return advancedOptions() ? advancedOptions()->close().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return startHostingButton()->optionsOverlay() == nullptr; }), 51);
	// Opened again it shows the choices made; a click outside closes it.
	openAdvancedOptions(52);
	CHECK_OR_EXIT(onMain(
	                  []
	                  {
		                  return advancedOptionValue("mp.hostRole")->shownText() == "Spectator Host" &&
		                         advancedOptionValue("mp.blindMode")->shownText() == "Blind Lobby";
	                  }),
	              53);
	clickAt(20, 20);
	CHECK_OR_EXIT(waitFor([] { return startHostingButton()->optionsOverlay() == nullptr; }), 54);

	// Hosting seats the host among the spectators, leaves its player seat open and tells the room about the blind
	// lobby and who sees the names.
	clickWidget([] { return startHostingButton(); });
	CHECK_OR_EXIT(waitFor([] { return isLobbyActive() && NetPlay.isHost && NetPlay.bComms; }, 60s), 55);
	CHECK_OR_EXIT(onMain(
	                  []
	                  {
		                  const PLAYER &host = NetPlay.players[NetPlay.hostPlayer];
		                  return NetPlay.hostPlayer >= 13 && selectedPlayer == NetPlay.hostPlayer && host.allocated &&
		                         host.isSpectator && !NetPlay.players[0].allocated &&
		                         NetPlay.players[0].ai == AI_OPEN && game.blindMode == BLIND_LOBBY &&
		                         roomHas("BLIND LOBBY NOTICE:") && roomHas("The host is a spectator") &&
		                         freeSpectatorSeats() == 2 && getOpenSpectatorSlots() == 2;
	                  }),
	              56);
	clickWidget(
	    []() -> WIDGET *
	    {
		    VxPlayerBoxTabs *strip = tabs();
		    return strip && strip->tabs().size() > 1 ? strip->tabs()[1].get() : nullptr;
	    });
	// The watching host and the two seats for joiners are listed.
	CHECK_OR_EXIT(waitFor(
	                  []
	                  {
		                  unsigned listed = 0;
		                  for (uint32_t slot = 13; slot < NetPlay.players.size(); ++slot)
			                  listed += row(slot) && clickable(row(slot));
		                  return row(NetPlay.hostPlayer) && clickable(row(NetPlay.hostPlayer)) && listed == 3;
	                  }),
	              57);
	screenshot(configDir, "spectator-host-hosting");

	// Leaving gives a fresh lobby whose host plays again from a player seat, and hosts from there.
	const uint32_t watchedFrom = onMain([] { return NetPlay.hostPlayer; });
	CHECK_OR_EXIT(clickUntil([] { return widgGetFromID(psWScreen, MULTIOP_BACK); }, [] { return isLobbyActive(); },
	                         [watchedFrom]
	                         {
		                         return !isLobbyActive() && clickable(startHostingButton()) && selectedPlayer == 0 &&
		                                !NetPlay.players[watchedFrom].allocated &&
		                                !NetPlay.players[watchedFrom].isSpectator && !getOption_SpectatorHost() &&
		                                game.blindMode == BLIND_MODE_NONE;
	                         }),
	              58);
	clickWidget([] { return startHostingButton(); });
	CHECK_OR_EXIT(waitFor(
	                  []
	                  {
		                  return isLobbyActive() && NetPlay.isHost && NetPlay.hostPlayer == 0 &&
		                         !NetPlay.players[0].isSpectator && NetPlay.players[0].allocated &&
		                         freeSpectatorSeats() == 2;
	                  }),
	              59);
	quitProgram();
}

std::string readWholeFile(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

iV_Image loadShot(const std::string &path)
{
	const std::string bytes = readWholeFile(path);
	iV_Image image;
	const std::string error = iV_decodePNGFromMemory(std::vector<unsigned char>(bytes.begin(), bytes.end()), image);
	EXPECT_TRUE(error.empty()) << path << ": " << error;
	return image;
}

struct StripFigures
{
	double nonBlack = 0;   // share of the pixels that are not black
	size_t colours = 0;    // distinct colours among them, coarsely (4 bits a channel)
};

// The strip above the lobby's forms (they start 40 pixels down in the 800 x 600 window), inside the square the
// map's preview takes in the middle: only the backdrop shows there.
StripFigures topStrip(const iV_Image &image)
{
	StripFigures figures;
	if (image.width() < 800 || image.height() < 600)
		return figures;
	std::vector<bool> seen(4096, false);
	size_t lit = 0, total = 0;
	const uint32_t channels = image.channels();
	for (uint32_t y = 14; y < 38; ++y)
		for (uint32_t x = 120; x < 680; ++x)
		{
			const uint8_t *p = image.bmp() + (size_t(y) * image.width() + x) * channels;
			++total;
			if (p[0] > 8 || p[1] > 8 || p[2] > 8)
			{
				++lit;
				const size_t key = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4);
				if (!seen[key])
				{
					seen[key] = true;
					++figures.colours;
				}
			}
		}
	figures.nonBlack = double(lit) / double(total);
	return figures;
}

// Pixels that differ clearly between two frames of the same size, as a share.
double changedShare(const iV_Image &a, const iV_Image &b)
{
	if (a.width() != b.width() || a.height() != b.height() || a.channels() != b.channels() || a.width() == 0)
		return 0;
	size_t changed = 0;
	const size_t pixels = size_t(a.width()) * a.height();
	for (size_t i = 0; i < pixels; ++i)
	{
		const uint8_t *p = a.bmp() + i * a.channels(), *q = b.bmp() + i * b.channels();
		if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24)
			++changed;
	}
	return double(changed) / double(pixels);
}
// Runs one session of the role in a folder of its own under the root; its exit code.
int runSession(const std::string &root, const std::string &role)
{
	const std::string dir = root + "/" + role;
	std::filesystem::create_directories(dir + "/shots");
	// The session is about the lobby: the notice that the bundled data has no videos stays away.
	std::ofstream(dir + "/notifications.json") << R"({"notifications": {"campaignVideoNotification": {"skip": true}}})";
	// A hosted game stays on this machine: no port mapping on the router and no lobby server listing.
	// The advanced host asks for two spectator seats for joiners; the others keep the default of none.
	std::ofstream(dir + "/config") << "[General]\nportMapping=0\nlobbyserver=\"\"\n"
	                               << (role == "advancedhost" ? "openSpectatorSlotsMP=2\n" : "");
	const pid_t pid = startSessionProcess("LobbyOptionsWindowSession.DISABLED_Run",
	                                      {{"VX_LOBBYOPTIONS_CONFIG", dir},
	                                       {"VX_LOBBYOPTIONS_ROLE", role},
	                                       {"VX_LOBBYOPTIONS_PORT", std::to_string(loopbackFreePort())}},
	                                      root + "/" + role + ".txt");
	return waitChild(pid, 240);
}
} // namespace

// The program of one session; started only by the tests below.
TEST(LobbyOptionsWindowSession, DISABLED_Run)
{
	const char *dir = getenv("VX_LOBBYOPTIONS_CONFIG");
	const char *role = getenv("VX_LOBBYOPTIONS_ROLE");
	const char *port = getenv("VX_LOBBYOPTIONS_PORT");
	ASSERT_TRUE(dir != nullptr && role != nullptr && port != nullptr);
	configDir = dir;
	if (std::string(role) == "host")
		runProgramWithDriver(optionsHostDriver, {std::string("--gameport=") + port});
	if (std::string(role) == "advancedhost")
		runProgramWithDriver(advancedHostDriver, {std::string("--gameport=") + port});
	runProgramWithDriver(previewDriver);
}

TEST(LobbyOptionsWindow, TheMapPreviewShowsLimitsAreSetAndPrintedAndTheMatchIsRandomized)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	const SessionFolder folder("vxlobbyopts");
	const std::string root = folder.path();
	ASSERT_FALSE(root.empty());
	const std::string dir = root + "/skirmish";
	ASSERT_EQ(runSession(root, "skirmish"), 0) << readWholeFile(root + "/skirmish.txt");

	const iV_Image lobby = loadShot(dir + "/shots/lobby-over-preview.png");
	const iV_Image preview = loadShot(dir + "/shots/map-preview.png");
	const iV_Image after = loadShot(dir + "/shots/lobby-after-preview.png");
	// Behind the lobby the map's terrain fills the backdrop in several colours.
	const StripFigures behind = topStrip(lobby);
	EXPECT_GT(behind.nonBlack, 0.9);
	EXPECT_GE(behind.colours, 3u);
	// Hidden, the lobby's forms give way to the map over the whole window; afterwards they are back as before.
	EXPECT_GT(changedShare(lobby, preview), 0.3);
	EXPECT_LT(changedShare(lobby, after), 0.05);
	EXPECT_GT(topStrip(preview).nonBlack, 0.9);

	struct Case
	{
		const char *shot;
		double minNonBlack, maxNonBlack;
	};
	// A map this machine lacks gives black with a scatter of coloured question marks; a client of a blind game
	// sees plain black; its host sees the map.
	const Case cases[] = {
	    {"preview-missing-map", 0.001, 0.5},
	    {"preview-blind-client", 0.0, 0.0},
	    {"preview-blind-host", 0.9, 1.0},
	};
	for (const Case &c : cases)
	{
		const StripFigures figures = topStrip(loadShot(dir + "/shots/" + c.shot + ".png"));
		EXPECT_GE(figures.nonBlack, c.minNonBlack) << c.shot;
		EXPECT_LE(figures.nonBlack, c.maxNonBlack) << c.shot;
	}
}

TEST(LobbyOptionsWindow, TheHostLocksTheGameWithAPasswordThatIsNeverShown)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	const SessionFolder folder("vxlobbyhost");
	const std::string root = folder.path();
	ASSERT_FALSE(root.empty());
	ASSERT_EQ(runSession(root, "host"), 0) << readWholeFile(root + "/host.txt");
	// The log of the whole session never holds the password.
	EXPECT_EQ(readWholeFile(root + "/host.txt").find("hunter22"), std::string::npos);
	for (const auto &entry : std::filesystem::recursive_directory_iterator(root + "/host"))
	{
		if (entry.is_regular_file() && entry.path().extension() != ".png")
		{
			EXPECT_EQ(readWholeFile(entry.path().string()).find("hunter22"), std::string::npos) << entry.path();
		}
	}
}
TEST(LobbyOptionsWindow, AHostWhoOnlyWatchesBlindsTheLobbyAndHostsFromASpectatorSeat)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	const SessionFolder folder("vxlobbyadv");
	const std::string root = folder.path();
	ASSERT_FALSE(root.empty());
	ASSERT_EQ(runSession(root, "advancedhost"), 0) << readWholeFile(root + "/advancedhost.txt");

	// The open host-role list lies over the blind-mode row: outside its entries' text only its own dark backdrop
	// shows, never the row's value behind it.
	const std::string shots = root + "/advancedhost/shots/";
	const iV_Image shot = loadShot(shots + "host-role-list-open.png");
	int x = 0, y = 0, w = 0, h = 0;
	std::ifstream(shots + "host-role-list-open.rect") >> x >> y >> w >> h;
	ASSERT_TRUE(w > 20 && h > 20 && x >= 0 && y >= 0 && x + w <= int(shot.width()) && y + h <= int(shot.height()))
	    << x << ' ' << y << ' ' << w << ' ' << h;
	size_t backdrop = 0, total = 0;
	for (int py = y + 1; py < y + h - 1; ++py)
		for (int px = x + 1; px < x + w - 1; ++px)
		{
			const uint8_t *p = shot.bmp() + (size_t(py) * shot.width() + size_t(px)) * shot.channels();
			++total;
			backdrop += std::abs(p[0] - 20) <= 3 && std::abs(p[1] - 20) <= 3 && std::abs(p[2] - 20) <= 3;
		}
	EXPECT_GT(double(backdrop) / double(total), 0.6) << backdrop << " of " << total;
}
} // namespace lobbyoptionswindowtest
