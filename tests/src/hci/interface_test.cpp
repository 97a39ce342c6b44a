// The in-game interface without a window: clicks on the world select and order through the game queue, the
// placement blueprint and its orders, the selection rules, the cursor table, and the panels opened by the
// reticule's key-injected buttons.
#include "../droid/battleworld.h"

#include "tests/src/hci/formframes.h"
#include "tests/src/hci/syntheticinput.h"

#include <SDL3/SDL.h>
#include <physfs.h>

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netmessage.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/sdl/cursors.h"
#include "lib/sdl/displayscale.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/gridlayout.h"
#include "lib/widget/listwidget.h"
#include "src/main/startup.h"
#include "lib/widget/multibutton.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "src/comms/console.h"
#include "src/comms/console_local.h"
#include "src/control/launchstate.h"
#include "src/droid/secondary.h"
#include "src/hci/build.h"
#include "src/hci/buildplacement.h"
#include "src/hci/chatdialog.h"
#include "src/hci/commander.h"
#include "src/hci/controlgroups.h"
#include "src/hci/debugmenus.h"
#include "src/hci/deliverymove.h"
#include "src/hci/fancybutton.h"
#include "src/hci/groups.h"
#include "src/hci/hci.h"
#include "src/hci/hcisettings.h"
#include "src/hci/helpmode.h"
#include "src/hci/ingameop.h"
#include "src/hci/intelscreen.h"
#include "src/hci/intforms.h"
#include "src/hci/intorder.h"
#include "src/hci/manufacture.h"
#include "src/hci/messageview.h"
#include "src/hci/mousetarget.h"
#include "src/hci/multimenu.h"
#include "src/hci/objects_stats.h"
#include "src/hci/proximity.h"
#include "src/hci/radar.h"
#include "src/hci/radarzoom.h"
#include "src/hci/research.h"
#include "src/hci/reticule.h"
#include "src/hci/unitselection.h"
#include "src/hci/worldmouse.h"
#include "src/input/keybind.h"
#include "src/main/loop.h"
#include "src/map/mapgrid.h"
#include "src/map/visibility.h"
#include "src/mission/message.h"
#include "src/mission/scores.h"
#include "src/mission/viewdata.h"
#include "src/multiplay/debugmappings.h"
#include "src/multiplay/droidinfo.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/scriptmessages.h"
#include "src/multiplay/structuremessages.h"
#include "src/multiplay/votes.h"
#include "src/objects/droidlife.h"
#include "src/objects/feature.h"
#include "src/objects/gamesettings.h"
#include "src/objects/selection.h"
#include "src/objects/unitstats.h"
#include "src/objects/viewnotify.h"
#include "src/save/saveload.h"
#include "src/scene/camera.h"
#include "src/scene/objectindicator.h"
#include "src/scene/vexcam.h"
#include "src/screens/helpoverlay.h"
#include "src/screens/loadsavedialog.h"
#include "src/screens/netpregamescreen/netpregamescreen.h"
#include "src/screens/screensize.h"
#include "src/stats/availability.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/stats/templaterules.h"
#include "src/structure/factory.h"
#include "src/structure/placement.h"
#include "src/texture/radarcolours.h"
#include "structure/construction.h"
#include "structure/deliverypoint.h"
#include "structure/structuredef.h"
#include "structure/structurestats.h"
#include "tests/framework/log_capture.h"
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <thread>

namespace
{
uint32_t fakeRealTime = 1000;

class Interface : public Battle
{
protected:
	void SetUp() override
	{
		Battle::SetUp();
		InputPlatformHooks hooks;
		hooks.gameWidth = [] { return 640u; };
		hooks.gameHeight = [] { return 480u; };
		hooks.realTime = [] { return fakeRealTime; }; // a second per frame: no two clicks make a double click
		inputSetPlatformHooks(hooks);
		vxPlatformInit(0, nullptr);
		inputInitialise();
		widgStartup();
		NET_InitPlayers();
		for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
		{
			NETsetQueueLocalOnly(NETgameQueue(slot));
		}
		// Orders an earlier test queued and never delivered (a factory's move to its flag) name that test's units,
		// whose ids this test's units take again: they go unread.
		flushQueuedDroidInfo();
		for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
		{
			while (NETqueueHasMessage(NETgameQueue(slot)))
				NETpopCurrentMessage(NETgameQueue(slot));
		}
		NetPlay.players[0].allocated = true;
		// As hosting the game does: this machine hosts it (a client's test earlier in the process left another
		// slot as the host, which made this machine answer for no computer player).
		NetPlay.hostPlayer = 0;
		// As a new game's set-up does: nobody wants debug mappings, so they are off (a game earlier in the
		// process, with no human seated when its wishes were reset, left them on).
		for (unsigned slot = 0; slot < MAX_PLAYERS; ++slot)
			debugInputManager().setPlayerWantsDebugMappings(slot, false);
		selectedPlayer = realSelectedPlayer = 0;
		resetAlliances();
		resetFactoryNumbers(); // as a level start does: the factories of earlier tests are gone
		// As a level start does: the game over of an earlier game (a lobby test ends one) is not this game's.
		setPlayerHasWon(false);
		setPlayerHasLost(false);
		psWScreen = W_SCREEN::make();
		intMode = INT_NORMAL;
		objMode = IOBJ_NONE;
		cancelPlacement();
		keepPlacementMode = false;
		blueprintRotation = 0;
		playerCamera.r.y = 0; // a blueprint turns with the camera, which earlier tests of the process may have turned
		// As a level start does: the tracking camera an earlier game left on is off, so the group keys centre the
		// view and tell of the group rather than hand it to that camera.
		vexCamReset();
		// Screen pixels map to world units eight to one: tile t starts at pixel 16 t.
		setMouseWorldLookup([](int32_t x, int32_t y) { return Vector2i{x * 8, y * 8}; });
		asStructureStats.clear();
		asStructureStats.resize(3);
		const STRUCTURE_TYPE types[3] = {REF_FACTORY, REF_WALL, REF_RESEARCH};
		for (size_t i = 0; i < asStructureStats.size(); ++i)
		{
			STRUCTURE_STATS &s = asStructureStats[i];
			s.ref = STAT_STRUCTURE + uint32_t(i);
			s.id = s.name = "S" + std::to_string(i);
			s.type = types[i];
			s.base.hitpoints = 500;
			s.baseWidth = i == 0 ? 2 : 1;
			s.baseBreadth = 1;
			std::fill(std::begin(s.upgrade), std::end(s.upgrade), s.base);
		}
		asStructureStats[1].upgrade[0].limit = 100; // walls may be built in lines
		asStructureStats[0].upgrade[0].limit = 1;
		for (int32_t i = 0; i < mapWidth * mapHeight; ++i)
		{
			psMapTiles[size_t(i)].tileExploredBits = 0xFFFF; // a single-player game builds only on explored tiles
		}
		newFrame();
	}
	void TearDown() override
	{
		deliver();
		setMouseWorldLookup({});
		interfaceShutDown();
		widgShutdown();
		inputSetPlatformHooks({});
		NET_InitPlayers();
		asStructureStats.clear();
		Battle::TearDown();
	}

	// What was queued goes round the game queue and is applied.
	static void deliver()
	{
		flushQueuedDroidInfo();
		const NETQUEUE queue = NETgameQueue(0);
		while (NETqueueHasMessage(queue))
		{
			recvDroidInfo(queue);
			NETpopCurrentMessage(queue);
		}
	}

	// The end of the frame the test ran the interface in, the next frame of input and its world-input step.
	static void newFrame()
	{
		displayAnimatedForms({psWScreen});
		realTimeUpdate();
		fakeRealTime += 1000;
		inputNewFrame();
		processWorldInput();
	}

	// The multiplayer-menu tests play a local skirmish of `players` slots with alliances allowed.
	static void startLocalSkirmishWithAlliances(unsigned players)
	{
		bMultiPlayer = true;
		NetPlay.bComms = false;
		game.type = SKIRMISH;
		game.maxPlayers = players;
		game.alliance = ALLIANCES;
	}

	// The players panel fills its rows over its first frames.
	static void openMultiMenuAndLetItFill()
	{
		kf_addMultiMenu();
		for (int i = 0; i < 3; ++i)
		{
			intRunWidgets();
			newFrame();
		}
	}
	static void mouse(int x, int y, bool down, int which = SDL_BUTTON_LEFT)
	{
		SyntheticInput::button(x, y, down, which);
	}
	static void key(SDL_Scancode scancode, bool down)
	{
		SDL_KeyboardEvent e{};
		e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
		e.scancode = scancode;
		e.down = down;
		inputHandleKeyEvent(e);
	}
	// A press in one frame and the release in the next, each followed by the mouse step.
	static void click(int x, int y, int which = SDL_BUTTON_LEFT)
	{
		mouse(x, y, true, which);
		processMouseClickInput();
		newFrame();
		mouse(x, y, false, which);
		processMouseClickInput();
		newFrame();
	}
	// The unit shows on screen at (x, y) in the frames the mouse step looks at.
	static void drawnAt(DROID *d, int x, int y)
	{
		d->sDisplay.screenX = x;
		d->sDisplay.screenY = y;
		d->sDisplay.screenR = 10;
		d->sDisplay.frameNumber = UINT32_MAX - 1; // drawn in every frame of the test
		std::fill(std::begin(d->visible), std::end(d->visible), UINT8_MAX);
	}

	DROID *truckAt(int32_t tx, int32_t ty)
	{
		DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "construct": "Arm"})", 0);
		d->pos = {world_coord(tx) + 64, world_coord(ty) + 64, 0};
		return d;
	}
	// A fourth kind of building, the oil derrick (stats 3), made before any building is placed.
	static STRUCTURE_STATS &addDerrickStats()
	{
		asStructureStats.resize(4);
		STRUCTURE_STATS &derrick = asStructureStats[3];
		derrick.ref = STAT_STRUCTURE + 3;
		derrick.id = derrick.name = "S3";
		derrick.type = REF_RESOURCE_EXTRACTOR;
		derrick.base.hitpoints = 500;
		derrick.baseWidth = derrick.baseBreadth = 1;
		std::fill(std::begin(derrick.upgrade), std::end(derrick.upgrade), derrick.base);
		return derrick;
	}
	STRUCTURE *place(size_t kind, int32_t tx, int32_t ty, unsigned player = 0)
	{
		STRUCTURE *s = buildStructureNewId(&asStructureStats[kind], tx * 128 + 64, ty * 128 + 64, player, true);
		EXPECT_NE(s, nullptr);
		if (s != nullptr)
		{
			buildingComplete(s);
		}
		return s;
	}
};

TEST_F(Interface, AClickSelectsTheTruckUnderThePointerAndAClickOnOpenGroundMovesIt)
{
	DROID *truck = truckAt(4, 4);
	DROID *other = truckAt(8, 8);
	drawnAt(truck, 100, 100);
	drawnAt(other, 300, 300);
	other->selected = true;

	// Under the overlay of a network game whose players are still loading, a click selects nothing.
	allPlayersLoading = true;
	click(104, 97);
	allPlayersLoading = false;
	EXPECT_FALSE(truck->selected);
	EXPECT_TRUE(other->selected);

	click(104, 97);
	EXPECT_TRUE(truck->selected);
	EXPECT_FALSE(other->selected) << "a plain click replaces the selection";

	click(400, 300); // world (3200, 2400), no unit there
	deliver();
	EXPECT_EQ(truck->order.type, DORDER_MOVE);
	EXPECT_EQ(truck->order.pos, (Vector2i{3200, 2400}));
	EXPECT_EQ(other->order.type, DORDER_NONE);

	// Shift-click adds a second unit and toggles it off again.
	key(SDL_SCANCODE_LSHIFT, true);
	click(300, 300);
	EXPECT_TRUE(other->selected);
	EXPECT_TRUE(truck->selected);
	click(300, 300);
	EXPECT_FALSE(other->selected);
	key(SDL_SCANCODE_LSHIFT, false);

	// A right click on open ground clears the selection.
	click(500, 50, SDL_BUTTON_RIGHT);
	EXPECT_FALSE(truck->selected);
}

// A replay's viewer sits in a spectator slot beyond the players': moving the mouse, clicking, right-clicking and
// dragging a box over the world select and order nothing and log nothing, while the same slot number without a
// spectator's seat is still reported as the fault it is.
TEST_F(Interface, AReplayViewerUsesTheMouseOverTheWorldWithoutAnyAssertion)
{
	DROID *truck = truckAt(4, 4);
	drawnAt(truck, 100, 100);
	bMultiPlayer = true;
	NetPlay.players.emplace_back();
	NetPlay.players[MAX_CONNECTED_PLAYERS].isSpectator = true;
	selectedPlayer = realSelectedPlayer = MAX_CONNECTED_PLAYERS;
	{
		LogCapture log;
		for (int x = 50; x < 450; x += 40)
		{
			SyntheticInput::move(x, 200);
			processMouseClickInput();
			newFrame();
		}
		click(104, 97);
		click(400, 300);
		click(104, 97, SDL_BUTTON_RIGHT);
		mouse(50, 50, true);
		processMouseClickInput();
		newFrame();
		SyntheticInput::move(200, 200);
		processMouseClickInput();
		newFrame();
		mouse(200, 200, false);
		processMouseClickInput();
		newFrame();
		deliver();
		// Every check of the slot number names it, in its message or in its assertion's expression.
		for (const auto &line : log.lines)
		{
			EXPECT_EQ(line.text.find("selectedPlayer"), std::string::npos) << line.text;
		}
		EXPECT_FALSE(truck->selected);
		EXPECT_EQ(truck->order.type, DORDER_NONE);
	}
	NetPlay.players[MAX_CONNECTED_PLAYERS].isSpectator = false;
	LogCapture log;
	processMouseClickInput();
	EXPECT_TRUE(log.contains("selectedPlayer is too high"));
	selectedPlayer = realSelectedPlayer = 0;
	bMultiPlayer = false;
}

// A drag over two trucks that ends on a research facility is a box however the frames cut it, even when one slow
// frame takes the press, the moves and the release together: the box replaces the selection and the building under
// the release is not clicked.
TEST_F(Interface, ADragEndingOnABuildingIsABoxEvenWhenOneFrameTookTheWholeDrag)
{
	STRUCTURE *lab = place(2, 12, 12); // drawn about (200, 200)
	ASSERT_NE(lab, nullptr);
	DROID *truck = truckAt(6, 6);
	DROID *other = truckAt(8, 7);
	drawnAt(truck, 100, 100);
	drawnAt(other, 140, 120);
	const struct
	{
		const char *name;
		bool frameAfterPress, frameAfterMove;
	} cases[] = {{"a frame after the press and after the moves", true, true},
	             {"the moves and the release in the frame after the press", true, false},
	             {"press, moves and release in one frame", false, false}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		truck->selected = true;
		mouse(90, 90, true);
		if (c.frameAfterPress)
		{
			processMouseClickInput();
			newFrame();
		}
		SyntheticInput::move(150, 150);
		SyntheticInput::move(200, 200);
		if (c.frameAfterMove)
		{
			processMouseClickInput();
			newFrame();
		}
		mouse(200, 200, false);
		processMouseClickInput();
		EXPECT_EQ(dragBox.status, DRAG_RELEASED);
		EXPECT_EQ((std::array<int32_t, 4>{dragBox.x1, dragBox.y1, dragBox.x2, dragBox.y2}),
		          (std::array<int32_t, 4>{90, 90, 200, 200}));
		EXPECT_FALSE(lab->selected) << "the release on the building is no click on it";
		EXPECT_FALSE(truck->selected) << "the box replaces the selection (the view then selects what it holds)";
		newFrame();
		dragBox.status = DRAG_NONE; // what the world view does once it has selected the box's units
		deliver();
		EXPECT_EQ(truck->order.type, DORDER_NONE);
	}
	// A press and release a few pixels apart stay a click.
	click(200, 200);
	EXPECT_TRUE(lab->selected);
}

TEST_F(Interface, AConfirmedPlacementOrdersTheBuilderAndItsReleaseGivesNoMoveOrder)
{
	DROID *truck = truckAt(2, 2);
	truck->selected = true;
	intMode = INT_OBJECT;
	objMode = IOBJ_BUILD_SITE;
	intStartStructurePosition(truck, &asStructureStats[0]);
	mouse(10 * 16, 10 * 16, false); // over tile (10, 10)
	updatePlacement();
	ASSERT_EQ(placementState, BUILD3D_PLACEABLE);
	// A 2 x 1 factory: the footprint centre lies between its two tiles.
	EXPECT_EQ(buildSite.x2 - buildSite.x1, 1);
	EXPECT_EQ(buildSite.y2 - buildSite.y1, 0);

	click(10 * 16, 10 * 16);
	EXPECT_EQ(placementState, BUILD3D_FINISHED);
	EXPECT_EQ(intRunWidgets(), INT_NONE);
	deliver();
	EXPECT_EQ(truck->order.type, DORDER_BUILD);
	EXPECT_EQ(truck->order.psStats, &asStructureStats[0]);
	EXPECT_EQ(truck->order.pos, Vector2i(world_coord(buildSite.x1) + 128, world_coord(buildSite.y1) + 64));
	EXPECT_EQ(intMode, INT_NORMAL) << "without Shift the build mode ends";

	// Turned a quarter, the same factory covers one tile across and two down.
	blueprintRotation = 0x4000;
	init3DBuilding(&asStructureStats[0], nullptr, nullptr);
	updatePlacement();
	EXPECT_EQ(buildSite.x2 - buildSite.x1, 0);
	EXPECT_EQ(buildSite.y2 - buildSite.y1, 1);
	// A right release cancels the placement; the build mode then ends in the next frame without clicks, even with
	// the mode to be kept.
	intMode = INT_OBJECT;
	objMode = IOBJ_BUILD_SITE;
	click(10 * 16, 10 * 16, SDL_BUTTON_RIGHT);
	EXPECT_EQ(placementState, BUILD3D_IDLE);
	keepPlacementMode = true;
	intRunWidgets();
	EXPECT_EQ(intMode, INT_NORMAL);
	EXPECT_EQ(objMode, IOBJ_NONE);
	keepPlacementMode = false;
}

// The click that picks a structure in the build panel ends over the world once the panel has gone: its release
// neither places the blueprint under the pointer nor sends the truck there; the next click on the world places it.
TEST_F(Interface, TheReleaseOfTheClickThatPickedAStructureLeavesItsBlueprintWithThePointer)
{
	DROID *truck = truckAt(2, 2);
	truck->selected = true;
	intMode = INT_OBJECT;
	objMode = IOBJ_BUILD_SITE;
	// The press fell on the panel's option, where the world's mouse step does not run.
	mouse(6 * 16, 6 * 16, true);
	newFrame();
	intStartStructurePosition(truck, &asStructureStats[0]);
	mouse(6 * 16, 6 * 16, false);
	updatePlacement();
	ASSERT_EQ(placementState, BUILD3D_PLACEABLE);
	processMouseClickInput();
	EXPECT_EQ(placementState, BUILD3D_PLACEABLE) << "the blueprint stays with the pointer";
	EXPECT_EQ(intRunWidgets(), INT_NONE);
	newFrame();
	deliver();
	EXPECT_EQ(truck->order.type, DORDER_NONE);

	mouse(12 * 16, 9 * 16, false);
	updatePlacement();
	ASSERT_EQ(placementState, BUILD3D_PLACEABLE);
	click(12 * 16, 9 * 16);
	EXPECT_EQ(placementState, BUILD3D_FINISHED);
	EXPECT_EQ(intRunWidgets(), INT_NONE);
	deliver();
	EXPECT_EQ(truck->order.type, DORDER_BUILD);
	EXPECT_EQ(truck->order.pos, Vector2i(world_coord(buildSite.x1) + 128, world_coord(buildSite.y1) + 64));
	EXPECT_EQ(buildSite.y1, 9);
}

// What a click on a building selects and whom it tells: with Alt held a left click selects only a derrick, and a
// right click that selects or deselects an own building tells the script debugger as well as the scripts.
TEST_F(Interface, ClicksOnOwnBuildingsSelectAsTheirButtonAndKeysAskAndTellTheScriptDebugger)
{
	addDerrickStats();
	STRUCTURE *lab = place(2, 12, 12);
	STRUCTURE *derrick = place(3, 20, 12);
	ASSERT_NE(lab, nullptr);
	ASSERT_NE(derrick, nullptr);
	std::vector<const BASE_OBJECT *> told;
	const auto installed = viewNotifications().objectSelected;
	viewNotifications().objectSelected = [&told](const BASE_OBJECT *psObj) { told.push_back(psObj); };
	const struct
	{
		const char *what;
		STRUCTURE *target;
		bool rightClickOrders, alt, selectedBefore;
		int button;
		bool selectedAfter, debuggerTold;
	} cases[] = {
	    {"left click with Alt on a lab", lab, false, true, false, SDL_BUTTON_LEFT, false, false},
	    {"left click with Alt on a derrick", derrick, false, true, false, SDL_BUTTON_LEFT, true, true},
	    {"left click on a lab", lab, false, false, false, SDL_BUTTON_LEFT, true, true},
	    {"right click on the selected lab", lab, false, false, true, SDL_BUTTON_RIGHT, false, true},
	    {"left click selecting with right-click orders", lab, true, false, false, SDL_BUTTON_LEFT, true, true},
	    {"left click deselecting with right-click orders", lab, true, false, true, SDL_BUTTON_LEFT, false, true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		clearPlayerSelection();
		c.target->selected = c.selectedBefore;
		told.clear();
		setRightClickOrders(c.rightClickOrders);
		if (c.alt)
			key(SDL_SCANCODE_LALT, true);
		const int x = map_coord(c.target->pos.x) * 16 + 8, y = map_coord(c.target->pos.y) * 16 + 8;
		click(x, y, c.button);
		if (c.alt)
			key(SDL_SCANCODE_LALT, false);
		newFrame();
		EXPECT_EQ(c.target->selected, c.selectedAfter);
		EXPECT_EQ(std::count(told.begin(), told.end(), c.target) > 0, c.debuggerTold);
		intResetInterface();
	}
	setRightClickOrders(false);
	viewNotifications().objectSelected = installed;
	clearPlayerSelection();
}

// In a network game a right click on another human player's unit names it and acknowledges; a computer player's
// unit is passed over.
TEST_F(Interface, ARightClickOnAnotherHumansUnitNamesIt)
{
	DROID *theirs = unitAt(8, 8, 1, true);
	drawnAt(theirs, 300, 300);
	std::vector<std::string> lines;
	const ConsoleMessageListener listener =
	    std::make_shared<std::function<void(const ConsoleMessage &)>>([&lines](const ConsoleMessage &m)
	                                                                  { lines.emplace_back(m.text); });
	addConsoleMessageListener(listener);
	bMultiPlayer = true;
	for (const bool human : {true, false})
	{
		SCOPED_TRACE(human ? "a human's unit" : "a computer player's unit");
		lines.clear();
		NetPlay.players[1].allocated = human;
		click(300, 300, SDL_BUTTON_RIGHT);
		EXPECT_EQ(lines, human ? std::vector<std::string>{theirs->name} : std::vector<std::string>{});
		EXPECT_FALSE(theirs->selected);
	}
	bMultiPlayer = false;
	NetPlay.players[1].allocated = false;
	removeConsoleMessageListener(listener);
}

// The end of a box (a left release or a right press) that never became a box under way clears both the box and the
// line drag, whatever a frame before left in them.
TEST_F(Interface, ABoxEndWithoutABoxUnderWayClearsTheBoxAndTheLineDrag)
{
	const struct
	{
		const char *what;
		DragStatus box, line;
		int button;
		bool release;
	} cases[] = {
	    {"a right press after a box the view has not taken", DRAG_RELEASED, DRAG_RELEASED, SDL_BUTTON_RIGHT, false},
	    {"a right press over a released line", DRAG_NONE, DRAG_RELEASED, SDL_BUTTON_RIGHT, false},
	    {"a left release over a pressed line", DRAG_NONE, DRAG_PRESSED, SDL_BUTTON_LEFT, true},
	    {"a left release after a box the view has not taken", DRAG_RELEASED, DRAG_NONE, SDL_BUTTON_LEFT, true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		if (c.release)
		{
			mouse(500, 50, true, c.button);
			newFrame();
		}
		dragBox.status = c.box;
		lineDrag.status = c.line;
		mouse(500, 50, !c.release, c.button);
		processMouseClickInput();
		EXPECT_EQ(dragBox.status, DRAG_NONE);
		EXPECT_EQ(lineDrag.status, DRAG_NONE);
		newFrame();
		if (!c.release)
		{
			mouse(500, 50, false, c.button);
			newFrame();
		}
	}
}

// A click with a truck on an oil resource orders a derrick there, while the player may build derricks.
TEST_F(Interface, ATruckClickedOntoOilIsOrderedToBuildADerrickOnIt)
{
	STRUCTURE_STATS &derrick = addDerrickStats();
	ASSERT_TRUE(allocStructureAvailability());
	FEATURE_STATS oil;
	iIMDBaseShape model{std::make_unique<iIMDShape>(), "", ""};
	oil.subType = FEAT_OIL_RESOURCE;
	oil.damageable = false;
	oil.model = &model;
	FEATURE *well = buildFeatureNewId(&oil, 10 * 128 + 64, 10 * 128 + 64, false);
	ASSERT_NE(well, nullptr);
	std::fill(std::begin(well->visible), std::end(well->visible), UINT8_MAX);
	DROID *truck = truckAt(2, 2);
	truck->selected = true;

	// Derricks not yet open to the player: nothing is ordered.
	click(10 * 16 + 8, 10 * 16 + 8);
	deliver();
	EXPECT_EQ(truck->order.type, DORDER_NONE);

	structureAvailability[0][3] = ITEM_AVAILABLE;
	truck->selected = true;
	click(10 * 16 + 8, 10 * 16 + 8);
	deliver();
	EXPECT_EQ(truck->order.type, DORDER_BUILD);
	EXPECT_EQ(truck->order.psStats, &derrick);
	EXPECT_EQ(truck->order.pos, Vector2i(well->pos.x, well->pos.y));
	removeFeature(well);
	objmemProcessDestroyedList();
	freeStructureAvailability();
}

TEST_F(Interface, AWallLineWithOneBlockedTileIsBlockedAndShiftKeepsPlacing)
{
	place(0, 14, 10); // a factory standing in the way of the line
	DROID *truck = truckAt(2, 2);
	truck->selected = true;
	init3DBuilding(&asStructureStats[1], nullptr, nullptr);
	mouse(10 * 16, 10 * 16, false);
	updatePlacement();
	ASSERT_EQ(placementState, BUILD3D_PLACEABLE);
	lineDrag.pos = {10 * 128 + 64, 10 * 128 + 64};
	lineDrag.status = DRAG_ACTIVE;
	mouse(16 * 16, 10 * 16, false); // the line now crosses the factory
	updatePlacement();
	EXPECT_EQ(placementState, BUILD3D_BLOCKED);
	mouse(12 * 16, 10 * 16, false);
	updatePlacement();
	EXPECT_EQ(placementState, BUILD3D_PLACEABLE);
	lineDrag.status = DRAG_RELEASED;
	placementState = BUILD3D_FINISHED;
	key(SDL_SCANCODE_LSHIFT, true);
	Vector2i first, last;
	ASSERT_TRUE(lineBuildFinished(first, last));
	EXPECT_TRUE(keepPlacementMode);
	EXPECT_EQ(placementState, BUILD3D_BLOCKED) << "Shift restarts the placement with the same wall";
	key(SDL_SCANCODE_LSHIFT, false);
	newFrame();
	updatePlacement();
	EXPECT_EQ(placementState, BUILD3D_IDLE) << "releasing Shift ends the mode";
	EXPECT_FALSE(keepPlacementMode);
}

TEST_F(Interface, ABlueprintNearTheMapsEdgeStaysAtTheClampedTileRoundedDown)
{
	struct Case
	{
		int pixelX, pixelY;
		int32_t width;
		int32_t tileX, tileY;
	};
	// Clamped to 320 world units (2.5 tiles), plus 64, less half the footprint, rounded down.
	for (const Case c : {Case{0, 0, 2, 2, 2}, Case{30, 35, 2, 2, 2}, Case{0, 0, 7, -1, 2}})
	{
		asStructureStats[0].baseWidth = c.width;
		init3DBuilding(&asStructureStats[0], nullptr, nullptr);
		mouse(c.pixelX, c.pixelY, false);
		updatePlacement();
		EXPECT_EQ(buildSite.x1, c.tileX) << c.width << " wide at " << c.pixelX;
		EXPECT_EQ(buildSite.y1, c.tileY) << c.width << " wide at " << c.pixelX;
		EXPECT_EQ(buildSite.x2, c.tileX + c.width - 1);
		cancelPlacement();
	}

	// Turned a quarter, a 2 x 1 footprint covers 1 x 2 tiles and its reported centre moves with it.
	asStructureStats[0].baseWidth = 2;
	blueprintRotation = 0x4000;
	init3DBuilding(&asStructureStats[0], nullptr, nullptr);
	mouse(10 * 16, 10 * 16, false);
	updatePlacement();
	placementState = BUILD3D_FINISHED;
	Vector2i centre;
	ASSERT_TRUE(placementFinished(centre));
	EXPECT_EQ(centre, Vector2i(world_coord(buildSite.x1) + 64, world_coord(buildSite.y1) + 128));
	EXPECT_EQ(placementState, BUILD3D_IDLE) << "without Ctrl or Shift the placement ends";
	EXPECT_FALSE(placementFinished(centre)) << "once";
}

TEST_F(Interface, TheTerrainToolsStepTileHeightsWithinTheirBoundsOverTheBrush)
{
	struct Case
	{
		bool raise;
		int32_t before, after;
	};
	for (const Case c : {Case{true, 509, 510}, Case{true, 510, 510}, Case{false, 1, 0}, Case{false, 0, 0},
	                     Case{false, 511, 510}, Case{false, 512, 512}})
	{
		for (int32_t y = 0; y < 4; ++y)
			for (int32_t x = 0; x < 4; ++x)
				mapTile(x, y)->height = c.before;
		c.raise ? raiseTile(1, 1) : lowerTile(1, 1);
		EXPECT_EQ(mapTile(1, 1)->height, c.after) << (c.raise ? "raise " : "lower ") << c.before;
		EXPECT_EQ(mapTile(2, 2)->height, c.after) << "the brush reaches one tile further";
		EXPECT_EQ(mapTile(3, 3)->height, c.before);
		EXPECT_EQ(mapTile(0, 1)->height, c.before);
	}
	const int32_t edge = mapTile(mapWidth - 1, 0)->height;
	raiseTile(mapWidth - 1, 0); // the brush stops at the map's last column
	EXPECT_EQ(mapTile(mapWidth - 1, 0)->height, std::min(edge + 1, 510));
	raiseTile(-1, 0);
	raiseTile(mapWidth, 0);
	EXPECT_EQ(mapTile(mapWidth - 1, 0)->height, std::min(edge + 1, 510)) << "off the map nothing changes";
}

TEST_F(Interface, SelectionRulesSameDesignTransportersAndCommanderNumbers)
{
	DROID *gunA = unitAt(3, 3, 0, true);
	DROID *gunB = unitAt(5, 3, 0, true);
	DROID *plain = unitAt(7, 3, 0, false);
	gunA->selected = true;
	EXPECT_EQ(selDroidSelection(0, SELCLASS_BY_TYPE, SELTYPE_SAME_DESIGN, false), 2u);
	EXPECT_TRUE(gunB->selected);
	EXPECT_FALSE(plain->selected);
	EXPECT_EQ(deselectAllDroids(0), 2u);
	EXPECT_EQ(selDroidSelection(0, SELCLASS_BY_TYPE, SELTYPE_SAME_DESIGN, false), 0u)
	    << "nothing selected: nothing new";

	gunA->droidType = DROID_TRANSPORTER;
	EXPECT_EQ(selDroidSelection(0, SELCLASS_ALL, 0, false), 2u) << "a transporter is never counted";
	EXPECT_FALSE(gunA->selected);
	EXPECT_EQ(selDroidSelection(0, 99, 0, false), 0u);

	// Commanders are numbered by ascending id.
	gunB->droidType = DROID_COMMAND;
	plain->droidType = DROID_COMMAND;
	DROID *lowId = gunB->id < plain->id ? gunB : plain;
	DROID *highId = lowId == gunB ? plain : gunB;
	selCommander(2);
	EXPECT_TRUE(highId->selected);
	EXPECT_FALSE(lowId->selected);
	EXPECT_EQ(countSelectedDroids(0), 1u);
}

TEST_F(Interface, TheCursorFollowsTheSelectionAndTheTarget)
{
	DROID *truck = truckAt(2, 2);
	DROID *enemy = unitAt(10, 10, 1, true);
	DROID *gun = unitAt(3, 3, 0, true);
	drawnAt(enemy, 200, 200);
	struct Case
	{
		DROID *selected;
		int x, y;
		int cursor;
	} cases[] = {
	    {gun, 200, 200, CURSOR_ATTACK},  // a direct weapon over an enemy unit
	    {gun, 500, 50, CURSOR_MOVE},     // open ground
	    {truck, 200, 200, CURSOR_MOVE},  // a truck cannot attack
	    {truck, 600, 50, CURSOR_NOTPOS}, // off the map
	};
	for (const Case &c : cases)
	{
		deselectAllDroids(0);
		c.selected->selected = true;
		mouse(c.x, c.y, false);
		processMouseClickInput();
		EXPECT_EQ(cursorWanted(), c.cursor) << c.x << "," << c.y;
		newFrame();
	}
	// A commander decides the class whatever else is selected.
	gun->droidType = DROID_COMMAND;
	gun->selected = true;
	truck->selected = true;
	EXPECT_EQ(establishSelection(0), SEL_COMMAND);
	// A cliff tile under open ground is not a place to go.
	mapTile(1, 12)->texture = 3;
	tileTerrainTypes[3] = TER_CLIFFFACE;
	gun->droidType = DROID_WEAPON;
	gun->selected = false;
	truck->selected = false;
	gun->selected = true;
	mouse(1 * 16 + 5, 12 * 16 + 5, false);
	processMouseClickInput();
	EXPECT_EQ(cursorWanted(), CURSOR_NOTPOS);
	tileTerrainTypes[3] = 0;
}

// With nothing selected, open ground gives the cursor no row of the table: it stays as the frame left it (the default
// the loop sets while the interface has the mouse, an edge-scroll arrow), not the last one chosen over a unit.
TEST_F(Interface, WithNothingSelectedOpenGroundLeavesTheCursorAsTheFrameLeftIt)
{
	DROID *own = unitAt(3, 3, 0, true);
	drawnAt(own, 300, 300);
	mouse(300, 300, false);
	processMouseClickInput();
	ASSERT_EQ(cursorWanted(), CURSOR_SELECT) << "an own unit under the pointer";
	newFrame();
	for (const CURSOR before : {CURSOR_DEFAULT, CURSOR_UARROW, CURSOR_LARROW, CURSOR_SELECT})
	{
		vxSetCursor(before);
		mouse(500, 50, false);
		processMouseClickInput();
		EXPECT_EQ(cursorWanted(), before);
		newFrame();
	}
}

// A click on the console's active lines dismisses them; one on the open history box scrolls nothing away.
TEST_F(Interface, AClickOnTheConsolesActiveLinesDismissesThemAndNotOneOnTheHistoryBox)
{
	const int renderWidth = pie_GetRenderWidth(), renderHeight = pie_GetRenderHeight();
	pie_SetRenderWidth(640);
	pie_SetRenderHeight(480);
	initConsoleMessages();
	const ConsoleState &state = consoleState();
	const ConsoleArea lines = state.mainConsoleArea, history = state.historyBoxArea;
	toggleConsoleHistory();
	const struct
	{
		const char *what;
		int x, y;
		bool dismissed;
	} cases[] = {
	    {"the active lines", lines.left + 40, lines.top + 2, true},
	    {"the history box", 40, history.top + 2, false},
	    {"open ground", 300, history.top - 40, false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(addConsoleMessage("Reinforcements have arrived", CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM));
		ASSERT_GT(history.top - 40, lines.top + state.linePitch + 4);
		mouse(c.x, c.y, true);
		processWorldInput();
		EXPECT_EQ(activeConsoleMessageCount() == 0, c.dismissed);
		mouse(c.x, c.y, false);
		newFrame();
		clearActiveConsoleMessages();
	}
	toggleConsoleHistory();
	pie_SetRenderWidth(renderWidth);
	pie_SetRenderHeight(renderHeight);
	initConsoleMessages();
}

// The wheel over the open history box scrolls it back, but not while a widget of the interface lies under the
// pointer there.
TEST_F(Interface, TheWheelScrollsTheConsoleHistoryOnlyWhereNoWidgetIsUnderThePointer)
{
	const int renderWidth = pie_GetRenderWidth(), renderHeight = pie_GetRenderHeight();
	pie_SetRenderWidth(640);
	pie_SetRenderHeight(480);
	initConsoleMessages();
	for (int i = 0; i < 8; ++i)
		ASSERT_TRUE(addConsoleMessage("line " + std::to_string(i), CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM));
	toggleConsoleHistory();
	const int x = 40, y = consoleState().historyBoxArea.top + 2;
	const auto wheelUp = [&]
	{
		SyntheticInput::move(x, y);
		SDL_MouseWheelEvent e{};
		e.type = SDL_EVENT_MOUSE_WHEEL;
		e.y = 1;
		inputHandleMouseWheelEvent(e);
		widgRunScreen(psWScreen);
		processWorldInput();
		inputNewFrame();
	};
	const int32_t before = consoleHistoryScrollOffset();
	wheelUp();
	EXPECT_EQ(consoleHistoryScrollOffset(), before - 1);
	auto cover = std::make_shared<W_BUTTON>();
	cover->setGeometry(x - 20, y - 10, 60, 30);
	psWScreen->psForm->attach(cover);
	wheelUp();
	EXPECT_EQ(consoleHistoryScrollOffset(), before - 1) << "the widget under the pointer keeps the history where it was";
	psWScreen->psForm->detach(cover);
	toggleConsoleHistory();
	pie_SetRenderWidth(renderWidth);
	pie_SetRenderHeight(renderHeight);
	initConsoleMessages();
}

TEST_F(Interface, TheManufactureKeyOpensThePanelOnceAndNotForASpectator)
{
	STRUCTURE *factory = place(0, 6, 6);
	ASSERT_TRUE(factory->isFactory());
	setKeyButtonMapping(IDINT_RET_MANUFACTURE);
	EXPECT_EQ(intRunWidgets(), INT_INTERCEPT);
	EXPECT_EQ(intMode, INT_STATS);
	EXPECT_EQ(objMode, IOBJ_MANUFACTURE);
	EXPECT_NE(widgGetFromID(psWScreen, IDINT_OBJECT_FORM), nullptr);
	EXPECT_NE(widgGetFromID(psWScreen, IDINT_STATS_FORM), nullptr);
	EXPECT_EQ(ManufactureController::highlightedFactory, factory);
	EXPECT_EQ(intRunWidgets(), INT_NONE) << "the injected id is used once";

	// The close button resets the interface and lets go of the intelligence message; a spectator cannot open the
	// panel.
	MESSAGE shownMessage;
	psCurrentMsg = &shownMessage;
	setKeyButtonMapping(IDINT_RET_CLOSE);
	intRunWidgets();
	EXPECT_EQ(intMode, INT_NORMAL);
	EXPECT_FALSE(intPanelFormUp(IDINT_OBJECT_FORM));
	EXPECT_EQ(psCurrentMsg, nullptr);
	bMultiPlayer = true;
	NetPlay.players[0].isSpectator = true;
	setKeyButtonMapping(IDINT_RET_MANUFACTURE);
	intRunWidgets();
	EXPECT_EQ(intMode, INT_NORMAL);
	NetPlay.players[0].isSpectator = false;
	bMultiPlayer = false;

	// Without any factory the panel does not open.
	factory->status = STATUS_BEING_BUILT;
	LogCapture log;
	setKeyButtonMapping(IDINT_RET_MANUFACTURE);
	intRunWidgets();
	EXPECT_TRUE(log.contains("Failed to show interface"));
	EXPECT_EQ(intMode, INT_NORMAL);
}

// Every widget under the root, depth first.
void forEachWidget(WIDGET &root, const std::function<void(WIDGET &)> &visit)
{
	visit(root);
	for (const auto &child : root.children())
		forEachWidget(*child, visit);
}

// Lets every panel button under the root take its object's current state, as a frame would.
void refreshFancyButtons(WIDGET &root)
{
	forEachWidget(root,
	              [](WIDGET &w)
	              {
		              if (auto *button = dynamic_cast<DynamicIntFancyButton *>(&w))
			              button->updateLayout();
	              });
}

// A design's picture is made for a face 60 by 46 pixels wide: at the buttons' 72 percent a unit whose body and
// tracks reach 78 model units across the ground fills it. A wider unit is drawn smaller, so that it does not spill
// over the buttons beside it; one that fits keeps 72.
TEST_F(Interface, AUnitReachingPastItsButtonFaceIsDrawnSmallEnoughToStayInsideIt)
{
	designs.push_back(makeTemplate(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})"));
	DROID_TEMPLATE *design = &designs.back();
	BODY_STATS &body = asBodyStats[design->asParts[COMP_BODY]];
	const size_t propulsion = design->asParts[COMP_PROPULSION];
	const auto shape = [](int halfX, int halfZ)
	{
		auto level = std::make_unique<iIMDShape>();
		level->boundsMin = {-halfX, 0, -halfZ};
		level->boundsMax = {halfX, 10, halfZ};
		return std::make_unique<iIMDBaseShape>(std::move(level), "", "");
	};
	iIMDBaseShape *const oldBody = body.pIMD;
	const std::vector<iIMDBaseShape *> oldSides = body.propulsionSideModels;
	auto hull = shape(40, 40), narrowTrack = shape(45, 40), wideTrack = shape(70, 60);
	body.pIMD = hull.get();
	body.propulsionSideModels.assign(2 * propulsion + 2, nullptr);
	const struct
	{
		iIMDBaseShape *track;
		int reach; // half the width across the ground, turned by 45 degrees
	} cases[] = {{nullptr, 56}, {narrowTrack.get(), 60}, {wideTrack.get(), 91}};
	for (const auto &c : cases)
	{
		body.propulsionSideModels[2 * propulsion] = body.propulsionSideModels[2 * propulsion + 1] = c.track;
		IntFancyButton button;
		button.displayIMD(AtlasImage(), ImdObject{IMDTYPE_DROIDTEMPLATE, design}, 0, 0);
		EXPECT_LE(c.reach * button.modelScale, 78 * 72) << c.reach << ": the picture stays inside the face";
		if (c.reach <= 78)
			EXPECT_EQ(button.modelScale, 72) << c.reach;
		else
			EXPECT_LT(button.modelScale, 72) << c.reach << ": at 72 this unit spills over its neighbours";
	}
	body.pIMD = oldBody;
	body.propulsionSideModels = oldSides;
}

// Over a factory: its number and the group its units join; above it: how many of the run are still to come and
// the progress with the time left at the factory's rate, with no time while it is on hold.
TEST_F(Interface, AFactorysButtonsShowItsNumberTheRunStillToComeAndItsProgress)
{
	STRUCTURE *factory = place(0, 6, 6);
	asStructureStats[0].upgrade[0].production = 10;
	designs.push_back(makeTemplate(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})"));
	DROID_TEMPLATE *tank = &designs.back();
	const int32_t total = int32_t(templateBuildPoints(tank));
	ASSERT_GT(total, 40);
	auto &record = factory->pFunctionality->factory;
	record.psSubject = tank;
	record.buildPointsRemaining = total / 4;
	ProductionList *run = factoryProductionRun(factory, true);
	ASSERT_NE(run, nullptr);
	run->push_back({3, 1, tank});
	factory->productToGroup = 4;
	setKeyButtonMapping(IDINT_RET_MANUFACTURE);
	intRunWidgets();
	auto *form = dynamic_cast<ObjectsForm *>(widgGetFromID(psWScreen, IDINT_OBJECT_FORM));
	ASSERT_NE(form, nullptr);
	form->updateButtons(); // as its drawing does

	const auto look = [form]
	{
		std::multiset<std::string> labels;
		W_BARGRAPH *progress = nullptr;
		refreshFancyButtons(*form);
		forEachWidget(*form,
		              [&](WIDGET &w)
		              {
			              if (auto *label = dynamic_cast<W_LABEL *>(&w); label && label->visible())
				              labels.insert(label->getString().toStdString());
			              if (auto *bar = dynamic_cast<W_BARGRAPH *>(&w); bar && bar->visible())
				              progress = bar;
		              });
		return std::pair{labels, progress};
	};
	auto [labels, bar] = look();
	EXPECT_EQ(labels.count("2"), 1u) << "two of the run of three are still to come";
	EXPECT_EQ(labels.count("1"), 1u) << "the first factory";
	EXPECT_EQ(labels.count("4"), 1u) << "its units join group 4";
	ASSERT_NE(bar, nullptr);
	EXPECT_EQ(bar->getTip(), "Construction Progress");
	EXPECT_EQ(bar->majorSize, (total - total / 4) * 100 / total);
	const int seconds = (total / 4) / 10;
	char left[16];
	snprintf(left, sizeof(left), "%d:%02d", seconds / 60, seconds % 60);
	EXPECT_EQ(bar->text.toUtf8(), left);

	record.timeStartHold = 1;
	bar = look().second;
	ASSERT_NE(bar, nullptr);
	EXPECT_TRUE(bar->text.isEmpty()) << "no time left is told while production is held";
	record.psSubject = nullptr;
	record.timeStartHold = 0;
	run->clear();
	intResetInterface(true, false);
}

// The objects form's list reaches over most of its close button: a click in the middle of the "x", where a player
// aims, closes the panel. The stats form's close button, above its list, closes that form alone.
TEST_F(Interface, AClickOnTheMiddleOfThePanelsCloseButtonClosesIt)
{
	place(0, 6, 6);
	setKeyButtonMapping(IDINT_RET_MANUFACTURE);
	intRunWidgets();
	auto *form = dynamic_cast<ObjectsForm *>(widgGetFromID(psWScreen, IDINT_OBJECT_FORM));
	ASSERT_NE(form, nullptr);
	form->updateButtons(); // as its drawing does
	struct Case
	{
		uint32_t formId;
		INTMODE mode;
		bool objectsFormUp;
	};
	for (const Case &c : {Case{IDINT_STATS_FORM, INT_OBJECT, true}, Case{IDINT_OBJECT_FORM, INT_NORMAL, false}})
	{
		SCOPED_TRACE(c.formId);
		WIDGET *shown = widgGetFromID(psWScreen, c.formId);
		ASSERT_NE(shown, nullptr);
		WIDGET *close = nullptr;
		for (const auto &child : shown->children())
			if (child->type == WIDG_BUTTON && child->getTip() == "Close")
				close = child.get();
		ASSERT_NE(close, nullptr);
		const int x = close->absolutePosX() + close->width() / 2;
		const int y = close->absolutePosY() + close->height() / 2;
		for (bool down : {true, false})
		{
			SyntheticInput::move(x, y);
			mouse(x, y, down);
			intRunWidgets();
			newFrame();
		}
		EXPECT_EQ(intMode, c.mode);
		EXPECT_FALSE(intPanelFormUp(c.formId));
		EXPECT_EQ(intPanelFormUp(IDINT_OBJECT_FORM), c.objectsFormUp);
	}
}

// A panel closes with its animation: its forms stay a moment, closing and deaf to the mouse, then go. A stats form
// asked for while the last one closes opens beside it; a reset without animation takes every form at once.
TEST_F(Interface, APanelClosesWithItsAnimationAndAStatsFormOpensBesideOneClosing)
{
	place(0, 6, 6);
	const auto forms = [](uint32_t id)
	{
		std::vector<IntFormAnimated *> found;
		for (const auto &child : psWScreen->psForm->children())
			if (child->id == id)
				found.push_back(dynamic_cast<IntFormAnimated *>(child.get()));
		return found;
	};
	const auto openPanel = []
	{
		setKeyButtonMapping(IDINT_RET_MANUFACTURE);
		intRunWidgets();
	};
	openPanel();
	for (uint32_t id : {uint32_t(IDINT_OBJECT_FORM), uint32_t(IDINT_STATS_FORM)})
	{
		ASSERT_EQ(forms(id).size(), 1u) << id;
		ASSERT_NE(forms(id)[0], nullptr) << id;
		EXPECT_FALSE(forms(id)[0]->isClosing()) << "open at once, without an opening animation: " << id;
		EXPECT_FALSE(forms(id)[0]->childrenSuppressed) << id;
	}

	intRemoveStats();
	ASSERT_EQ(forms(IDINT_STATS_FORM).size(), 1u) << "still there while it closes";
	EXPECT_TRUE(forms(IDINT_STATS_FORM)[0]->isClosing());
	EXPECT_TRUE(forms(IDINT_STATS_FORM)[0]->childrenSuppressed);
	EXPECT_EQ(widgGetFromID(psWScreen, IDINT_STATS_LIST), nullptr) << "its list goes at once";
	auto controller = std::dynamic_pointer_cast<BaseStatsController>(interfaceController);
	ASSERT_NE(controller, nullptr);
	controller->displayStatsForm();
	EXPECT_EQ(forms(IDINT_STATS_FORM).size(), 2u);
	EXPECT_TRUE(intPanelFormUp(IDINT_STATS_FORM));

	intResetInterface(false, false);
	for (uint32_t id : {uint32_t(IDINT_OBJECT_FORM), uint32_t(IDINT_STATS_FORM)})
	{
		ASSERT_FALSE(forms(id).empty()) << id;
		for (IntFormAnimated *form : forms(id))
			EXPECT_TRUE(form->isClosing()) << id;
		EXPECT_FALSE(intPanelFormUp(id)) << id;
	}
	EXPECT_EQ(widgGetFromID(psWScreen, IDINT_OBJECT_LIST), nullptr);

	// The closing forms go once their 166 ms have passed.
	const auto start = std::chrono::steady_clock::now();
	while ((!forms(IDINT_OBJECT_FORM).empty() || !forms(IDINT_STATS_FORM).empty()) &&
	       std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		intRunWidgets();
		newFrame();
	}
	EXPECT_TRUE(forms(IDINT_OBJECT_FORM).empty());
	EXPECT_TRUE(forms(IDINT_STATS_FORM).empty());

	openPanel();
	EXPECT_TRUE(intPanelFormUp(IDINT_OBJECT_FORM));
	intResetInterface(true, false);
	EXPECT_TRUE(forms(IDINT_OBJECT_FORM).empty()) << "no animation: gone at once";
	EXPECT_TRUE(forms(IDINT_STATS_FORM).empty());
}

TEST_F(Interface, ADeliveryPointIsPickedUpByAClickAndDroppedOnlyWhereUnitsMayGather)
{
	STRUCTURE *factory = place(0, 10, 10);
	FLAG_POSITION *flag = factoryDeliveryPoint(factory);
	ASSERT_NE(flag, nullptr);
	const Vector3i home = flag->coords;
	flag->screenX = flag->screenY = 200;
	flag->screenR = 22;
	flag->frameNumber = UINT32_MAX - 1; // drawn in every frame of the test

	// With no unit selected a click on the flag picks it up; no move order goes out.
	click(205, 195);
	EXPECT_TRUE(deliveryPointMoving());
	EXPECT_TRUE(flag->selected);
	// The copy follows the pointer, kept two tiles from the map's edge; closer than three tiles to the scroll
	// limits, or on another flag, it cannot be dropped and a release there keeps it moving.
	const auto dropAt = [](int tileX, int tileY)
	{
		mouse(tileX * 16 + 8, tileY * 16 + 8, false);
		updateDeliveryReposition();
		return deliveryReposValid();
	};
	EXPECT_FALSE(dropAt(0, 0));
	FLAG_POSITION copy;
	getRepositionedDeliveryPoint(&copy);
	EXPECT_EQ(copy.coords.x, 2 * 128 + 64);
	EXPECT_EQ(copy.coords.y, 2 * 128 + 64);
	EXPECT_FALSE(dropAt(map_coord(home.x), map_coord(home.y)));
	click(map_coord(home.x) * 16 + 8, map_coord(home.y) * 16 + 8);
	EXPECT_TRUE(deliveryPointMoving());
	EXPECT_TRUE(dropAt(20, 12));
	click(20 * 16 + 8, 12 * 16 + 8);
	EXPECT_FALSE(deliveryPointMoving());
	EXPECT_EQ(map_coord(flag->coords.x), 20);
	EXPECT_EQ(map_coord(flag->coords.y), 12);
	EXPECT_FALSE(flag->selected);

	// The manufacture panel's delivery-point button starts the move too; a right release lets the flag go.
	setKeyButtonMapping(IDINT_RET_MANUFACTURE);
	intRunWidgets();
	auto manufacture = std::dynamic_pointer_cast<ManufactureController>(interfaceController);
	ASSERT_NE(manufacture, nullptr);
	manufacture->startDeliveryPointPosition();
	EXPECT_TRUE(deliveryPointMoving());
	EXPECT_TRUE(dropAt(24, 24));
	click(24 * 16 + 8, 24 * 16 + 8, SDL_BUTTON_RIGHT);
	EXPECT_FALSE(deliveryPointMoving());
	EXPECT_EQ(map_coord(flag->coords.x), 20) << "a right release leaves the flag where it was";
}

TEST_F(Interface, TheIntelligenceScreenPlaysTheNewestMessageAndDropsOnlyReadReportsWhenItCloses)
{
	const bool ownFileSystem = !PHYSFS_isInit() && PHYSFS_init(nullptr); // the view asks whether videos exist
	VIEW_DATA reportView;
	reportView.type = VIEW_RES;
	reportView.pData = std::make_unique<VIEW_RESEARCH>();
	reportView.textMsg = {"First line of the report", "Second line"};
	MESSAGE *unread = addMessage(MSG_RESEARCH, false, 0);
	MESSAGE *report = addMessage(MSG_RESEARCH, false, 0);
	MESSAGE *mission = addMessage(MSG_MISSION, false, 0);
	unread->pViewData = report->pViewData = &reportView;
	ASSERT_NE(mission, nullptr);

	// The newest message that is not about a place becomes current; here the research report added last.
	psCurrentMsg = nullptr;
	setCurrentMsg();
	ASSERT_NE(psCurrentMsg, nullptr);
	psCurrentMsg = report;
	intOpenIntelligence();
	ASSERT_EQ(intMode, INT_INTELLIGENCE);
	ASSERT_NE(intelligenceScreen(), nullptr);
	EXPECT_TRUE(isGameTimeStopped()) << "a single-player game waits while the screen is up";
	auto *list = dynamic_cast<ListTabWidget *>(widgGetFromID(intelligenceScreen(), IDINTEL_MESSAGE_LIST));
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(list->childrenSize(), 3u);
	EXPECT_NE(widgGetFromID(intelligenceScreen(), IDINTEL_PAUSE_LABEL), nullptr);
	// The buttons follow the message list.
	const auto button = [list](MESSAGE *message)
	{
		const auto &messages = apsMessages[0];
		const size_t at = size_t(std::distance(messages.begin(), std::find(messages.begin(), messages.end(), message)));
		return std::dynamic_pointer_cast<W_CLICKFORM>(list->list().getWidgetAtIndex(at));
	};
	ASSERT_NE(button(report), nullptr);
	EXPECT_EQ(button(report)->getState() & (WBUT_LOCK | WBUT_CLICKLOCK), unsigned(WBUT_LOCK)) << "the current one is locked";

	// The first pass plays the current message: it is read and its view shows the title, the model view and
	// one paragraph per text line.
	intRunWidgets();
	EXPECT_TRUE(report->read);
	EXPECT_FALSE(unread->read);
	EXPECT_NE(widgGetFromID(intelligenceScreen(), IDINTEL_MESSAGE_VIEW), nullptr);
	EXPECT_NE(widgGetFromID(intelligenceScreen(), IDINTEL_PIE_VIEW), nullptr);
	EXPECT_NE(widgGetFromID(intelligenceScreen(), IDINTEL_CLOSE), nullptr);
	EXPECT_EQ(button(report)->getState() & (WBUT_LOCK | WBUT_CLICKLOCK), unsigned(WBUT_CLICKLOCK));

	// Holding another button down presses it: the one before unlocks and the new one is current.
	ASSERT_NE(button(mission), nullptr);
	EXPECT_TRUE(button(mission)->clickHeld(nullptr, WKEY_PRIMARY));
	intRunWidgets();
	EXPECT_EQ(psCurrentMsg, mission);
	EXPECT_EQ(button(report)->getState() & (WBUT_LOCK | WBUT_CLICKLOCK), 0u);
	EXPECT_EQ(button(mission)->getState() & (WBUT_LOCK | WBUT_CLICKLOCK), unsigned(WBUT_CLICKLOCK));
	EXPECT_TRUE(button(report)->clickHeld(nullptr, WKEY_PRIMARY));
	intRunWidgets();
	EXPECT_EQ(psCurrentMsg, report);
	EXPECT_EQ(button(mission)->getState() & (WBUT_LOCK | WBUT_CLICKLOCK), 0u);

	// Escape closes the screen: the read report goes, the unread one and the mission message stay, time goes on.
	key(SDL_SCANCODE_ESCAPE, true);
	intRunWidgets();
	key(SDL_SCANCODE_ESCAPE, false);
	newFrame();
	EXPECT_EQ(intMode, INT_NORMAL);
	EXPECT_EQ(intelligenceScreen(), nullptr);
	EXPECT_FALSE(isGameTimeStopped());
	EXPECT_EQ(psCurrentMsg, nullptr) << "the current message went with its record";
	EXPECT_EQ(std::count(apsMessages[0].begin(), apsMessages[0].end(), unread), 1);
	EXPECT_EQ(std::count(apsMessages[0].begin(), apsMessages[0].end(), mission), 1);
	EXPECT_EQ(apsMessages[0].size(), 2u);
	unread->pViewData = nullptr;
	releaseAllMessages();
	if (ownFileSystem)
		PHYSFS_deinit();
}

// A viewer outside the player slots has no message form to animate away: closing the screen takes its overlay off
// at once, so opening and closing it leaves none behind.
TEST_F(Interface, TheIntelligenceScreenOfAViewerOutsideTheSlotsLeavesNoOverlayWhenItCloses)
{
	const auto overlays = []
	{
		size_t n = 0;
		widgForEachOverlayScreen([&n](const std::shared_ptr<W_SCREEN> &, uint16_t) { return ++n, true; });
		return n;
	};
	const unsigned selectedBefore = selectedPlayer;
	const size_t before = overlays();
	selectedPlayer = MAX_PLAYERS + 1;
	for (int open = 0; open < 2; ++open)
	{
		ASSERT_TRUE(intAddIntelligenceScreen());
		ASSERT_NE(intelligenceScreen(), nullptr);
		intRemoveIntelMap();
		intRunWidgets(); // the overlays taken off go at the next pass
	}
	selectedPlayer = selectedBefore;
	EXPECT_EQ(overlays(), before);
}

// A briefing (a message whose view is a list of sequences) shows only its text, one paragraph per line of every
// sequence; only its close button tells the owner; a message about a place has no view.
TEST_F(Interface, AMessageViewShowsABriefingAsItsTextLinesAloneAndOnlyItsCloseButtonTellsTheOwner)
{
	const bool ownFileSystem = !PHYSFS_isInit() && PHYSFS_init(nullptr); // the view asks whether videos exist
	VIEW_DATA briefing;
	briefing.type = VIEW_RPL;
	auto sequences = std::make_unique<VIEW_REPLAY>();
	sequences->seqList.resize(2);
	sequences->seqList[0].textMsg = {"one", "two"};
	sequences->seqList[1].textMsg = {"three"};
	briefing.pData = std::move(sequences);
	briefing.textMsg = {"not shown"};
	MESSAGE campaign;
	campaign.type = MSG_CAMPAIGN;
	campaign.pViewData = &briefing;
	auto screen = W_SCREEN::make();
	auto view = VxMessageView::make(&campaign, false);
	screen->psForm->attach(view);
	EXPECT_EQ(widgGetFromID(screen, IDINTEL_PIE_VIEW), nullptr);
	EXPECT_EQ(widgGetFromID(screen, IDINTEL_VIDEO_VIEW), nullptr);
	const std::function<ScrollableListWidget *(WIDGET &)> findList =
	    [&findList](WIDGET &widget) -> ScrollableListWidget *
	{
		if (auto *list = dynamic_cast<ScrollableListWidget *>(&widget))
			return list;
		for (const auto &child : widget.children())
			if (ScrollableListWidget *list = findList(*child))
				return list;
		return nullptr;
	};
	ScrollableListWidget *text = findList(*view);
	ASSERT_NE(text, nullptr);
	EXPECT_EQ(text->numItems(), 3u);

	// The close button closes the view with its animation at the end of the widget pass, then tells the owner; a
	// view closed by code (another message chosen) goes at once and tells no one.
	int closes = 0;
	view->onClose = [&closes] { ++closes; };
	view->closeButton->clicked(nullptr, WKEY_PRIMARY);
	view->closeButton->released(nullptr, WKEY_PRIMARY);
	EXPECT_EQ(closes, 0);
	widgRunScreen(screen);
	EXPECT_EQ(closes, 1);
	EXPECT_TRUE(view->isClosing());
	auto next = VxMessageView::make(&campaign, false);
	screen->psForm->attach(next);
	next->onClose = [&closes] { ++closes; };
	next->close(false);
	EXPECT_EQ(next->parent(), nullptr);
	widgRunScreen(screen);
	EXPECT_EQ(closes, 1);

	VIEW_DATA place;
	place.type = VIEW_PROX;
	MESSAGE proximity;
	proximity.type = MSG_PROXIMITY;
	proximity.pViewData = &place;
	LogCapture log;
	auto empty = VxMessageView::make(&proximity, false);
	EXPECT_TRUE(log.contains("Invalid message type for research"));
	EXPECT_EQ(findList(*empty), nullptr);
	screen.reset();
	if (ownFileSystem)
		PHYSFS_deinit();
}

TEST_F(Interface, TheBuildPanelListsTrucksInReverseAndAnOptionStartsThePlacement)
{
	DROID *first = truckAt(2, 2);
	DROID *second = truckAt(3, 2);
	unitAt(4, 2, 0, true); // not a builder
	structureAvailability[0] = nullptr;
	auto controller = std::make_shared<BuildController>();
	controller->updateBuildersList();
	ASSERT_EQ(controller->objectsSize(), 2u);
	// The reverse of the unit list's order.
	const bool firstListedFirst = *std::find_if(apsDroidLists[0].begin(), apsDroidLists[0].end(),
	                                            [&](DROID *d) { return d == first || d == second; }) == first;
	EXPECT_EQ(controller->getObjectAt(0), firstListedFirst ? second : first);
	EXPECT_EQ(controller->getObjectAt(1), firstListedFirst ? first : second);
	LogCapture log;
	EXPECT_EQ(controller->getObjectAt(2), nullptr);
	EXPECT_TRUE(log.contains("Invalid object index (2); max: (2)"));
	EXPECT_TRUE(log.contains("(index < objects.size())")) << "reported as a failed assertion";
	EXPECT_EQ(controller->getStatsAt(0), nullptr);
	EXPECT_TRUE(log.contains("(index < stats.size())"));

	// The first selected builder in list order is highlighted; else the previous one while it is listed.
	first->selected = true;
	controller->updateHighlighted();
	EXPECT_EQ(controller->getHighlightedObject(), first);
	first->selected = false;
	controller->updateHighlighted();
	EXPECT_EQ(controller->getHighlightedObject(), first);

	controller->startBuildPosition(&asStructureStats[1]);
	EXPECT_EQ(objMode, IOBJ_BUILD_SITE);
	EXPECT_EQ(intMode, INT_OBJECT);
	EXPECT_EQ(psSelectedBuilder, first);
	EXPECT_TRUE(isPlacementActive());

	// A line of five walls then two queued walls count seven in a row; another structure ends the count.
	second->order.type = DORDER_LINEBUILD;
	second->order.psStats = &asStructureStats[1];
	second->order.pos = {128, 128};
	second->order.pos2 = {128 + 4 * 128, 128};
	DroidOrderInfo wall;
	wall.type = DORDER_BUILD;
	wall.psStats = &asStructureStats[1];
	DroidOrderInfo factory = wall;
	factory.psStats = &asStructureStats[0];
	second->asOrderList = {wall, wall, factory, wall};
	EXPECT_EQ(buildCountInARow(second), 7);
	second->asOrderList.clear();
	second->order = DroidOrderInfo();
}

// Only built research facilities are listed, in the reverse of the structure list; topics come by icon, then by
// text id; starting a topic another facility works on cancels it there; a blind game with teams maps players to teams.
TEST_F(Interface, TheResearchPanelListsBuiltFacilitiesSortsTopicsAndMovesATopicOnStart)
{
	const struct
	{
		const char *id;
		uint16_t icon;
	} topics[] = {{"Zeta", 104}, {"Beta", 0}, {"Alpha", 103}, {"Able", 0}};
	asResearch.resize(std::size(topics));
	for (size_t i = 0; i < asResearch.size(); ++i)
	{
		asResearch[i].id = topics[i].id;
		asResearch[i].iconID = topics[i].icon;
		asResearch[i].index = uint32_t(i);
		asResearch[i].ref = STAT_RESEARCH + uint32_t(i);
	}
	for (auto &list : playerResearchLists)
	{
		list.assign(asResearch.size(), PlayerResearchState());
		for (auto &state : list)
			state.possible = 1;
	}
	asStructureStats[2].upgrade[0].limit = 5;
	STRUCTURE *first = place(2, 12, 12);
	STRUCTURE *second = place(2, 16, 12);
	ASSERT_NE(place(1, 20, 12), nullptr); // a wall is no facility
	STRUCTURE *unbuilt = buildStructureNewId(&asStructureStats[2], 24 * 128 + 64, 12 * 128 + 64, 0, true);
	ASSERT_TRUE(first && second && unbuilt);
	ASSERT_NE(unbuilt->status, STATUS_BUILT);

	auto controller = std::make_shared<ResearchController>();
	controller->updateFacilitiesList();
	ASSERT_EQ(controller->objectsSize(), 2u);
	const bool firstListedFirst = *std::find_if(apsStructLists[0].begin(), apsStructLists[0].end(),
	                                            [&](STRUCTURE *s) { return s == first || s == second; }) == first;
	EXPECT_EQ(controller->getObjectAt(0), firstListedFirst ? second : first);

	controller->updateResearchOptionsList(nullptr);
	std::vector<std::string> order;
	for (size_t i = 0; i < controller->statsSize(); ++i)
		order.push_back(controller->getStatsAt(i)->id);
	EXPECT_EQ(order, (std::vector<std::string>{"Able", "Beta", "Alpha", "Zeta"}));

	controller->setHighlightedObject(first, false);
	second->pFunctionality->researchFacility.psSubject = &asResearch[2];
	controller->startResearch(asResearch[2]);
	const auto &record = first->pFunctionality->researchFacility;
	EXPECT_EQ(record.pendingSubject, &asResearch[2]);
	EXPECT_EQ(record.pendingState, 1);
	EXPECT_EQ(second->pFunctionality->researchFacility.pendingState, 3) << "the other facility's research is cancelled";
	const size_t firstIndex = controller->getObjectAt(0) == first ? 0 : 1;
	EXPECT_EQ(controller->getObjectStatsAt(firstIndex), &asResearch[2]) << "the pending topic shows at once";

	// A blind game with teams (alliance settings 2 and 3) answers with the slot's team.
	NetPlay.players[3].team = 1;
	for (const auto &[alliance, expected] : {std::pair{0, 3}, {1, 3}, {2, 1}, {3, 1}})
	{
		game.alliance = uint8_t(alliance);
		EXPECT_EQ(mapPlayerIndexForBlindGame(3), expected) << "alliance setting " << alliance;
		const int past = int(NetPlay.players.size());
		EXPECT_EQ(mapPlayerIndexForBlindGame(past), past) << "a slot the table lacks plays on its own";
	}
	game.alliance = 0;
	controller->clearData();
	for (auto &list : playerResearchLists)
		list.clear();
	asResearch.clear();
}

// The research key opens the panel on the facility selected on the map, or else on the first one listed; a topic
// chosen goes to that facility, and a busy facility that is not it keeps its topic.
TEST_F(Interface, TheResearchKeyGivesATopicToTheSelectedFacilityOrElseToTheFirstListed)
{
	asResearch.resize(2);
	for (size_t i = 0; i < asResearch.size(); ++i)
	{
		asResearch[i].id = i == 0 ? "Busy" : "Chosen";
		asResearch[i].index = uint32_t(i);
		asResearch[i].ref = STAT_RESEARCH + uint32_t(i);
	}
	for (auto &list : playerResearchLists)
	{
		list.assign(asResearch.size(), PlayerResearchState());
		for (auto &state : list)
			state.possible = 1;
	}
	asStructureStats[2].upgrade[0].limit = 5;
	ASSERT_TRUE(place(2, 12, 12) && place(2, 16, 12));
	auto listingController = std::make_shared<ResearchController>();
	ResearchController &listing = *listingController;
	listing.updateFacilitiesList();
	ASSERT_EQ(listing.objectsSize(), 2u);
	STRUCTURE *busy = static_cast<STRUCTURE *>(listing.getObjectAt(0));
	STRUCTURE *idle = static_cast<STRUCTURE *>(listing.getObjectAt(1));
	for (const bool idleSelected : {false, true})
	{
		SCOPED_TRACE(idleSelected ? "the idle facility selected" : "nothing selected");
		for (STRUCTURE *facility : {busy, idle})
			facility->pFunctionality->researchFacility = {};
		busy->pFunctionality->researchFacility.psSubject = &asResearch[0];
		idle->selected = idleSelected;
		setKeyButtonMapping(IDINT_RET_RESEARCH);
		intRunWidgets();
		ASSERT_EQ(objMode, IOBJ_RESEARCH);
		auto controller = std::dynamic_pointer_cast<ResearchController>(interfaceController);
		ASSERT_NE(controller, nullptr);
		STRUCTURE *chosen = idleSelected ? idle : busy;
		EXPECT_EQ(controller->getHighlightedObject(), chosen);
		controller->startResearch(asResearch[1]);
		EXPECT_EQ(chosen->pFunctionality->researchFacility.pendingSubject, &asResearch[1]);
		EXPECT_EQ(chosen->pFunctionality->researchFacility.pendingState, 1);
		if (idleSelected)
		{
			EXPECT_EQ(busy->pFunctionality->researchFacility.psSubject, &asResearch[0]);
			EXPECT_EQ(busy->pFunctionality->researchFacility.pendingState, 0) << "the busy facility keeps its topic";
		}
		else
			EXPECT_EQ(idle->pFunctionality->researchFacility.pendingSubject, nullptr);
		intResetInterface();
	}
	idle->selected = false;
	for (auto &list : playerResearchLists)
		list.clear();
	asResearch.clear();
}

// A truck at a site under way shows the build progress with the time left at the site's rate; at a site not started
// for want of power, the power still missing.
TEST_F(Interface, ABuildersProgressBarShowsTheTimeLeftOrThePowerItWaitsFor)
{
	DROID *truck = truckAt(2, 2);
	asStructureStats[1].buildPoints = 400;
	STRUCTURE *site = buildStructureNewId(&asStructureStats[1], 6 * 128 + 64, 6 * 128 + 64, 0, true);
	ASSERT_NE(site, nullptr);
	ASSERT_EQ(site->status, STATUS_BEING_BUILT);
	truck->action = DACTION_BUILD;
	truck->psActionTarget[0] = site;
	const PIELIGHT keptCountColour = pal_Colours[71];
	pal_Colours[71].rgba = 0x01020304u;
	setKeyButtonMapping(IDINT_RET_BUILD);
	intRunWidgets();
	auto *form = dynamic_cast<ObjectsForm *>(widgGetFromID(psWScreen, IDINT_OBJECT_FORM));
	ASSERT_NE(form, nullptr);
	form->updateButtons();
	pal_Colours[71] = keptCountColour;
	// The count of the same structure in a row is drawn in its own colour and stays hidden below two.
	W_LABEL *count = nullptr;
	forEachWidget(*form,
	              [&](WIDGET &w)
	              {
		              if (auto *label = dynamic_cast<W_LABEL *>(&w); label && label->fontColour.rgba == 0x01020304u)
			              count = label;
	              });
	ASSERT_NE(count, nullptr);
	EXPECT_FALSE(count->visible());
	const auto bar = [form]
	{
		W_BARGRAPH *shown = nullptr;
		refreshFancyButtons(*form);
		forEachWidget(*form,
		              [&](WIDGET &w)
		              {
			              if (auto *b = dynamic_cast<W_BARGRAPH *>(&w); b && b->visible())
				              shown = b;
		              });
		return shown;
	};

	const int32_t total = int32_t(structureBuildPointsToCompletion(*site));
	ASSERT_EQ(total, 400);
	site->currentBuildPts = total / 4;
	site->buildRate = 2;
	W_BARGRAPH *progress = bar();
	ASSERT_NE(progress, nullptr);
	EXPECT_EQ(progress->getTip(), "Build Progress");
	EXPECT_EQ(progress->majorSize, (total / 4) * 100 / total);
	const int seconds = (total - total / 4) / 2;
	char left[16];
	snprintf(left, sizeof(left), "%d:%02d", seconds / 60, seconds % 60);
	EXPECT_EQ(progress->text.toUtf8(), left);

	site->currentBuildPts = 0;
	asStructureStats[1].buildPower = 100;
	powerCalc(true);
	setPower(0, 30);
	EXPECT_FALSE(requestWholePowerFor(site, 100));
	progress = bar();
	ASSERT_NE(progress, nullptr);
	EXPECT_EQ(progress->getTip(), "Waiting for Power");
	EXPECT_EQ(progress->text.toUtf8(), "70");
	EXPECT_EQ(progress->majorSize, 30);

	delPowerRequest(site);
	truck->action = DACTION_NONE;
	truck->psActionTarget[0] = nullptr;
	intResetInterface(true, false);
}

// Each toggle of the build offer flips its flag, refills the offer and shows the new choice; a toggle that
// outlives its panel's controller changes nothing.
TEST_F(Interface, ABuildOfferToggleActsOnlyWhileItsPanelsControllerExists)
{
	truckAt(2, 2);
	struct Case
	{
		const char *name;
		std::shared_ptr<MultipleChoiceButton> BuildStatsForm::*toggle;
		bool *flag;
	};
	const bool keptObsolete = includeRedundantDesigns;
	for (const Case &c : {Case{"obsolete", &BuildStatsForm::obsoleteButton, &includeRedundantDesigns},
	                      Case{"favourites", &BuildStatsForm::favoriteButton, &BuildController::showFavorites}})
	{
		SCOPED_TRACE(c.name);
		*c.flag = false;
		auto controller = std::make_shared<BuildController>();
		controller->updateBuildersList();
		auto form = BuildStatsForm::make(controller);
		form->initialize();
		std::shared_ptr<MultipleChoiceButton> toggle = (*form).*c.toggle;
		ASSERT_NE(toggle, nullptr);
		EXPECT_EQ(toggle->parent().get(), form.get());
		EXPECT_EQ(toggle->getChoice(), 0u);
		const auto press = [&toggle]
		{
			toggle->clicked(nullptr, WKEY_SECONDARY);
			toggle->released(nullptr, WKEY_SECONDARY);
		};

		STRUCTURE_STATS *stale = &asStructureStats[0];
		controller->stats = {stale, stale, stale};
		press();
		EXPECT_TRUE(*c.flag);
		EXPECT_EQ(toggle->getChoice(), 1u);
		EXPECT_EQ(controller->stats, fillStructureList(selectedPlayer, 65534, BuildController::showFavorites))
		    << "the offer is refilled";

		// The form and its controller go; the toggle is still held (a click on its way, say).
		form->detach(toggle);
		form.reset();
		std::weak_ptr<BuildController> gone = controller;
		controller.reset();
		ASSERT_TRUE(gone.expired());
		press();
		EXPECT_TRUE(*c.flag) << "the flag stays";
		EXPECT_EQ(toggle->getChoice(), 1u) << "the choice stays";
		*c.flag = false;
	}
	includeRedundantDesigns = keptObsolete;
}

// The manufacture offer's obsolete toggle refills the designs of the highlighted factory (none here), and does
// nothing once its panel's controller has gone.
TEST_F(Interface, TheManufactureObsoleteToggleActsOnlyWhileItsPanelsControllerExists)
{
	const bool keptObsolete = includeRedundantDesigns;
	includeRedundantDesigns = false;
	ManufactureController::highlightedFactory = nullptr;
	auto controller = std::make_shared<ManufactureController>();
	auto form = ManufactureStatsForm::make(controller);
	form->initialize();
	std::shared_ptr<MultipleChoiceButton> toggle = form->obsoleteButton;
	ASSERT_NE(toggle, nullptr);
	EXPECT_EQ(toggle->parent().get(), form.get());
	const auto press = [&toggle]
	{
		toggle->clicked(nullptr, WKEY_PRIMARY);
		toggle->released(nullptr, WKEY_PRIMARY);
	};
	DROID_TEMPLATE stale;
	controller->stats = {&stale, &stale};
	press();
	EXPECT_TRUE(includeRedundantDesigns);
	EXPECT_EQ(toggle->getChoice(), 1u);
	EXPECT_TRUE(controller->stats.empty()) << "the offer is refilled";

	form->detach(toggle);
	form.reset();
	controller.reset();
	press();
	EXPECT_TRUE(includeRedundantDesigns) << "the flag stays";
	EXPECT_EQ(toggle->getChoice(), 1u) << "the choice stays";
	includeRedundantDesigns = keptObsolete;
}

// A design's option changes the highlighted factory's run only after the widget pass: a left click on a design not
// queued makes a run of one, a right click on that run removes it, a right click on a design not queued makes a run
// of nine; the option then shows what is still to come. The loop button turns the highlighted factory's loops and,
// with no factory highlighted, only logs.
TEST_F(Interface, ADesignsOptionAndTheLoopButtonChangeTheHighlightedFactorysProduction)
{
	STRUCTURE *factory = place(0, 6, 6);
	designs.push_back(makeTemplate(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})"));
	DROID_TEMPLATE *tank = &designs.back();
	setController(makeManufactureController());
	auto controller = std::dynamic_pointer_cast<ManufactureController>(interfaceController);
	ASSERT_NE(controller, nullptr);
	ASSERT_EQ(controller->getHighlightedObject(), factory);
	controller->stats = {tank};
	auto *form = dynamic_cast<ManufactureStatsForm *>(widgGetFromID(psWScreen, IDINT_STATS_FORM));
	ASSERT_NE(form, nullptr);
	form->updateLayout(); // as its drawing does
	StatsFormButton *option = nullptr;
	W_BUTTON *loop = nullptr;
	forEachWidget(*form,
	              [&](WIDGET &w)
	              {
		              if (auto *b = dynamic_cast<StatsFormButton *>(&w))
			              option = b;
		              if (auto *b = dynamic_cast<W_BUTTON *>(&w); b && b->getTip() == "Loop Production")
			              loop = b;
	              });
	ASSERT_NE(option, nullptr);
	ASSERT_NE(loop, nullptr);
	const auto runLabel = [option]() -> std::string
	{
		option->updateLayout();
		for (const auto &child : option->children())
			if (auto *label = dynamic_cast<W_LABEL *>(child.get()); label && label->visible())
				return label->getString().toStdString();
		return "hidden";
	};

	struct Step
	{
		bool primary;
		int32_t quantity; // 0: no run of the design
		const char *label;
	};
	for (const Step &step : {Step{true, 1, "1"}, Step{false, 0, "hidden"}, Step{false, 9, "9"}})
	{
		if (step.primary)
			option->clickPrimary();
		else
			option->clickSecondary(false);
		intRunWidgets();
		EXPECT_EQ(factoryProductionEntry(factory, tank).quantity, step.quantity) << step.label;
		EXPECT_EQ(runLabel(), step.label);
	}
	option->clickPrimary();
	EXPECT_EQ(factoryProductionEntry(factory, tank).quantity, 9) << "nothing changes before the widget pass ends";
	intRunWidgets();
	EXPECT_EQ(factoryProductionEntry(factory, tank).quantity, 0) << "a run of nine and one more is removed";

	for (WIDGET_KEY key : {WKEY_PRIMARY, WKEY_PRIMARY, WKEY_SECONDARY, WKEY_SECONDARY, WKEY_SECONDARY})
		loop->released(nullptr, key);
	EXPECT_EQ(getProductionLoops(factory), 9) << "two up and three down from none";
	controller->setHighlightedObject(nullptr, false);
	LogCapture log;
	loop->released(nullptr, WKEY_PRIMARY);
	EXPECT_TRUE(log.contains("not a factory"));
	EXPECT_EQ(getProductionLoops(factory), 9);
	factoryProductionRun(factory, true)->clear();
	factory->pFunctionality->factory.productionLoops = 0;
	intResetInterface(false, false);
}

// What the unit at a button's place is building: the stats of a build it is still walking to (none when that
// order carries none), else the site it works on.
TEST_F(Interface, ABuildersStatsAreThoseOfThePendingBuildEvenWhenItCarriesNone)
{
	DROID *truck = truckAt(2, 2);
	STRUCTURE *site = buildStructureNewId(&asStructureStats[1], 6 * 128 + 64, 6 * 128 + 64, 0, true);
	ASSERT_NE(site, nullptr);
	auto controller = std::make_shared<BuildController>();
	controller->updateBuildersList();
	ASSERT_EQ(controller->builders.size(), 1u);
	struct Case
	{
		DROID_ACTION action;
		BASE_STATS *orderStats;
		BASE_STATS *expected;
	};
	for (const Case &c : {Case{DACTION_MOVETOBUILD, &asStructureStats[0], &asStructureStats[0]},
	                      Case{DACTION_MOVETOBUILD, nullptr, nullptr},
	                      Case{DACTION_BUILD, nullptr, &asStructureStats[1]}})
	{
		truck->order = DroidOrderInfo();
		truck->order.type = DORDER_BUILD;
		truck->order.psObj = site;
		truck->order.psStats = static_cast<STRUCTURE_STATS *>(c.orderStats);
		truck->action = c.action;
		EXPECT_EQ(controller->getObjectStatsAt(0), c.expected) << int(c.action);
	}
	truck->order = DroidOrderInfo();
	truck->action = DACTION_NONE;
}

// The buttons of a builder whose place in the list is empty, or whose unit has died, assert and draw nothing; the
// count of the same structure in a row shows from two, and keeps its placeholder while hidden.
TEST_F(Interface, TheBuildPanelsButtonsSayWhatIsMissingAndCountTheRowFromTwo)
{
	DROID *truck = truckAt(2, 2);
	droidSetName(truck, "Digger");
	auto controller = std::make_shared<BuildController>();
	controller->updateBuildersList();
	auto objects = BuildObjectsForm::make(controller);
	EXPECT_EQ(&objects->getController(), controller.get());
	std::shared_ptr<ObjectButton> unit = objects->makeObjectButton(0);
	EXPECT_EQ(unit->getTip(), "Digger");
	{
		LogCapture log;
		EXPECT_EQ(objects->makeObjectButton(1)->getTip(), "");
		EXPECT_TRUE(log.contains("droid should not be nullptr"));
	}
	{
		LogCapture log;
		truck->died = 5;
		unit->display(0, 0);
		EXPECT_TRUE(log.contains("Droid is dead"));
		truck->died = 0;
	}
	{
		LogCapture log;
		auto offer = BuildStatsForm::make(controller);
		offer->initialize();
		offer->makeOptionButton(controller->stats.size())->display(0, 0);
		EXPECT_TRUE(log.contains("stat should not be nullptr"));
	}

	std::shared_ptr<StatsButton> above = objects->makeStatsButton(0);
	W_LABEL *count = nullptr;
	forEachWidget(*above,
	              [&](WIDGET &w)
	              {
		              if (auto *label = dynamic_cast<W_LABEL *>(&w))
			              count = label;
	              });
	ASSERT_NE(count, nullptr);
	truck->order.type = DORDER_BUILD;
	truck->order.psStats = &asStructureStats[1];
	above->updateLayout();
	EXPECT_FALSE(count->visible());
	EXPECT_EQ(count->getString().toUtf8(), "BUG! (a)") << "a single build sets no count";
	for (const auto &[queued, shown] : std::vector<std::pair<size_t, std::string>>{{2, "3"}, {4, "5"}, {0, ""}})
	{
		DroidOrderInfo wall;
		wall.type = DORDER_BUILD;
		wall.psStats = &asStructureStats[1];
		truck->asOrderList.assign(queued, wall);
		above->updateLayout();
		EXPECT_EQ(count->visible(), !shown.empty()) << queued;
		if (!shown.empty())
		{
			EXPECT_EQ(count->getString().toUtf8(), shown);
		}
	}
	truck->asOrderList.clear();
	truck->order = DroidOrderInfo();
}

TEST_F(Interface, ResetClosesPanelsAndARefreshRequestIsCarriedOutOnce)
{
	place(0, 6, 6);
	setController(makeManufactureController());
	ASSERT_EQ(intMode, INT_STATS);
	EXPECT_FALSE(intIsRefreshing());
	intRefreshRequest();
	intRefreshRequest();
	intDoScreenRefresh();
	EXPECT_NE(widgGetFromID(psWScreen, IDINT_OBJECT_FORM), nullptr) << "a refresh keeps the panel open";
	intResetInterface(true, false);
	EXPECT_EQ(intMode, INT_NORMAL);
	EXPECT_EQ(interfaceController, nullptr);
	EXPECT_EQ(widgGetFromID(psWScreen, IDINT_OBJECT_FORM), nullptr);
	EXPECT_EQ(widgGetFromID(psWScreen, IDINT_STATS_FORM), nullptr);
	EXPECT_EQ(ManufactureController::highlightedFactory, nullptr) << "closing clears the highlight";
}

TEST_F(Interface, AMissingInterfaceImageSheetStopsTheLevelAndMissingReticuleImagesDisableTheirButtons)
{
	LogCapture log;
	psWScreen.reset();
	EXPECT_FALSE(intInitialise());
	const auto said = [&](code_part part, const std::string &text)
	{
		return std::any_of(log.lines.begin(), log.lines.end(), [&](const CapturedLine &line)
		                   { return line.part == part && line.text.find(text) != std::string::npos; });
	};
	EXPECT_TRUE(said(LOG_FATAL, "Unable to load: intfac.img.")) << "a fatal error, not a warning";
	EXPECT_TRUE(said(LOG_ERROR, "Failed to initialize interface graphics"));
	EXPECT_EQ(IntImages, nullptr);
	EXPECT_EQ(psWScreen, nullptr) << "nothing of the interface is built without its images";
	// A named reticule image that is missing draws nothing and leaves its button unusable.
	psWScreen = W_SCREEN::make();
	EXPECT_TRUE(intAddReticule());
	EXPECT_TRUE(reticuleUp);
	setReticuleStats(1, "Manufacture", "image_missing.png", "image_missing_down.png", nullptr);
	EXPECT_TRUE(intIsReticuleButtonEnabled(IDINT_RET_MANUFACTURE));
	EXPECT_FALSE(intIsReticuleButtonEnabled(IDINT_RET_RESEARCH)) << "no image: the button cannot be used";
	setReticuleStats(7, "", "", "", nullptr);
	EXPECT_TRUE(log.contains("Invalid ButId: 7"));
	EXPECT_TRUE(intAddPower());
	intRemoveReticule();
	EXPECT_EQ(widgGetFromID(psWScreen, IDINT_RETICULE_FORM), nullptr);
}

TEST_F(Interface, LeavingALevelGivesOtherKeyPressesBackAndForgetsTheReticuleButtons)
{
	EXPECT_TRUE(intAddReticule());
	setReticuleStats(1, "Manufacture", "image_missing.png", "image_missing_down.png", nullptr);
	ASSERT_TRUE(intIsReticuleButtonEnabled(IDINT_RET_MANUFACTURE));
	allowOtherKeyPresses = false;
	interfaceShutDown();
	EXPECT_TRUE(allowOtherKeyPresses);
	EXPECT_FALSE(intIsReticuleButtonEnabled(IDINT_RET_MANUFACTURE));
	EXPECT_TRUE(reticuleButtonStates[1].filename.empty());
}

TEST_F(Interface, APanelFollowsAScreenSizeChange)
{
	place(0, 6, 6);
	setController(makeManufactureController());
	auto *form = dynamic_cast<ObjectsForm *>(widgGetFromID(psWScreen, IDINT_OBJECT_FORM));
	ASSERT_NE(form, nullptr);
	form->updateButtons(); // as its drawing does
	vxSetGameSize(1280, 720);
	handleGameScreenSizeChange(640, 480, 1280, 720);
	// The objects form sits in the 640-pixel band centred on the width, above the bottom edge.
	EXPECT_EQ(form->x(), (1280 - 640) / 2 + 144);
	EXPECT_EQ(form->y(), 720 - (getGroupsMenuEnabled() ? 80 : 0) - 136) << "80 higher while the groups bar is wanted";
	WIDGET *stats = widgGetFromID(psWScreen, IDINT_STATS_FORM);
	ASSERT_NE(stats, nullptr);
	EXPECT_EQ(stats->y(), 720 - 460);
	vxSetGameSize(640, 480);
	handleGameScreenSizeChange(1280, 720, 640, 480);
	EXPECT_EQ(form->x(), 144);
}

// A map of 65,535 oil resources sights each of them: every sighting's button finds its id at once, so that the
// level starts in a blink; the buttons past the ids there are are refused, and ids come free again for new ones.
TEST_F(Interface, SightingsOfManyOilResourcesAddTheirButtonsQuickly)
{
	resetMessageLists();
	const auto start = std::chrono::steady_clock::now();
	{
		LogCapture log; // the sightings past the last id each report that they ran out
		for (int i = 0; i < 65535; ++i)
			ASSERT_NE(addMessage(MSG_PROXIMITY, false, 0), nullptr);
		EXPECT_TRUE(log.contains("Ran out of proximity displays"));
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	EXPECT_LT(seconds, 10.0);
	EXPECT_EQ(apsMessages[0].size(), 65535u);
	ASSERT_EQ(apsProxDisp[0].size(), size_t(IDINT_PROXIMITY_LAST - IDINT_PROXIMITY_FIRST))
	    << "a sighting without a button is kept without a display";
	std::set<uint32_t> ids;
	for (const PROXIMITY_DISPLAY *display : apsProxDisp[0])
	{
		EXPECT_TRUE(ids.insert(display->buttonID).second) << "two buttons share id " << display->buttonID;
	}
	EXPECT_EQ(ids.size(), size_t(IDINT_PROXIMITY_LAST - IDINT_PROXIMITY_FIRST));
	// The first display's message goes; a new sighting takes the id it leaves.
	const uint32_t freed = apsProxDisp[0].front()->buttonID;
	removeMessage(apsProxDisp[0].front()->psMessage, 0);
	ASSERT_NE(addMessage(MSG_PROXIMITY, false, 0), nullptr);
	EXPECT_EQ(apsProxDisp[0].back()->buttonID, freed);
	resetMessageLists();
}

// Past the numbered range each new button takes the lowest id that no display of any player holds: two buttons
// with one id would let the removal of one take the other's widget, which would then draw a freed display.
TEST_F(Interface, PastTheNumberedRangeAButtonNeverTakesAnotherPlayersId)
{
	resetMessageLists();
	for (uint32_t i = 0; i < uint32_t(IDINT_PROXIMITY_LAST - IDINT_PROXIMITY_FIRST); ++i)
		removeMessage(addMessage(MSG_PROXIMITY, false, 1), 1);
	MESSAGE *mine = addMessage(MSG_PROXIMITY, false, 0);
	MESSAGE *theirs = addMessage(MSG_PROXIMITY, false, 1);
	ASSERT_EQ(apsProxDisp[0].size(), 1u);
	ASSERT_EQ(apsProxDisp[1].size(), 1u);
	EXPECT_EQ(apsProxDisp[0].front()->buttonID, uint32_t(IDINT_PROXIMITY_FIRST));
	EXPECT_EQ(apsProxDisp[1].front()->buttonID, uint32_t(IDINT_PROXIMITY_FIRST) + 1);
	removeMessage(theirs, 1);
	WIDGET *button = widgGetFromID(psWScreen, IDINT_PROXIMITY_FIRST);
	ASSERT_NE(button, nullptr) << "the local player's button stays";
	EXPECT_EQ(button->userData, apsProxDisp[0].front());
	removeMessage(mine, 0);
	resetMessageLists();
}

TEST_F(Interface, AProximityMessageOfTheLocalPlayerHasAButtonUntilItIsRemoved)
{
	resetMessageLists();
	MESSAGE *mine = addMessage(MSG_PROXIMITY, false, 0);
	MESSAGE *theirs = addMessage(MSG_PROXIMITY, false, 1);
	ASSERT_NE(mine, nullptr);
	ASSERT_EQ(apsProxDisp[0].size(), 1u);
	const uint32_t id = apsProxDisp[0].front()->buttonID;
	EXPECT_GE(id, uint32_t(IDINT_PROXIMITY_FIRST));
	EXPECT_NE(widgGetFromID(psWScreen, id), nullptr);
	ASSERT_EQ(apsProxDisp[1].size(), 1u);
	const uint32_t theirId = apsProxDisp[1].front()->buttonID;
	EXPECT_EQ(theirId, id + 1) << "another player's display has its button too";
	removeMessage(theirs, 1);
	EXPECT_EQ(widgGetFromID(psWScreen, theirId), nullptr);
	// A number past the range takes the lowest free id.
	PROXIMITY_DISPLAY extra;
	ASSERT_TRUE(intAddProximityButton(&extra, 9999));
	EXPECT_NE(extra.buttonID, id);
	intRemoveProximityButton(&extra);
	// A click on the blip's button opens its message, which is then read.
	VIEW_DATA sighting;
	sighting.type = VIEW_PROX;
	sighting.textMsg = {"Enemy base sighted"};
	sighting.pData = std::make_unique<VIEW_PROXIMITY>();
	mine->pViewData = &sighting;
	setKeyButtonMapping(id);
	EXPECT_EQ(intRunWidgets(), INT_NONE);
	EXPECT_TRUE(mine->read);
	mine->pViewData = nullptr;
	removeMessage(mine, 0);
	EXPECT_EQ(widgGetFromID(psWScreen, id), nullptr);
	resetMessageLists();
}
// One chat entry at a time: a second is refused with its log line until the first is gone. In a networked game
// the help overlay pauses nothing, and closing it resumes nothing either.
TEST_F(Interface, OneChatEntryAtATimeAndTheHelpOverlayOfANetworkedGamePausesNothing)
{
	{
		LogCapture log;
		chatDialog(2, false);
		ASSERT_TRUE(isChatUp());
		chatDialog(1, false);
		size_t refusals = 0;
		for (const auto &line : log.lines)
			refusals += line.text.find("Tried to throw up chat dialog when we already had one up!") != std::string::npos;
		EXPECT_EQ(refusals, 1u);
		chatDialogShutDown();
		EXPECT_FALSE(isChatUp());
	}

	bMultiPlayer = true;
	NetPlay.bComms = true;
	intShowWidgetHelp();
	ASSERT_TRUE(intIsWidgetHelpUp());
	EXPECT_FALSE(isGamePaused());
	EXPECT_FALSE(isGameTimeStopped());
	std::shared_ptr<W_HELP_OVERLAY_SCREEN> overlay;
	widgForEachOverlayScreen(
	    [&](const std::shared_ptr<W_SCREEN> &screen, uint16_t)
	    {
		    overlay = std::dynamic_pointer_cast<W_HELP_OVERLAY_SCREEN>(screen);
		    return overlay == nullptr;
	    });
	ASSERT_NE(overlay, nullptr);
	overlay->closeHelpOverlayScreen();
	EXPECT_FALSE(intIsWidgetHelpUp());
	EXPECT_FALSE(isGameTimeStopped());
	widgRunScreen(psWScreen);
	NetPlay.bComms = false;
	bMultiPlayer = false;
}

TEST_F(Interface, TheOrderPanelShowsSharedStatesAndSetsEveryUnitThroughTheQueue)
{
	DROID *a = unitAt(4, 4, 0, false);
	DROID *b = unitAt(5, 4, 0, false);
	a->secondaryOrder = a->secondaryOrderPending = SECSTATE_RANGE_SHORT | SECSTATE_ALEV_ALWAYS;
	b->secondaryOrder = b->secondaryOrderPending = SECSTATE_RANGE_LONG | SECSTATE_ALEV_ALWAYS;
	a->selected = b->selected = true;
	intObjectSelected(a);
	ASSERT_EQ(intMode, INT_ORDER);
	ASSERT_TRUE(intOrderPanelUp());
	const std::vector<uint32_t> &entries = intOrderPanelEntries();
	ASSERT_FALSE(entries.empty());
	EXPECT_EQ(entries.front(), 0u) << "unarmed units that are not sensors may choose their range";
	for (uint32_t id = 8010; id <= 8012; ++id)
	{
		EXPECT_EQ(widgGetButtonState(psWScreen, id) & WBUT_CLICKLOCK, 0u) << "the ranges differ: none is shown";
	}
	EXPECT_NE(widgGetButtonState(psWScreen, 8030) & WBUT_CLICKLOCK, 0u) << "both fire at will";

	intOrderButtonClicked(8012); // "Long Range"
	deliver();
	EXPECT_EQ(a->secondaryOrder & 0x3, SECSTATE_RANGE_LONG);
	EXPECT_EQ(b->secondaryOrder & 0x3, SECSTATE_RANGE_LONG);
	EXPECT_NE(widgGetButtonState(psWScreen, 8012) & WBUT_CLICKLOCK, 0u);
	EXPECT_EQ(widgGetButtonState(psWScreen, 8011) & WBUT_CLICKLOCK, 0u);

	// The close button returns to the normal mode.
	intOrderButtonClicked(IDINT_ORDER_CLOSE);
	EXPECT_EQ(intMode, INT_NORMAL);
	EXPECT_FALSE(intOrderPanelUp());
}

TEST_F(Interface, TrucksAreOfferedTheirOwnOrdersAndRecyclingWaitsForItsFirstButton)
{
	DROID *truck = truckAt(4, 4);
	truck->selected = true;
	intObjectSelected(truck);
	ASSERT_EQ(intMode, INT_ORDER);
	EXPECT_EQ(intOrderPanelEntries(), (std::vector<uint32_t>{1, 5, 7, 8})) << "no factory: no recycling";
	place(0, 8, 8);
	intRefreshRequest();
	intDoScreenRefresh();
	ASSERT_EQ(intOrderPanelEntries(), (std::vector<uint32_t>{1, 5, 7, 8, 9})) << "a factory makes recycling possible";
	EXPECT_EQ(widgGetButtonState(psWScreen, 8071), unsigned(WBUT_DISABLED));

	intOrderButtonClicked(8071); // "Recycle" alone does nothing
	deliver();
	EXPECT_EQ(truck->secondaryOrder & SECSTATE_RECYCLE, 0u);
	intOrderButtonClicked(8070); // "Return for Recycling" arms it
	EXPECT_EQ(widgGetButtonState(psWScreen, 8071), 0u);
	intOrderButtonClicked(8071);
	deliver();
	EXPECT_NE(truck->secondaryOrder & SECSTATE_RECYCLE, 0u);
	EXPECT_EQ(truck->order.type, DORDER_RECYCLE);
}

TEST_F(Interface, AFactorysOrderPanelOffersFourEntriesAndStoresTheStateForItsUnits)
{
	STRUCTURE *factory = place(0, 6, 6);
	intOpenFactoryOrders(factory);
	ASSERT_EQ(intMode, INT_ORDER);
	EXPECT_EQ(intOrderPanelEntries(), (std::vector<uint32_t>{0, 1, 2, 6}));
	intOrderButtonClicked(8031); // "Return Fire"
	SECONDARY_STATE state = 0;
	ASSERT_TRUE(getFactoryState(factory, SECORDER_ATTACK_LEVEL, &state));
	EXPECT_EQ(state, SECSTATE_ALEV_ATTACKED);
	EXPECT_NE(widgGetButtonState(psWScreen, 8031) & WBUT_CLICKLOCK, 0u);
	// Opening it again for the same factory shows the stored state.
	intOpenFactoryOrders(factory);
	EXPECT_NE(widgGetButtonState(psWScreen, 8031) & WBUT_CLICKLOCK, 0u);
	// A structure that is not a factory opens nothing.
	STRUCTURE *lab = place(2, 10, 10);
	LogCapture log;
	intResetInterface(true, false);
	EXPECT_FALSE(intAddOrder(lab));
	EXPECT_TRUE(log.contains("as a factory!"));
}

TEST_F(Interface, TheOrderPanelClosesOnTheFrameAfterItsUnitsDie)
{
	DROID *a = unitAt(4, 4, 0, false);
	a->selected = true;
	intObjectSelected(a);
	ASSERT_TRUE(intOrderPanelUp());
	removeDroidBase(a);
	intRunWidgets();
	EXPECT_FALSE(intOrderPanelUp());
}

// A unit's order panel that cannot be made leaves the interface in its normal mode, not in the order mode with
// no panel; the next click on the unit opens it.
TEST_F(Interface, AUnitWhoseOrderPanelCannotBeMadeLeavesTheNormalMode)
{
	DROID *a = unitAt(4, 4, 0, false);
	a->selected = true;
	W_BUTINIT stray;
	stray.formID = 0;
	stray.id = 8010; // the panel's first order button cannot be added beside it
	stray.width = stray.height = 4;
	ASSERT_TRUE(widgAddButton(psWScreen, &stray));
	{
		LogCapture log;
		intObjectSelected(a);
		EXPECT_TRUE(log.contains("ID number has already been used"));
	}
	EXPECT_FALSE(intOrderPanelUp());
	EXPECT_EQ(intMode, INT_NORMAL);
	widgDelete(psWScreen, 8010);
	intObjectSelected(a);
	EXPECT_TRUE(intOrderPanelUp());
	EXPECT_EQ(intMode, INT_ORDER);
}

TEST_F(Interface, TheOrdersMenuKeyOpensTheFirstSelectedUnitsOrdersAndClosesThemAgain)
{
	kf_RightOrderMenu();
	EXPECT_FALSE(intOrderPanelUp()) << "nothing selected: nothing to open";
	unitAt(3, 3, 0, false);
	DROID *chosen = unitAt(4, 4, 0, false);
	chosen->selected = true;
	kf_RightOrderMenu();
	ASSERT_TRUE(intOrderPanelUp());
	EXPECT_EQ(intMode, INT_ORDER);
	kf_RightOrderMenu();
	EXPECT_FALSE(intOrderPanelUp());
	const auto *closing = dynamic_cast<IntFormAnimated *>(widgGetFromID(psWScreen, IDINT_ORDER_FORM));
	EXPECT_TRUE(closing == nullptr || closing->isClosing()) << "the panel closes with its animation";

	NetPlay.players[0].isSpectator = true; // a spectator has no orders to give
	kf_RightOrderMenu();
	EXPECT_FALSE(intOrderPanelUp());
	NetPlay.players[0].isSpectator = false;
}

TEST_F(Interface, ABeaconGoesToTheTileUnderThePointerOrOnTheRadarAndToEveryOpenChannel)
{
	scrollMinX = scrollMinY = 0;
	scrollMaxX = scrollMaxY = 32;
	rotateRadar = false;
	radarInitVars();
	SetRadarZoom(64);
	ASSERT_TRUE(InitRadar());
	ASSERT_TRUE(intAddRadarWidget());
	ASSERT_TRUE(resizeRadar());
	const RadarGeometry g = radarGeometry();
	const int left = g.centreX - 64, top = g.centreY - 64;
	const auto beaconAt = [](uint32_t receiver) -> std::optional<Vector2i>
	{
		const MESSAGE *msg = findBeaconMsg(receiver, 0);
		if (msg == nullptr || msg->pViewData == nullptr)
		{
			return std::nullopt;
		}
		const auto *beacon = dynamic_cast<const VIEW_PROXIMITY *>(msg->pViewData->pData.get());
		return beacon ? std::optional<Vector2i>(Vector2i{int(beacon->x), int(beacon->y)}) : std::nullopt;
	};
	const auto pointAt = [](int x, int y)
	{
		SDL_MouseMotionEvent m{};
		m.type = SDL_EVENT_MOUSE_MOTION;
		m.x = float(x);
		m.y = float(y);
		inputHandleMouseMotionEvent(m);
		widgRunScreen(psWScreen);
	};
	resetMessageLists();
	game.maxPlayers = 4;
	std::fill(std::begin(chatChannelOpen), std::end(chatChannelOpen), false);
	chatChannelOpen[2] = chatChannelOpen[3] = true;

	pointAt(40, 56); // tile (2, 3) of the world view
	kf_AddHelpBlip();
	EXPECT_EQ(beaconAt(0), std::nullopt) << "not a multiplayer or skirmish game";

	bMultiPlayer = true;
	kf_AddHelpBlip();
	EXPECT_EQ(beaconAt(0), (Vector2i{2 * 128 + 64, 3 * 128 + 64})) << "the sender's own beacon";
	EXPECT_EQ(beaconAt(1), std::nullopt) << "a closed channel";
	EXPECT_EQ(beaconAt(2), beaconAt(0));
	EXPECT_EQ(beaconAt(3), beaconAt(0));

	pointAt(left + 10 * 4 + 2, top + 5 * 4 + 2);
	ASSERT_TRUE(radarUnderPointer());
	kf_AddHelpBlip();
	EXPECT_EQ(beaconAt(0), (Vector2i{10 * 128 + 64, 5 * 128 + 64})) << "the radar's tile, not the world view's";
	EXPECT_EQ(beaconAt(3), beaconAt(0));
	bMultiPlayer = false;
	std::fill(std::begin(chatChannelOpen), std::end(chatChannelOpen), true);
	resetMessageLists();
	shutdownRadar();
}
TEST_F(Interface, TheRadarMapsClicksToTilesOrdersTheSelectionAndMovesTheCamera)
{
	scrollMinX = scrollMinY = 0;
	scrollMaxX = scrollMaxY = 32;
	rotateRadar = false;
	radarInitVars();
	SetRadarZoom(4);
	EXPECT_EQ(radarZoomLevel(), 8u);
	SetRadarZoom(100);
	EXPECT_EQ(radarZoomLevel(), 64u) << "four pixels a tile";
	ASSERT_TRUE(InitRadar());
	ASSERT_TRUE(intAddRadarWidget());
	ASSERT_TRUE(resizeRadar());
	const RadarGeometry g = radarGeometry();
	ASSERT_EQ(g.width, 128u);
	EXPECT_EQ(g.centreX, 640 - 64 - 24);
	EXPECT_EQ(g.centreY, 480 - 64 - 24);
	const int left = g.centreX - 64, top = g.centreY - 64;
	int tx = 0, ty = 0;
	radarScreenToTile(left + 10 * 4 + 2, top + 5 * 4 + 2, &tx, &ty);
	EXPECT_EQ((Vector2i{tx, ty}), (Vector2i{10, 5}));
	radarScreenToTile(left - 30, top + 500, &tx, &ty);
	EXPECT_EQ((Vector2i{tx, ty}), (Vector2i{0, 31})) << "positions off the radar are clamped into the scroll area";

	// The border of the scroll area is palette entry 0; an own unit hit a moment ago is red.
	DROID *unit = unitAt(10, 5, 0, false);
	std::fill(std::begin(unit->visible), std::end(unit->visible), UINT8_MAX);
	gameTime = 10000;
	unit->timeLastHit = 9500;
	RadarPictureView picture = radarRebuildPicture();
	ASSERT_NE(picture.texels, nullptr);
	EXPECT_EQ(picture.texels[0], pal_Colours[0].r);
	EXPECT_EQ(picture.texels[3], pal_Colours[0].a);
	const uint8_t *hit = picture.texels + (5 * 32 + 10) * 4;
	EXPECT_GT(hit[0], 150);
	EXPECT_LT(hit[1], 100);
	unit->timeLastHit = UINT32_MAX;
	gameTime = 0;

	// A left click with a unit selected orders it to the tile centre.
	unit->selected = true;
	auto radarClick = [](int x, int y, int which)
	{
		mouse(x, y, true, which);
		widgRunScreen(psWScreen);
		newFrame();
		mouse(x, y, false, which);
		widgRunScreen(psWScreen);
		newFrame();
	};
	radarClick(left + 20 * 4 + 1, top + 12 * 4 + 1, SDL_BUTTON_LEFT);
	deliver();
	EXPECT_EQ(unit->order.type, DORDER_MOVE);
	EXPECT_EQ(unit->order.pos, (Vector2i{20 * 128 + 64, 12 * 128 + 64}));

	// A right click slides the camera there; a right drag beyond five pixels moves it with the pointer.
	vexCamReset();
	radarClick(left + 8 * 4 + 1, top + 8 * 4 + 1, SDL_BUTTON_RIGHT);
	EXPECT_TRUE(vexCamIsSliding());
	vexCamReset();
	auto motion = [](int x, int y)
	{
		SDL_MouseMotionEvent m{};
		m.type = SDL_EVENT_MOUSE_MOTION;
		m.x = float(x);
		m.y = float(y);
		inputHandleMouseMotionEvent(m);
	};
	mouse(left + 4, top + 4, true, SDL_BUTTON_RIGHT);
	widgRunScreen(psWScreen);
	newFrame();
	motion(left + 4 + 3, top + 4);
	widgRunScreen(psWScreen);
	EXPECT_FALSE(radarBeingDragged()) << "three pixels are not a drag";
	newFrame();
	motion(left + 25 * 4 + 1, top + 20 * 4 + 1);
	widgRunScreen(psWScreen);
	EXPECT_TRUE(radarBeingDragged());
	EXPECT_EQ(playerCamera.p.x, world_coord(25));
	EXPECT_EQ(playerCamera.p.z, world_coord(20));
	newFrame();
	mouse(left + 25 * 4 + 1, top + 20 * 4 + 1, false, SDL_BUTTON_RIGHT);
	widgRunScreen(psWScreen);
	EXPECT_FALSE(radarBeingDragged());
	EXPECT_FALSE(vexCamIsSliding()) << "the release after a drag does not slide";
	shutdownRadar();
}

// Every tile texture number has its own radar colour; the terrain pictures darken a tile no sensor sees, the
// height picture shows the bare height.
TEST_F(Interface, TheRadarColoursASeenTileByItsTextureOrHeight)
{
	scrollMinX = scrollMinY = 0;
	scrollMaxX = scrollMaxY = 32;
	radarInitVars();
	ASSERT_TRUE(InitRadar());
	ASSERT_TRUE(resizeRadar());
	TERRAIN_TILE *tile = mapTile(3, 4);
	ASSERT_NE(tile, nullptr);
	tile->texture = 300;
	tile->illumination = 50;
	tile->height = 200;
	tile->sensorBits = 0;
	setRadarTileColour(300, 64, 144, 196);
	const int savedMode = radarTerrainMode;
	const struct
	{
		int mode;
		uint8_t red, green;
	} cases[] = {
	    {0, 56 * 43692 / 65536, 84 * 43692 / 65536},  // sqrt(channel x light), darkened as no sensor sees it
	    {1, 100, 100},                                // height / 2, not darkened
	    {2, 69 * 43692 / 65536, 103 * 43692 / 65536}, // sqrt((height / 2 + light) x channel / 2), darkened
	    {3, pal_Colours[24].r, pal_Colours[24].g},    // objects only
	};
	for (const auto &c : cases)
	{
		radarTerrainMode = c.mode;
		const RadarPictureView picture = radarRebuildPicture();
		ASSERT_NE(picture.texels, nullptr);
		const uint8_t *texel = picture.texels + (4 * 32 + 3) * 4;
		EXPECT_EQ(texel[0], c.red) << "mode " << c.mode;
		EXPECT_EQ(texel[1], c.green) << "mode " << c.mode;
	}
	radarTerrainMode = savedMode;
	shutdownRadar();
}

// The camera's view outline stays on the radar's picture: a view wider than a small map, seen from its corner,
// is cut at the picture's edges instead of being drawn over the world around the radar.
TEST_F(Interface, TheRadarsViewOutlineStaysOnThePicture)
{
	const std::array<glm::ivec3, 4> wide = {glm::ivec3(150, -60, 0), glm::ivec3(-90, -60, 0), glm::ivec3(60, 40, 0),
	                                        glm::ivec3(0, 40, 0)};
	const std::array<glm::ivec3, 4> kept = radarViewInsideRadar(wide, 100, 80);
	const std::array<glm::ivec3, 4> expected = {glm::ivec3(100, 0, 0), glm::ivec3(0, 0, 0), glm::ivec3(60, 40, 0),
	                                            glm::ivec3(0, 40, 0)};
	EXPECT_EQ(kept, expected);
}

TEST_F(Interface, ATurningRadarFitsItsSquareAndLetsClicksThroughTheCorners)
{
	scrollMinX = scrollMinY = 0;
	scrollMaxX = scrollMaxY = 32;
	rotateRadar = true;
	radarInitVars();
	SetRadarZoom(8);
	InitRadar();
	ASSERT_TRUE(intAddRadarWidget());
	resizeRadar();
	const RadarGeometry g = radarGeometry();
	ASSERT_EQ(g.width, 64u) << "a turning radar is scaled to 128 / 32 times the zoom";
	std::shared_ptr<WIDGET> radar = getRadarWidget();
	ASSERT_NE(radar, nullptr);
	EXPECT_GE(radar->width(), int(std::ceil(std::sqrt(2.0) * 65)));
	playerCamera.r.y = 8192; // an eighth of a turn
	EXPECT_TRUE(radar->hitTest(g.centreX, g.centreY));
	EXPECT_FALSE(radar->hitTest(radar->x() + 2, radar->y() + 2)) << "the corner outside the turned radar";
	EXPECT_TRUE(radar->hitTest(g.centreX, g.centreY - 40)) << "the turned radar reaches further up than its side";
	playerCamera.r.y = 0;
	EXPECT_FALSE(radar->hitTest(g.centreX, g.centreY - 40));

	// The orientation chosen in a running game's options takes effect in that game, both ways.
	rotateRadar = false;
	widgRunScreen(psWScreen);
	EXPECT_EQ(radarGeometry().width, 16u) << "a fixed radar is the zoom's pixels a tile";
	rotateRadar = true;
	widgRunScreen(psWScreen);
	EXPECT_EQ(radarGeometry().width, 64u);
	EXPECT_GE(radar->width(), int(std::ceil(std::sqrt(2.0) * 65)));
	shutdownRadar();
	rotateRadar = true;
}
// The text of the label directly inside a form of the interface screen.
static std::string labelTextIn(uint32_t formId)
{
	WIDGET *form = widgGetFromID(psWScreen, formId);
	for (size_t i = 0; form && i < form->children().size(); ++i)
		if (auto *label = dynamic_cast<W_LABEL *>(form->children()[i].get()))
			return label->getString().toStdString();
	return std::string();
}

// A reset without animation takes down an open options menu, which resumes the game the menu paused; a game the
// player paused stays paused, as every new controller resets the interface so.
TEST_F(Interface, AResetWithoutAnimationResumesOnlyTheGameItsOptionsMenuPaused)
{
	setGamePaused(true);
	intResetInterface(true, false);
	EXPECT_TRUE(isGamePaused());
	setGamePaused(false);
	ASSERT_TRUE(_intAddInGameOptions());
	ASSERT_TRUE(isGamePaused());
	intResetInterface(true, false);
	EXPECT_FALSE(InGameOpUp);
	EXPECT_FALSE(isGamePaused());
	EXPECT_EQ(intMode, INT_NORMAL);
}

TEST_F(Interface, TheInGameMenuPausesOffersItsRowsAndConfirmsTheQuit)
{
	bMultiPlayer = true; // a skirmish: load and save rows
	NetPlay.bComms = false;
	ASSERT_FALSE(isGamePaused());
	EXPECT_TRUE(_intAddInGameOptions());
	EXPECT_TRUE(isGamePaused());
	EXPECT_EQ(intMode, INT_OPTIONS);
	WIDGET *menu = widgGetFromID(psWScreen, INTINGAMEOP);
	ASSERT_NE(menu, nullptr);
	for (uint32_t id : {10505u, 10511u, 10508u, 10510u, 10503u})
	{
		EXPECT_NE(widgGetFromID(psWScreen, id), nullptr) << id;
	}
	EXPECT_EQ(menu->height(), 17 * 5 + 20);
	EXPECT_EQ(menu->x(), 245);
	EXPECT_EQ(widgGetFromID(psWScreen, 10503)->y(), 17 * 5 - 7) << "quit is the last row";

	// Quit asks first, with its question above the buttons; Back brings the whole menu again and the game stays
	// paused.
	intProcessInGameOptions(INTINGAMEOP_QUIT);
	EXPECT_NE(widgGetFromID(psWScreen, INTINGAMEOP_QUIT_CONFIRM), nullptr);
	EXPECT_EQ(labelTextIn(INTINGAMEOP), "Warning: Are you sure? Any unsaved progress will be lost.");
	EXPECT_EQ(widgGetFromID(psWScreen, INTINGAMEOP_RESUME), nullptr);
	intProcessInGameOptions(INTINGAMEOP_RESUME); // not on the confirmation: nothing
	EXPECT_NE(widgGetFromID(psWScreen, INTINGAMEOP_QUIT_CONFIRM), nullptr);
	intProcessInGameOptions(INTINGAMEOP_GO_BACK);
	EXPECT_NE(widgGetFromID(psWScreen, INTINGAMEOP_RESUME), nullptr);
	EXPECT_TRUE(isGamePaused());

	// Opening it again while it is open closes it and resumes the game; its key, pressed again, leaves it open.
	_intAddInGameOptions();
	EXPECT_FALSE(isGamePaused());
	EXPECT_EQ(intMode, INT_NORMAL);
	EXPECT_FALSE(InGameOpUp);
	widgDelete(psWScreen, INTINGAMEOP); // its closing animation has finished
	kf_addInGameOptions();
	EXPECT_TRUE(InGameOpUp);
	EXPECT_TRUE(isGamePaused());
	kf_addInGameOptions();
	EXPECT_TRUE(InGameOpUp);
	EXPECT_TRUE(isGamePaused());
	intProcessInGameOptions(INTINGAMEOP_RESUME);
	EXPECT_FALSE(InGameOpUp);
	EXPECT_FALSE(isGamePaused());
	EXPECT_EQ(intMode, INT_NORMAL);

	// Opening it while the closed menu still plays its closing animation only closes: no new menu, no pause.
	auto *closing = dynamic_cast<IntFormAnimated *>(widgGetFromID(psWScreen, INTINGAMEOP));
	ASSERT_NE(closing, nullptr) << "the closed menu animates away";
	ASSERT_TRUE(closing->isClosing());
	_intAddInGameOptions();
	EXPECT_EQ(widgGetFromID(psWScreen, INTINGAMEOP), closing) << "the closing form is left to finish";
	EXPECT_TRUE(closing->isClosing());
	EXPECT_FALSE(InGameOpUp);
	EXPECT_FALSE(isGamePaused());
	EXPECT_EQ(intMode, INT_NORMAL);
	widgDelete(psWScreen, INTINGAMEOP);

	// The save row closes the menu at once and opens the dialog; leaving the dialog brings the menu back.
	_intAddInGameOptions();
	intProcessInGameOptions(INTINGAMEOP_SAVE_SKIRMISH);
	EXPECT_EQ(widgGetFromID(psWScreen, INTINGAMEOP), nullptr);
	EXPECT_TRUE(bLoadSaveDialogUp);
	closeLoadSaveScreen(true);
	EXPECT_NE(widgGetFromID(psWScreen, INTINGAMEOP), nullptr);
	EXPECT_TRUE(isGamePaused());
	intProcessInGameOptions(INTINGAMEOP_RESUME);
	EXPECT_FALSE(isGamePaused());
	widgDelete(psWScreen, INTINGAMEOP); // its closing animation has finished

	// The host of a networked game has no load or save rows and is asked before quitting.
	NetPlay.bComms = true;
	NetPlay.isHost = true;
	hostQuitConfirmation = true;
	_intAddInGameOptions();
	EXPECT_EQ(widgGetFromID(psWScreen, INTINGAMEOP_LOAD_SKIRMISH), nullptr);
	ASSERT_NE(widgGetFromID(psWScreen, INTINGAMEOP_HOSTQUIT), nullptr);
	EXPECT_EQ(widgGetFromID(psWScreen, INTINGAMEOP)->height(), 17 * 3 + 20);
	intProcessInGameOptions(INTINGAMEOP_HOSTQUIT);
	EXPECT_NE(widgGetFromID(psWScreen, INTINGAMEOP_QUIT_CONFIRM), nullptr);
	EXPECT_EQ(labelTextIn(INTINGAMEPOPUP), "WARNING: You're the host. If you quit, the game ends for everyone!")
	    << "the warning above the choice";
	removeInGameOptions();
	EXPECT_EQ(widgGetFromID(psWScreen, INTINGAMEOP), nullptr);
	NetPlay.bComms = false;
	bMultiPlayer = false;
}
// The quit question is drawn in the medium font of the window's fonts: its box widens to hold it (the long question
// is wider than the box's 400 pixels), keeps the centre of the 400-wide box, and its buttons widen with it.
TEST_F(Interface, TheQuitQuestionLiesInsideItsBoxAtEachWindowSize)
{
	const bool ownFileSystem = !PHYSFS_isInit() && PHYSFS_init(nullptr);
	ASSERT_NE(PHYSFS_mount(VX_TEST_DATA_DIR "/base", nullptr, 1), 0) << "the game's fonts";
	const unsigned oldWidth = vxGetGameWidth(), oldHeight = vxGetGameHeight();
	bMultiPlayer = true;
	const struct
	{
		unsigned width, height, textScale;
		bool networked;
		const char *question;
	} cases[] = {
	    {1280, 800, 100, false, "Warning: Are you sure? Any unsaved progress will be lost."},
	    {1920, 1080, 100, false, "Warning: Are you sure? Any unsaved progress will be lost."},
	    {640, 400, 200, false, "Warning: Are you sure? Any unsaved progress will be lost."}, // 1280 x 800 at 200 %
	    {1280, 800, 100, true, "Warning: Are you sure?"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " text at " +
		             std::to_string(c.textScale) + "%");
		vxSetGameSize(c.width, c.height);
		iV_TextShutdown();
		ASSERT_TRUE(iV_TextInit(c.textScale, c.textScale));
		NetPlay.bComms = c.networked;
		NetPlay.isHost = false;
		ASSERT_TRUE(_intAddInGameOptions());
		intProcessInGameOptions(INTINGAMEOP_QUIT);
		WIDGET *box = widgGetFromID(psWScreen, INTINGAMEOP);
		ASSERT_NE(box, nullptr);
		W_LABEL *question = nullptr;
		for (const auto &child : box->children())
			if (auto *label = dynamic_cast<W_LABEL *>(child.get()))
				question = label;
		ASSERT_NE(question, nullptr);
		EXPECT_EQ(question->getString(), c.question);
		const int textWidth = widgTextWidth(question->getString().toStdString(), font_medium);
		EXPECT_GT(textWidth, 100) << "the fonts are loaded";
		EXPECT_LE(textWidth, question->width()) << "the question fits its row";
		EXPECT_GE(question->x(), 0);
		EXPECT_LE(question->x() + question->width(), box->width()) << "the row lies inside the box";
		for (uint32_t id : {INTINGAMEOP_QUIT_CONFIRM, INTINGAMEOP_GO_BACK})
		{
			WIDGET *button = widgGetFromID(psWScreen, id);
			ASSERT_NE(button, nullptr) << id;
			EXPECT_EQ(button->x(), question->x()) << id;
			EXPECT_EQ(button->width(), question->width()) << id;
			EXPECT_GT(button->y(), question->y()) << id << " below the question";
		}
		EXPECT_GE(box->width(), 400);
		EXPECT_GE(box->x(), 0);
		EXPECT_LE(box->x() + box->width(), int(c.width)) << "the box lies inside the window";
		EXPECT_NEAR(box->x() + box->width() / 2, (int(c.width) - 640) / 2 + 120 + 200, 1) << "centred as before";
		EXPECT_EQ(box->height(), 17 * 3 + 20);
		removeInGameOptions(); // the interface's reset, which takes the confirmation with it: the next Quit asks again
	}
	vxSetGameSize(oldWidth, oldHeight);
	iV_TextShutdown();
	NetPlay.bComms = false;
	bMultiPlayer = false;
	PHYSFS_unmount(VX_TEST_DATA_DIR "/base");
	if (ownFileSystem)
		PHYSFS_deinit();
}

// A client whose host has left sees the host-quit popup in place of the game-start overlay.
TEST_F(Interface, TheHostQuitPopupReplacesTheGameStartOverlay)
{
	bMultiPlayer = true;
	NetPlay.bComms = true;
	NetPlay.isHost = false;
	showGameStartOverlayScreen([] {});
	ASSERT_NE(gameStartOverlayRoot(), nullptr);
	intAddInGamePopup();
	EXPECT_TRUE(isInGamePopupUp);
	EXPECT_EQ(intMode, INT_HOST_QUIT);
	EXPECT_NE(widgGetFromID(psWScreen, INTINGAMEOP_POPUP_QUIT), nullptr);
	EXPECT_EQ(gameStartOverlayRoot(), nullptr) << "the game-start overlay is closed under the popup";
	intProcessInGameOptions(INTINGAMEOP_POPUP_QUIT);
	EXPECT_FALSE(isInGamePopupUp);
	if (isGamePaused())
		togglePauseMode();
	NetPlay.bComms = false;
	bMultiPlayer = false;
}

// The structures debug menu lists every structure with its cost; a wall line confirmed from it places one wall per
// tile of the line for every player and marks the game as cheated. Nothing opens while the game is paused.
TEST_F(Interface, TheDebugMenuPlacesALineOfWallsAnnouncedAsCheating)
{
	setGamePaused(true);
	intOpenDebugMenu(1);
	EXPECT_NE(intMode, INT_EDIT) << "nothing while paused";
	setGamePaused(false);
	asStructureStats[0].buildPower = 250;
	intOpenDebugMenu(1);
	EXPECT_EQ(intMode, INT_EDIT);
	EXPECT_EQ(objMode, IOBJ_DEBUG_STRUCTURES);
	for (uint32_t i = 0; i < 3; ++i)
	{
		WIDGET *entry = widgGetFromID(psWScreen, IDINT_STATS_BUTTON_FIRST + i);
		ASSERT_NE(entry, nullptr) << i;
		EXPECT_EQ(entry->getTip(), "S" + std::to_string(i) + "\nCost: " + (i == 0 ? "250" : "0"));
		auto *picture = dynamic_cast<IntStatsButton *>(entry);
		ASSERT_NE(picture, nullptr) << "the entry shows the stats' picture";
		EXPECT_EQ(picture->psStats, &asStructureStats[i]);
		auto *bar = dynamic_cast<W_BARGRAPH *>(widgGetFromID(psWScreen, 16205000 + i));
		ASSERT_NE(bar, nullptr) << "a cost bar in each structure's button";
		EXPECT_EQ(bar->majorSize, i == 0 ? 50 : 0);
	}
	EXPECT_EQ(widgGetFromID(psWScreen, IDINT_STATS_BUTTON_FIRST + 3), nullptr);

	bCheated = false;
	setKeyButtonMapping(IDINT_STATS_BUTTON_FIRST + 1); // the wall
	intRunWidgets();
	EXPECT_TRUE(editPlacementActive);
	EXPECT_EQ(psPositionStats, &asStructureStats[1]);
	ASSERT_TRUE(isPlacementActive());
	mouse(10 * 16, 10 * 16, false);
	updatePlacement();
	lineDrag.pos = {10 * 128 + 64, 10 * 128 + 64};
	lineDrag.status = DRAG_ACTIVE;
	mouse(12 * 16, 10 * 16, false);
	updatePlacement();
	ASSERT_EQ(placementState, BUILD3D_PLACEABLE);
	lineDrag.status = DRAG_RELEASED;
	placementState = BUILD3D_FINISHED;
	intRunWidgets();
	EXPECT_FALSE(editPlacementActive) << "one placement without Shift";
	EXPECT_TRUE(bCheated);
	const NETQUEUE queue = NETgameQueue(0);
	while (NETqueueHasMessage(queue))
	{
		if (NETqueueCurrentMessage(queue).type() == GAME_BUILDFINISHED)
			recvBuildFinished(queue);
		NETpopCurrentMessage(queue);
	}
	std::vector<int32_t> wallTiles;
	for (STRUCTURE *s : apsStructLists[0])
		if (s->pStructureType == &asStructureStats[1] && s->status == STATUS_BUILT)
			wallTiles.push_back(map_coord(s->pos.x) * 100 + map_coord(s->pos.y));
	std::sort(wallTiles.begin(), wallTiles.end());
	EXPECT_EQ(wallTiles, (std::vector<int32_t>{1010, 1110, 1210}));
	bCheated = false;
}

// The multiplayer menu key opens the players panel in a skirmish: the other player's row has its channel, alliance,
// gift and mute buttons, the local player's none; gifts show only while allied; the fifth column reads "Structs" and
// counts an ally's structures; the key closes the panel again and does nothing over the intelligence screen.
TEST_F(Interface, TheMultiplayerMenuListsThePlayersAndShowsGiftsOnlyToAllies)
{
	startLocalSkirmishWithAlliances(2);
	NetPlay.players[1].ai = 0;
	NetPlay.players[1].difficulty = AIDifficulty::MEDIUM;
	place(0, 20, 20, 1);
	const auto visibleTexts = [](WIDGET *root)
	{
		std::vector<std::string> texts;
		std::function<void(WIDGET *)> walk = [&](WIDGET *w)
		{
			if (!w->visible())
				return;
			if (auto *label = dynamic_cast<W_LABEL *>(w))
				texts.push_back(label->getString().toStdString());
			for (const auto &child : w->children())
				walk(child.get());
		};
		walk(root);
		return texts;
	};
	const auto shown = [](uint32_t id)
	{
		WIDGET *w = widgGetFromID(psWScreen, id);
		return w != nullptr && w->visible();
	};

	openMultiMenuAndLetItFill();
	EXPECT_EQ(intMode, INT_MULTIMENU);
	ASSERT_NE(widgGetFromID(psWScreen, 10600), nullptr);
	for (uint32_t id : {10668u + 1, 10613u + 1, 11701u + 1})
		EXPECT_TRUE(shown(id)) << id;
	for (uint32_t id : {10668u, 10613u, 10624u, 10646u, 11701u})
		EXPECT_EQ(widgGetFromID(psWScreen, id), nullptr) << "nothing to press for oneself: " << id;
	for (uint32_t id : {10624u + 1, 10635u + 1, 10646u + 1, 10657u + 1})
		EXPECT_FALSE(shown(id)) << "no gifts to an enemy: " << id;
	std::vector<std::string> texts = visibleTexts(widgGetFromID(psWScreen, 10600));
	EXPECT_NE(std::find(texts.begin(), texts.end(), "Structs"), texts.end());
	EXPECT_EQ(std::find(texts.begin(), texts.end(), "Ping"), texts.end());

	alliances[0][1] = alliances[1][0] = ALLIANCE_FORMED;
	intRunWidgets();
	for (uint32_t id : {10624u + 1, 10635u + 1, 10646u + 1, 10657u + 1})
		EXPECT_TRUE(shown(id)) << "gifts to an ally: " << id;
	texts = visibleTexts(widgGetFromID(psWScreen, 10600));
	EXPECT_NE(std::find(texts.begin(), texts.end(), std::to_string(apsStructLists[1].size())), texts.end())
	    << "an ally's structures are counted";

	// The channel button toggles the chat channel to that player.
	const bool channel = chatChannelOpen[1];
	WIDGET *channelButton = widgGetFromID(psWScreen, 10668 + 1);
	static_cast<W_BUTTON *>(channelButton)->clicked(nullptr, WKEY_PRIMARY);
	static_cast<W_BUTTON *>(channelButton)->released(nullptr, WKEY_PRIMARY);
	EXPECT_NE(chatChannelOpen[1], channel);
	chatChannelOpen[1] = channel;

	kf_addMultiMenu();
	EXPECT_EQ(intMode, INT_NORMAL);
	EXPECT_FALSE(isMultiMenuOpen());
	intMode = INT_INTELLIGENCE;
	kf_addMultiMenu();
	EXPECT_FALSE(isMultiMenuOpen()) << "not over the intelligence screen";
	intMode = INT_NORMAL;
	resetAlliances();
	game.alliance = NO_ALLIANCES;
	bMultiPlayer = false;
}

// A skirmish slot without a computer player (its difficulty switched off) has no row in the players panel, even when
// an AI was once chosen for it.
TEST_F(Interface, TheMultiplayerMenuSkipsSlotsWithoutAComputerPlayer)
{
	startLocalSkirmishWithAlliances(4);
	for (unsigned p = 1; p < 4; ++p)
	{
		NetPlay.players[p].ai = 0;
		NetPlay.players[p].difficulty = AIDifficulty::MEDIUM;
	}
	NetPlay.players[3].difficulty = AIDifficulty::DISABLED;
	openMultiMenuAndLetItFill();
	ASSERT_TRUE(isMultiMenuOpen());
	EXPECT_NE(widgGetFromID(psWScreen, 10668 + 1), nullptr);
	EXPECT_NE(widgGetFromID(psWScreen, 10668 + 2), nullptr);
	EXPECT_EQ(widgGetFromID(psWScreen, 10668 + 3), nullptr) << "no row for a slot without a player";
	kf_addMultiMenu();
	game.alliance = NO_ALLIANCES;
	bMultiPlayer = false;
}

// The players panel lists the players by their start positions, whatever their slots.
TEST_F(Interface, TheMultiplayerMenuListsThePlayersByStartPosition)
{
	startLocalSkirmishWithAlliances(4);
	for (unsigned p = 1; p < 4; ++p)
	{
		NetPlay.players[p].ai = 0;
		NetPlay.players[p].difficulty = AIDifficulty::MEDIUM;
		NetPlay.players[p].position = int32_t(4 - p); // slot 1 starts last, slot 3 first after the host
	}
	NetPlay.players[0].position = 0;
	openMultiMenuAndLetItFill();
	ASSERT_TRUE(isMultiMenuOpen());
	// The grid of the players (the outermost grid around a row's button), laid out at its own size.
	WIDGET *channel = widgGetFromID(psWScreen, 10668 + 1);
	ASSERT_NE(channel, nullptr);
	GridLayout *grid = nullptr;
	for (auto w = channel->parent(); w != nullptr; w = w->parent())
		if (auto *g = dynamic_cast<GridLayout *>(w.get()))
			grid = g;
	ASSERT_NE(grid, nullptr);
	grid->setGeometry(0, 0, grid->idealWidth(), grid->idealHeight());
	grid->getRowOffsets();
	const auto top = [grid](unsigned p)
	{
		int y = 0;
		for (WIDGET *w = widgGetFromID(psWScreen, 10668 + p); w != nullptr && w != grid; w = w->parent().get())
			y += w->y();
		return y;
	};
	EXPECT_GT(top(3), 0) << "below the header";
	EXPECT_LT(top(3), top(2)) << "position 1 above position 2";
	EXPECT_LT(top(2), top(1)) << "position 2 above position 3";
	// Each row's unit picture keeps its fixed column: a row given more width than it asks for (its name shorter than
	// the longest) gives it all to the name, so pictures and names line up from row to row.
	std::vector<MultiMenuDroidView *> pictures;
	std::function<void(WIDGET *)> collect = [&](WIDGET *w)
	{
		if (auto *view = dynamic_cast<MultiMenuDroidView *>(w))
			pictures.push_back(view);
		for (const auto &child : w->children())
			collect(child.get());
	};
	collect(grid);
	ASSERT_EQ(pictures.size(), 4u);
	for (MultiMenuDroidView *view : pictures)
	{
		SCOPED_TRACE(testing::Message() << "player " << view->player);
		auto *nameGrid = dynamic_cast<GridLayout *>(view->parent().get());
		ASSERT_NE(nameGrid, nullptr);
		ASSERT_EQ(nameGrid->children().size(), 2u);
		nameGrid->setGeometry(0, 0, nameGrid->idealWidth() + 40 + 30 * int(view->player), nameGrid->idealHeight());
		nameGrid->getColumnOffsets();
		EXPECT_EQ(view->x(), 0);
		EXPECT_EQ(view->width(), 60);
		EXPECT_EQ(nameGrid->children()[1]->x(), 60) << "the name right of the picture";
	}
	kf_addMultiMenu();
	for (unsigned p = 0; p < 4; ++p)
		NetPlay.players[p].position = int32_t(p);
	game.alliance = NO_ALLIANCES;
	bMultiPlayer = false;
}

// A click on another player's channel button with the right button held lets the host of a networked or cheated
// game put that player's kick to a vote; without the right button, on a client or in an honest local game the click
// only toggles the channel.
TEST_F(Interface, TheHostPutsAPlayersKickToAVoteFromTheChannelButtonWithTheRightButtonHeld)
{
	bMultiPlayer = true;
	game.type = SKIRMISH;
	game.maxPlayers = 3;
	for (uint32_t slot = 0; slot < 3; ++slot)
		NetPlay.players[slot].allocated = true; // three humans: the host's own yes does not decide the vote
	struct Case
	{
		bool host, cheated, rightHeld, vote;
	};
	for (const Case c : {Case{true, true, true, true}, Case{true, true, false, false}, Case{true, false, true, false},
	                     Case{false, true, true, false}})
	{
		SCOPED_TRACE(testing::Message() << "host " << c.host << " cheated " << c.cheated << " right " << c.rightHeld);
		resetAllVotes();
		NetPlay.isHost = c.host;
		NetPlay.bComms = false;
		bCheated = c.cheated;
		openMultiMenuAndLetItFill();
		auto *channel = dynamic_cast<W_BUTTON *>(widgGetFromID(psWScreen, 10668 + 1));
		ASSERT_NE(channel, nullptr);
		const bool open = chatChannelOpen[1];
		if (c.rightHeld)
			mouse(600, 400, true, SDL_BUTTON_RIGHT);
		channel->clicked(nullptr, WKEY_PRIMARY);
		channel->released(nullptr, WKEY_PRIMARY);
		mouse(600, 400, false, SDL_BUTTON_RIGHT);
		newFrame();
		EXPECT_NE(chatChannelOpen[1], open);
		chatChannelOpen[1] = open;
		EXPECT_EQ(openKickVoteTarget(), c.vote ? std::optional<uint32_t>(1) : std::nullopt);
		kf_addMultiMenu();
		ASSERT_FALSE(isMultiMenuOpen());
	}
	resetAllVotes();
	cancelVoteNotifications();
	bCheated = false;
	NetPlay.isHost = false;
	bMultiPlayer = false;
}

TEST_F(Interface, TheCommanderPanelListsCommandersByIdWithTheirFactoriesAndOpensTheOrderForm)
{
	auto commanderAt = [this](int32_t tx)
	{
		DROID *d = build(R"({"type": "DROID_COMMAND", "body": "Light", "propulsion": "Wheels", "brain": "Cmd"})", 0);
		d->pos = {world_coord(tx) + 64, world_coord(4) + 64, 0};
		return d;
	};
	DROID *a = commanderAt(2);
	DROID *b = commanderAt(3);
	if (a->droidType != DROID_COMMAND)
		GTEST_SKIP() << "the test rules have no command turret";
	STRUCTURE *factory = place(0, 8, 8);
	ASSERT_NE(factory->pFunctionality, nullptr);
	ASSERT_NE(factory->pFunctionality->factory.psAssemblyPoint, nullptr);
	// Factory numbers left by earlier tests' factories would push this one past the five a commander can take.
	factory->pFunctionality->factory.psAssemblyPoint->factoryInc = 0;
	const unsigned number = 0;
	b->secondaryOrder |= 1u << (9 + number);
	b->secondaryOrderPending = b->secondaryOrder;
	EXPECT_EQ(commanderAssignedFactory(b), factory);
	EXPECT_EQ(commanderAssignedFactory(a), nullptr);

	setKeyButtonMapping(IDINT_RET_COMMANDERS);
	intRunWidgets();
	EXPECT_EQ(intMode, INT_COMMANDERS);
	EXPECT_EQ(objMode, IOBJ_COMMANDERS);
	auto controller = std::dynamic_pointer_cast<CommanderController>(interfaceController);
	ASSERT_NE(controller, nullptr);
	ASSERT_EQ(controller->objectsSize(), 2u);
	EXPECT_LT(controller->commanders[0]->id, controller->commanders[1]->id) << "listed by id";
	EXPECT_EQ(controller->getObjectStatsAt(b == controller->commanders[0] ? 0 : 1), factory->pStructureType);
	EXPECT_EQ(widgGetFromID(psWScreen, IDINT_STATS_FORM), nullptr) << "no stats form";
	// The upper button's labels name the assigned factories of each kind; an empty one is hidden.
	b->secondaryOrder |= (1u << (9 + 2)) | (1u << (24 + 1));
	std::vector<std::vector<std::string>> shown; // per upper button, the visible labels' texts
	std::function<void(WIDGET &)> walk = [&](WIDGET &widget)
	{
		if (auto *button = dynamic_cast<StatsButton *>(&widget))
		{
			button->updateLayout();
			shown.emplace_back();
			for (const auto &child : button->children())
			{
				if (dynamic_cast<W_LABEL *>(child.get()) && child->visible())
					shown.back().push_back(child->getString().toStdString());
			}
		}
		for (const auto &child : widget.children())
			walk(*child);
	};
	auto *objects = dynamic_cast<ObjectsForm *>(widgGetFromID(psWScreen, IDINT_OBJECT_FORM));
	ASSERT_NE(objects, nullptr);
	objects->updateButtons(); // the buttons are made when the form is first drawn
	walk(*objects);
	using Texts = std::vector<std::string>;
	EXPECT_TRUE(std::count(shown.begin(), shown.end(), Texts{"13", "2"}) == 1 &&
	            std::count(shown.begin(), shown.end(), Texts{}) == 1)
	    << "factories 1 and 3, no cyborg factory, VTOL factory 2";
	// A click or a hover on a label of either button is the button's.
	std::vector<std::pair<WIDGET *, WIDGET *>> labelled; // (button, its shown label)
	std::function<void(WIDGET &)> collect = [&](WIDGET &widget)
	{
		if (dynamic_cast<StatsButton *>(&widget) || dynamic_cast<ObjectButton *>(&widget))
		{
			for (const auto &child : widget.children())
			{
				if (dynamic_cast<W_LABEL *>(child.get()) && child->visible())
					labelled.emplace_back(&widget, child.get());
			}
		}
		for (const auto &child : widget.children())
			collect(*child);
	};
	for (const auto &child : objects->children())
		collect(*child);
	ASSERT_GE(labelled.size(), 4u) << "the group size and stars labels of two commanders at least";
	for (const auto &[button, label] : labelled)
	{
		W_CONTEXT context{0, 0, label->absolutePosX() + label->width() / 2, label->absolutePosY() + label->height() / 2};
		const auto target = psWScreen->psForm->findMouseTargetRecursive(&context, WKEY_PRIMARY, true);
		EXPECT_EQ(target.get(), button) << "label " << label->getString().toStdString();
	}
	b->secondaryOrder &= ~((1u << (9 + 2)) | (1u << (24 + 1)));
	intRunWidgets(); // the deferred task builds the order form
	EXPECT_TRUE(intOrderPanelUp());
	EXPECT_EQ(intMode, INT_COMMANDERS);
	// The order form's buttons are handled in the commanders mode: the factory assignment of b.
	b->selected = true;
	controller->setHighlightedObject(b, false);
	controller->displayOrderForm();
	intRunWidgets();
	const uint32_t assign = 8080 + number;
	ASSERT_NE(widgGetFromID(psWScreen, assign), nullptr);
	EXPECT_NE(widgGetButtonState(psWScreen, assign) & WBUT_CLICKLOCK, 0u) << "b takes units from the factory";
	intResetInterface(true, false);
	EXPECT_FALSE(intOrderPanelUp());
	EXPECT_EQ(CommanderController::highlightedCommander, nullptr);
}
} // namespace

TEST(GroupsBar, CountsMembersAndRepairsPicksTheDesignThatFirstReachedTheBestCountAndPagesGroupZeroLast)
{
	// Units A, B, B, A in group 2 show B; A, B, A, B in group 5 show A; one unit of group 7 is away for repair.
	DROID_TEMPLATE a, b;
	a.asParts[COMP_BODY] = 1;
	b.asParts[COMP_BODY] = 2;
	std::vector<std::unique_ptr<DROID>> units;
	auto unit = [&units](const DROID_TEMPLATE &design, uint8_t group, uint8_t repairGroup)
	{
		units.push_back(std::make_unique<DROID>(uint32_t(900 + units.size()), 0u));
		DROID *d = units.back().get();
		std::copy(std::begin(design.asParts), std::end(design.asParts), d->asBits);
		d->numWeaps = 0;
		d->group = group;
		d->repairGroup = repairGroup;
		d->originalBody = 100;
		apsDroidLists[0].push_back(d);
	};
	for (const DROID_TEMPLATE *design : {&a, &b, &b, &a})
		unit(*design, 2, 255);
	for (const DROID_TEMPLATE *design : {&a, &b, &a, &b})
		unit(*design, 5, 255);
	unit(a, 255, 7);
	selectedPlayer = 0;
	GroupsUIController controller;
	controller.updateData();
	EXPECT_EQ(controller.groups[2].numberInGroup, 4u);
	EXPECT_EQ(controller.groups[2].totalBodyPoints, 400u);
	EXPECT_EQ(controller.groups[2].displayTemplate.asParts[COMP_BODY], 2);
	EXPECT_EQ(controller.groups[5].displayTemplate.asParts[COMP_BODY], 1);
	EXPECT_EQ(controller.groups[7].numberInGroup, 0u);
	EXPECT_EQ(controller.groups[7].numberInRepair, 1u);
	// A group that loses its units keeps its picture.
	apsDroidLists[0].clear();
	controller.updateData();
	EXPECT_EQ(controller.groups[2].numberInGroup, 0u);
	EXPECT_EQ(controller.groups[2].displayTemplate.asParts[COMP_BODY], 2);

	widgStartup();
	auto bar = GroupsForum::make();
	bar->initialize();
	bar->groupsList->setGeometry({6, 6, 130, 115}); // two cells to a page
	bar->updateSelectedGroup(0);
	EXPECT_EQ(bar->groupsList->currentPage(), 4u) << "group 0's button is the tenth";
	bar->updateSelectedGroup(3);
	EXPECT_EQ(bar->groupsList->currentPage(), 1u);
	bar->addGroupDamageForCurrentTick(4, 0, true);
	EXPECT_EQ(bar->groupsUIController->groups[4].damageThisTick, 1u) << "a lost unit always counts as damage";
	EXPECT_EQ(bar->groupsUIController->groups[4].unitsLostThisTick, 1u);
	bar.reset();
	widgShutdown();
}

namespace
{
// Every console line while it lives.
class ConsoleLines
{
public:
	ConsoleLines() : listener(std::make_shared<std::function<void(const ConsoleMessage &)>>(
	                     [this](const ConsoleMessage &m) { lines.push_back(m.text); }))
	{
		addConsoleMessageListener(listener);
	}
	~ConsoleLines() { removeConsoleMessageListener(listener); }
	bool any(const std::string &fragment) const
	{
		return std::any_of(lines.begin(), lines.end(),
		                   [&fragment](const std::string &l) { return l.find(fragment) != std::string::npos; });
	}
	std::vector<std::string> lines;

private:
	ConsoleMessageListener listener;
};

TEST_F(Interface, AClickOnAUnitFiringForASensorChoosesTheSensorAndAPlainClickTellsExperienceAndKills)
{
	DROID *sensor = build(R"({"type": "SENSOR", "body": "Light", "propulsion": "Wheels", "sensor": "Mast"})", 0);
	DROID *gun = build(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})", 0);
	sensor->pos = {world_coord(3) + 64, world_coord(3) + 64, 0};
	gun->pos = {world_coord(9) + 64, world_coord(9) + 64, 0};
	drawnAt(sensor, 100, 100);
	drawnAt(gun, 300, 300);
	gun->order.type = DORDER_FIRESUPPORT;
	gun->order.psObj = sensor;

	click(300, 300);
	EXPECT_TRUE(sensor->selected) << "the click goes to the sensor the unit fires for";
	EXPECT_FALSE(gun->selected);
	key(SDL_SCANCODE_LSHIFT, true);
	click(300, 300);
	EXPECT_TRUE(gun->selected) << "with Shift the unit itself joins";
	key(SDL_SCANCODE_LSHIFT, false);

	gun->order.type = DORDER_NONE;
	gun->order.psObj = nullptr;
	gun->experience = 3 * 65536 + 32768;
	gun->kills = 2;
	click(500, 50, SDL_BUTTON_RIGHT); // clears the selection
	const ConsoleLines console;
	click(300, 300);
	EXPECT_TRUE(gun->selected);
	const std::string expected = std::string(gun->name) + " - Hitpoints " + std::to_string(gun->body) + "/" +
	                             std::to_string(gun->originalBody) + " - Experience 3.5, ";
	ASSERT_TRUE(console.any(expected)) << (console.lines.empty() ? "no line" : console.lines.back());
	EXPECT_TRUE(console.any(", Kills 2"));
}

TEST_F(Interface, AClickOnASensorGivesItTheSelectedIndirectUnitsOrSelectsItWhenNoneCanFireForIt)
{
	DROID *sensor = build(R"({"type": "SENSOR", "body": "Light", "propulsion": "Wheels", "sensor": "Mast"})", 0);
	DROID *gun = build(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})", 0);
	sensor->pos = {world_coord(3) + 64, world_coord(3) + 64, 0};
	gun->pos = {world_coord(9) + 64, world_coord(9) + 64, 0};
	drawnAt(sensor, 100, 100);
	drawnAt(gun, 300, 300);
	const MOVEMENT_MODEL model = asWeaponStats[gun->asWeaps[0].nStat].movementModel;
	asWeaponStats[gun->asWeaps[0].nStat].movementModel = MM_INDIRECT;

	gun->selected = true;
	click(100, 100);
	deliver();
	EXPECT_EQ(gun->order.type, DORDER_FIRESUPPORT);
	EXPECT_EQ(gun->order.psObj, sensor);
	EXPECT_FALSE(gun->selected) << "the selection is handed to the sensor";
	EXPECT_FALSE(sensor->selected);
	EXPECT_EQ(objectIndicator.psObj, sensor) << "the sensor is flashed";

	// Nothing selected can fire for it: the click selects the sensor.
	asWeaponStats[gun->asWeaps[0].nStat].movementModel = model;
	click(100, 100);
	EXPECT_TRUE(sensor->selected);
}

TEST_F(Interface, TheCursorShowsForceFireWithAltAfterCtrlAndTheDefaultArrowWhilePaused)
{
	DROID *gun = unitAt(3, 3, 0, true);
	DROID *other = unitAt(9, 9, 0, true);
	drawnAt(other, 300, 300);
	gun->selected = true;
	key(SDL_SCANCODE_LCTRL, true);
	key(SDL_SCANCODE_LALT, true);
	mouse(300, 300, false);
	processMouseClickInput();
	EXPECT_EQ(cursorWanted(), CURSOR_ATTACK) << "Alt held over an own unit wins over Ctrl";
	key(SDL_SCANCODE_LALT, false);
	newFrame();
	processMouseClickInput();
	EXPECT_EQ(cursorWanted(), CURSOR_SELECT);
	key(SDL_SCANCODE_LCTRL, false);
	newFrame();

	gun->selected = false;
	setGamePaused(true);
	mouse(500, 50, false);
	processMouseClickInput();
	setGamePaused(false);
	EXPECT_EQ(cursorWanted(), CURSOR_DEFAULT) << "nothing selected over open ground while paused";
}

TEST_F(Interface, AGroupKeyPressedTwiceCentresTheCameraOnTheGroupAndHitsOnTheGroupLightItsButton)
{
	DROID *a = truckAt(5, 5);
	DROID *b = truckAt(20, 12);
	playerCamera.p = {world_coord(1), 0, world_coord(1)};
	const ConsoleLines console;
	a->selected = b->selected = true;
	assignObjectToGroup(0, 3, true);
	EXPECT_TRUE(console.any("2 units assigned to Group 3"));
	a->selected = b->selected = false;

	kf_SelectGrouping(3);
	EXPECT_TRUE(a->selected && b->selected);
	EXPECT_EQ(playerCamera.p.x, world_coord(1)) << "the first press only selects";
	EXPECT_TRUE(console.any("Group 3 selected - 2 Units"));
	kf_SelectGrouping(3);
	const DROID *last = nullptr;
	for (const DROID *d : apsDroidLists[0])
		last = d->group == 3 ? d : last;
	EXPECT_EQ(playerCamera.p.x, world_coord(map_coord(last->pos.x))) << "the second press centres on the group";
	EXPECT_EQ(playerCamera.p.z, world_coord(map_coord(last->pos.y)));
	EXPECT_TRUE(console.any("Centered on Group 3 - 2 Units"));

	// The groups bar hears of the damage its units take in this tick, and of a loss.
	intShowGroupSelectionMenu();
	auto *bar = dynamic_cast<GroupsForum *>(widgGetFromID(psWScreen, IDINT_GROUPS_FORM));
	ASSERT_NE(bar, nullptr);
	GroupInfo &group = bar->groupsUIController->groups[3];
	intDoScreenRefresh();
	ASSERT_EQ(group.numberInGroup, 2u);
	group.damageThisTick = group.unitsLostThisTick = 0;
	ASSERT_GT(droidDamage(a, nullptr, 10, WC_KINETIC, WSC_MGUN, gameTime, false, 0, false), 0);
	EXPECT_GT(group.damageThisTick, 0u);
	EXPECT_EQ(group.unitsLostThisTick, 0u);
	ASSERT_LT(droidDamage(b, nullptr, 100000, WC_KINETIC, WSC_MGUN, gameTime, false, 0, false), 0);
	EXPECT_EQ(group.unitsLostThisTick, 1u);
	intDoScreenRefresh();
	EXPECT_EQ(group.numberInGroup, 1u) << "the bar counts the group again when one of its units is gone";
}
} // namespace

// A building under the pointer counts only when everything is revealed or its tile is in the player's sight now:
// one seen long ago and out of sight is open ground to a click.
TEST_F(Interface, ABuildingUnderThePointerCountsWhenItsTileIsInSightOrAllIsRevealed)
{
	STRUCTURE *lab = place(2, 10, 10, 1);
	ASSERT_NE(lab, nullptr);
	std::fill(std::begin(lab->visible), std::end(lab->visible), UINT8_MAX); // seen before by everybody
	TERRAIN_TILE *tile = mapTile(10, 10);
	ASSERT_EQ(tile->psObject, lab);
	const bool wasRevealed = revealAllEnabled();
	const struct
	{
		uint16_t sensorBits;
		bool revealed;
		bool found;
	} cases[] = {{0, false, false}, {1u << 0, false, true}, {1u << 1, false, false}, {0, true, true}};
	SyntheticInput::move(168, 168); // world (1344, 1344): tile (10, 10)
	newFrame();
	for (const auto &c : cases)
	{
		tile->sensorBits = c.sensorBits;
		setRevealStatus(c.revealed);
		EXPECT_EQ(objectUnderMouse(), c.found ? lab : nullptr)
		    << "sensor bits " << c.sensorBits << ", revealed " << c.revealed;
	}
	tile->sensorBits = 0;
	setRevealStatus(wasRevealed);
}
