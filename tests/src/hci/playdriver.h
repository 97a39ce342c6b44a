// Playing a game in a real window the way a person does, shared by the window tests: units clicked where they are
// drawn, the reticule's panels opened, a factory placed and built where clicked, a unit ordered and a topic
// researched. The window's size is set by the session (W and H) before anything is clicked.
#pragma once

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/listwidget.h"
#include "src/droid/orderdef.h"
#include "src/hci/build.h"
#include "src/hci/buildplacement.h"
#include "src/hci/hci.h"
#include "src/hci/interfacemode.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/manufacture.h"
#include "src/hci/research.h"
#include "src/hci/reticule.h"
#include "src/hci/worldmouse.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/stats/research.h"
#include "src/stats/template.h"
#include "src/structure/structuredef.h"
#include "tests/src/screens/windowdriver.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace playdriver
{
using namespace windowdriver;

inline int W = 1280, H = 800;

inline WIDGET *widget(uint32_t id)
{
	return psWScreen ? widgGetFromID(psWScreen, id) : nullptr;
}

// A frame of the session, its name carrying the window size so that both sizes' frames can be kept side by side.
inline void shot(const std::string &name)
{
	screenshot(configDir, name + "-" + std::to_string(W) + "x" + std::to_string(H));
}

// The point lies on a shown interface widget (the reticule, a panel, the radar, the groups or power bar, a
// notice); forms that span the whole screen are the world view's own.
inline bool overInterface(int x, int y)
{
	for (const auto &child : psWScreen->psForm->children())
		if (child->visible() && !(child->width() > W * 9 / 10 && child->height() > H * 9 / 10) &&
		    x >= child->x() - 10 && x < child->x() + child->width() + 10 && y >= child->y() - 10 &&
		    y < child->y() + child->height() + 10)
			return true;
	return false;
}

// The open part of the world view: off the screen's edges, where the view scrolls, and off the interface.
inline bool inOpenView(int x, int y)
{
	return x > 40 && x < W - 40 && y > 60 && y < H - 40 && !overInterface(x, y);
}

// The object is drawn in the open view (a building's drawing records its screen position but no radius).
inline bool drawnInView(const BASE_OBJECT *o)
{
	return o != nullptr && (o->type == OBJ_STRUCTURE || o->sDisplay.screenR > 0) &&
	       inOpenView(o->sDisplay.screenX, o->sDisplay.screenY);
}

inline std::pair<int, int> screenOf(const BASE_OBJECT *o)
{
	return {int(o->sDisplay.screenX), int(o->sDisplay.screenY)};
}

inline DROID *droidById(uint32_t id)
{
	for (DROID *d : apsDroidLists[selectedPlayer])
		if (d->id == id)
			return d;
	return nullptr;
}

inline DROID *firstTruck()
{
	for (DROID *d : apsDroidLists[selectedPlayer])
		if (d->isConstructionDroid())
			return d;
	return nullptr;
}

// Waits until the unit comes to rest and is drawn there in the open view, and gives its screen position. A unit
// that rests where the interface hides it (a new unit's delivery point beside the radar, at the smaller size) is
// brought into the open view as a person would look for it: by a right click on the radar where it stands.
inline std::pair<int, int> restingOnScreen(uint32_t id, int code)
{
	// At rest: within a few world units of one place for a second of game time (a unit jostled by its neighbours
	// moves a little). Judged by the world, not by the screen, since two looks can fall in one slow frame.
	struct Rest
	{
		Vector2i at{-1, -1};
		uint32_t since = 0;
	};
	auto rest = std::make_shared<Rest>();
	const bool rests = waitFor(
	    [id, rest]
	    {
		    const DROID *d = droidById(id);
		    if (d == nullptr)
			    return false;
		    if (std::abs(d->pos.x - rest->at.x) > 16 || std::abs(d->pos.y - rest->at.y) > 16)
		    {
			    *rest = {Vector2i(d->pos.x, d->pos.y), gameTime};
			    return false;
		    }
		    return gameTime - rest->since >= 1000;
	    },
	    120s);
	const auto drawnNow = [id]
	{
		const DROID *d = droidById(id);
		return d != nullptr && frameGetFrameNumber() - d->sDisplay.frameNumber <= 2 && drawnInView(d);
	};
	for (int looks = 0; rests && looks < 4; ++looks)
	{
		if (waitFor(drawnNow, 10s))
			return onMain([id] { return screenOf(droidById(id)); });
		const Vector2i at = onMain([id] { return Vector2i(droidById(id)->pos.x, droidById(id)->pos.y); });
		const auto onRadar = radarPointOver(at);
		clickAt(onRadar.first, onRadar.second, SDL_BUTTON_RIGHT);
	}
	shot("not-resting");
	const auto what = onMain(
	    [id, rests]
	    {
		    const DROID *d = droidById(id);
		    if (!d)
			    return std::string("it is gone");
		    std::string s =
		        std::string(rests ? "it rests" : "it does not rest") + " at " + std::to_string(d->pos.x) + ", " +
		        std::to_string(d->pos.y) + ", drawn at " + std::to_string(d->sDisplay.screenX) + ", " +
		        std::to_string(d->sDisplay.screenY) + " radius " + std::to_string(d->sDisplay.screenR) + " in frame " +
		        std::to_string(d->sDisplay.frameNumber) + " of " + std::to_string(frameGetFrameNumber()) + ", order " +
		        std::to_string(int(d->order.type)) + ", action " + std::to_string(int(d->action));
		    for (const auto &child : psWScreen->psForm->children())
			    if (child->visible())
				    s += "; shown " + std::to_string(child->id) + " at " + std::to_string(child->x()) + "," +
				         std::to_string(child->y()) + " " + std::to_string(child->width()) + "x" +
				         std::to_string(child->height());
		    return s;
	    });
	fprintf(stderr, "the unit is not seen at rest in the open view: %s\n", what.c_str());
	_exit(code);
}

// Where the last frame drew the unit in the open view; (-1, -1) when it is gone or not drawn there.
inline std::pair<int, int> drawnAt(uint32_t id)
{
	const DROID *d = droidById(id);
	return drawnInView(d) ? screenOf(d) : std::pair(-1, -1);
}

// Clicks the unit where it is drawn until it is selected, as a person clicks a unit on its way (a new unit driving
// to its factory's delivery point): each try aims at where the last frame drew it, and a try that missed it (it
// moved on under the pointer) is made again where it is drawn then. A unit the interface hides (beside the radar,
// under a panel) is brought into the open view first by a right click on the radar where it stands.
inline void selectByClick(uint32_t id, int code)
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

inline std::set<uint32_t> factoryIds()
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

// Read on the main thread.
inline Spot spotHere()
{
	return Spot{placementState, widgMouseOverNonRootWidget(psWScreen), mouseWorldPosition()};
}

inline Spot spotUnderPointer()
{
	return onMain(spotHere);
}

// A truck clicked, the build panel opened from the reticule, a factory chosen and its blueprint seen refused over
// the base and offered on free ground; the click there orders it, and the truck builds it where it was clicked.
inline void buildAFactoryWhereClicked()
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
		const auto seen = pointAtAndRead(x, y, [] { return std::pair(isPlacementActive(), spotHere()); });
		if (!seen)
		{
			fprintf(stderr, "the pointer did not arrive at %d, %d\n", x, y);
			_exit(89);
		}
		// A truck destroyed or an order given elsewhere ends the placement: nothing more is to be seen.
		if (!seen->first)
		{
			fprintf(stderr, "the placement ended during the sweep, at %d, %d\n", x, y);
			_exit(33);
		}
		const Spot spot = seen->second;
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
	if (!waitFor([newFactory] { return newFactory() && newFactory()->status == STATUS_BUILT; }, 300s))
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

inline std::set<uint32_t> droidIds()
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
inline Ordered orderUnit(const std::function<bool(const DROID_TEMPLATE &)> &design, const std::string &frame, int code)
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
inline uint32_t awaitProduced(const Ordered &ordered, int code)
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
inline uint32_t researchATopic(int code)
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

inline void awaitResearched(uint32_t topic, int code)
{
	if (!waitFor([topic] { return IsResearchCompleted(&playerResearchLists[selectedPlayer][topic]); }, 400s))
	{
		fprintf(stderr, "topic %u was not researched\n", topic);
		_exit(code);
	}
	shot("play-researched");
}
} // namespace playdriver
