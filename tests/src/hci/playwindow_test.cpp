// Skirmishes played in a real window from the title screen, the way a person plays them: Single Player, Start
// Skirmish Game, Start Hosting, VexBot set to Easy and the ready box, on Duel; then a combat unit is ordered, a topic
// started, a truck clicked where it is drawn, a factory chosen in the build panel placed where the player clicks and
// built there, the new unit clicked where it is drawn on its way from the factory, moved with a click and sent
// through the radar at the enemy's base until it fires.
// A second session designs a unit in the design screen, produces it and sees it on the map. Each runs at 1280 x 800
// and 1920 x 1080 at once, and a run fails on any error line or assertion in the game's log.
#include <gtest/gtest.h>

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/listwidget.h"
#include "src/droid/orderdef.h"
#include "src/hci/build.h"
#include "src/hci/buildplacement.h"
#include "src/hci/design.h"
#include "src/hci/hci.h"
#include "src/hci/interfacemode.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/manufacture.h"
#include "src/hci/radar.h"
#include "src/hci/research.h"
#include "src/hci/reticule.h"
#include "src/hci/worldmouse.h"
#include "src/objects/gamemode.h"
#include "src/main/startup.h"
#include "src/map/pathfinding.h"
#include "src/multiplay/lobby.h"
#include "src/multiplay/multibutton.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/scene/camera.h"
#include "src/stats/research.h"
#include "src/stats/template.h"
#include "src/structure/structuredef.h"
#include "tests/src/screens/lobbywindow.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace playwindowtest
{
using namespace lobbywindow;

namespace
{
int W = 1280, H = 800;

WIDGET *widget(uint32_t id)
{
	return psWScreen ? widgGetFromID(psWScreen, id) : nullptr;
}

// A frame of the session, its name carrying the window size so that both sizes' frames can be kept side by side.
void shot(const std::string &name)
{
	screenshot(configDir, name + "-" + std::to_string(W) + "x" + std::to_string(H));
}

// The point lies on a shown interface widget (the reticule, a panel, the radar, the groups or power bar, a
// notice); forms that span the whole screen are the world view's own.
bool overInterface(int x, int y)
{
	for (const auto &child : psWScreen->psForm->children())
		if (child->visible() && !(child->width() > W * 9 / 10 && child->height() > H * 9 / 10) &&
		    x >= child->x() - 10 && x < child->x() + child->width() + 10 && y >= child->y() - 10 &&
		    y < child->y() + child->height() + 10)
			return true;
	return false;
}

// The open part of the world view: off the screen's edges, where the view scrolls, and off the interface.
bool inOpenView(int x, int y)
{
	return x > 40 && x < W - 40 && y > 60 && y < H - 40 && !overInterface(x, y);
}

// The object is drawn in the open view (a building's drawing records its screen position but no radius).
bool drawnInView(const BASE_OBJECT *o)
{
	return o != nullptr && (o->type == OBJ_STRUCTURE || o->sDisplay.screenR > 0) &&
	       inOpenView(o->sDisplay.screenX, o->sDisplay.screenY);
}

std::pair<int, int> screenOf(const BASE_OBJECT *o)
{
	return {int(o->sDisplay.screenX), int(o->sDisplay.screenY)};
}

DROID *droidById(uint32_t id)
{
	for (DROID *d : apsDroidLists[selectedPlayer])
		if (d->id == id)
			return d;
	return nullptr;
}

DROID *firstTruck()
{
	for (DROID *d : apsDroidLists[selectedPlayer])
		if (d->isConstructionDroid())
			return d;
	return nullptr;
}

// Waits until the unit is drawn in the open view and rests there, and gives its screen position.
std::pair<int, int> restingOnScreen(uint32_t id, int code)
{
	auto last = std::make_shared<std::pair<int, int>>(-1, -1);
	CHECK_OR_EXIT(waitFor(
	                  [id, last]
	                  {
		                  const DROID *d = droidById(id);
		                  if (!drawnInView(d))
			                  return false;
		                  // A unit jostled by its neighbours counts as resting when it stays within a few pixels.
		                  const auto now = screenOf(d);
		                  const bool still =
		                      std::abs(now.first - last->first) <= 4 && std::abs(now.second - last->second) <= 4;
		                  *last = now;
		                  return still;
	                  },
	                  120s),
	              code);
	return *last;
}

// Where the last frame drew the unit in the open view; (-1, -1) when it is gone or not drawn there.
std::pair<int, int> drawnAt(uint32_t id)
{
	const DROID *d = droidById(id);
	return drawnInView(d) ? screenOf(d) : std::pair(-1, -1);
}

// Clicks the unit where it is drawn until it is selected, as a person clicks a unit on its way (a new unit driving
// to its factory's delivery point): each try aims at where the last frame drew it, and a try that missed it (it
// moved on under the pointer) is made again where it is drawn then. A unit the interface hides (beside the radar,
// under a panel) is brought into the open view first by a right click on the radar where it stands.
void selectByClick(uint32_t id, int code)
{
	const auto end = std::chrono::steady_clock::now() + 300s;
	int clicks = 0;
	while (std::chrono::steady_clock::now() < end)
	{
		if (!waitFor([id] { return drawnAt(id).first >= 0; }, 15s))
		{
			const Vector2i at = onMain(
			    [id]
			    { return droidById(id) ? Vector2i(droidById(id)->pos.x, droidById(id)->pos.y) : Vector2i(-1, -1); });
			CHECK_OR_EXIT(at.x >= 0, code);
			const auto onRadar = radarPointOver(at);
			clickAt(onRadar.first, onRadar.second, SDL_BUTTON_RIGHT);
			continue;
		}
		if (clickWhereDrawn([id] { return drawnAt(id); }).first < 0)
			continue;
		++clicks;
		// A click taken selects the unit within a frame or two; one that missed it leaves it as it was.
		const uint32_t clickedIn = onMain([] { return frameGetFrameNumber(); });
		waitFor([id, clickedIn]
		        { return (droidById(id) && droidById(id)->selected) || frameGetFrameNumber() - clickedIn >= 4; });
		if (onMain([id] { return droidById(id) && droidById(id)->selected; }))
			return;
	}
	const auto what = onMain(
	    [id]
	    {
		    const DROID *d = droidById(id);
		    if (!d)
			    return std::string("it is gone");
		    return "it is at " + std::to_string(d->pos.x) + ", " + std::to_string(d->pos.y) + ", drawn at " +
		           std::to_string(d->sDisplay.screenX) + ", " + std::to_string(d->sDisplay.screenY) + " radius " +
		           std::to_string(d->sDisplay.screenR) + " in frame " + std::to_string(d->sDisplay.frameNumber) +
		           " of " + std::to_string(frameGetFrameNumber()) + ", order " + std::to_string(int(d->order.type));
	    });
	fprintf(stderr, "the unit %u was not selected by %d clicks on it: %s\n", id, clicks, what.c_str());
	_exit(code + 1);
}

// The computer player set to Easy with its difficulty button and the chooser it opens, as a player new to the game
// picks it. Its raids then come late enough for a slow machine's play to build, produce and attack first: on Medium
// its first raid met the base some nine game minutes in, and at 1920 x 1080 on a loaded machine the play's steps
// took that long in game time.
void opponentOnEasy()
{
	const auto chooserUp = [] { return currentLobbyScreen() != nullptr && currentLobbyScreen()->difficultyChooserUp == 1; };
	CHECK_OR_EXIT(clickUntil([] { return widget(113799 + 1); }, [chooserUp] { return lobbyUp() && !chooserUp(); },
	                         chooserUp),
	              16);
	// The chooser lists the difficulties from Easy up.
	const auto easy = []() -> WIDGET *
	{
		WIDGET *form = onOverlay(MULTIOP_AI_FORM);
		return form && !form->children().empty() ? form->children()[0].get() : nullptr;
	};
	CHECK_OR_EXIT(clickUntil(
	                  easy, [chooserUp] { return chooserUp() && NetPlay.players[1].difficulty != AIDifficulty::EASY; },
	                  [] { return NetPlay.players[1].difficulty == AIDifficulty::EASY; }),
	              17);
}

// Single Player, Start Skirmish Game, Start Hosting and the ready box: the game against VexBot starts; with `easy`,
// VexBot plays on Easy.
void startSkirmishFromTheTitle(bool easy = false)
{
	skirmishLobbyFromTheMenus([] { return currentLobbyScreen() != nullptr && currentLobbyScreen() == currentTitleUI; });
	shot("skirmish-lobby");
	CHECK_OR_EXIT(clickUntil([] { return widget(MULTIOP_STARTHOSTING); }, [] { return !isLobbyActive(); },
	                         [] { return isLobbyActive() && row(0) != nullptr && row(0)->ready() != nullptr; }),
	              13);
	// The default opponent is the computer player the choices offer, by its name.
	CHECK_OR_EXIT(onMain([] { return NetPlay.players[1].ai >= 0 && std::string(getPlayerName(1)) == "VexBot"; }), 14);
	shot("skirmish-hosted");
	if (easy)
		opponentOnEasy();
	// A ready click the lobby let pass while it rebuilt its rows is made again; one it took never is.
	const auto notReadyInTheLobby = []
	{
		return currentLobbyScreen() != nullptr && currentLobbyScreen() == currentTitleUI && row(0) != nullptr &&
		       row(0)->ready() != nullptr && !NetPlay.players[selectedPlayer].ready;
	};
	clickUntil([]() -> WIDGET * { return row(0)->ready().get(); }, notReadyInTheLobby,
	           [] { return GetGameMode() != GS_TITLE_SCREEN || NetPlay.players[selectedPlayer].ready; });
	CHECK_OR_EXIT(waitFor([] { return GetGameMode() == GS_NORMAL && psWScreen != nullptr && reticuleUp; }, 180s), 15);
}

// The entry of the open stats panel whose stats the predicate takes, once it can be clicked.
template <typename Stats> std::function<WIDGET *()> statsOption(const std::function<bool(const Stats &)> &wanted)
{
	return [wanted]() -> WIDGET *
	{
		auto controller = std::dynamic_pointer_cast<BaseStatsController>(interfaceController);
		auto *list = dynamic_cast<ListTabWidget *>(widget(IDINT_STATS_LIST));
		if (!controller || !list || widget(IDINT_STATS_FORM) == nullptr)
			return nullptr;
		for (size_t i = 0; i < controller->statsSize() && i < list->list().children().size(); ++i)
		{
			WIDGET *button = list->list().children()[i].get();
			const auto *stats = static_cast<const Stats *>(controller->getStatsAt(i));
			if (stats && wanted(*stats) && clickable(button))
				return button;
		}
		return nullptr;
	};
}

std::set<uint32_t> factoryIds()
{
	std::set<uint32_t> ids;
	for (STRUCTURE *s : apsStructLists[selectedPlayer])
		if (s->pStructureType->type == REF_FACTORY)
			ids.insert(s->id);
	return ids;
}

// What the placement click will meet where the pointer is.
struct Spot
{
	PlacementState state;
	bool overWidget;
	Vector2i ground;
};

Spot spotUnderPointer()
{
	return onMain([] { return Spot{placementState, widgMouseOverNonRootWidget(psWScreen), mouseWorldPosition()}; });
}

// A truck clicked, the build panel opened from the reticule, a factory chosen and its blueprint seen refused over
// the base and offered on free ground; the click there orders it, and the truck builds it where it was clicked.
void buildAFactoryWhereClicked()
{
	CHECK_OR_EXIT(waitFor([] { return firstTruck() != nullptr; }, 60s), 20);
	const uint32_t truckId = onMain([] { return firstTruck()->id; });
	shot("play-start");
	selectByClick(truckId, 21);
	CHECK_OR_EXIT(clickUntil([] { return widget(IDINT_RET_BUILD); }, [] { return objMode != IOBJ_BUILD; },
	                         [] { return objMode == IOBJ_BUILD && widget(IDINT_STATS_LIST); }),
	              23);
	shot("play-build-panel");
	clickWidget(statsOption<STRUCTURE_STATS>([](const STRUCTURE_STATS &s) { return s.type == REF_FACTORY; }));
	// Placing starts once the option's form has gone: nothing but the world lies under the sweep.
	CHECK_OR_EXIT(
	    waitFor([] { return isPlacementActive() && objMode == IOBJ_BUILD_SITE && !widget(IDINT_STATS_FORM); }, 60s),
	    24);
	// The blueprint is refused over the base's buildings and offered on free ground: the pointer sweeps the view
	// from its middle outwards until it has seen both; the first free spot is kept. A coarse grid comes first: free
	// ground for a factory lies a blueprint's width off the base, and at 1920 x 1080 the fine grid reached it only
	// after a hundred points, minutes on a loaded machine.
	const int mx = W / 2 - 40, my = (H - 240) / 2;
	std::vector<std::pair<int, int>> sweep;
	for (const int cells : {7, 28})
	{
		std::vector<std::pair<int, int>> grid;
		for (int y = 80; y < H - 240; y += H * 7 / (cells * 6))
			for (int x = 190; x < W - 250; x += W / cells)
				grid.emplace_back(x, y);
		std::stable_sort(grid.begin(), grid.end(),
		                 [mx, my](const auto &a, const auto &b)
		                 {
			                 return (a.first - mx) * (a.first - mx) + (a.second - my) * (a.second - my) <
			                        (b.first - mx) * (b.first - mx) + (b.second - my) * (b.second - my);
		                 });
		sweep.insert(sweep.end(), grid.begin(), grid.end());
	}
	int freeX = -1, freeY = -1;
	bool blockedSeen = false;
	for (const auto &[x, y] : sweep)
	{
		if (freeX >= 0 && blockedSeen)
			break;
		pointAt(x, y);
		// A truck destroyed or an order given elsewhere ends the placement: nothing more is to be seen.
		if (!onMain([] { return isPlacementActive(); }))
		{
			fprintf(stderr, "the placement ended during the sweep, at %d, %d\n", x, y);
			_exit(33);
		}
		const Spot spot = spotUnderPointer();
		if (spot.state == BUILD3D_BLOCKED && !blockedSeen)
		{
			blockedSeen = true;
			shot("play-blueprint-blocked");
		}
		else if (spot.state == BUILD3D_PLACEABLE && !spot.overWidget && freeX < 0)
		{
			freeX = x;
			freeY = y;
		}
	}
	CHECK_OR_EXIT(blockedSeen, 25);
	CHECK_OR_EXIT(freeX >= 0, 26);
	// Back on the free spot, the click waits until the blueprint there is offered again.
	pointAt(freeX, freeY);
	CHECK_OR_EXIT(waitFor(
	                  []
	                  {
		                  return placementState == BUILD3D_PLACEABLE && !widgMouseOverNonRootWidget(psWScreen) &&
		                         lineDrag.status == DRAG_NONE;
	                  },
	                  60s),
	              27);
	shot("play-blueprint-free");
	const Vector2i clickedGround = spotUnderPointer().ground;
	const std::set<uint32_t> before = onMain([] { return factoryIds(); });
	clickAt(freeX, freeY);
	const auto ordered = [truckId]
	{
		const DROID *t = droidById(truckId);
		return t && (t->order.type == DORDER_BUILD || t->order.type == DORDER_LINEBUILD) && t->order.psStats &&
		       static_cast<const STRUCTURE_STATS *>(t->order.psStats)->type == REF_FACTORY;
	};
	if (!waitFor(ordered, 60s))
	{
		const auto what = onMain(
		    [truckId]
		    {
			    const DROID *t = droidById(truckId);
			    return "order " + std::to_string(t ? int(t->order.type) : -1) + " placement " +
			           std::to_string(placementState) + " line " + std::to_string(lineDrag.status) + " interface " +
			           std::to_string(intMode) + "/" + std::to_string(objMode);
		    });
		fprintf(stderr, "no build order after the click: %s\n", what.c_str());
		_exit(28);
	}
	// The order is for the place clicked, not up and to the left of it.
	const Vector2i orderedAt = onMain([truckId] { return droidById(truckId)->order.pos; });
	if (std::abs(orderedAt.x - clickedGround.x) > 2 * TILE_UNITS ||
	    std::abs(orderedAt.y - clickedGround.y) > 2 * TILE_UNITS)
	{
		fprintf(stderr, "the factory was ordered at %d, %d; the click was on %d, %d\n", orderedAt.x, orderedAt.y,
		        clickedGround.x, clickedGround.y);
		_exit(29);
	}
	shot("play-ordered");
	const auto newFactory = [before]() -> STRUCTURE *
	{
		for (STRUCTURE *s : apsStructLists[selectedPlayer])
			if (s->pStructureType->type == REF_FACTORY && !before.count(s->id))
				return s;
		return nullptr;
	};
	CHECK_OR_EXIT(waitFor([newFactory] { return newFactory() != nullptr; }, 180s), 30);
	const Vector2i builtAt = onMain([newFactory] { return Vector2i(newFactory()->pos.x, newFactory()->pos.y); });
	CHECK_OR_EXIT(std::abs(builtAt.x - clickedGround.x) <= 2 * TILE_UNITS &&
	                  std::abs(builtAt.y - clickedGround.y) <= 2 * TILE_UNITS,
	              31);
	if (!waitFor([newFactory] { return newFactory() && newFactory()->status == SS_BUILT; }, 300s))
	{
		const auto where = onMain(
		    [newFactory, truckId]
		    {
			    const DROID *t = droidById(truckId);
			    return std::to_string(t ? int(t->order.type) : -1) + " game time " + std::to_string(gameTime) +
			           " built " + std::to_string(newFactory() ? newFactory()->currentBuildPts : -1);
		    });
		fprintf(stderr, "the factory was not finished: order %s\n", where.c_str());
		_exit(32);
	}
	shot("play-factory-built");
}

std::set<uint32_t> droidIds()
{
	std::set<uint32_t> ids;
	for (DROID *d : apsDroidLists[selectedPlayer])
		ids.insert(d->id);
	return ids;
}

// A unit ordered from a factory: the units there were before and the design's name.
struct Ordered
{
	std::set<uint32_t> before;
	std::string name;
};

// The manufacture panel opened from the reticule and the design the predicate takes clicked in its list; the factory
// starts producing it.
Ordered orderUnit(const std::function<bool(const DROID_TEMPLATE &)> &design, const std::string &frame, int code)
{
	CHECK_OR_EXIT(clickUntil([] { return widget(IDINT_RET_MANUFACTURE); }, [] { return objMode != IOBJ_MANUFACTURE; },
	                         [] { return objMode == IOBJ_MANUFACTURE && widget(IDINT_STATS_LIST); }),
	              code);
	CHECK_OR_EXIT(waitFor([design] { return statsOption<DROID_TEMPLATE>(design)() != nullptr; }, 60s), code + 1);
	shot(frame + "-list");
	Ordered ordered;
	ordered.before = onMain([] { return droidIds(); });
	auto name = std::make_shared<std::string>();
	const auto option = statsOption<DROID_TEMPLATE>(
	    [design, name](const DROID_TEMPLATE &t)
	    {
		    if (!design(t))
			    return false;
		    *name = t.name;
		    return true;
	    });
	clickWidget(option);
	ordered.name = *name;
	return ordered;
}

// Waits for the unit ordered to leave the factory; gives it.
uint32_t awaitProduced(const Ordered &ordered, int code)
{
	const auto produced = [ordered]() -> DROID *
	{
		for (DROID *d : apsDroidLists[selectedPlayer])
			if (!ordered.before.count(d->id) && ordered.name == d->name)
				return d;
		return nullptr;
	};
	if (!waitFor([produced] { return produced() != nullptr; }, 300s))
	{
		fprintf(stderr, "no \"%s\" was produced\n", ordered.name.c_str());
		_exit(code);
	}
	return onMain([produced] { return produced()->id; });
}

// The research panel opened from the reticule and its quickest topic clicked; gives the topic.
uint32_t researchATopic(int code)
{
	CHECK_OR_EXIT(clickUntil([] { return widget(IDINT_RET_RESEARCH); }, [] { return objMode != IOBJ_RESEARCH; },
	                         [] { return objMode == IOBJ_RESEARCH && widget(IDINT_STATS_LIST); }),
	              code);
	CHECK_OR_EXIT(waitFor([] { return statsOption<RESEARCH>([](const RESEARCH &) { return true; })() != nullptr; }),
	              code + 1);
	const uint32_t quickest = onMain(
	    []
	    {
		    uint32_t best = UINT32_MAX, points = UINT32_MAX;
		    auto controller = std::dynamic_pointer_cast<BaseStatsController>(interfaceController);
		    for (size_t i = 0; controller && i < controller->statsSize(); ++i)
			    if (const auto *r = static_cast<const RESEARCH *>(controller->getStatsAt(i));
			        statsOption<RESEARCH>([r](const RESEARCH &t) { return &t == r; })() && r->researchPoints < points)
			    {
				    best = r->index;
				    points = r->researchPoints;
			    }
		    return best;
	    });
	CHECK_OR_EXIT(quickest != UINT32_MAX, code + 2);
	shot("play-research-list");
	// A click the panel let pass while it was still being built is made again; one it took never is.
	const auto started = [quickest]
	{
		const PlayerResearchState &r = playerResearchLists[selectedPlayer][quickest];
		return IsResearchStarted(&r) || IsResearchCompleted(&r) || IsResearchStartedPending(&r);
	};
	CHECK_OR_EXIT(clickUntil(
	                  statsOption<RESEARCH>([quickest](const RESEARCH &t) { return t.index == quickest; }),
	                  [started] { return objMode == IOBJ_RESEARCH && !started(); }, started),
	              code + 3);
	CHECK_OR_EXIT(waitFor(
	                  [quickest]
	                  {
		                  const PlayerResearchState &r = playerResearchLists[selectedPlayer][quickest];
		                  return IsResearchStarted(&r) || IsResearchCompleted(&r);
	                  }),
	              code + 3);
	return quickest;
}

void awaitResearched(uint32_t topic, int code)
{
	if (!waitFor([topic] { return IsResearchCompleted(&playerResearchLists[selectedPlayer][topic]); }, 400s))
	{
		fprintf(stderr, "topic %u was not researched\n", topic);
		_exit(code);
	}
	shot("play-researched");
}

// Right clicks on the radar (its move button) toward the world position, as many as it takes, bring the camera
// there: the radar shows the part of the map about the camera.
void cameraTo(const Vector2i &world, int code)
{
	const auto near = [world]
	{
		const Vector2i now = getPlayerPos();
		return glm::length(glm::vec2(now.x - world.x, now.y - world.y)) < 12 * TILE_UNITS;
	};
	for (int step = 0; step < 8 && !onMain(near); ++step)
	{
		const auto towards = radarPointOver(world);
		CHECK_OR_EXIT(towards.first >= 0, code);
		const Vector2i before = onMain([] { return getPlayerPos(); });
		clickAt(towards.first, towards.second, SDL_BUTTON_RIGHT);
		// The camera slides to the tile and rests there.
		auto last = std::make_shared<Vector2i>(before);
		waitFor(
		    [before, last]
		    {
			    const Vector2i now = getPlayerPos();
			    const bool rests = now != before && now == *last;
			    *last = now;
			    return rests;
		    },
		    20s);
	}
	if (!onMain(near))
	{
		const Vector2i camera = onMain([] { return getPlayerPos(); });
		fprintf(stderr, "the camera did not reach %d, %d by the radar: it is at %d, %d\n", world.x, world.y, camera.x,
		        camera.y);
		_exit(code);
	}
}

// The unit is clicked, sent to open ground beside it with a click, and then with a click on the radar to the
// enemy's base, where it fights; a right click on the radar takes the camera there to see it.
void moveAndAttack(uint32_t unit)
{
	selectByClick(unit, 60);
	// The ground to send it to is chosen about where it is drawn now, moving or not.
	CHECK_OR_EXIT(waitFor([unit] { return drawnAt(unit).first >= 0; }), 62);
	const auto at = onMain([unit] { return drawnAt(unit); });
	const Vector2i start = onMain([unit] { return Vector2i(droidById(unit)->pos.x, droidById(unit)->pos.y); });
	// A new unit drives to its factory's assembly point with a move order of its own, so the click's order is the
	// one that goes somewhere else; a click that was not taken is made again at the next open place.
	const Vector2i before = onMain([unit] { return droidById(unit)->order.pos; });
	bool moved = false;
	Vector2i sentTo(-1, -1);
	for (const auto &[dx, dy] : {std::pair(-180, -60), std::pair(-180, 60), std::pair(0, -150), std::pair(180, -60),
	                             std::pair(-120, -140), std::pair(120, -140)})
	{
		if (moved)
			break;
		if (!inOpenView(at.first + dx, at.second + dy))
			continue;
		pointAt(at.first + dx, at.second + dy);
		if (!onMain([] { return objectUnderMouse() == nullptr && !widgMouseOverNonRootWidget(psWScreen); }))
			continue;
		if (!onMain([unit] { return droidById(unit) && droidById(unit)->selected; }))
			selectByClick(unit, 60);
		clickAt(at.first + dx, at.second + dy);
		moved = waitFor(
		    [unit, before]
		    {
			    const DROID *d = droidById(unit);
			    return d && d->order.type == DORDER_MOVE && d->order.pos != before;
		    },
		    30s);
		if (moved)
			sentTo = onMain([unit] { return droidById(unit)->order.pos; });
	}
	CHECK_OR_EXIT(moved, 63);
	// It has gone: a tile from where it was, or it stands where it was sent when that was nearer.
	CHECK_OR_EXIT(waitFor(
	                  [unit, start, sentTo]
	                  {
		                  const DROID *d = droidById(unit);
		                  return d && (glm::length(glm::vec2(d->pos.x - start.x, d->pos.y - start.y)) > TILE_UNITS ||
		                               glm::length(glm::vec2(d->pos.x - sentTo.x, d->pos.y - sentTo.y)) < TILE_UNITS);
	                  },
	                  120s),
	              64);
	shot("play-unit-moved");

	const Vector2i enemyBase = onMain(
	    []
	    {
		    for (STRUCTURE *s : apsStructLists[1])
			    if (s->pStructureType->type == REF_HQ || s->pStructureType->type == REF_FACTORY)
				    return Vector2i(s->pos.x, s->pos.y);
		    return Vector2i(-1, -1);
	    });
	CHECK_OR_EXIT(enemyBase.x >= 0, 65);
	// The radar shows the part of the map about the camera: right clicks on it toward the enemy's base take the
	// camera there; a left click there sends the selected unit.
	cameraTo(enemyBase, 69);
	shot("play-camera-at-enemy");
	CHECK_OR_EXIT(onMain([unit] { return droidById(unit) && droidById(unit)->selected; }), 67);
	const auto onRadar = radarPointOver(enemyBase, true);
	const uint32_t sentAt = onMain([] { return gameTime; });
	clickAt(onRadar.first, onRadar.second);
	const auto sent = [unit, enemyBase]
	{
		const DROID *d = droidById(unit);
		return d && d->order.type == DORDER_MOVE && std::abs(d->order.pos.x - enemyBase.x) < 6 * TILE_UNITS &&
		       std::abs(d->order.pos.y - enemyBase.y) < 6 * TILE_UNITS;
	};
	if (!waitFor(sent, 30s))
	{
		const auto what = onMain(
		    [unit, onRadar]
		    {
			    const DROID *d = droidById(unit);
			    int tx = -1, ty = -1;
			    radarScreenToTile(onRadar.first, onRadar.second, &tx, &ty);
			    return "order " + std::to_string(d ? int(d->order.type) : -1) + " at " +
			           std::to_string(d ? d->order.pos.x : -1) + ", " + std::to_string(d ? d->order.pos.y : -1) +
			           "; radar point " + std::to_string(onRadar.first) + ", " + std::to_string(onRadar.second) +
			           " is tile " + std::to_string(tx) + ", " + std::to_string(ty);
		    });
		fprintf(stderr, "the radar click did not send the unit to the enemy's base at %d, %d: %s\n", enemyBase.x,
		        enemyBase.y, what.c_str());
		_exit(68);
	}
	const auto fired = [unit, sentAt]
	{
		const DROID *d = droidById(unit);
		return d == nullptr || (d->numWeaps > 0 && d->asWeaps[0].lastFired > sentAt);
	};
	if (!waitFor(fired, 420s) || onMain([unit] { return droidById(unit) == nullptr; }))
	{
		fprintf(stderr, "the unit did not fire on its way to the enemy's base%s\n",
		        onMain([unit] { return droidById(unit) == nullptr; }) ? ": it was destroyed first" : "");
		_exit(70);
	}
	// A right click on the radar where the unit fights takes the camera there to see it.
	const Vector2i fighting = onMain(
	    [unit]
	    { return droidById(unit) ? Vector2i(droidById(unit)->pos.x, droidById(unit)->pos.y) : Vector2i(-1, -1); });
	if (fighting.x >= 0)
	{
		const auto onRadarNow = radarPointOver(fighting);
		clickAt(onRadarNow.first, onRadarNow.second, SDL_BUTTON_RIGHT);
		waitFor(
		    [fighting]
		    {
			    const Vector2i now = getPlayerPos();
			    return glm::length(glm::vec2(now.x - fighting.x, now.y - fighting.y)) < 6 * TILE_UNITS;
		    },
		    20s);
	}
	shot("play-unit-attacking");
}

// As a player opens a game against VexBot on Easy: a combat unit ordered from the base's factory and a topic started
// at once, a second factory built while they are under way, then the unit sent at the enemy while the computer
// player is still weak.
void playDriver()
{
	startSkirmishFromTheTitle(true);
	const Ordered ordered =
	    orderUnit([](const DROID_TEMPLATE &t) { return t.droidType == DROID_WEAPON; }, "play-manufacture", 40);
	const uint32_t topic = researchATopic(50);
	buildAFactoryWhereClicked();
	const uint32_t unit = awaitProduced(ordered, 42);
	shot("play-unit-produced");
	moveAndAttack(unit);
	awaitResearched(topic, 55);
	quitProgram();
}

// The button of the design screen's component list that shows a component of the kind, preferring the one named.
std::function<WIDGET *()> componentButton(COMPONENT_TYPE kind, const char *preferred = nullptr)
{
	return [kind, preferred]() -> WIDGET *
	{
		WIDGET *first = nullptr;
		for (size_t i = 0; i < designComponentList.size(); ++i)
		{
			WIDGET *button = widget(uint32_t(IDDES_COMPSTART + i));
			if (designComponentList[i]->compType != kind || !clickable(button))
				continue;
			if (preferred == nullptr || designComponentList[i]->id == preferred)
				return button;
			if (first == nullptr)
				first = button;
		}
		return first;
	};
}

// The design screen from the reticule: a new design's body, propulsion and weapon are clicked in turn and the
// design is stored; the factory produces it and the unit is seen on the map.
void designDriver()
{
	startSkirmishFromTheTitle();
	CHECK_OR_EXIT(
	    clickUntil([] { return intIsReticuleButtonEnabled(IDINT_RET_DESIGN) ? widget(IDINT_RET_DESIGN) : nullptr; },
	               [] { return intMode != INT_DESIGN; },
	               [] { return intMode == INT_DESIGN && widget(IDDES_TEMPLFORM) != nullptr; }),
	    40);
	const size_t storedBefore = onMain([] { return localTemplates.size(); });
	shot("design-screen");
	// A click the design screen let pass while it was still being built is made again; one it took never is.
	CHECK_OR_EXIT(clickUntil([] { return widget(IDDES_TEMPLSTART); },
	                         [] { return intMode == INT_DESIGN && designComponentMode != IDES_BODY; },
	                         [] { return designComponentMode == IDES_BODY && componentButton(COMP_BODY)(); }),
	              41);
	clickUntil(
	    componentButton(COMP_BODY), [] { return designComponentMode == IDES_BODY; },
	    [] { return designComponentMode == IDES_PROPULSION; });
	if (!waitFor([] { return designComponentMode == IDES_PROPULSION && componentButton(COMP_PROPULSION)(); }, 60s))
	{
		shot("design-no-propulsions");
		const auto what = onMain(
		    []
		    {
			    std::string s = "mode " + std::to_string(designComponentMode) + " body " +
			                    std::to_string(currentDesign.asParts[COMP_BODY]) + " list";
			    for (size_t i = 0; i < designComponentList.size(); ++i)
				    s += " " + designComponentList[i]->id +
				         (clickable(widget(uint32_t(IDDES_COMPSTART + i))) ? "" : "(hidden)");
			    return s;
		    });
		fprintf(stderr, "no propulsion offered after the body: %s\n", what.c_str());
		_exit(42);
	}
	// Half-tracks where they are offered, so that the design differs from the ones the data brings.
	clickUntil(
	    componentButton(COMP_PROPULSION, "HalfTracksBasic"), [] { return designComponentMode == IDES_PROPULSION; },
	    [] { return designComponentMode == IDES_TURRET; });
	CHECK_OR_EXIT(waitFor([] { return designComponentMode == IDES_TURRET && componentButton(COMP_WEAPON)(); }, 60s),
	              43);
	shot("design-propulsion-chosen");
	CHECK_OR_EXIT(clickUntil(
	                  componentButton(COMP_WEAPON), [storedBefore] { return localTemplates.size() == storedBefore; },
	                  [storedBefore] { return localTemplates.size() > storedBefore; }),
	              44);
	const std::string name = onMain([] { return localTemplates.back().name; });
	const uint32_t designId = onMain([] { return localTemplates.back().multiPlayerID; });
	shot("design-stored");
	// The manufacture button leaves the design screen for the factory's list, which offers the new design.
	const uint32_t unit = awaitProduced(
	    orderUnit([designId](const DROID_TEMPLATE &t) { return t.multiPlayerID == designId; }, "design-manufacture", 50),
	    52);
	CHECK_OR_EXIT(onMain([unit, name] { return droidById(unit) && name == droidById(unit)->name; }), 53);
	// It is drawn in the world view, in this frame's drawing.
	restingOnScreen(unit, 54);
	CHECK_OR_EXIT(waitFor(
	                  [unit]
	                  {
		                  const DROID *d = droidById(unit);
		                  return d && frameGetFrameNumber() - d->sDisplay.frameNumber <= 2;
	                  }),
	              56);
	shot("design-unit-on-map");
	quitProgram();
}

} // namespace

// The program of one session; started only by the tests below.
TEST(PlayWindowSession, DISABLED_Run)
{
	const char *dir = getenv("VX_PLAYWINDOW_CONFIG");
	const char *session = getenv("VX_PLAYWINDOW_SESSION");
	const char *size = getenv("VX_PLAYWINDOW_SIZE");
	ASSERT_TRUE(dir && session && size);
	configDir = dir;
	ASSERT_EQ(sscanf(size, "%dx%d", &W, &H), 2);
	runProgramWithDriver(std::string(session) == "design" ? designDriver : playDriver,
	                     {std::string("--resolution=") + size});
}

TEST(PlayWindow, ASkirmishFromTheTitleBuildsWhereClickedProducesResearchesMovesAndAttacks)
{
	playSessionAtBothSizes("PlayWindowSession.DISABLED_Run", "VX_PLAYWINDOW", "play",
	                       {"skirmish-lobby", "skirmish-hosted", "play-start", "play-build-panel",
	                        "play-blueprint-blocked", "play-blueprint-free", "play-ordered", "play-factory-built",
	                        "play-unit-produced", "play-researched", "play-unit-moved", "play-camera-at-enemy",
	                        "play-unit-attacking"});
}

TEST(PlayWindow, AUnitDesignedInTheDesignScreenIsProducedAndSeenOnTheMap)
{
	playSessionAtBothSizes("PlayWindowSession.DISABLED_Run", "VX_PLAYWINDOW", "design",
	                       {"design-screen", "design-propulsion-chosen", "design-stored", "design-manufacture-list",
	                        "design-unit-on-map"});
}
} // namespace playwindowtest
