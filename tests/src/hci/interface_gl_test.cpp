// The in-game interface in a real window (Mesa under Xvfb): the bundled skirmish map started in-process, each
// frame run as the game loop runs it (interface, world mouse, world view, interface drawing), synthetic mouse
// events handed to the input state, frames read back from the screen.
#include "tests/framework/log_capture.h"
#include "tests/src/hci/skirmish_window.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/sdl/displayscale.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sdl/gfx_glue.h"
#include "lib/sdl/inputstate.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/sound/audio.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/data/init.h"
#include "src/data/levelload.h"
#include "src/data/levels.h"
#include "src/data/searchpath.h"
#include "src/droid/orderdef.h"
#include "src/hci/build.h"
#include "src/hci/buildplacement.h"
#include "src/hci/design.h"
#include "src/hci/controlgroups.h"
#include "src/hci/designwidgets.h"
#include "src/hci/hci.h"
#include "src/hci/hcisettings.h"
#include "src/hci/ingameop.h"
#include "src/hci/intelscreen.h"
#include "src/hci/interfaceflags.h"
#include "src/hci/multimenu.h"
#include "src/hci/optionsbutton.h"
#include "src/hci/radar.h"
#include "src/hci/replaycontrols.h"
#include "src/hci/research.h"
#include "src/hci/reticule.h"
#include "src/hci/viewzoom.h"
#include "src/hci/worldmouse.h"
#include "src/input/keybind.h"
#include "src/main/clparse.h"
#include "src/main/loop.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/mission/message.h"
#include "src/mission/mission.h"
#include "src/mission/scores.h"
#include "src/mission/viewdata.h"
#include "src/multiplay/droidinfo.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/missionlists.h"
#include "src/objects/objmem.h"
#include "src/objects/viewnotify.h"
#include "src/scene/camera.h"
#include "src/scene/display3d.h"
#include "src/scene/overlays.h"
#include "src/scene/screenpos.h"
#include "src/scene/vexcam.h"
#include "src/screens/ingameoptions.h"
#include "src/screens/loadsavedialog.h"
#include "src/screens/missionresult.h"
#include "src/screens/missionresult_local.h"
#include "src/screens/netpregamescreen/netpregamescreen.h"
#include "src/stats/availability.h"
#include "src/stats/power.h"
#include "src/stats/propulsiontypes.h"
#include "src/stats/research.h"
#include "src/stats/researchcontrol.h"
#include "src/stats/template.h"
#include "src/stats/templatename.h"
#include "src/structure/structuredef.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <physfs.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace gfx_api;

namespace
{
class InterfaceGL : public SkirmishWindow
{
protected:
	std::vector<const VIEW_DATA *> localViews;

	static void SetUpTestSuite() { startSkirmish("vexmoor interface test", "vxhci", false); }
	static void TearDownTestSuite() { stopSkirmish(); }

	void SetUp() override
	{
		SkirmishWindow::SetUp();
		if (IsSkipped())
			return; // no window, no level: nothing here to see all of, and no level release to take it back
		godMode = true;
		// The interface and its reticule as the rules script sets them up when a game starts; the suite loads the
		// level without starting the game, and a button without a picture is drawn disabled.
		intShowInterfaceCall();
		static const char *const pictures[NUMRETBUTS] = {"close",  "manufacture",  "research",  "build",
		                                                 "design", "intelligence", "commanders"};
		for (int i = 0; i < NUMRETBUTS; ++i)
			setReticuleStats(i, "", std::string("image_") + pictures[i] + "_up.png",
			                 std::string("image_") + pictures[i] + "_down.png", nullptr);
	}

	void TearDown() override
	{
		// A message a test gave its own view data would outlive that data when an assertion ends the test early:
		// the next frame's radar reads its blip from the gone data. A view still open on one closes first, and its
		// widgets go in a frame, before the message they show.
		if (!localViews.empty() && intelligenceScreen() != nullptr)
		{
			intResetInterface(false, false);
			frame();
		}
		for (auto &messages : apsMessages)
		{
			const auto left = messages;
			for (MESSAGE *message : left)
				if (std::find(localViews.begin(), localViews.end(), message->pViewData) != localViews.end())
				{
					if (psCurrentMsg == message)
						psCurrentMsg = nullptr;
					removeMessage(message, unsigned(&messages - apsMessages));
				}
		}
		localViews.clear();
		SkirmishWindow::TearDown();
	}

	// A message of the player's that shows view data of the test's own; the tear-down removes it if the test
	// ends before it goes.
	MESSAGE *addLocalMessage(MESSAGE_TYPE type, bool proximity, unsigned player, VIEW_DATA &view)
	{
		MESSAGE *message = addMessage(type, proximity, player);
		if (message != nullptr)
		{
			localViews.push_back(&view);
			message->pViewData = &view;
		}
		return message;
	}

	static void lookAt(int tileX, int tileY)
	{
		playerCamera.p = {tileX * 128, 0, tileY * 128};
		playerCamera.r = {58254 - 65536, 0, 0};
		cameraTile = {tileX, tileY};
		playerCamera.p.y = cameraTargetHeight(tileX, tileY);
		setViewDistance(1500.f);
	}

	// One frame as the game loop's drawing part runs it, read back (rows from the bottom, RGB).
	static std::unique_ptr<iV_Image> frame(const char *name = nullptr)
	{
		realTime += 100;
		testRealTime += 1000;
		context &ctx = context::get();
		ctx.beginRenderPass();
		screenDumpFrameBegin();
		intDoScreenRefresh();
		const INT_RETVAL result = intRunWidgets();
		updatePlacement();
		processWorldInput();
		if (result == INT_NONE)
			processMouseClickInput();
		// A screen dump held stands for the world; the frame being captured shows the world alone.
		if (screenHasScreenDump())
			screenDrawScreenDump();
		else
			draw3DScene();
		if (!screenDumpFrame())
			intDisplayWidgets();
		std::unique_ptr<iV_Image> shot;
		EXPECT_TRUE(ctx.getScreenshot([&](std::unique_ptr<iV_Image> image) { shot = std::move(image); }));
		screenDoDumpToDiskIfRequired();
		ctx.endRenderPass();
		inputNewFrame();
		keepFrame("VX_HCI_SHOTS", name, shot.get()); // set it to a folder to look at the frames
		return shot;
	}

	// Press in one frame, release in the next.
	static void click(int x, int y, const char *name = nullptr)
	{
		button(x, y, true);
		frame();
		button(x, y, false);
		frame(name);
	}
	// Orders given in queued mode come back through the local game queue.
	static void deliverOrders()
	{
		flushQueuedDroidInfo();
		const NETQUEUE queue = NETgameQueue(0);
		while (NETqueueHasMessage(queue))
		{
			recvDroidInfo(queue);
			NETpopCurrentMessage(queue);
		}
	}

	static DROID *firstTruck(unsigned player)
	{
		for (DROID *d : apsDroidLists[player])
			if (d->isConstructionDroid())
				return d;
		return nullptr;
	}

	// Player 0's research facility with the root topics the rules script enables at the game start, in view with
	// the interface up; null when the map gives none.
	static STRUCTURE *researchFacilityInView()
	{
		STRUCTURE *facility = nullptr;
		for (STRUCTURE *s : apsStructLists[0])
			if (s->pStructureType && s->pStructureType->type == REF_RESEARCH && s->status == STATUS_BUILT)
				facility = s;
		if (facility == nullptr)
			return nullptr;
		for (RESEARCH &topic : asResearch)
			if (topic.requiredResearch.empty())
				enableResearch(&topic, 0);
		intShowInterfaceCall();
		lookAt(map_coord(facility->pos.x), map_coord(facility->pos.y));
		return facility;
	}
};

TEST_F(InterfaceGL, ClickTheTruckOpenTheBuildPanelByTheReticuleAndPlaceAStructure)
{
	DROID *truck = firstTruck(0);
	ASSERT_NE(truck, nullptr);
	for (DROID *d : apsDroidLists[0])
		d->selected = false;
	lookAt(map_coord(truck->pos.x), map_coord(truck->pos.y));
	intShowInterfaceCall();
	ASSERT_TRUE(reticuleUp);
	// The structures the rules script makes available at the game start.
	ASSERT_NE(structureAvailability[0], nullptr);
	for (size_t i = 0; i < structureAvailabilityCount; ++i)
		structureAvailability[0][i] = ITEM_AVAILABLE;
	frame("hci-start.png");
	frame();
	ASSERT_GT(truck->sDisplay.screenR, 0) << "the truck was drawn";
	const int tx = truck->sDisplay.screenX, ty = truck->sDisplay.screenY;
	ASSERT_TRUE(tx > 0 && tx < W && ty > 0 && ty < H) << tx << "," << ty;

	// A click at the truck's projected position selects it (the groups bar would take a click over it).
	intHideGroupsBar();
	click(tx, ty, "hci-selected.png");
	EXPECT_TRUE(truck->selected);

	// The reticule's build button (form at x 6, y H - 136; button at 81, 69, about 25 x 25).
	ASSERT_TRUE(intIsReticuleButtonEnabled(IDINT_RET_BUILD));
	click(6 + 81 + 12, H - 136 + 69 + 12, "hci-build-panel.png");
	EXPECT_EQ(intMode, INT_STATS);
	EXPECT_EQ(objMode, IOBJ_BUILD);
	ASSERT_NE(widgGetFromID(psWScreen, IDINT_STATS_FORM), nullptr);
	ASSERT_NE(widgGetFromID(psWScreen, IDINT_OBJECT_FORM), nullptr);
	auto controller = std::dynamic_pointer_cast<BuildController>(interfaceController);
	ASSERT_NE(controller, nullptr);
	ASSERT_GT(controller->statsSize(), 0u);

	// The option of the first structure that is not the demolish entry: two columns of 60 x 46 cells under the
	// form's top edge (form at 6, H - 460; list at 5, 18, its cells under the 15-pixel row of page tabs; spacing 2).
	size_t option = 0;
	while (option < controller->statsSize() &&
	       static_cast<STRUCTURE_STATS *>(controller->getStatsAt(option))->type == REF_DEMOLISH)
		++option;
	ASSERT_LT(option, 12u) << "on the first page";
	auto *chosen = static_cast<STRUCTURE_STATS *>(controller->getStatsAt(option));
	const int ox = 6 + 5 + int(option % 2) * 62 + 30, oy = H - 460 + 18 + 15 + int(option / 2) * 48 + 23;
	// A favourite carries the star in its top-right corner while every structure is offered.
	chosen->isFavorite = true;
	auto starShot = frame("hci-favourite.png");
	chosen->isFavorite = false;
	ASSERT_NE(starShot, nullptr);
	const glm::ivec3 starCentre = pixel(*starShot, ox - 30 + 44 + 8, oy - 23 + 3 + 8);
	EXPECT_GT(starCentre.x + starCentre.y + starCentre.z, 600)
	    << starCentre.x << "," << starCentre.y << "," << starCentre.z;
	EXPECT_NE(pixel(*frame(), ox - 30 + 44 + 8, oy - 23 + 3 + 8), starCentre) << "no star once it is no favourite";
	// Each option shows its structure's model, which turns while the pointer rests on the button.
	deltaRealTime = 100;
	move(ox, oy);
	frame();
	const auto turning = frame("hci-model-turning.png");
	for (int i = 0; i < 3; ++i)
		frame();
	const auto turned = frame("hci-model-turned.png");
	deltaRealTime = 0;
	ASSERT_NE(turning, nullptr);
	ASSERT_NE(turned, nullptr);
	EXPECT_GT(changedPixels(*turning, *turned, ox - 28, oy - 21, ox + 28, oy + 21, 30), 40) << "the model turns";
	click(ox, oy, "hci-option.png");
	EXPECT_EQ(objMode, IOBJ_BUILD_SITE);
	EXPECT_EQ(intMode, INT_OBJECT);
	EXPECT_TRUE(isPlacementActive());
	EXPECT_FALSE(intPanelFormUp(IDINT_STATS_FORM)) << "the stats form closes for the placement";

	// Look for a spot where the blueprint fits, then confirm it with a click there.
	int px = -1, py = -1;
	for (int y = H / 3; y < H - 150 && px < 0; y += 20)
		for (int x = 180; x < W - 20 && px < 0; x += 20)
		{
			move(x, y);
			updatePlacement();
			if (placementState == BUILD3D_PLACEABLE)
			{
				px = x;
				py = y;
			}
		}
	ASSERT_GE(px, 0) << "no free site in view";
	frame("hci-blueprint.png");
	click(px, py);
	EXPECT_EQ(placementState, BUILD3D_FINISHED);
	frame("hci-placed.png"); // the next frame's interface run gives the order
	deliverOrders();
	// A structure that may stand in lines is ordered as a line of one.
	EXPECT_TRUE(truck->order.type == DORDER_BUILD || truck->order.type == DORDER_LINEBUILD) << truck->order.type;
	EXPECT_EQ(truck->order.psStats, chosen);
	EXPECT_EQ(intMode, INT_NORMAL);
}

TEST_F(InterfaceGL, TheResearchButtonOpensTheFacilitiesAndATopicClickStartsIt)
{
	if (researchFacilityInView() == nullptr)
		GTEST_SKIP() << "the map gives player 0 no research facility";
	click(6 + 81 + 12, H - 136 + 33 + 12, "hci-research-panel.png");
	ASSERT_EQ(objMode, IOBJ_RESEARCH);
	auto controller = std::dynamic_pointer_cast<ResearchController>(interfaceController);
	ASSERT_NE(controller, nullptr);
	ASSERT_GT(controller->statsSize(), 0u);
	auto *topic = static_cast<RESEARCH *>(controller->getStatsAt(0));
	click(6 + 5 + 30, H - 460 + 18 + 15 + 23, "hci-research-started.png");
	frame();
	STRUCTURE *highlighted = ResearchController::highlightedFacility;
	ASSERT_NE(highlighted, nullptr);
	EXPECT_EQ(highlighted->pFunctionality->researchFacility.pendingSubject, topic);
	EXPECT_FALSE(intPanelFormUp(IDINT_STATS_FORM)) << "choosing a topic closes the stats form";
	intResetInterface(true, false);
}
// Zoomed out and looking far, the ground at the top of the view lies beyond the tiles drawn around the camera; a
// click there means that ground. Where both can tell, the line of sight and the drawn tiles agree on the spot.
TEST_F(InterfaceGL, TheGroundUnderThePointerIsFoundBeyondTheDrawnTiles)
{
	if (mapHeight < 48)
		GTEST_SKIP() << "the map is too small to look beyond the drawn tiles";
	lookAt(mapWidth / 2, mapHeight - 4);
	playerCamera.r.x = 65536 - 20 * 65536 / 360; // 20 degrees down
	setViewDistance(5000.f);
	frame();
	frame();
	const int32_t camX = playerCamera.p.x, camY = playerCamera.p.z;

	// Over the drawn tiles both ways give the same place, within a tile.
	const Vector2i nearPoint{W / 2, H * 3 / 4};
	Vector2i byTiles{0, 0}, bySight{0, 0};
	int32_t tileX = -1, tileY = -1;
	findTileUnderScreenPoint(nearPoint, byTiles, tileX, tileY);
	ASSERT_GE(tileX, 0) << "the lower middle of the view is drawn ground";
	ASSERT_TRUE(groundUnderScreenPoint(nearPoint, bySight));
	EXPECT_LE(std::abs(byTiles.x - bySight.x), 128);
	EXPECT_LE(std::abs(byTiles.y - bySight.y), 128);

	// Beyond them only the line of sight finds the ground: ahead of the camera, further than the drawn tiles.
	int farY = -1;
	for (int y = 40; y < H / 2 && farY < 0; y += 10)
	{
		Vector2i world{0, 0};
		int32_t tx = -1, ty = -1;
		findTileUnderScreenPoint({W / 2, y}, world, tx, ty);
		Vector2i ground{0, 0};
		if (tx < 0 && groundUnderScreenPoint({W / 2, y}, ground))
			farY = y;
	}
	ASSERT_GE(farY, 0) << "no ground beyond the drawn tiles in view";
	move(W / 2, farY);
	const Vector2i pointed = mouseWorldPosition();
	EXPECT_NE(pointed, (Vector2i{0, 0})) << "not the map's corner";
	EXPECT_LE(std::abs(pointed.x - camX), 4 * 128) << "straight ahead";
	EXPECT_LT(pointed.y, camY - 30 * 128) << "beyond the drawn tiles";
	setViewDistance(1500.f);
}

// Research that ends elsewhere while the player picks a topic changes the topics on offer: the list under the
// pointer shows the change at the next refresh, and a click on a shown topic starts it and closes the list.
TEST_F(InterfaceGL, TheTopicListUnderThePointerFollowsTheResearchAtOnce)
{
	if (researchFacilityInView() == nullptr)
		GTEST_SKIP() << "the map gives player 0 no research facility";
	click(6 + 81 + 12, H - 136 + 33 + 12);
	auto controller = std::dynamic_pointer_cast<ResearchController>(interfaceController);
	ASSERT_NE(controller, nullptr);
	ASSERT_TRUE(intPanelFormUp(IDINT_STATS_FORM));
	const std::vector<RESEARCH *> shown = controller->stats;
	ASSERT_FALSE(shown.empty());
	// A topic that was not offered becomes possible, as when the research it needs ends in another facility.
	RESEARCH *opened = nullptr;
	for (RESEARCH &topic : asResearch)
		if (std::find(shown.begin(), shown.end(), &topic) == shown.end() && !topic.requiredResearch.empty())
		{
			opened = &topic;
			break;
		}
	ASSERT_NE(opened, nullptr);
	move(6 + 5 + 30, H - 460 + 18 + 15 + 23);
	frame();
	enableResearch(opened, 0);
	intRefreshRequest();
	frame();
	frame();
	EXPECT_NE(std::find(controller->stats.begin(), controller->stats.end(), opened), controller->stats.end())
	    << "the list under the pointer shows the new topic";

	// A shown topic that is finished meanwhile leaves the list, the pointer still over it.
	RESEARCH *finished = shown.back();
	const uint8_t statusBefore = playerResearchLists[0][finished->index].ResearchStatus;
	playerResearchLists[0][finished->index].ResearchStatus |= RESEARCHED;
	intRefreshRequest();
	frame();
	EXPECT_EQ(std::find(controller->stats.begin(), controller->stats.end(), finished), controller->stats.end())
	    << "a finished topic leaves the list";
	playerResearchLists[0][finished->index].ResearchStatus = statusBefore;

	// The click under the pointer starts the topic its button shows and closes the list.
	frame();
	click(6 + 5 + 30, H - 460 + 18 + 15 + 23);
	frame();
	EXPECT_FALSE(intPanelFormUp(IDINT_STATS_FORM)) << "choosing a topic closes the list";
	intResetInterface(true, false);
	playerResearchLists[0][opened->index].possible = 0;
}

// The centre of cell i of a design list's first page (two columns of 60 x 46 with 2 pixels between).
glm::ivec2 designCell(int listLeft, int listTop, size_t i)
{
	return {listLeft + int(i % 2) * 62 + 30, listTop + int(i / 2) * 48 + 23};
}

TEST_F(InterfaceGL, TheDesignButtonOpensTheDesignScreenWhereANewDesignIsComposedAndStored)
{
	intShowInterfaceCall();
	ASSERT_TRUE(reticuleUp);
	makeEverythingAvailable();
	const size_t storedBefore = localTemplates.size();
	click(6 + 47 + 12, H - 136 + 87 + 12, "hci-design-open.png");
	ASSERT_EQ(intMode, INT_DESIGN);
	ASSERT_NE(widgGetFromID(psWScreen, IDDES_TEMPLFORM), nullptr);
	EXPECT_FALSE(widgGetFromID(psWScreen, IDDES_FORM)->visible());

	// The new-design entry is the first cell of the template list (form at 6, 69; list at 5, 18 in it).
	const glm::ivec2 fresh = designCell(6 + 5, 69 + 18, 0);
	click(fresh.x, fresh.y, "hci-design-new.png");
	ASSERT_EQ(selectedTemplateButtonId, uint32_t(IDDES_TEMPLSTART));
	ASSERT_EQ(designComponentMode, IDES_BODY);
	// The component list: form at 469, 69; list at 5, 40 in it.
	const int listLeft = 469 + 5, listTop = 69 + 40;
	ASSERT_FALSE(designComponentList.empty());
	const glm::ivec2 body = designCell(listLeft, listTop, 0);
	click(body.x, body.y, "hci-design-body.png");
	EXPECT_NE(currentDesign.asParts[COMP_BODY], 0);
	ASSERT_EQ(designComponentMode, IDES_PROPULSION) << "an incomplete design leads on to the propulsions";
	size_t ground = designComponentList.size();
	for (size_t i = 0; i < designComponentList.size() && i < 8; ++i)
		if (!propulsionTravelsByAir(*static_cast<PROPULSION_STATS *>(designComponentList[i])))
		{
			ground = i;
			break;
		}
	ASSERT_LT(ground, designComponentList.size()) << "no ground propulsion on the list's first page";
	const glm::ivec2 propulsion = designCell(listLeft, listTop, ground);
	click(propulsion.x, propulsion.y, "hci-design-propulsion.png");
	ASSERT_EQ(designComponentMode, IDES_TURRET);
	ASSERT_FALSE(designComponentList.empty());
	const glm::ivec2 weapon = designCell(listLeft, listTop, 0);
	click(weapon.x, weapon.y);
	frame();
	auto shot = frame("hci-design-stored.png");
	ASSERT_EQ(localTemplates.size(), storedBefore + 1) << "the valid design is stored";
	EXPECT_EQ(localTemplates.back().name, currentDesign.name);
	EXPECT_EQ(currentDesign.name, GetDefaultTemplateName(&currentDesign)) << "a new design is named by its parts";
	EXPECT_NE(findTemplateByMultiPlayerId(localTemplates.back().multiPlayerID), nullptr);
	ASSERT_NE(shot, nullptr);
	// The design form's frame stands where its layout puts it: (147, 69) and the name box in it, whose text is
	// drawn in palette colour 60.
	EXPECT_NE(pixel(*shot, 147 + 150, 69 + 230), pixel(*shot, 147 + 150, 69 + 230 + 200));
	int namePixels = 0;
	for (int y = 69 + 6; y < 69 + 20; ++y)
		for (int x = 147 + 10; x < 147 + 300; ++x)
		{
			const glm::ivec3 p = pixel(*shot, x, y);
			namePixels += std::abs(p.x - pal_Colours[60].r) + std::abs(p.y - pal_Colours[60].g) +
			                  std::abs(p.z - pal_Colours[60].b) <
			              90;
		}
	EXPECT_GT(namePixels, 20) << "the name box shows the design's name";

	// The name box's frame lights up under the pointer and goes back when it leaves.
	move(147 + 150, 69 + 13);
	frame();
	auto hovered = frame("hci-design-name-hover.png");
	move(147 + 150, 69 + 230 + 200);
	frame();
	auto away = frame("hci-design-name-away.png");
	ASSERT_NE(hovered, nullptr);
	ASSERT_NE(away, nullptr);
	EXPECT_GT(changedPixels(*hovered, *away, 147 + 8, 69 + 6, 147 + 8 + 299, 69 + 6 + 14, 30), 30)
	    << "the hovered name box is drawn in its highlighted frame";

	SDL_KeyboardEvent e{};
	e.type = SDL_EVENT_KEY_DOWN;
	e.scancode = SDL_SCANCODE_ESCAPE;
	e.key = SDLK_ESCAPE;
	e.down = true;
	inputHandleKeyEvent(e);
	frame("hci-design-closed.png");
	EXPECT_EQ(intMode, INT_NORMAL) << "Escape leaves the design screen";
	EXPECT_EQ(widgGetFromID(psWScreen, IDDES_FORM), nullptr);
	e.type = SDL_EVENT_KEY_UP;
	e.down = false;
	inputHandleKeyEvent(e);
	frame();
}

// The options button sits in the top-right corner, as see-through as its setting says until the pointer is over it,
// hidden at 0, and a click on it opens the in-game menu.
TEST_F(InterfaceGL, TheOptionsButtonFollowsItsOpacitySettingAndOpensTheMenu)
{
	intShowInterfaceCall();
	lookAt(8, 8);
	move(W / 2, H / 2);
	WIDGET *optionsButton = widgGetFromID(psWScreen, IDINT_OPTIONS_BUTTON);
	ASSERT_NE(optionsButton, nullptr) << "the reticule makes the options button";
	EXPECT_FALSE(intAddInGameOptionsButton()) << "made once per interface";
	EXPECT_EQ(optionsButton->width(), 25);
	EXPECT_EQ(optionsButton->x(), W - 25 - 16);
	EXPECT_EQ(optionsButton->y(), 18);
	// A point of the button's plain face, right of its three bars.
	const int fx = optionsButton->x() + 12 + 7, fy = optionsButton->y() + 12;
	struct Case
	{
		uint8_t visibility;
		const char *shot;
		glm::ivec3 seen{};
	};
	Case cases[] = {{0, "hci-options-0.png"}, {100, "hci-options-100.png"}, {50, "hci-options-50.png"}};
	for (Case &c : cases)
	{
		vex_setOptionsButtonVisibility(c.visibility);
		intAddInGameOptionsButton();
		EXPECT_EQ(optionsButton->visible(), c.visibility != 0) << int(c.visibility);
		auto shot = frame(c.shot);
		ASSERT_NE(shot, nullptr);
		c.seen = pixel(*shot, fx, fy);
	}
	const glm::ivec3 world = cases[0].seen, face = cases[1].seen, half = cases[2].seen;
	EXPECT_LT(std::abs(face.x - 60) + std::abs(face.y - 70) + std::abs(face.z - 90), 30)
	    << face.x << "," << face.y << "," << face.z;
	for (int i = 0; i < 3; ++i)
		EXPECT_NEAR(half[i], (world[i] * 128 + face[i] * 127) / 255, 12) << "half way between the world and the face";

	// Under the pointer it is drawn opaque whatever the setting, with its lit ring.
	move(fx, fy);
	frame();
	auto lit = frame("hci-options-hover.png");
	ASSERT_NE(lit, nullptr);
	const glm::ivec3 hovered = pixel(*lit, fx, fy);
	for (int i = 0; i < 3; ++i)
		EXPECT_NEAR(hovered[i], face[i], 12);
	EXPECT_EQ(optionsButton->getTip(), "Open In-Game Options");

	click(fx, fy);
	frame("hci-options-menu.png");
	EXPECT_TRUE(InGameOpUp) << "the click opens the in-game menu";
	EXPECT_EQ(optionsButton->getTip(), "Close In-Game Options");
	// The menu's Options row gives way to the options pages in their frame over the game.
	intProcessInGameOptions(INTINGAMEOP_OPTIONS);
	EXPECT_FALSE(InGameOpUp);
	std::shared_ptr<VxInGameOptionsScreen> optionsFrame = openInGameOptionsScreen();
	ASSERT_NE(optionsFrame, nullptr) << "the options pages open in their frame";
	frame("hci-options-pages.png");
	optionsFrame->closeScreen(true);
	optionsFrame.reset();
	frame();
	EXPECT_EQ(openInGameOptionsScreen(), nullptr);

	// A hidden button stays hidden when the save dialog gives the interface back.
	vex_setOptionsButtonVisibility(0);
	intAddInGameOptionsButton();
	ASSERT_TRUE(addLoadSave(LOADSAVE_SKIRMISH_SAVE_GAME, "Save Skirmish Game"));
	closeLoadSaveScreen(false);
	EXPECT_FALSE(optionsButton->visible());
	vex_setOptionsButtonVisibility(100);
	intAddInGameOptionsButton();

	// The game-start overlay's countdown stands in the top-right corner: the button gives way to it until the
	// overlay closes and the interface comes back.
	waitForAllPlayersToLoad();
	EXPECT_FALSE(optionsButton->visible());
	closeGameStartOverlayScreen();
	multiShutdown();
	intShowInterfaceCall();
	resumeGameTime();
	EXPECT_TRUE(optionsButton->visible());
	move(W / 2, H / 2);
}

// A replay's controls sit left of the options button: pause and resume stop and restart the game clock, and the
// fast-forward button steps the playback speed forwards with the left button and back with the right one.
TEST_F(InterfaceGL, TheReplayControlsPauseResumeAndStepThePlaybackSpeed)
{
	intShowInterfaceCall();
	lookAt(8, 8);
	move(W / 2, H / 2);
	ASSERT_TRUE(createReplayControllerOverlay());
	EXPECT_FALSE(createReplayControllerOverlay()) << "one overlay at a time";
	std::shared_ptr<W_SCREEN> overlay = replayControllerOverlay();
	ASSERT_NE(overlay, nullptr);
	ASSERT_EQ(overlay->psForm->children().size(), 1u);
	const std::shared_ptr<WIDGET> controller = overlay->psForm->children()[0];
	ASSERT_EQ(controller->children().size(), 4u) << "the label and three buttons";
	const auto centreOf = [&controller](size_t child)
	{
		const WIDGET &b = *controller->children()[child];
		return glm::ivec2(controller->x() + b.x() + b.width() / 2, controller->y() + b.y() + b.height() / 2);
	};
	const auto buttonState = [&controller](size_t child)
	{ return static_cast<W_BUTTON &>(*controller->children()[child]).state & WBUT_DISABLED; };
	frame();
	EXPECT_EQ(controller->x() + controller->width(), W - 25 - 16 - 10) << "left of the options button";
	EXPECT_EQ(controller->y(), 0);

	// Pause, then resume: the button that would do nothing is the disabled one.
	const glm::ivec2 pause = centreOf(1), play = centreOf(2), fast = centreOf(3);
	ASSERT_FALSE(isGameTimeStopped());
	click(pause.x, pause.y);
	frame("hci-replay-paused.png");
	EXPECT_TRUE(isGameTimeStopped());
	EXPECT_NE(buttonState(1), 0u);
	EXPECT_EQ(buttonState(2), 0u);
	click(play.x, play.y);
	frame();
	EXPECT_FALSE(isGameTimeStopped());
	EXPECT_EQ(buttonState(1), 0u);
	EXPECT_NE(buttonState(2), 0u);

	struct Step
	{
		int mouseButton;
		uint64_t expected;
	};
	const Step steps[] = {{SDL_BUTTON_LEFT, 3},  {SDL_BUTTON_LEFT, 0},  {SDL_BUTTON_LEFT, 1},
	                      {SDL_BUTTON_RIGHT, 0}, {SDL_BUTTON_RIGHT, 3}, {SDL_BUTTON_RIGHT, 1}};
	setGameLoopTickLimits(1, true, true);
	for (const Step &step : steps)
	{
		button(fast.x, fast.y, true, step.mouseButton);
		frame();
		button(fast.x, fast.y, false, step.mouseButton);
		frame(step.expected == 3 ? "hci-replay-fast.png" : nullptr);
		EXPECT_EQ(getGameLoopMaxForcedTicks(), step.expected) << "button " << step.mouseButton;
	}

	// With the options button hidden the controls move to the right edge.
	vex_setOptionsButtonVisibility(0);
	intAddInGameOptionsButton();
	EXPECT_EQ(controller->x() + controller->width(), W - 10);
	vex_setOptionsButtonVisibility(100);
	intAddInGameOptionsButton();
	EXPECT_EQ(controller->x() + controller->width(), W - 25 - 16 - 10);
	removeReplayControllerOverlay();
	EXPECT_EQ(replayControllerOverlay(), nullptr);
	setGameLoopTickLimits(1, true, true);
}

TEST_F(InterfaceGL, TheRadarMovesTheCameraAndTheDialogSavesTheGameAndChoosesTheSaveToLoad)
{
	intShowInterfaceCall();
	lookAt(8, 8);
	// The radar sits in the bottom-right corner; a right click on it slides the camera there.
	std::shared_ptr<WIDGET> radar = getRadarWidget();
	ASSERT_NE(radar, nullptr) << "the level start adds the radar";
	const RadarGeometry g = radarGeometry();
	ASSERT_GT(g.width, 0u);
	auto radarShot = frame("hci-radar.png");
	ASSERT_NE(radarShot, nullptr);
	const glm::ivec3 radarCentre = pixel(*radarShot, g.centreX, g.centreY);
	EXPECT_NE(radarCentre, glm::ivec3(0, 0, 0)) << "the radar draws its picture";
	int tileX = 0, tileY = 0;
	radarScreenToTile(g.centreX + 10, g.centreY + 10, &tileX, &tileY);
	setVexCamActive(false);
	button(g.centreX + 10, g.centreY + 10, true, SDL_BUTTON_RIGHT);
	frame();
	button(g.centreX + 10, g.centreY + 10, false, SDL_BUTTON_RIGHT);
	frame();
	EXPECT_TRUE(vexCamIsSliding()) << "the camera slides to tile " << tileX << "," << tileY;

	// Escape opens the in-game menu; its "Save Game" row opens the dialog in save mode.
	bMultiPlayer = true; // a skirmish (the suite started the level without the lobby)
	kf_addInGameOptions();
	ASSERT_TRUE(InGameOpUp);
	frame(); // the menu form starts opening with its first frame
	frame();
	frame("hci-menu.png"); // 200 ms of frames on it stands open (it opens in 166 ms)
	WIDGET *saveRow = widgGetFromID(psWScreen, INTINGAMEOP_SAVE_SKIRMISH);
	ASSERT_NE(saveRow, nullptr) << "a skirmish offers saving";
	WIDGET *menu = widgGetFromID(psWScreen, INTINGAMEOP);
	click(menu->x() + saveRow->x() + 70, menu->y() + saveRow->y() + 7, "hci-save-dialog.png");
	ASSERT_TRUE(bLoadSaveDialogUp);
	EXPECT_TRUE(isGamePaused());

	// The dialog opens with its animation; then the first empty slot takes the suggested name and Return saves.
	frame();
	frame();
	const int slotX = 16 + 31 + 88, slotY = 15 + 58 + 33 + 12;
	click(slotX, slotY, "hci-save-name.png");
	InputPlatformHooks typing;
	typing.gameWidth = [] { return unsigned(W); };
	typing.gameHeight = [] { return unsigned(H); };
	typing.realTime = [] { return testRealTime; };
	typing.textInputActive = [] { return true; }; // the name box takes the typed keys
	inputSetPlatformHooks(typing);
	SDL_KeyboardEvent key{};
	key.type = SDL_EVENT_KEY_DOWN;
	key.scancode = SDL_SCANCODE_RETURN;
	key.key = SDLK_RETURN;
	key.down = true;
	inputHandleKeyEvent(key);
	frame();
	key.type = SDL_EVENT_KEY_UP;
	key.down = false;
	inputHandleKeyEvent(key);
	frame("hci-saved.png");
	typing.textInputActive = nullptr;
	inputSetPlatformHooks(typing);
	EXPECT_FALSE(bLoadSaveDialogUp);
	EXPECT_FALSE(isGamePaused());
	std::string savedFolder;
	VX_PHYSFS_enumerateFolders("savegames/skirmish/",
	                           [&savedFolder](const char *name)
	                           {
		                           savedFolder = name;
		                           return true;
	                           });
	ASSERT_FALSE(savedFolder.empty()) << "the save was written";

	// A broken save listed first is refused before the game is let go.
	PHYSFS_mkdir("savegames/skirmish/Broken");
	if (PHYSFS_File *f = PHYSFS_openWrite("savegames/skirmish/Broken/save-info.json"))
	{
		const std::string info = "{\"epoch\": 9999999999, \"latestTagArray\": [0, 0, 0]}";
		PHYSFS_writeBytes(f, info.data(), info.size());
		PHYSFS_close(f);
	}
	loopMissionState = 0;
	addLoadSave(LOADSAVE_SKIRMISH_LOAD_GAME, "Load Skirmish Saved Game");
	// The dialog opens with its animation over the frames of 100 ms each.
	frame();
	frame();
	frame("hci-load-dialog.png");
	click(slotX, slotY);
	EXPECT_EQ(loopMissionState, 0u) << "the broken save is refused";
	EXPECT_FALSE(bLoadSaveDialogUp);

	// The real save, in the second slot, is accepted: the game loop loads it next.
	addLoadSave(LOADSAVE_SKIRMISH_LOAD_GAME, "Load Skirmish Saved Game");
	for (int i = 0; i < 3; ++i)
		frame();
	click(slotX, slotY + 33);
	ASSERT_EQ(loopMissionState, 4u);
	EXPECT_EQ(std::string(requestedSaveGamePath), "savegames/skirmish/" + savedFolder + ".gam");
	loopMissionState = 0;
	frame("hci-after-load-choice.png");
	bMultiPlayer = false;
}
} // namespace

// An alert heard at a place shows its blip on the radar there while it is recent.
TEST_F(InterfaceGL, AnAlertJustHeardFlashesOnTheRadarForFiveSeconds)
{
	intShowInterfaceCall();
	lookAt(8, 8);
	rotateRadar = false;
	frame(); // a fixed radar takes its own size on the next frame
	const RadarGeometry g = radarGeometry();
	ASSERT_GT(g.width, 0u);
	// The alert is heard at the tile under the radar's centre; its blip's corner sits on that tile's radar pixel.
	int tileX = 0, tileY = 0;
	radarScreenToTile(g.centreX, g.centreY, &tileX, &tileY);
	const auto blipArea = [&](const iV_Image &image)
	{
		glm::ivec3 sum{0, 0, 0};
		for (int dy = 0; dy < 6; ++dy)
			for (int dx = 0; dx < 6; ++dx)
				sum += pixel(image, g.centreX + dx, g.centreY + dy);
		return sum;
	};
	auto quiet = frame("hci-radar-quiet.png");
	ASSERT_NE(quiet, nullptr);
	ASSERT_FALSE(audio_Disabled()) << "the sound started (a game without it plays no alert)";
	audio_EnqueueTrackAt(16, tileX * 128 + 64, tileY * 128 + 64, 0);
	int32_t x = 0, y = 0;
	const uint64_t queuedAt = SDL_GetTicks();
	while (!audio_GetPreviousQueueTrackRadarBlipPos(&x, &y) && SDL_GetTicks() - queuedAt < 20000)
	{
		audio_UpdateQueue();
		SDL_Delay(10);
	}
	ASSERT_TRUE(audio_GetPreviousQueueTrackRadarBlipPos(&x, &y)) << "the alert plays";
	auto alerted = frame("hci-radar-alert.png");
	ASSERT_NE(alerted, nullptr);
	EXPECT_NE(blipArea(*alerted), blipArea(*quiet)) << "the alert's blip shows on the radar";
	realTime += 5001;
	auto later = frame("hci-radar-alert-gone.png");
	ASSERT_NE(later, nullptr);
	EXPECT_EQ(blipArea(*later), blipArea(*quiet)) << "five seconds later the blip is gone";
}

// A spectator's click on a building of any side prints the building's status line and gives no order.
TEST_F(InterfaceGL, ASpectatorsClickOnABuildingPrintsItsStatusAndOrdersNothing)
{
	STRUCTURE *target = nullptr;
	for (STRUCTURE *s : apsStructLists[1])
		if (s->status == STATUS_BUILT && s->pStructureType && s->pStructureType->type == REF_HQ)
			target = s;
	ASSERT_NE(target, nullptr) << "the map gives the second player a headquarters";
	DROID *truck = firstTruck(0);
	ASSERT_NE(truck, nullptr);
	for (DROID *d : apsDroidLists[0])
		d->selected = false;
	truck->selected = true;
	intShowInterfaceCall();
	intHideGroupsBar();
	lookAt(map_coord(target->pos.x), map_coord(target->pos.y));
	frame();
	// A point of the screen over the headquarters' tiles.
	int x = -1, y = -1;
	for (int dy = -40; dy <= H / 2 - 40 && x < 0; dy += 16)
		for (int dx = -64; dx <= 64 && x < 0; dx += 16)
		{
			move(W / 2 + dx, H / 2 + dy);
			frame();
			const Vector2i world = mouseWorldPosition();
			const TERRAIN_TILE *tile = mapTile(map_coord(world.x), map_coord(world.y));
			if (tile != nullptr && tile->psObject == target)
				x = W / 2 + dx, y = H / 2 + dy;
		}
	ASSERT_GE(x, 0) << "the headquarters is in view";
	std::vector<std::string> lines;
	const auto installed = viewNotifications().consoleLine;
	viewNotifications().consoleLine = [&lines](const std::string &text, int, int) { lines.push_back(text); };
	const bool wasMultiPlayer = bMultiPlayer;
	bMultiPlayer = true;
	NetPlay.players[0].isSpectator = true;
	click(x, y);
	NetPlay.players[0].isSpectator = false;
	bMultiPlayer = wasMultiPlayer;
	viewNotifications().consoleLine = installed;
	deliverOrders();
	EXPECT_NE(std::find_if(lines.begin(), lines.end(),
	                       [](const std::string &l) { return l.find("Hitpoints") != std::string::npos; }),
	          lines.end())
	    << "the status line";
	EXPECT_NE(truck->order.type, DORDER_ATTACK) << "no order for the selected truck";
	EXPECT_EQ(truck->order.psObj, nullptr);
	truck->selected = false;
}

// With the radar turned with the camera, the point a click maps to is the tile the radar draws there: a truck moved
// to the tile under a point off the radar's centre shows at that point, whichever way the camera looks.
TEST_F(InterfaceGL, ATurnedRadarDrawsATileWhereAClickThereSendsUnits)
{
	ASSERT_TRUE(trigInitialise()); // as the program's start does: the click is turned back by these tables
	intShowInterfaceCall();
	DROID *truck = firstTruck(0);
	ASSERT_NE(truck, nullptr);
	const Vector3i home = truck->pos;
	lookAt(8, 8);
	rotateRadar = true;
	for (uint16_t yaw : {uint16_t(0), uint16_t(0x1800), uint16_t(0x4000), uint16_t(0xA800)})
	{
		SCOPED_TRACE(yaw);
		playerCamera.r.y = yaw;
		frame(); // takes the turning radar's size
		const RadarGeometry g = radarGeometry();
		ASSERT_GT(g.width, 0u);
		// A point well inside one tile's pixels, away from the centre and both axes.
		int px = 0, py = 0, tileX = -1, tileY = -1;
		for (int step = 0; step < 40 && tileX < 0; ++step)
		{
			const int x = g.centreX + int(g.width) / 4 + step % 8, y = g.centreY - int(g.height) / 6 + step / 8;
			int tx = 0, ty = 0;
			radarScreenToTile(x, y, &tx, &ty);
			bool inside = true;
			for (const auto &d : {glm::ivec2(-1, 0), glm::ivec2(1, 0), glm::ivec2(0, -1), glm::ivec2(0, 1)})
			{
				int nx = 0, ny = 0;
				radarScreenToTile(x + d.x, y + d.y, &nx, &ny);
				inside = inside && nx == tx && ny == ty;
			}
			if (inside)
			{
				px = x, py = y, tileX = tx, tileY = ty;
			}
		}
		ASSERT_GE(tileX, 0) << "a radar tile is at least three pixels wide";
		truck->pos = home;
		for (int i = 0; i < 11; ++i)
			frame(); // the picture is rebuilt every tenth frame
		auto before = frame();
		ASSERT_NE(before, nullptr);
		truck->pos = {world_coord(tileX) + 64, world_coord(tileY) + 64,
		              map_Height(world_coord(tileX) + 64, world_coord(tileY) + 64)};
		for (int i = 0; i < 11; ++i)
			frame();
		auto after = frame(yaw == 0x1800 ? "hci-radar-turned-truck.png" : nullptr);
		ASSERT_NE(after, nullptr);
		EXPECT_NE(pixel(*after, px, py), pixel(*before, px, py))
		    << "the truck on tile (" << tileX << ", " << tileY << ") shows at (" << px << ", " << py << ")";
	}
	truck->pos = home;
	playerCamera.r.y = 0;
}

// A proximity message's button lies unseen over the blip the world view draws, only while the message is the
// selected player's, unread and in the drawn part of the world; a click on the blip opens the message.
TEST_F(InterfaceGL, AProximityButtonLiesUnseenOverItsBlipAndAClickOnTheBlipOpensTheMessage)
{
	intShowInterfaceCall();
	DROID *truck = firstTruck(0);
	ASSERT_NE(truck, nullptr);
	lookAt(map_coord(truck->pos.x), map_coord(truck->pos.y));
	const int32_t nearX = truck->pos.x - 4 * 128, nearY = truck->pos.y - 6 * 128;
	VIEW_DATA sighting;
	sighting.type = VIEW_PROX;
	sighting.textMsg = {"Oil sighted to the east"};
	auto payload = std::make_unique<VIEW_PROXIMITY>();
	VIEW_PROXIMITY *where = payload.get();
	where->x = uint32_t(nearX);
	where->y = uint32_t(nearY);
	where->z = uint32_t(map_Height(nearX, nearY));
	where->proxType = 1;
	sighting.pData = std::move(payload);
	MESSAGE *message = addLocalMessage(MSG_PROXIMITY, false, 0, sighting);
	ASSERT_NE(message, nullptr);
	ASSERT_FALSE(apsProxDisp[0].empty());
	PROXIMITY_DISPLAY *display = apsProxDisp[0].back();
	WIDGET *button = widgGetFromID(psWScreen, display->buttonID);
	ASSERT_NE(button, nullptr);

	struct Case
	{
		const char *what;
		bool read;
		uint32_t player;
		int32_t x;
		bool follows;
	};
	const int32_t farX = std::min(nearX + 60 * 128, mapWidth * 128 - 64);
	for (const Case &c :
	     {Case{"shown", false, 0, nearX, true}, Case{"read", true, 0, nearX, false},
	      Case{"another player's", false, 1, nearX, false}, Case{"outside the drawn tiles", false, 0, farX, false},
	      Case{"shown again", false, 0, nearX, true}})
	{
		SCOPED_TRACE(c.what);
		message->read = c.read;
		message->player = c.player;
		where->x = uint32_t(c.x);
		button->setGeometry(0, 0, 9, 9);
		frame();
		frame();
		ASSERT_GT(display->screenRadius, 0u) << "the blip was drawn";
		const int centreX = button->x() + button->width() / 2, centreY = button->y() + button->height() / 2;
		EXPECT_EQ(button->width(), 9);
		EXPECT_EQ(button->height(), 9);
		if (c.follows)
		{
			EXPECT_EQ(centreX, int(display->screenX));
			EXPECT_EQ(centreY, int(display->screenY));
		}
		else
		{
			EXPECT_EQ(button->x(), 0);
			EXPECT_EQ(button->y(), 0);
		}
	}

	// The button adds nothing to the frame: hidden or shown, the blip looks the same.
	const int blipX = int(display->screenX), blipY = int(display->screenY);
	ASSERT_TRUE(blipX > 20 && blipX < W - 20 && blipY > 20 && blipY < H - 150) << blipX << "," << blipY;
	auto shown = frame("hci-proximity-blip.png");
	button->hide();
	auto hidden = frame();
	button->show();
	ASSERT_NE(shown, nullptr);
	ASSERT_NE(hidden, nullptr);
	EXPECT_EQ(changedPixels(*shown, *hidden, blipX - 6, blipY - 6, blipX + 6, blipY + 6, 8), 0);

	std::vector<std::string> console;
	auto listener = std::make_shared<std::function<void(const ConsoleMessage &)>>([&console](const ConsoleMessage &m)
	                                                                              { console.emplace_back(m.text); });
	addConsoleMessageListener(listener);
	click(blipX, blipY, "hci-proximity-opened.png");
	removeConsoleMessageListener(listener);
	EXPECT_TRUE(message->read);
	EXPECT_NE(std::find(console.begin(), console.end(), "Oil sighted to the east"), console.end());
	removeMessage(message, 0);
	frame();
}

TEST_F(InterfaceGL, TheMessageViewStacksItsTextLinesOneBelowTheOther)
{
	intShowInterfaceCall();
	VIEW_DATA reportView;
	reportView.type = VIEW_RES;
	reportView.pData = std::make_unique<VIEW_RESEARCH>();
	reportView.textMsg = {"First line of the report",
	                      "A second line long enough to wrap: the new hull carries heavier weapons and more armour "
	                      "at the same speed, and trucks can build it at once."};
	MESSAGE *report = addLocalMessage(MSG_RESEARCH, false, selectedPlayer, reportView);
	ASSERT_NE(report, nullptr);
	psCurrentMsg = report;
	intOpenIntelligence();
	ASSERT_EQ(intMode, INT_INTELLIGENCE);
	frame(); // plays the current message: its view starts opening
	const uint64_t openedAt = SDL_GetTicks();
	while (SDL_GetTicks() - openedAt < 300)
	{
		SDL_Delay(20); // the view's form opens in 166 ms
		frame();
	}
	auto shot = frame("hci-intel-message.png");
	ASSERT_NE(shot, nullptr);
	WIDGET *view = widgGetFromID(intelligenceScreen(), IDINTEL_MESSAGE_VIEW);
	ASSERT_NE(view, nullptr);
	std::vector<WIDGET *> lines;
	const std::function<void(WIDGET &)> collect = [&](WIDGET &widget)
	{
		if (dynamic_cast<Paragraph *>(&widget))
			lines.push_back(&widget);
		for (const auto &child : widget.children())
			collect(*child);
	};
	collect(*view);
	ASSERT_EQ(lines.size(), 2u) << "a paragraph per text line";
	const VxRect first = lines[0]->geometry(), second = lines[1]->geometry();
	EXPECT_GT(first.height(), 0);
	EXPECT_GT(second.height(), first.height()) << "the long line wraps onto more rows";
	EXPECT_GE(second.y0, first.y1) << "the second line starts below the first";
	intResetInterface(false, false);
	EXPECT_EQ(intelligenceScreen(), nullptr);
	// A report read goes for good when the view closes (the record is freed: only its address is compared).
	const auto &messages = apsMessages[selectedPlayer];
	EXPECT_EQ(std::find(messages.begin(), messages.end(), report), messages.end());
	EXPECT_EQ(psCurrentMsg, nullptr);
	frame(); // the closed view's widgets go before the message they show
	releaseAllMessages();
}

// Each player's unit picture in the players panel keeps to its place: drawn or not, nothing around it changes, so
// it covers neither the clock above the first row, nor the next row, nor the panel's edge.
TEST_F(InterfaceGL, APlayersUnitPictureInThePlayersPanelKeepsToItsPlace)
{
	ASSERT_NE(firstTruck(selectedPlayer), nullptr);
	// The panel lists the players of a skirmish: the local player and a computer player.
	const bool multiPlayerBefore = bMultiPlayer, allocatedBefore = NetPlay.players[0].allocated;
	const uint8_t maxPlayersBefore = game.maxPlayers;
	const auto aiBefore = NetPlay.players[1].ai;
	bMultiPlayer = true;
	game.maxPlayers = 2;
	NetPlay.players[0].allocated = true;
	NetPlay.players[1].ai = 0;
	intAddMultiMenu();
	ASSERT_TRUE(isMultiMenuOpen());
	for (int i = 0; i < 5; ++i)
		frame(); // the panel opens and lays out
	std::vector<MultiMenuDroidView *> views;
	const std::function<void(WIDGET &)> collect = [&](WIDGET &widget)
	{
		if (auto *view = dynamic_cast<MultiMenuDroidView *>(&widget))
			views.push_back(view);
		for (const auto &child : widget.children())
			collect(*child);
	};
	collect(*psWScreen->psForm);
	ASSERT_FALSE(views.empty());
	// The world shows beside the panel's edge, inside the margin compared below.
	restCamera();
	const auto drawn = frame("hci-players-panel.png");
	std::vector<unsigned> players;
	for (MultiMenuDroidView *view : views)
	{
		players.push_back(view->player);
		view->player = MAX_PLAYERS; // draws nothing
	}
	const auto blank = frame("hci-players-panel-blank.png");
	for (size_t i = 0; i < views.size(); ++i)
		views[i]->player = players[i];
	ASSERT_TRUE(drawn && blank);
	const auto inView = [&](int x, int y)
	{
		for (MultiMenuDroidView *view : views)
		{
			const int vx = view->absolutePosX(), vy = view->absolutePosY();
			if (x >= vx && x < vx + view->width() && y >= vy && y < vy + view->height())
				return true;
		}
		return false;
	};
	const MultiMenuDroidView &own = *views.front();
	EXPECT_GT(changedPixels(*drawn, *blank, own.absolutePosX(), own.absolutePosY(), own.absolutePosX() + own.width(),
	                        own.absolutePosY() + own.height()),
	          50)
	    << "the player's unit is drawn";
	int outside = 0;
	for (MultiMenuDroidView *view : views)
		for (int y = view->absolutePosY() - 16; y < view->absolutePosY() + view->height() + 16; ++y)
			for (int x = view->absolutePosX() - 16; x < view->absolutePosX() + view->width() + 16; ++x)
				if (!inView(x, y))
					outside += changedPixels(*drawn, *blank, x, y, x + 1, y + 1);
	EXPECT_EQ(outside, 0) << "pixels of a unit picture outside its place";
	intRemoveMultiMenuAtOnce();
	frame();
	bMultiPlayer = multiPlayerBefore;
	game.maxPlayers = maxPlayersBefore;
	NetPlay.players[0].allocated = allocatedBefore;
	NetPlay.players[1].ai = aiBefore;
}

// The mission result screen over the running game: the chart's panel and bars drawn from the statistics, the title,
// and "Continue Game" going on to the next level.
TEST_F(InterfaceGL, TheMissionResultScreenDrawsTheStatisticsChartAndContinues)
{
	// Nothing of the console over the world at the top: no info notice, and no error that another test of the
	// process logged waiting for the info bar, as at the start of a game.
	(void)debug_getLastError();
	initOverlayTexts();
	clearConsoleInfoNotices();
	const LEVEL_TYPE runningType = mission.type;
	mission.type = LDS_NONE; // the mission has ended, as when a script asked for the next level
	nextMissionType = LDS_EXPAND;
	scoreInitMission();
	for (int i = 0; i < 7; ++i)
		scoreUpdateVar(WD_UNITS_KILLED);
	for (int i = 0; i < 3; ++i)
		scoreUpdateVar(WD_UNITS_LOST);
	scoreUpdateVar(WD_STR_KILLED);
	intShowInterfaceCall();
	ASSERT_TRUE(_intAddMissionResult(true, true, true));
	EXPECT_EQ(intMode, INT_MISSION_RESULT);
	ASSERT_NE(widgGetFromID(psWScreen, IDMISSIONRES_TXT), nullptr);
	EXPECT_EQ(widgGetFromID(psWScreen, IDMISSIONRES_TXT)->getString(), "OBJECTIVE ACHIEVED");
	// The first frame is the world alone, kept as the screen dump behind the result screen.
	EXPECT_TRUE(screenHasDumpRequest());
	const auto captured = frame("result-capture.png");
	ASSERT_NE(captured, nullptr);
	EXPECT_TRUE(screenHasScreenDump());
	// The camera moves on; behind the result screen the world stays as it was captured.
	const Vector3i cameraBefore = playerCamera.p;
	lookAt(8, 8);
	// The bars grow over three seconds of real time.
	for (int i = 0; i < 32; ++i)
		frame();
	const auto shot = frame("result-chart.png");
	ASSERT_NE(shot, nullptr);
	for (const auto &[x, y] : {std::pair{3, 3}, std::pair{636, 5}, std::pair{5, 300}, std::pair{636, 475}})
		EXPECT_EQ(pixel(*shot, x, y), pixel(*captured, x, y)) << "the captured world at " << x << "," << y;
	playerCamera.p = cameraBefore;
	const int x0 = (W - 640) / 2, y0 = (H - 460) / 2;
	const auto near = [](glm::ivec3 a, PIELIGHT b)
	{ return std::abs(a.x - b.r) <= 12 && std::abs(a.y - b.g) <= 12 && std::abs(a.z - b.b) <= 12; };
	// The panel behind the chart, between the headings and the bars.
	const glm::ivec3 panel = pixel(*shot, x0 + 300, y0 + 146);
	EXPECT_TRUE(near(panel, pal_Colours[20])) << panel.x << "," << panel.y << "," << panel.z;
	// "Enemy Units" (7 of 7) fills its bar; "Own Units" (3 of 7) reaches 42 of its 100 pixels.
	EXPECT_TRUE(near(pixel(*shot, x0 + 32 + 90, y0 + 120 + 6), pal_Colours[30]));
	EXPECT_TRUE(near(pixel(*shot, x0 + 32 + 30, y0 + 100 + 6), pal_Colours[29]));
	EXPECT_TRUE(near(pixel(*shot, x0 + 32 + 70, y0 + 100 + 6), pal_Colours[14]));
	// Structures: one killed, none lost; the own bar stays empty.
	EXPECT_TRUE(near(pixel(*shot, x0 + 32 + 90, y0 + 180 + 6), pal_Colours[30]));
	EXPECT_TRUE(near(pixel(*shot, x0 + 32 + 30, y0 + 160 + 6), pal_Colours[14]));

	// "Continue Game" (button box at 20, 380 of the backdrop; the button at 5, 15 in it).
	ASSERT_NE(widgGetFromID(psWScreen, IDMISSIONRES_CONTINUE), nullptr);
	EXPECT_EQ(widgGetFromID(psWScreen, IDMISSIONRES_LOAD), nullptr);
	click(x0 + 20 + 300, y0 + 380 + 15 + 8, "result-continue.png");
	EXPECT_EQ(loopMissionState, 3u) << "the next level is asked for";
	EXPECT_EQ(widgGetFromID(psWScreen, IDMISSIONRES_FORM), nullptr) << "the buttons go";
	EXPECT_NE(widgGetFromID(psWScreen, IDMISSIONRES_BACKFORM), nullptr) << "the chart stays until the level starts";
	intCloseMissionResult();
	EXPECT_FALSE(screenHasScreenDump()) << "the world is drawn live again";
	EXPECT_EQ(widgGetFromID(psWScreen, IDMISSIONRES_BACKFORM), nullptr);
	EXPECT_EQ(intMode, INT_NORMAL);
	EXPECT_FALSE(missionResultScreenUp);
	loopMissionState = 0;
	nextMissionType = LDS_NONE;
	mission.type = runningType;
}

// A network game runs on behind its result screen: the two times it shows are those of the game's end, the same on
// every machine, and stay so while the screen is open.
TEST_F(InterfaceGL, TheResultScreenOfANetworkGameShowsTheTimesOfItsEndWhileTheGameRunsOn)
{
	const bool multiPlayerBefore = bMultiPlayer;
	bMultiPlayer = true;
	gameTime = 8000;
	scoreInitMission(); // the mission began eight seconds into the game
	gameTime = 1565000;
	intShowInterfaceCall();
	ASSERT_TRUE(_intAddMissionResult(true, true, false));
	WIDGET *back = widgGetFromID(psWScreen, IDMISSIONRES_BACKFORM);
	ASSERT_NE(back, nullptr);
	const auto &texts = *static_cast<const MissionResultTexts *>(back->userData);
	for (const uint32_t later : {0u, 45000u, 3600000u})
	{
		gameTime = 1565000 + later;
		interfaceFrame(20);
		EXPECT_EQ(texts.missionTime.shown, "Mission Time - 25:57") << later << " ms after the end";
		EXPECT_EQ(texts.totalTime.shown, "Total Game Time - 26:05") << later << " ms after the end";
	}
	intCloseMissionResult();
	bMultiPlayer = multiPlayerBefore;
}

namespace
{
// The input tests below press, drag, turn the wheel and type as a player does, a frame after each event.
class InterfaceInputGL : public InterfaceGL
{
protected:
	// Press, a drag in four steps well past the five pixels that tell a drag from a click, release.
	static void drag(int x0, int y0, int x1, int y1, const char *name = nullptr)
	{
		button(x0, y0, true);
		frame();
		for (int i = 1; i <= 4; ++i)
		{
			move(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
			frame();
		}
		button(x1, y1, false);
		frame(name);
		frame(); // the world view selects what the released box holds in the frame after
	}
	static void pressKey(SDL_Scancode scancode, SDL_Keycode keycode)
	{
		keyEvent(scancode, keycode, true);
		frame();
		keyEvent(scancode, keycode, false);
		frame();
	}
	static void wheel(int steps)
	{
		SDL_MouseWheelEvent e{};
		e.type = SDL_EVENT_MOUSE_WHEEL;
		e.y = float(steps);
		inputHandleMouseWheelEvent(e);
		frame();
	}
	static glm::ivec2 onScreen(const DROID *d) { return {d->sDisplay.screenX, d->sDisplay.screenY}; }
	static bool shown(const DROID *d)
	{
		return d->sDisplay.screenR > 0 && d->sDisplay.screenX > 150 && d->sDisplay.screenX < W - 30 &&
		       d->sDisplay.screenY > 60 && d->sDisplay.screenY < H - 100;
	}
	static void deselectAll()
	{
		for (DROID *d : apsDroidLists[0])
			d->selected = false;
		for (STRUCTURE *s : apsStructLists[0])
			s->selected = false;
	}
	// A point of open ground in the view, away from every unit and building.
	static glm::ivec2 openGround(glm::ivec2 near)
	{
		for (int r = 60; r < 260; r += 20)
			for (const glm::ivec2 d : {glm::ivec2{0, r}, glm::ivec2{r, 0}, glm::ivec2{-r, 0}, glm::ivec2{0, -r}})
			{
				const glm::ivec2 p = near + d;
				if (p.x < 160 || p.x > W - 30 || p.y < 60 || p.y > H - 160)
					continue;
				move(p.x, p.y);
				frame();
				if (objectUnderMouse() == nullptr && !widgMouseOverNonRootWidget(psWScreen))
					return p;
			}
		return {-1, -1};
	}

	void TearDown() override
	{
		keyEvent(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
		setRightClickOrders(false);
		intResetInterface(true, false);
		InterfaceGL::TearDown();
	}
};

TEST_F(InterfaceInputGL, ABoxDraggedOverUnitsSelectsThemShiftAddsAndRightClickOrdersSwapTheButtons)
{
	DROID *first = firstTruck(0);
	ASSERT_NE(first, nullptr);
	deselectAll();
	intHideGroupsBar();
	lookAt(map_coord(first->pos.x) + 2, map_coord(first->pos.y) + 5);
	frame();
	frame("hci-box-start.png");
	// Two of the player's units drawn well apart in the view.
	DROID *truck = nullptr, *other = nullptr;
	for (DROID *d : apsDroidLists[0])
	{
		if (!shown(d))
			continue;
		if (truck == nullptr)
			truck = d;
		else if (other == nullptr && glm::length(glm::vec2(onScreen(d) - onScreen(truck))) > 60.f)
			other = d;
	}
	ASSERT_TRUE(truck && other) << "two units in view";
	const glm::ivec2 a = onScreen(truck), b = onScreen(other);
	drag(a.x - 20, a.y - 20, a.x + 20, a.y + 20, "hci-box-one.png");
	EXPECT_TRUE(truck->selected);
	EXPECT_FALSE(other->selected);
	keyEvent(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
	drag(b.x + 20, b.y + 20, b.x - 20, b.y - 20, "hci-box-shift.png");
	keyEvent(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
	frame();
	EXPECT_TRUE(truck->selected) << "Shift adds to the selection";
	EXPECT_TRUE(other->selected);
	drag(b.x - 20, b.y - 20, b.x + 20, b.y + 20);
	EXPECT_FALSE(truck->selected) << "without a modifier the box replaces the selection";
	EXPECT_TRUE(other->selected);

	// With right-click orders the left button selects and the right one orders.
	setRightClickOrders(true);
	click(a.x, a.y);
	EXPECT_TRUE(truck->selected);
	EXPECT_FALSE(other->selected);
	const glm::ivec2 ground = openGround(a);
	ASSERT_GE(ground.x, 0) << "no open ground in view";
	button(ground.x, ground.y, true, SDL_BUTTON_RIGHT);
	frame();
	button(ground.x, ground.y, false, SDL_BUTTON_RIGHT);
	frame("hci-right-order.png");
	deliverOrders();
	EXPECT_EQ(truck->order.type, DORDER_MOVE);
	EXPECT_EQ(other->order.type, DORDER_NONE);
	click(ground.x, ground.y);
	deliverOrders();
	EXPECT_FALSE(truck->selected) << "a left click on open ground selects nothing";
	EXPECT_EQ(truck->order.type, DORDER_MOVE) << "and gives no order";
	setRightClickOrders(false);
}

TEST_F(InterfaceInputGL, AGroupKeyPressedTwiceCentresTheCameraOnTheGroup)
{
	DROID *truck = firstTruck(0);
	ASSERT_NE(truck, nullptr);
	deselectAll();
	truck->selected = true;
	keyEvent(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
	pressKey(SDL_SCANCODE_1, SDLK_1);
	keyEvent(SDL_SCANCODE_LCTRL, SDLK_LCTRL, false);
	frame();
	ASSERT_EQ(truck->group, 1) << "Ctrl+1 puts the selection in group 1";
	deselectAll();
	const int tx = map_coord(truck->pos.x), ty = map_coord(truck->pos.y);
	lookAt(tx + 12, ty + 6);
	frame();
	pressKey(SDL_SCANCODE_1, SDLK_1);
	EXPECT_TRUE(truck->selected);
	EXPECT_EQ(playerCamera.p.x, world_coord(tx + 12)) << "the first press only selects";
	pressKey(SDL_SCANCODE_1, SDLK_1);
	frame("hci-group-centred.png");
	EXPECT_EQ(playerCamera.p.x, world_coord(tx)) << "the second press centres the camera on the group";
	EXPECT_EQ(playerCamera.p.z, world_coord(ty));
	truck->group = UINT8_MAX;
}

// A group button shows its group frame: an empty one is pressed in under a held button, and a filled one looks
// the same with the pointer over it, for the bar has no hover highlight.
TEST_F(InterfaceInputGL, GroupButtonsDrawTheGroupFrameThatShowsAPressAndNoHighlight)
{
	DROID *truck = firstTruck(0);
	ASSERT_NE(truck, nullptr);
	deselectAll();
	truck->selected = true;
	assignObjectToGroup(0, 1, true);
	deselectAll();
	ASSERT_TRUE(intShowGroupSelectionMenu());
	WIDGET *bar = widgGetFromID(psWScreen, IDINT_GROUPS_FORM);
	ASSERT_NE(bar, nullptr);
	std::vector<WIDGET *> buttons; // groups 1, 2, ..., 9, 0
	const std::function<void(WIDGET &)> collect = [&](WIDGET &w)
	{
		if (dynamic_cast<DynamicIntFancyButton *>(&w) != nullptr)
			buttons.push_back(&w);
		for (const auto &child : w.children())
			collect(*child);
	};
	collect(*bar);
	ASSERT_EQ(buttons.size(), 10u);
	move(W / 2, H / 3);
	for (int i = 0; i < 10; ++i)
		frame(); // the bar opens with its animation
	const auto rest = frame("hci-groups.png");
	const auto rect = [](const WIDGET *b)
	{ return std::array<int, 4>{b->absolutePosX(), b->absolutePosY(), b->absolutePosX() + 60, b->absolutePosY() + 46}; };
	// The frame's top and left edges, where a highlight would be drawn and the design's picture never reaches.
	const auto edgeChanged = [&](const iV_Image &shot, const WIDGET *b)
	{
		const auto r = rect(b);
		return changedPixels(*rest, shot, r[0], r[1], r[2], r[1] + 3, 30) +
		       changedPixels(*rest, shot, r[0], r[1] + 3, r[0] + 3, r[3], 30);
	};
	const auto [fx, fy, fx1, fy1] = rect(buttons[0]);
	move((fx + fx1) / 2, (fy + fy1) / 2);
	frame();
	const auto hovered = frame("hci-groups-hovered.png");
	EXPECT_EQ(edgeChanged(*hovered, buttons[0]), 0) << "no highlight over a filled group button";

	const auto [ex, ey, ex1, ey1] = rect(buttons[1]);
	button((ex + ex1) / 2, (ey + ey1) / 2, true);
	frame();
	const auto pressed = frame("hci-groups-pressed.png");
	EXPECT_GT(edgeChanged(*pressed, buttons[1]), 20) << "an empty group button shows its press";
	move(W / 2, H / 3);
	button(W / 2, H / 3, false);
	frame();
	truck->group = UINT8_MAX;
}

// The camera a level starts with tilts by one key step, both ways, instead of dropping to the flattest view.
TEST_F(InterfaceInputGL, TheLevelStartCameraTiltsByAStepWithThePitchKeys)
{
	ASSERT_TRUE(initSceneView());
	const int32_t start = playerCamera.r.x;
	deltaRealTime = 50;
	kf_PitchForward();
	EXPECT_NEAR(playerCamera.r.x, start - 1638, 2) << "pitch at the level start " << start;
	kf_PitchBack();
	kf_PitchBack();
	EXPECT_NEAR(playerCamera.r.x, start + 1638, 4);
	deltaRealTime = 0;
}

TEST_F(InterfaceInputGL, ThePowerBarPreviewsThePriceOfTheEntryUnderThePointerAndTheWheelPagesThePanel)
{
	DROID *truck = firstTruck(0);
	ASSERT_NE(truck, nullptr);
	for (size_t i = 0; i < structureAvailabilityCount; ++i)
		structureAvailability[0][i] = ITEM_AVAILABLE;
	deselectAll();
	truck->selected = true;
	lookAt(map_coord(truck->pos.x), map_coord(truck->pos.y));
	setPower(0, 1800);
	if (widgGetFromID(psWScreen, IDINT_POWER_BAR) == nullptr)
		intAddPower(); // as the rules script does when a game starts
	WIDGET *bar = widgGetFromID(psWScreen, IDINT_POWER_BAR);
	ASSERT_NE(bar, nullptr);
	click(6 + 81 + 12, H - 136 + 69 + 12); // the reticule's build button
	ASSERT_EQ(objMode, IOBJ_BUILD);
	auto controller = std::dynamic_pointer_cast<BuildController>(interfaceController);
	ASSERT_NE(controller, nullptr);
	size_t option = 0;
	while (option < controller->statsSize() &&
	       static_cast<STRUCTURE_STATS *>(controller->getStatsAt(option))->buildPower < 90)
		++option;
	ASSERT_LT(option, 12u) << "a priced structure on the first page";
	const uint32_t cost = static_cast<STRUCTURE_STATS *>(controller->getStatsAt(option))->buildPower;
	const int ox = 6 + 5 + int(option % 2) * 62 + 30, oy = H - 460 + 18 + 15 + int(option / 2) * 48 + 23;

	// The shown power settles; then the pointer rests on the option.
	move(W / 2, 40);
	for (int i = 0; i < 12; ++i)
		frame();
	// The shown amount eases towards the real one from below, and its number shows one less for a second or two
	// (1799 for 1800) until the difference is under 1e-8: the frames compared below come after it has arrived.
	realTime = (realTime / 6250 + 1) * 6250 + 1250;
	frame();
	const auto away = frame("hci-power-away.png");
	move(ox, oy);
	frame();
	const auto over = frame("hci-power-preview.png");
	ASSERT_NE(away, nullptr);
	ASSERT_NE(over, nullptr);
	// Along the bar's middle row the price's part is drawn in its own picture: about price / 9 columns change,
	// besides the number's digits.
	const int x0 = bar->absolutePosX(), y = bar->absolutePosY() + bar->height() / 2;
	int changed = 0;
	for (int x = x0; x < x0 + bar->width(); ++x)
		changed += changedPixels(*away, *over, x, y, x + 1, y + 1, 30) > 0 ? 1 : 0;
	EXPECT_GE(changed, int(cost / 9) - 4) << "price " << cost;
	EXPECT_LE(changed, int(cost / 9) + 40) << "price " << cost;
	move(W / 2, 40);
	frame();
	EXPECT_EQ(changedPixels(*away, *frame(), x0, y - 2, x0 + bar->width(), y + 3, 30), 0)
	    << "the preview ends with the pointer's leaving";

	// The wheel over the panel turns its pages and leaves the zoom alone.
	auto *list = dynamic_cast<ListTabWidget *>(widgGetFromID(psWScreen, IDINT_STATS_LIST));
	ASSERT_NE(list, nullptr);
	ASSERT_GE(list->pages(), 2u) << "every structure is offered: more than a page";
	const float zoom = viewZoomTarget();
	move(70, H - 300);
	frame();
	graphicsTime += 100; // a zoom step would not be held back by the last one
	wheel(-1);
	EXPECT_EQ(list->currentPage(), 1u);
	frame("hci-wheel-page.png");
	wheel(1);
	EXPECT_EQ(list->currentPage(), 0u);
	EXPECT_EQ(viewZoomTarget(), zoom) << "no zoom over the panel";

	// Over the world the wheel zooms.
	intResetInterface(true, false);
	move(W / 2, H / 2 - 60);
	frame();
	graphicsTime += 100; // zoom steps come at most every 20 ms of graphics time
	const float reference = viewZoomIsActive() ? viewZoomTarget() : getViewDistance();
	wheel(-1);
	EXPECT_GT(viewZoomTarget(), reference) << "the wheel towards the player zooms out";
	graphicsTime += 100;
	wheel(1);
	frame();
}
} // namespace

// A window frame of the normal style fills its inside, one of the transparent style (the radar's) draws its border
// only, and a frame without width draws nothing at all, not even the fill.
TEST_F(InterfaceGL, AWindowFrameFillsItsInsideInTheNormalStyleOnlyAndAnEmptyOneDrawsNothing)
{
	ASSERT_NE(IntImages, nullptr);
	for (int i = 0; i < 5; ++i)
		frame(); // the world settles after the level's start
	// The frames lie on a white ground of their own, so what they change does not hang on what the world shows
	// there (dark sky without fog, bright haze with it).
	static bool withFrames = false;
	withFrames = false;
	auto canvas = std::make_shared<WIDGET>();
	canvas->setGeometry(0, 0, W, H);
	canvas->displayFunction = [](WIDGET *, int, int)
	{
		pie_FillRectColour(180.f, 20.f, 640.f, 140.f, pal_RGBA(255, 255, 255, 255));
		if (!withFrames)
			return;
		drawWindowFrame(FRAME_NORMAL, 200, 40, 120, 80, pie_ScreenOrthoMatrix());
		drawWindowFrame(FRAME_TRANSPARENT, 340, 40, 120, 80, pie_ScreenOrthoMatrix());
		drawWindowFrame(FRAME_NORMAL, 480, 40, 0, 80, pie_ScreenOrthoMatrix());
		drawWindowFrame(FRAME_NORMAL, 520, 40, 80, 0, pie_ScreenOrthoMatrix());
	};
	psWScreen->psForm->attach(canvas);
	const auto before = frame();
	withFrames = true;
	const auto framed = frame("hci-window-frames.png");
	canvas->deleteLater();
	frame();
	ASSERT_NE(before, nullptr);
	ASSERT_NE(framed, nullptr);
	const int inner = 100 * 60;
	EXPECT_GT(changedPixels(*before, *framed, 210, 50, 310, 110, 40), inner * 9 / 10) << "the normal style's fill";
	EXPECT_LT(changedPixels(*before, *framed, 350, 50, 450, 110, 40), 30) << "the transparent style's inside";
	EXPECT_GT(changedPixels(*before, *framed, 340, 40, 460, 120, 40), 100) << "the transparent style's border";
	// The world under them moves a few pixels between two frames; corners alone would change hundreds.
	EXPECT_LT(changedPixels(*before, *framed, 470, 30, 620, 130, 40), 30) << "frames without width or height";
}

TEST_F(InterfaceGL, ABeaconGoesInTheFirstDrawnFrameAfterItsMinuteWhileTheWorldRuns)
{
	MESSAGE *msg = addBeaconMessage(MSG_PROXIMITY, false, 0);
	ASSERT_NE(msg, nullptr);
	auto *view = new VIEW_DATA(); // the beacon's own; it goes with its message
	view->type = VIEW_BEACON;
	view->textMsg = {"Sender"};
	auto prox = std::make_unique<VIEW_PROXIMITY>();
	prox->x = prox->y = 8 * 128;
	prox->sender = 1;
	prox->timeAdded = gameTime;
	view->pData = std::move(prox);
	msg->pViewData = view;
	const uint32_t placed = gameTime;
	gameTime = placed + 59999;
	frame();
	EXPECT_EQ(findMessage(view, MSG_PROXIMITY, 0), msg) << "a minute has not passed";
	gameTime = placed + 60000;
	setGameUpdatePaused(true);
	frame();
	EXPECT_EQ(findMessage(view, MSG_PROXIMITY, 0), msg) << "the world waits";
	setGameUpdatePaused(false);
	frame();
	EXPECT_EQ(findMessage(static_cast<const VIEW_DATA *>(view), MSG_PROXIMITY, 0), nullptr);
	gameTime = placed;
}
