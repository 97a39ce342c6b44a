// The single-player games played in a real window from the title screen, the way a person plays them: New Campaign
// shows the first mission's briefing, its camp falls to clicks on the units and the camp, the strike team boards the
// transporter by a click on it and lifts off by its launch button, which starts the next mission; a save made from
// the in-game menu loads from the title and from the in-game menu with the interface whole; the tutorial is played
// from the Tutorial menu to its end. What the player is told to do is read from the console lines drawn, and the
// names they give are the ones clicked in the panels. Each runs at 1280 x 800 and 1920 x 1080 at once, and a run fails on any error
// line or assertion in the game's log.
#include <gtest/gtest.h>

#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/listwidget.h"
#include "src/comms/console.h"
#include "src/comms/console_local.h"
#include "src/droid/orderdef.h"
#include "src/hci/build.h"
#include "src/hci/buildplacement.h"
#include "src/hci/hci.h"
#include "src/hci/hcisettings.h"
#include "src/hci/ingameop.h"
#include "src/hci/intelscreen.h"
#include "src/hci/interfacemode.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/manufacture.h"
#include "src/hci/objects_stats.h"
#include "src/hci/research.h"
#include "src/hci/reticule.h"
#include "src/hci/transporterforms.h"
#include "src/hci/worldmouse.h"
#include "src/main/clparse.h"
#include "src/main/frontendstate.h"
#include "src/main/startup.h"
#include "src/map/mapgrid.h"
#include "src/mission/message.h"
#include "src/objects/droid.h"
#include "src/objects/gamemode.h"
#include "src/objects/group.h"
#include "src/objects/objmem.h"
#include "src/scene/screenpos.h"
#include "src/screens/loadsavedialog.h"
#include "src/stats/template.h"
#include "src/structure/structuredef.h"
#include "src/titleui/campaignselector.h"
#include "src/titleui/campaignstart.h"
#include "src/titleui/campaignwidgets.h"
#include "src/titleui/frontend.h"
#include "tests/src/screens/windowdriver.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace campaignwindowtest
{
using namespace windowdriver;

namespace
{
int W = 1280, H = 800;

WIDGET *widget(uint32_t id)
{
	return psWScreen ? widgGetFromID(psWScreen, id) : nullptr;
}

tMode titleMode()
{
	auto old = std::dynamic_pointer_cast<VxOldTitleUI>(currentTitleUI);
	return old ? old->getMode() : tMode(-1);
}

bool menuShown(tMode mode, uint32_t id)
{
	return GetGameMode() == GS_TITLE_SCREEN && titleMode() == mode && widget(id) != nullptr;
}

// Clicks a title menu's button until the menu it leads to is shown.
void menuClick(tMode from, uint32_t id, const std::function<bool()> &reached, int code)
{
	CHECK_OR_EXIT(waitFor([from, id] { return menuShown(from, id); }, 120s), code);
	CHECK_OR_EXIT(clickUntil([id] { return widget(id); }, [from, id] { return menuShown(from, id); }, reached), code);
}

CampaignStartOptionsForm *startOptions()
{
	auto selector = std::dynamic_pointer_cast<VxCampaignSelectorTitleUI>(currentTitleUI);
	return selector ? dynamic_cast<CampaignStartOptionsForm *>(selector->startOptionsForm().get()) : nullptr;
}

// A frame of the session, its name carrying the window size so that both sizes' frames can be kept side by side.
void shot(const std::string &name)
{
	screenshot(configDir, name + "-" + std::to_string(W) + "x" + std::to_string(H));
}

// The console lines drawn over the game now, oldest first (on the main thread).
std::vector<std::string> shownConsoleLines()
{
	std::vector<std::string> lines;
	if (isConsoleDisplayEnabled())
		for (const ConsoleLine &line : consoleState().activeMessages)
			lines.push_back(line.text);
	return lines;
}

// Waits until a console line that begins with `start` is drawn and gives the lines drawn with it, joined, as a player
// reads them; that line must be whole (a line too wide for the window loses its end, and with it its full stop).
std::string waitForConsoleText(const std::string &start, std::chrono::seconds limit, int code)
{
	std::string text;
	const bool shown = waitFor(
	    [&start, &text]
	    {
		    const auto lines = shownConsoleLines();
		    text.clear();
		    bool found = false;
		    for (const std::string &line : lines)
		    {
			    found = found || line.rfind(start, 0) == 0;
			    text += (text.empty() ? "" : " ") + line;
		    }
		    return found;
	    },
	    limit);
	if (!shown)
	{
		fprintf(stderr, "no console line begins with \"%s\"; shown: \"%s\"\n", start.c_str(), text.c_str());
		shot("console-text-missing");
		_exit(code);
	}
	for (const std::string &line : onMain(shownConsoleLines))
		if (line.rfind(start, 0) == 0 && (line.empty() || line.back() != '.'))
		{
			fprintf(stderr, "the console line is cut: \"%s\"\n", line.c_str());
			_exit(code);
		}
	return text;
}

// The name the text gives after `marker`, up to the end of its sentence or clause: "choose the Skirmisher." gives
// "Skirmisher".
std::string nameAfter(const std::string &text, const std::string &marker, int code)
{
	const size_t at = text.find(marker);
	if (at == std::string::npos)
	{
		fprintf(stderr, "\"%s\" does not say \"%s\"\n", text.c_str(), marker.c_str());
		_exit(code);
	}
	const size_t from = at + marker.size();
	return text.substr(from, text.find_first_of(".,;", from) - from);
}

// Whether the panel a reticule button opens has something to show: a truck to build with, a factory, a research
// facility, headquarters to design in, a commander.
bool panelHasSomething(uint32_t id)
{
	const auto &droids = apsDroidLists[selectedPlayer];
	const auto &structures = apsStructLists[selectedPlayer];
	const auto built = [&structures](const std::function<bool(const STRUCTURE *)> &kind)
	{
		return std::any_of(structures.begin(), structures.end(),
		                   [&kind](const STRUCTURE *s) { return s->status == STATUS_BUILT && kind(s); });
	};
	switch (id)
	{
	case IDINT_RET_BUILD:
		return std::any_of(droids.begin(), droids.end(), [](const DROID *d) { return d->droidType == DROID_CONSTRUCT; });
	case IDINT_RET_COMMANDERS:
		return std::any_of(droids.begin(), droids.end(), [](const DROID *d) { return d->droidType == DROID_COMMAND; });
	case IDINT_RET_MANUFACTURE:
		return built([](const STRUCTURE *s) { return s->isFactory(); });
	case IDINT_RET_RESEARCH:
		return built([](const STRUCTURE *s) { return s->pStructureType->type == REF_RESEARCH; });
	case IDINT_RET_DESIGN:
		return built([](const STRUCTURE *s) { return s->pStructureType->type == REF_HQ; });
	default:
		return true;
	}
}

// What a player needs of the interface: the reticule's buttons shown, each usable exactly when its panel has
// something to show (a panel with nothing is greyed out, so that it never opens empty), the menu button, the groups
// bar and the power bar.
bool interfaceWhole()
{
	if (GetGameMode() != GS_NORMAL || psWScreen == nullptr || !reticuleUp || intMode != INT_NORMAL)
		return false;
	for (uint32_t id : {IDINT_RET_BUILD, IDINT_RET_MANUFACTURE, IDINT_RET_RESEARCH, IDINT_RET_INTELLIGENCE,
	                    IDINT_RET_DESIGN, IDINT_RET_COMMANDERS, IDINT_RET_CLOSE})
		if (!clickable(widget(id)) || (id != IDINT_RET_CLOSE && intIsReticuleButtonEnabled(id) != panelHasSomething(id)))
			return false;
	// The tutorial starts with the groups bar switched off.
	return clickable(widget(IDINT_OPTIONS_BUTTON)) && clickable(widget(IDINT_POWER_BAR)) &&
	       (!getGroupsMenuEnabled() || clickable(widget(IDINT_GROUPS_FORM)));
}

std::string interfaceState()
{
	return onMain(
	    []
	    {
		    std::string s = "mode " + std::to_string(GetGameMode()) + " intMode " + std::to_string(intMode) +
		                    " reticule " + std::to_string(reticuleUp);
		    for (uint32_t id : {IDINT_OPTIONS_BUTTON, IDINT_RET_BUILD, IDINT_RET_MANUFACTURE, IDINT_RET_RESEARCH,
		                        IDINT_RET_INTELLIGENCE, IDINT_RET_DESIGN, IDINT_RET_COMMANDERS, IDINT_GROUPS_FORM,
		                        IDINT_POWER_BAR})
			    s += " [" + std::to_string(id) + " " + std::to_string(clickable(widget(id))) + " " +
			         std::to_string(intIsReticuleButtonEnabled(id)) + "]";
		    return s;
	    });
}

void expectInterfaceWhole(const char *where, int code)
{
	if (!waitFor(interfaceWhole, 120s))
	{
		fprintf(stderr, "the interface is not whole %s: %s\n", where, interfaceState().c_str());
		_exit(code);
	}
	// The game goes on.
	const uint32_t now = onMain([] { return gameTime; });
	CHECK_OR_EXIT(waitFor([now] { return gameTime > now + 500 && !isGameTimeStopped(); }, 60s), code);
}

// The object is drawn in the world view where no interface widget covers it (a building's drawing records its
// screen position but no radius; a unit's is the point its pick radius above it, which for the transporter standing
// at the top of the first mission's view lies close to the window's top edge).
bool drawnInView(const BASE_OBJECT *o)
{
	return o != nullptr && (o->type == OBJ_STRUCTURE || o->sDisplay.screenR > 0) && o->sDisplay.screenX > 150 &&
	       o->sDisplay.screenX < W - 150 && o->sDisplay.screenY > 40 && o->sDisplay.screenY < H - 170;
}

std::pair<int, int> screenOf(const BASE_OBJECT *o)
{
	return {int(o->sDisplay.screenX), int(o->sDisplay.screenY)};
}

// Two checks' screen positions of the same objects lie within a few pixels of each other (a waiting transporter
// bobs up and down).
bool closeTo(const std::vector<std::pair<int, int>> &a, const std::vector<std::pair<int, int>> &b)
{
	return !a.empty() && a.size() == b.size() &&
	       std::equal(a.begin(), a.end(), b.begin(),
	                  [](const auto &p, const auto &q)
	                  { return std::abs(p.first - q.first) <= 4 && std::abs(p.second - q.second) <= 4; });
}

// Waits until the objects the function gives are drawn and rest on the screen, and gives their screen positions.
std::vector<std::pair<int, int>> restingOnScreen(const std::function<std::vector<BASE_OBJECT *>()> &objects, int code)
{
	auto last = std::make_shared<std::vector<std::pair<int, int>>>();
	auto now = std::make_shared<std::vector<std::pair<int, int>>>();
	CHECK_OR_EXIT(waitFor(
	                  [objects, last, now]
	                  {
		                  const auto list = objects();
		                  now->clear();
		                  for (const BASE_OBJECT *o : list)
		                  {
			                  if (!drawnInView(o))
				                  return false;
			                  now->push_back(screenOf(o));
		                  }
		                  const bool still = closeTo(*now, *last);
		                  *last = *now;
		                  return still;
	                  },
	                  90s),
	              code);
	return *now;
}

// The message view of the intelligence screen is open on the current mission's briefing.
void readBriefing(const char *frame, int code)
{
	// The new briefing is announced: the intelligence button flashes until it is opened.
	CHECK_OR_EXIT(waitFor([] { return reticuleButtonStates[5].flashing; }, 60s), code);
	clickWidget([] { return widget(IDINT_RET_INTELLIGENCE); });
	CHECK_OR_EXIT(waitFor([] { return intMode == INT_INTELLIGENCE && intelligenceScreen() != nullptr; }, 60s), code + 1);
	const auto messageButton = []() -> WIDGET *
	{
		const auto &screen = intelligenceScreen();
		auto *list = screen ? dynamic_cast<ListTabWidget *>(widgGetFromID(screen, IDINTEL_MESSAGE_LIST)) : nullptr;
		return list && !list->list().children().empty() ? list->list().children().front().get() : nullptr;
	};
	// The overlay's own root form is hidden: only the forms on it must be shown and done sliding.
	CHECK_OR_EXIT(waitFor(
	                  [messageButton]
	                  {
		                  WIDGET *button = messageButton();
		                  for (WIDGET *w = button; w != nullptr && w->parent() != nullptr; w = w->parent().get())
			                  if (!w->visible() || (w != button && animating(*w)))
				                  return false;
		                  return button != nullptr;
	                  },
	                  60s),
	              code + 4);
	const auto at = onMain(
	    [messageButton]
	    {
		    WIDGET *w = messageButton();
		    return std::make_pair(w->absolutePosX() + w->width() / 2, w->absolutePosY() + w->height() / 2);
	    });
	clickAt(at.first, at.second);
	CHECK_OR_EXIT(waitFor(
	                  []
	                  {
		                  const auto &screen = intelligenceScreen();
		                  return screen && widgGetFromID(screen, IDINTEL_MESSAGE_VIEW) != nullptr &&
		                         psCurrentMsg != nullptr && psCurrentMsg->type == MSG_MISSION;
	                  },
	                  60s),
	              code + 2);
	shot(frame);
	tapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	CHECK_OR_EXIT(waitFor([] { return intMode == INT_NORMAL && intelligenceScreen() == nullptr; }, 60s), code + 3);
}

void openInGameMenu(int code)
{
	CHECK_OR_EXIT(clickUntil([] { return widget(IDINT_OPTIONS_BUTTON); }, [] { return !InGameOpUp; },
	                         [] { return InGameOpUp && widget(INTINGAMEOP) != nullptr; }),
	              code);
}

WIDGET *loadSaveWidget(uint32_t id)
{
	const auto &screen = loadSaveDialogScreen();
	return screen ? widgGetFromID(screen, id) : nullptr;
}

// The dialog lists the save: its slot is clicked.
void loadTheSave(const std::string &name, int code)
{
	const auto slot = [name]() -> WIDGET *
	{
		for (uint32_t id = LOADSAVE_SLOT_FIRST; id <= LOADSAVE_SLOT_LAST; ++id)
			if (WIDGET *w = loadSaveWidget(id); w != nullptr && w->getString().toStdString() == name)
				return w;
		return nullptr;
	};
	CHECK_OR_EXIT(waitFor([slot] { return bLoadSaveDialogUp && clickable(slot()); }, 60s), code);
	clickWidget(slot);
}

bool raidersStand()
{
	return !apsStructLists[1].empty();
}

std::vector<BASE_OBJECT *> fighters()
{
	std::vector<BASE_OBJECT *> list;
	for (DROID *d : apsDroidLists[selectedPlayer])
		if (d->droidType == DROID_WEAPON)
			list.push_back(d);
	return list;
}

bool fightersSelected()
{
	const auto list = fighters();
	return !list.empty() && std::all_of(list.begin(), list.end(), [](const BASE_OBJECT *o) { return o->selected; });
}

// Selects the fighting units with a box around them, once they rest on the screen; units still selected from the
// last order stay so.
void selectFighters(int code)
{
	if (onMain(fightersSelected))
		return;
	const auto at = restingOnScreen(fighters, code);
	int x1 = W, y1 = H, x2 = 0, y2 = 0;
	for (const auto &[x, y] : at)
	{
		x1 = std::min(x1, x - 30);
		y1 = std::min(y1, y - 30);
		x2 = std::max(x2, x + 30);
		y2 = std::max(y2, y + 30);
	}
	dragSelectBox(x1, y1, x2, y2);
	CHECK_OR_EXIT(waitFor(fightersSelected, 60s), code + 1);
}

// A building of the raiders that the player has seen and that is drawn in the open view.
std::vector<BASE_OBJECT *> seenRaiderBuilding()
{
	for (STRUCTURE *s : apsStructLists[1])
		if (s->visibleForLocalDisplay() && drawnInView(s))
			return {s};
	return {};
}

DROID *transporter()
{
	for (DROID *d : apsDroidLists[selectedPlayer])
		if (d->isTransporter())
			return d;
	return nullptr;
}

// The units on board of the transporter.
size_t cargo()
{
	const DROID *t = transporter();
	return t && t->psGroup ? size_t(t->psGroup->getNumMembers() - 1) : 0;
}

// Where boarding stands: the game time, the units aboard and each fighting unit still on the map with its order,
// action, selection and offset from the transporter.
std::string boardingState()
{
	return onMain(
	    []
	    {
		    std::string s = "game time " + std::to_string(gameTime) + ", aboard " + std::to_string(cargo());
		    const DROID *t = transporter();
		    for (const BASE_OBJECT *o : fighters())
		    {
			    const auto *d = static_cast<const DROID *>(o);
			    s += "; unit " + std::to_string(d->id) + " order " + std::to_string(int(d->order.type)) + " action " +
			         std::to_string(int(d->action)) + " selected " + std::to_string(int(d->selected)) + " offset " +
			         (t ? std::to_string(d->pos.x - t->pos.x) + "," + std::to_string(d->pos.y - t->pos.y) : "-") +
			         " screen " + std::to_string(d->sDisplay.screenX) + "," + std::to_string(d->sDisplay.screenY) +
			         " at " + std::to_string(d->pos.x) + "," + std::to_string(d->pos.y) + " move status " +
			         std::to_string(int(d->sMove.Status)) + " speed " + std::to_string(d->sMove.moveSpeed) + " route point " +
			         std::to_string(d->sMove.pathIndex) + " of " + std::to_string(d->sMove.asPath.size()) + " to " +
			         std::to_string(d->sMove.moveDestination.x) + "," + std::to_string(d->sMove.moveDestination.y);
		    }
		    return s;
	    });
}

// The id of the object drawn at the screen position, among the raiders' buildings.
uint32_t objectAt(const std::pair<int, int> &at)
{
	for (STRUCTURE *s : apsStructLists[1])
		if (screenOf(s) == at)
			return s->id;
	return 0;
}

// Whether an interface widget shown over the world view (the radar, the reticule, the groups bar) covers the point.
bool coveredByInterface(int x, int y)
{
	for (const auto &w : psWScreen->psForm->children())
		if (w->visible() && w->hitTest(x, y))
			return true;
	return false;
}

// The screen point of the open view that draws the middle of the tile, where no interface widget covers it;
// (-1, -1) when the view does not show that tile.
std::pair<int, int> screenPointOf(const Vector2i &target)
{
	// A coarse sweep finds the tile, a fine one around the point found its middle (each look walks every drawn tile).
	std::pair<int, int> best{-1, -1};
	int bestOff = INT32_MAX;
	const auto look = [&](int x, int y)
	{
		Vector2i world{0, 0};
		int32_t tx = -1, ty = -1;
		findTileUnderScreenPoint({x, y}, world, tx, ty);
		if (tx != target.x || ty != target.y || coveredByInterface(x, y))
			return;
		const int off = std::abs(world.x - (tx * TILE_UNITS + TILE_UNITS / 2)) +
		                std::abs(world.y - (ty * TILE_UNITS + TILE_UNITS / 2));
		if (off < bestOff)
		{
			bestOff = off;
			best = {x, y};
		}
	};
	for (int y = 40; y < H - 40; y += 16)
		for (int x = 40; x < W - 40; x += 16)
			look(x, y);
	if (best.first < 0)
		return best;
	const auto coarse = best;
	for (int y = coarse.second - 24; y <= coarse.second + 24; y += 3)
		for (int x = coarse.first - 24; x <= coarse.first + 24; x += 3)
			look(x, y);
	return best;
}

glm::vec2 middleOfTheTanks()
{
	glm::vec2 tanks{0, 0};
	const auto list = fighters();
	for (const BASE_OBJECT *o : list)
		tanks += glm::vec2(o->pos.x, o->pos.y) / float(list.size());
	return tanks;
}

glm::vec2 middleOfTheCamp()
{
	glm::vec2 camp{0, 0};
	for (const STRUCTURE *s : apsStructLists[1])
		camp += glm::vec2(s->pos.x, s->pos.y) / float(apsStructLists[1].size());
	return camp;
}

// The screen point of the open view that draws the tile just past the raiders' camp, seen from the tanks (a tile
// with nothing on it, a tile and a half beyond the middle of the camp's buildings), as a player sends the tanks
// through the camp; (-1, -1) when the view does not show that tile.
std::pair<int, int> groundPastTheCamp()
{
	const glm::vec2 camp = middleOfTheCamp();
	const glm::vec2 past = camp + glm::normalize(camp - middleOfTheTanks()) * (1.5f * TILE_UNITS);
	Vector2i target{int(past.x) / TILE_UNITS, int(past.y) / TILE_UNITS};
	for (int step = 0; step < 4 && mapTile(target.x, target.y)->psObject != nullptr; ++step)
		++target.x;
	return screenPointOf(target);
}

// Orders the selected tanks onto the ground drawn at the point by a click and tells how soon the last of them sets
// out: from the main-thread task that pushes the release (the order is given on the release) to the check that
// first sees every tank moved from where it stood, in frames, milliseconds of the clock and of game time. The
// checks follow each other without a pause, one a frame, and the click's frames are not waited for first, so the
// figure is the game's answer and not the driver's way of looking.
void sendAndTime(const char *what, const std::pair<int, int> &at, int code)
{
	struct Mark
	{
		std::chrono::steady_clock::time_point wall;
		uint32_t game = 0, frame = 0;
		bool set = false;
	};
	const auto markNow = [](Mark &m) { m = {std::chrono::steady_clock::now(), gameTime, frameGetFrameNumber(), true}; };
	const auto standing = onMain(
	    []
	    {
		    std::map<uint32_t, Vector3i> stood;
		    for (const BASE_OBJECT *o : fighters())
			    stood[o->id] = o->pos;
		    return stood;
	    });
	const bool explored = onMain(
	    [at]
	    {
		    Vector2i world{0, 0};
		    int32_t tx = -1, ty = -1;
		    findTileUnderScreenPoint({at.first, at.second}, world, tx, ty);
		    const TERRAIN_TILE *t = mapTile(tx, ty);
		    return t != nullptr && (t->tileExploredBits & (1u << selectedPlayer)) != 0;
	    });
	auto start = std::make_shared<Mark>(), end = std::make_shared<Mark>();
	movePointer(at.first, at.second);
	SDL_Event press = buttonEvent(at.first, at.second, SDL_BUTTON_LEFT, true);
	const SDL_Event release = buttonEvent(at.first, at.second, SDL_BUTTON_LEFT, false);
	press.common.timestamp = SDL_GetTicksNS();
	SDL_PushEvent(&press);
	onMain(
	    [push = releaseOnce(release), start, markNow]
	    {
		    if (start->set)
			    return;
		    push();
		    markNow(*start);
	    });
	const auto setOut = [standing, end, markNow]
	{
		const auto list = fighters();
		const bool out = std::all_of(list.begin(), list.end(),
		                             [&](const BASE_OBJECT *o)
		                             {
			                             const auto it = standing.find(o->id);
			                             return it == standing.end() || it->second.x != o->pos.x ||
			                                    it->second.y != o->pos.y;
		                             });
		if (out && !end->set)
			markNow(*end);
		return out;
	};
	const auto limit = std::chrono::steady_clock::now() + 20s;
	while (!onMain(setOut))
	{
		if (std::chrono::steady_clock::now() > limit)
		{
			fprintf(stderr, "the click %s moved nobody: %s\n", what, boardingState().c_str());
			shot("campaign-unanswered-order");
			_exit(code);
		}
	}
	fprintf(stderr,
	        "measured: order to move, %s (ground %s): the last tank set out %u frames, %lld ms and %u ms of game time "
	        "after the release\n",
	        what, explored ? "seen" : "never seen", end->frame - start->frame,
	        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(end->wall - start->wall).count()),
	        end->game - start->game);
}

// The screen position of a raider's building the player has seen and that rests in the open view, once there is
// one; none once `over` holds (the units may destroy the last building on their own before it is clicked).
std::optional<std::pair<int, int>> nextSeenRaiderBuilding(const std::function<bool()> &over, int code)
{
	auto last = std::make_shared<std::pair<int, int>>(-1, -1);
	auto ended = std::make_shared<bool>(false);
	if (!waitFor(
	        [over, last, ended]
	        {
		        if (over())
			        return *ended = true;
		        const auto seen = seenRaiderBuilding();
		        if (seen.empty())
			        return false;
		        const auto now = screenOf(seen.front());
		        const bool still = now == *last;
		        *last = now;
		        return still;
	        },
	        120s))
	{
		fprintf(stderr, "no raider building is seen in the open view: %s\n",
		        onMain(
		            []
		            {
			            std::string s;
			            for (const STRUCTURE *b : apsStructLists[1])
				            s += "building " + std::to_string(b->id) + " seen " +
				                 std::to_string(int(b->visibleForLocalDisplay())) + " screen " +
				                 std::to_string(b->sDisplay.screenX) + "," + std::to_string(b->sDisplay.screenY) + "; ";
			            return s;
		            })
		            .c_str());
		fprintf(stderr, "%s\n", boardingState().c_str());
		shot("campaign-camp-unseen");
		_exit(code);
	}
	if (*ended)
		return std::nullopt;
	return *last;
}

// New Campaign from the title: the first mission starts with its interface whole and its briefing shown.
void startCampaign()
{
	menuClick(MAINMENU, FRONTEND_SINGLEPLAYER, [] { return menuShown(SINGLEPLAYER, FRONTEND_NEWGAME); }, 10);
	menuClick(SINGLEPLAYER, FRONTEND_NEWGAME, [] { return startOptions() != nullptr; }, 11);
	clickWidget([]() -> WIDGET * { return startOptions() ? startOptions()->startButton().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return GetGameMode() == GS_NORMAL && std::string(aLevelName) == "CAM_1A"; }, 180s), 12);
	expectInterfaceWhole("at the mission's start", 13);
	shot("campaign-start");
	readBriefing("campaign-briefing", 14);
}

// A save made from the in-game menu, the title, a load from the title and one from the game: each time the
// interface is whole and the game goes on.
void saveLoadDriver()
{
	startCampaign();
	// Saved from the in-game menu under the name the dialog suggests.
	openInGameMenu(20);
	clickWidget([] { return widget(INTINGAMEOP_SAVE_MISSION); });
	CHECK_OR_EXIT(waitFor([] { return bLoadSaveDialogUp && clickable(loadSaveWidget(LOADSAVE_SLOT_FIRST)); }, 60s), 21);
	clickWidget([] { return loadSaveWidget(LOADSAVE_SLOT_FIRST); });
	CHECK_OR_EXIT(waitFor([] { return loadSaveWidget(LOADSAVE_EDIT_BOX) != nullptr; }, 60s), 22);
	shot("campaign-save-dialog");
	const std::string saved = onMain([] { return loadSaveWidget(LOADSAVE_EDIT_BOX)->getString().toStdString(); });
	tapKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
	CHECK_OR_EXIT(waitFor([saved] {
		              const std::string path = configDir + "/savegames/campaign/" + saved;
		              return !bLoadSaveDialogUp &&
		                     (std::filesystem::exists(path + ".gam") || std::filesystem::exists(path + "/gam.json"));
	              }, 60s),
	              23);
	expectInterfaceWhole("after saving", 24);

	// To the title and back into the saved game.
	openInGameMenu(30);
	clickWidget([] { return widget(INTINGAMEOP_QUIT); });
	clickWidget([] { return widget(INTINGAMEOP_QUIT_CONFIRM); });
	menuClick(MAINMENU, FRONTEND_SINGLEPLAYER, [] { return menuShown(SINGLEPLAYER, FRONTEND_LOADCAM); }, 31);
	menuClick(SINGLEPLAYER, FRONTEND_LOADCAM, [] { return bLoadSaveDialogUp; }, 32);
	loadTheSave(saved, 33);
	CHECK_OR_EXIT(waitFor([] { return GetGameMode() == GS_NORMAL && std::string(aLevelName) == "CAM_1A"; }, 180s), 34);
	expectInterfaceWhole("after loading from the title", 35);
	shot("campaign-loaded-from-title");

	// And again from the in-game menu.
	openInGameMenu(40);
	clickWidget([] { return widget(INTINGAMEOP_LOAD_MISSION); });
	const uint32_t before = onMain([] { return gameTime; });
	loadTheSave(saved, 41);
	CHECK_OR_EXIT(waitFor([before] { return GetGameMode() == GS_NORMAL && gameTime < before; }, 180s), 42);
	expectInterfaceWhole("after loading from the game", 43);
	shot("campaign-loaded-in-game");
	quitProgram();
}

// The first mission played: the camp destroyed and the strike team loaded into the transporter.
void campaignDriver()
{
	startCampaign();

	// The opening view shows the tanks and the camp beyond them: the tanks are sent into it by a click on the open
	// ground just past its buildings, where the view draws it, and each of its buildings is clicked once it is seen.
	const auto intoCamp = onMain(groundPastTheCamp);
	if (intoCamp.first < 0)
	{
		fprintf(stderr, "the opening view shows no open ground past the camp\n");
		shot("campaign-opening-view");
		_exit(52);
	}
	selectFighters(51);
	sendAndTime("far", intoCamp, 55);
	shot("campaign-sent-into-camp");
	const auto campFallen = [] { return !raidersStand(); };
	while (const auto target = nextSeenRaiderBuilding(campFallen, 53))
	{
		const uint32_t id = onMain([target] { return objectAt(*target); });
		selectFighters(54);
		clickAt(target->first, target->second);
		shot("campaign-attack");
		CHECK_OR_EXIT(waitFor(
		                  [id]
		                  {
			                  return std::none_of(apsStructLists[1].begin(), apsStructLists[1].end(),
			                                      [id](const STRUCTURE *s) { return s->id == id; });
		                  },
		                  180s),
		              56);
	}
	// The player is told what comes next.
	const std::string next = waitForConsoleText("The camp is clear", 30s, 57);
	CHECK_OR_EXIT(next.find("transporter") != std::string::npos, 58);
	shot("campaign-camp-cleared");


	// The strike team boards the transporter, which lifts off by its launch button, put up once the camp is clear:
	// the mission is won and the next one begins.
	// A tank that is not on its way aboard (the click left it without the order, or it has made no way towards the
	// transporter since the last look) is selected and sent again, as a player would; the team is aboard once no
	// fighting unit is left on the map.
	const auto aboard = [] { return cargo() > 0 && fighters().empty(); };
	auto lastLook = std::make_shared<std::map<uint32_t, double>>(); // each tank's distance to the transporter
	const auto idle = [lastLook]
	{
		const DROID *t = transporter();
		std::map<uint32_t, double> now;
		bool stalled = false;
		for (const BASE_OBJECT *o : fighters())
		{
			const auto *d = static_cast<const DROID *>(o);
			now[d->id] = t ? std::hypot(d->pos.x - t->pos.x, d->pos.y - t->pos.y) : 0.0;
			const auto before = lastLook->find(d->id);
			stalled = stalled || d->order.type != DORDER_EMBARK ||
			          (before != lastLook->end() && now[d->id] > before->second - TILE_UNITS);
		}
		*lastLook = now;
		return stalled;
	};
	const auto boardingEnds = std::chrono::steady_clock::now() + 300s;
	while (!onMain(aboard))
	{
		if (std::chrono::steady_clock::now() > boardingEnds)
		{
			fprintf(stderr, "the strike team is not aboard: %s\n", boardingState().c_str());
			shot("campaign-boarding");
			_exit(63);
		}
		if (onMain(idle))
		{
			if (onMain([] { return fighters().size(); }) > 0)
				fprintf(stderr, "sent aboard again: %s\n", boardingState().c_str());
			selectFighters(60);
			const auto transporterAt =
			    restingOnScreen([]() -> std::vector<BASE_OBJECT *> { return {transporter()}; }, 62);
			clickAt(transporterAt.front().first, transporterAt.front().second);
		}
		waitFor(aboard, 20s);
	}
	shot("campaign-strike-team-aboard");
	clickWidget([] { return widget(IDTRANS_LAUNCH); });
	CHECK_OR_EXIT(waitFor([] { return GetGameMode() == GS_NORMAL && std::string(aLevelName) == "CAM_1B"; }, 240s), 64);
	expectInterfaceWhole("in the next mission", 65);
	shot("campaign-next-mission");
	quitProgram();
}

// The option of the open panel's stats list whose stats the test accepts.
WIDGET *statsOption(const std::function<bool(const BASE_STATS *)> &wanted)
{
	auto *list = dynamic_cast<ListTabWidget *>(widget(IDINT_STATS_LIST));
	if (!interfaceController || !list)
		return nullptr;
	auto *controller = dynamic_cast<BaseStatsController *>(interfaceController.get());
	if (!controller)
		return nullptr;
	for (size_t i = 0; i < controller->statsSize() && i < list->list().children().size(); ++i)
		if (wanted(controller->getStatsAt(i)))
			return list->list().children()[i].get();
	return nullptr;
}

// Opens a panel from the reticule and clicks the option the test accepts in it until the choice is taken. A click
// that a panel still opening let pass is made again, as a player would.
void chooseFromPanel(uint32_t reticuleButton, const std::function<bool(const BASE_STATS *)> &wanted,
                     const std::function<bool()> &taken, int code)
{
	const auto failed = [reticuleButton, wanted](const char *step, int code)
	{
		const std::string state = onMain(
		    [reticuleButton, wanted]
		    {
			    WIDGET *option = statsOption(wanted);
			    return "intMode " + std::to_string(intMode) + ", button enabled " +
			           std::to_string(intIsReticuleButtonEnabled(reticuleButton)) + ", stats form " +
			           std::to_string(widget(IDINT_STATS_FORM) != nullptr) + ", option " +
			           (option ? std::to_string(option->absolutePosX()) + "," + std::to_string(option->absolutePosY()) +
			                         " clickable " + std::to_string(clickable(option))
			                   : std::string("none")) +
			           ", pointer " + std::to_string(getMouseX()) + "," + std::to_string(getMouseY());
		    });
		fprintf(stderr, "the panel of reticule button %u: %s: %s\n", reticuleButton, step, state.c_str());
		shot("panel-choice-failed");
		_exit(code);
	};
	if (!clickUntil([reticuleButton] { return widget(reticuleButton); },
	                [wanted] { return !clickable(statsOption(wanted)); }, [wanted] { return clickable(statsOption(wanted)); },
	                90s))
		failed("the option was not offered", code);
	if (!clickUntil([wanted] { return statsOption(wanted); }, [taken] { return !taken(); }, taken, 90s))
		failed("the option's click was not taken", code);
}

std::vector<BASE_OBJECT *> ownOfType(DROID_TYPE type)
{
	std::vector<BASE_OBJECT *> list;
	for (DROID *d : apsDroidLists[selectedPlayer])
		if (d->droidType == type)
			list.push_back(d);
	return list;
}

STRUCTURE *researchFacility()
{
	for (STRUCTURE *s : apsStructLists[selectedPlayer])
		if (s->pStructureType->type == REF_RESEARCH)
			return s;
	return nullptr;
}

// The first free spot for the blueprint, swept from the middle of the view outwards.
std::pair<int, int> freeBuildingSpot(int code)
{
	std::vector<std::pair<int, int>> sweep;
	for (int y = H / 5; y <= H * 3 / 5; y += H / 16)
		for (int x = W / 6; x <= W * 2 / 3; x += W / 20)
			sweep.emplace_back(x, y);
	std::stable_sort(sweep.begin(), sweep.end(),
	                 [](const auto &a, const auto &b)
	                 {
		                 const auto d = [](const std::pair<int, int> &p)
		                 { return (p.first - W / 2) * (p.first - W / 2) + (p.second - H / 2) * (p.second - H / 2); };
		                 return d(a) < d(b);
	                 });
	for (const auto &[x, y] : sweep)
	{
		if (pointAtAndRead(
		        x, y, [] { return placementState == BUILD3D_PLACEABLE && !widgMouseOverNonRootWidget(psWScreen); },
		        10s)
		        .value_or(false))
			return {x, y};
	}
	fprintf(stderr, "no free spot for the blueprint\n");
	_exit(code);
}

// The tutorial from the Tutorial menu to its end, each lesson read from the console and done as it asks, with the
// names it gives: the building, the design and the topic are chosen in their panels by the names they show.
void tutorialDriver()
{
	menuClick(MAINMENU, FRONTEND_TUTORIAL, [] { return menuShown(TUTORIALS, FRONTEND_FASTPLAY); }, 10);
	menuClick(TUTORIALS, FRONTEND_TUTORIAL, [] { return GetGameMode() == GS_NORMAL; }, 11);
	CHECK_OR_EXIT(waitFor([] { return GetGameMode() == GS_NORMAL && std::string(aLevelName) == "TUTORIAL3"; }, 180s),
	              12);
	expectInterfaceWhole("at the tutorial's start", 13);
	// The first lesson is told within seconds of the start, not only when its reminder comes round.
	const std::string lesson1 = waitForConsoleText("Lesson 1", 15s, 14);
	CHECK_OR_EXIT(lesson1.find("truck") != std::string::npos, 15);
	shot("tutorial-start");

	// Lesson 1: a truck is clicked.
	const auto truckAt = restingOnScreen([] { return ownOfType(DROID_CONSTRUCT); }, 20);
	clickAt(truckAt.front().first, truckAt.front().second);
	CHECK_OR_EXIT(waitFor([] { return ownOfType(DROID_CONSTRUCT).front()->selected; }, 60s), 21);

	// Lesson 2: the building it names is placed from the build panel; the other truck helps build it.
	const std::string building = nameAfter(waitForConsoleText("Lesson 2", 60s, 28), "choose the ", 28);
	chooseFromPanel(
	    IDINT_RET_BUILD, [building](const BASE_STATS *s) { return s != nullptr && s->name == building; },
	    [] { return isPlacementActive(); }, 22);
	CHECK_OR_EXIT(waitFor([] { return isPlacementActive() && widget(IDINT_STATS_FORM) == nullptr; }, 60s), 23);
	const auto spot = freeBuildingSpot(24);
	clickAt(spot.first, spot.second);
	CHECK_OR_EXIT(waitFor([] { return researchFacility() != nullptr; }, 120s), 25);
	shot("tutorial-building");
	const auto site = restingOnScreen([]() -> std::vector<BASE_OBJECT *> { return {researchFacility()}; }, 26);
	clickAt(truckAt.back().first, truckAt.back().second);
	clickAt(site.front().first, site.front().second);
	CHECK_OR_EXIT(waitFor([] { return researchFacility()->status == STATUS_BUILT; }, 240s), 27);

	// Lesson 3: the design it names is produced.
	const std::string design = nameAfter(waitForConsoleText("Lesson 3", 60s, 33), "choose the ", 33);
	const size_t before = onMain([] { return ownOfType(DROID_WEAPON).size(); });
	chooseFromPanel(
	    IDINT_RET_MANUFACTURE,
	    [design](const BASE_STATS *s) { return s != nullptr && s->name == design; },
	    [before]
	    {
		    return ownOfType(DROID_WEAPON).size() > before ||
		           std::any_of(apsStructLists[selectedPlayer].begin(), apsStructLists[selectedPlayer].end(),
		                       [](const STRUCTURE *f)
		                       { return f->isFactory() && f->pFunctionality && f->pFunctionality->factory.psSubject; });
	    },
	    30);
	// The panel is closed by the reticule's close button (Escape, with no panel open, opens the game's menu).
	clickWidget([] { return widget(IDINT_RET_CLOSE); });

	// Lesson 4, told once the unit is out: the topic it names is researched.
	const std::string topic = nameAfter(waitForConsoleText("Lesson 4", 240s, 34), "choose ", 34);
	CHECK_OR_EXIT(onMain([before] { return ownOfType(DROID_WEAPON).size() > before; }), 32);
	chooseFromPanel(
	    IDINT_RET_RESEARCH, [topic](const BASE_STATS *s) { return s != nullptr && s->name == topic; },
	    []
	    {
		    const STRUCTURE *lab = researchFacility();
		    return lab && lab->pFunctionality &&
		           (lab->pFunctionality->researchFacility.psSubject || lab->pFunctionality->researchFacility.pendingSubject);
	    },
	    31);
	shot("tutorial-research");
	clickWidget([] { return widget(IDINT_RET_CLOSE); });

	// Lesson 5, told once the topic is done: the view is zoomed out with the wheel over the world, since the tower
	// lies beyond a small window's view; the Skirmishers are sent towards it by a click on the radar where it stands
	// and ordered to attack it once it is seen (unless they destroyed it on their own first); the tutorial ends.
	const std::string lesson5 = waitForConsoleText("Lesson 5", 300s, 39);
	CHECK_OR_EXIT(lesson5.find("tower") != std::string::npos, 39);
	for (int notch = 0; notch < 6; ++notch)
	{
		SDL_Event wheel{};
		wheel.type = SDL_EVENT_MOUSE_WHEEL;
		wheel.wheel.y = -1.f;
		wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
		wheel.wheel.mouse_x = float(W / 2);
		wheel.wheel.mouse_y = float(H / 2);
		movePointer(W / 2, H / 2);
		push(wheel, 3);
	}
	const Vector2i tower = onMain([] { return Vector2i((*apsStructLists[1].begin())->pos.x, (*apsStructLists[1].begin())->pos.y); });
	const auto towardsTower = radarPointOver(tower, true);
	CHECK_OR_EXIT(towardsTower.first >= 0, 40);
	selectFighters(41);
	clickAt(towardsTower.first, towardsTower.second);
	if (const auto target = nextSeenRaiderBuilding([] { return !raidersStand(); }, 43))
	{
		selectFighters(44);
		clickAt(target->first, target->second);
	}
	CHECK_OR_EXIT(waitFor([] { return hasPlayerWon(); }, 240s), 46);
	waitForConsoleText("Well done", 30s, 47);
	shot("tutorial-end");
	quitProgram();
}
} // namespace

// The program of one session; started only by the tests below.
TEST(CampaignWindowSession, DISABLED_Run)
{
	const char *dir = getenv("VX_CAMPAIGNWINDOW_CONFIG");
	const char *session = getenv("VX_CAMPAIGNWINDOW_SESSION");
	const char *size = getenv("VX_CAMPAIGNWINDOW_SIZE");
	ASSERT_TRUE(dir && session && size);
	configDir = dir;
	ASSERT_EQ(sscanf(size, "%dx%d", &W, &H), 2);
	const std::string name = session;
	runProgramWithDriver(name == "tutorial" ? tutorialDriver : name == "saveload" ? saveLoadDriver : campaignDriver,
	                     {std::string("--resolution=") + size});
}

// Each run ends within 14 minutes, inside the limit CTest gives these tests.
void playAtBothSizes(const char *session, const std::vector<std::string> &shots)
{
	playSessionAtBothSizes("CampaignWindowSession.DISABLED_Run", "VX_CAMPAIGNWINDOW", session, shots, 840);
}

TEST(CampaignWindow, TheFirstMissionIsBriefedAndWonByItsStrikeTeamsLiftOff)
{
	playAtBothSizes("campaign", {"campaign-start", "campaign-briefing", "campaign-camp-cleared",
	                             "campaign-strike-team-aboard", "campaign-next-mission"});
}

TEST(CampaignWindow, ASaveLoadsFromTheTitleAndFromTheGameWithTheInterfaceWhole)
{
	playAtBothSizes("saveload", {"campaign-start", "campaign-loaded-from-title", "campaign-loaded-in-game"});
}

TEST(CampaignWindow, TheTutorialIsPlayedFromItsMenuToItsEnd)
{
	playAtBothSizes("tutorial", {"tutorial-start", "tutorial-building", "tutorial-research", "tutorial-end"});
}
} // namespace campaignwindowtest
