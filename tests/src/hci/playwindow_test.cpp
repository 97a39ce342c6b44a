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
#include "src/hci/multibutton.h"
#include "src/hci/radar.h"
#include "src/hci/research.h"
#include "src/hci/reticule.h"
#include "src/hci/worldmouse.h"
#include "src/main/startup.h"
#include "src/map/mapgrid.h"
#include "src/map/pathfinding.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/gamemode.h"
#include "src/objects/objmem.h"
#include "src/scene/camera.h"
#include "src/stats/research.h"
#include "src/stats/template.h"
#include "src/structure/structuredef.h"
#include "tests/src/hci/playdriver.h"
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
using namespace playdriver;

namespace
{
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


// The camera's place in world units, and whether it lies within the scroll limits (read on the main thread).
struct CameraSpot
{
	Vector2i at;
	bool within;
	uint32_t frame;
};

CameraSpot cameraSpot()
{
	return onMain(
	    []
	    {
		    // The scroll step's own range, its upper ends included.
		    const Vector2i at = getPlayerPos();
		    const bool within = at.x >= scrollMinX * TILE_UNITS && at.x <= scrollMaxX * TILE_UNITS - TILE_UNITS &&
		                        at.y >= scrollMinY * TILE_UNITS && at.y <= scrollMaxY * TILE_UNITS - TILE_UNITS;
		    return CameraSpot{at, within, frameGetFrameNumber()};
	    });
}

// Lets the game run for the time while the driver looks at the camera ten times a second: it never leaves the scroll
// limits, and the frames keep coming (a frame held for good stops the main thread answering, which ends the run).
void watchCamera(std::chrono::milliseconds time, const char *what, int code)
{
	const auto end = std::chrono::steady_clock::now() + time;
	uint32_t frames = cameraSpot().frame;
	auto lastNewFrame = std::chrono::steady_clock::now();
	while (std::chrono::steady_clock::now() < end)
	{
		const CameraSpot spot = cameraSpot();
		if (!spot.within)
		{
			fprintf(stderr, "%s: the camera left the scroll limits at %d, %d\n", what, spot.at.x, spot.at.y);
			_exit(code);
		}
		if (spot.frame != frames)
			lastNewFrame = std::chrono::steady_clock::now();
		else if (std::chrono::steady_clock::now() - lastNewFrame > 20s)
		{
			fprintf(stderr, "%s: no new frame for 20 seconds (frame %u)\n", what, spot.frame);
			_exit(code + 1);
		}
		frames = spot.frame;
		std::this_thread::sleep_for(100ms);
	}
}

// As the player whose game froze played it: a unit ordered about, the camera zoomed out as far as it goes, then
// Down held and Left held too, into the map's corner and on against it; then the pointer at the screen's edges and
// a click on the radar's corner. The frames keep coming and the camera keeps to the scroll limits throughout.
void edgeDriver()
{
	startSkirmishFromTheTitle();
	const uint32_t truck = onMain([] { return firstTruck() ? firstTruck()->id : 0u; });
	CHECK_OR_EXIT(truck != 0, 70);
	selectByClick(truck, 71);
	const auto at = onMain([truck] { return drawnAt(truck); });
	for (const auto &[dx, dy] : {std::pair(-160, -80), std::pair(160, -80)})
		if (inOpenView(at.first + dx, at.second + dy))
			clickAt(at.first + dx, at.second + dy);
	// Zoomed out to the limit with the wheel, the pointer in the middle of the view.
	movePointer(W / 2, H / 2);
	for (int i = 0; i < 80 && onMain([] { return getViewDistance() < 4999.f; }); ++i)
	{
		SDL_Event e{};
		e.type = SDL_EVENT_MOUSE_WHEEL;
		e.wheel.y = -1.f;
		e.wheel.mouse_x = float(W / 2);
		e.wheel.mouse_y = float(H / 2);
		push(e, 3);
	}
	CHECK_OR_EXIT(waitFor([] { return getViewDistance() >= 4999.f; }, 30s), 72);
	shot("edge-zoomed-out");
	pushKey(SDL_SCANCODE_DOWN, SDLK_DOWN, true);
	watchCamera(3s, "Down held", 73);
	pushKey(SDL_SCANCODE_LEFT, SDLK_LEFT, true);
	watchCamera(4s, "Down and Left held", 73);
	const Vector2i corner = onMain([] { return Vector2i(scrollMinX * TILE_UNITS, scrollMaxY * TILE_UNITS - TILE_UNITS); });
	const CameraSpot held = cameraSpot();
	if (held.at != corner)
	{
		fprintf(stderr, "the keys left the camera at %d, %d, short of the corner %d, %d\n", held.at.x, held.at.y,
		        corner.x, corner.y);
		_exit(75);
	}
	shot("edge-keys-corner");
	pushKey(SDL_SCANCODE_LEFT, SDLK_LEFT, false);
	pushKey(SDL_SCANCODE_DOWN, SDLK_DOWN, false);
	// The pointer at the right edge, then at the top: the view scrolls there and stops at the limits.
	movePointer(W - 1, H / 3);
	watchCamera(5s, "the pointer at the right edge", 76);
	movePointer(W / 3, 0);
	watchCamera(5s, "the pointer at the top edge", 76);
	const Vector2i farCorner = onMain([] { return Vector2i(scrollMaxX * TILE_UNITS - TILE_UNITS, scrollMinY * TILE_UNITS); });
	if (cameraSpot().at != farCorner)
	{
		fprintf(stderr, "edge scrolling left the camera at %d, %d, short of the corner %d, %d\n", cameraSpot().at.x,
		        cameraSpot().at.y, farCorner.x, farCorner.y);
		_exit(77);
	}
	shot("edge-mouse-corner");
	movePointer(W / 2, H / 2);
	// The radar's far corner: the camera slides there and rests within the limits.
	const auto radar = radarPointOver(onMain([] { return Vector2i(scrollMinX * TILE_UNITS, scrollMaxY * TILE_UNITS); }));
	CHECK_OR_EXIT(radar.first >= 0, 78);
	clickAt(radar.first, radar.second, SDL_BUTTON_RIGHT);
	watchCamera(3s, "after the radar click", 79);
	const Vector2i slid = cameraSpot().at;
	CHECK_OR_EXIT(std::abs(slid.x - corner.x) < 3 * TILE_UNITS && std::abs(slid.y - corner.y) < 3 * TILE_UNITS, 81);
	shot("edge-radar-corner");
	quitProgram();
}

// The radar pixel whose tile is exactly the one given, or none while the radar does not show that tile.
std::pair<int, int> radarPointOnTile(const Vector2i &tile)
{
	const auto at = radarPointOver(Vector2i(tile.x * TILE_UNITS, tile.y * TILE_UNITS));
	const bool onTile = onMain(
	    [at, tile]
	    {
		    int tx = -1, ty = -1;
		    radarScreenToTile(at.first, at.second, &tx, &ty);
		    return at.first >= 0 && tx == tile.x && ty == tile.y;
	    });
	return onTile ? at : std::pair(-1, -1);
}

// Every unit of the player on the screen, selected with the key for it, is sent across the map with a left click on
// the radar exactly on a building's dot, then with one on open ground beside the dot. A map click onto a tile that
// a building blocks means no order for a ground unit, so the first click leaves the group as it was; the second
// sends every unit of it to the centre of the tile clicked.
void minimapDriver()
{
	startSkirmishFromTheTitle();
	pushKey(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
	tapKey(SDL_SCANCODE_S, SDLK_S);
	pushKey(SDL_SCANCODE_LCTRL, SDLK_LCTRL, false);
	const auto selectedGroup = []
	{
		std::vector<uint32_t> ids;
		for (const DROID *d : apsDroidLists[selectedPlayer])
			if (d->selected)
				ids.push_back(d->id);
		return ids;
	};
	CHECK_OR_EXIT(waitFor([selectedGroup] { return selectedGroup().size() >= 2; }, 30s), 100);
	const std::vector<uint32_t> group = onMain(selectedGroup);
	const Vector2i groupAt = onMain(
	    [group]
	    {
		    Vector2i sum(0, 0);
		    for (uint32_t id : group)
		    {
			    sum.x += droidById(id)->pos.x;
			    sum.y += droidById(id)->pos.y;
		    }
		    return Vector2i(sum.x / int(group.size()), sum.y / int(group.size()));
	    });
	// The building whose dot the radar shows farthest from the group, of any player.
	const Vector2i building = onMain(
	    [groupAt]
	    {
		    Vector2i best(-1, -1);
		    int64_t bestDistance = -1;
		    for (const auto &list : apsStructLists)
			    for (const STRUCTURE *s : list)
			    {
				    const Vector2i tile(map_coord(s->pos.x), map_coord(s->pos.y));
				    if (s->died != 0 || !s->visibleForLocalDisplay() ||
				        !fpathIsTileBlocking(tile.x, tile.y, PROPULSION_TYPE_WHEELED))
					    continue;
				    const int64_t dx = s->pos.x - groupAt.x, dy = s->pos.y - groupAt.y;
				    if (dx * dx + dy * dy > bestDistance)
				    {
					    bestDistance = dx * dx + dy * dy;
					    best = tile;
				    }
			    }
		    return best;
	    });
	CHECK_OR_EXIT(building.x >= 0, 101);
	// The radar shows the part of the map about the camera: it is brought there when the dot is off the radar.
	if (radarPointOnTile(building).first < 0)
		cameraTo(Vector2i(building.x * TILE_UNITS + TILE_UNITS / 2, building.y * TILE_UNITS + TILE_UNITS / 2), 102);
	const auto onDot = radarPointOnTile(building);
	CHECK_OR_EXIT(onDot.first >= 0, 103);
	struct Before
	{
		DroidOrderType order;
		Vector2i target, pos;
	};
	const auto now = [group]
	{
		std::vector<Before> states;
		for (uint32_t id : group)
		{
			const DROID *d = droidById(id);
			states.push_back({d->order.type, d->order.pos, Vector2i(d->pos.x, d->pos.y)});
		}
		return states;
	};
	const std::vector<Before> before = onMain(now);
	clickAt(onDot.first, onDot.second);
	const uint32_t clickedAt = onMain([] { return gameTime; });
	CHECK_OR_EXIT(waitFor([clickedAt] { return gameTime > clickedAt + 3000; }, 120s), 104);
	shot("minimap-on-dot");
	const std::vector<Before> after = onMain(now);
	for (size_t i = 0; i < group.size(); ++i)
	{
		const int moved = std::abs(after[i].pos.x - before[i].pos.x) + std::abs(after[i].pos.y - before[i].pos.y);
		if (after[i].order != before[i].order || after[i].target != before[i].target || moved > TILE_UNITS)
		{
			fprintf(stderr, "unit %u was ordered by the click on the building's tile %d, %d: order %d at %d, %d\n",
			        group[i], building.x, building.y, int(after[i].order), after[i].target.x, after[i].target.y);
			_exit(105);
		}
	}

	// Open ground beside the dot: every unit of the group is sent to the centre of that tile.
	const auto beside = radarPointOver(Vector2i(building.x * TILE_UNITS, building.y * TILE_UNITS), true);
	CHECK_OR_EXIT(beside.first >= 0, 106);
	const Vector2i besideTile = onMain(
	    [beside]
	    {
		    int tx = -1, ty = -1;
		    radarScreenToTile(beside.first, beside.second, &tx, &ty);
		    return Vector2i(tx, ty);
	    });
	CHECK_OR_EXIT(std::abs(besideTile.x - building.x) <= 3 && std::abs(besideTile.y - building.y) <= 3, 107);
	clickAt(beside.first, beside.second);
	const Vector2i centre(besideTile.x * TILE_UNITS + TILE_UNITS / 2, besideTile.y * TILE_UNITS + TILE_UNITS / 2);
	const auto allSent = [group, centre]
	{
		for (uint32_t id : group)
		{
			const DROID *d = droidById(id);
			if (d && (d->order.type != DORDER_MOVE || d->order.pos != centre))
				return false;
		}
		return true;
	};
	CHECK_OR_EXIT(waitFor(allSent, 30s), 108);
	CHECK_OR_EXIT(waitFor(
	                  [group, before]
	                  {
		                  for (size_t i = 0; i < group.size(); ++i)
			                  if (const DROID *d = droidById(group[i]);
			                      d && std::abs(d->pos.x - before[i].pos.x) + std::abs(d->pos.y - before[i].pos.y) >
			                               2 * TILE_UNITS)
				                  return true;
		                  return false;
	                  },
	                  120s),
	              109);
	shot("minimap-beside-dot");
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
	const std::string name = session;
	runProgramWithDriver(name == "design"    ? designDriver
	                     : name == "edge"    ? edgeDriver
	                     : name == "minimap" ? minimapDriver
	                                         : playDriver,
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
// Zoomed out to the limit at the map's edge and scrolling on against it, by the keys, the pointer and the radar:
// the game keeps drawing frames and the camera keeps to the scroll limits.
TEST(PlayWindow, ZoomedOutAtTheMapsEdgeTheFramesGoOnAndTheCameraKeepsToTheScrollLimits)
{
	playSessionAtBothSizes("PlayWindowSession.DISABLED_Run", "VX_PLAYWINDOW", "edge",
	                       {"edge-zoomed-out", "edge-keys-corner", "edge-mouse-corner", "edge-radar-corner"}, 600);
}

// A group sent across the map by a left click on the radar: exactly on a building's dot it stays, on open ground
// beside the dot every unit of it goes to the tile clicked.
TEST(PlayWindow, AGroupSentByTheRadarOntoABuildingsDotStaysAndBesideItGoes)
{
	playSessionAtBothSizes("PlayWindowSession.DISABLED_Run", "VX_PLAYWINDOW", "minimap",
	                       {"minimap-on-dot", "minimap-beside-dot"}, 900);
}
} // namespace playwindowtest
