// The model registry reads a model from the data's model folders the first time it is asked for, draws a
// graphics override in its place, reloads drawn models in place and switches texture pages by tileset.
#include "lib/ivis_opengl/imd.h"

#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/tex.h"
#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"
#include "tests/ivis_opengl/gfx_fixture.h"

#include <gtest/gtest.h>

namespace
{
// A triangle whose second corner sits at x, with the given connectors.
std::string model(int x, const std::string &connectors = "", const std::string &head = "PIE 3\nTYPE 200\n")
{
	// The widest x of the result is the number passed in (for x of 0 or more), so the tests tell
	// which file was read by looking at boundsMax.x: model(99) gives 99. A caller's own head
	// replaces the default one entirely and must carry the PIE and TYPE lines itself.
	return head + "LEVELS 1\nLEVEL 1\nPOINTS 3\n0 0 0\n" + std::to_string(x) + " 0 0\n0 10 0\nPOLYGONS 1\n0 3 0 1 2\n" +
	       connectors;
}

class ModelRegistry : public VfsTest
{
protected:
	FakeFactory factory;
	LogCapture log;

	void SetUp() override
	{
		VfsTest::SetUp();
		// The registry starts as after the game's shutdown of it: models and failures an earlier test loaded
		// without one are not this test's.
		modelShutdown();
		gfx_api::context::shutdownContext();
		// A fatal failure here makes GoogleTest skip the test body, so no test runs without a
		// graphics context; TearDown still runs.
		ASSERT_TRUE(gfx_api::context::initialize(factory, 0, gfx_api::context::swap_interval_mode::sync_on,
		                                         std::nullopt, 0, gfx_api::backend_type::backend_headless));
	}
	// Undoes process-wide state that would otherwise reach the next test. The tileset index is put
	// back to 0 here as well, because a failed ASSERT in the tileset test returns before that test
	// does it.
	void TearDown() override
	{
		modelShutdown();
		modelUpdateTilesetIdx(0);
		pie_TexShutDown();
		gfx_api::context::shutdownContext();
		VfsTest::TearDown();
	}
	// The folder is made first so that the image has somewhere to go. An ASSERT in a helper leaves
	// only the helper, so after a failed save the calling test goes on.
	void writePng(const std::string &path, unsigned size)
	{
		PHYSFS_mkdir(std::filesystem::path(path).parent_path().string().c_str());
		ASSERT_EQ(iV_saveImage_PNG(path.c_str(), solidImage(size, size, 4)), "");
	}
};

TEST_F(ModelRegistry, ReadsOnFirstUseInFolderOrderAndKeepsIt)
{
	writeFile("features/tree.pie", model(10));
	// Two files share a name but differ in width, 10 against 99, so the width of the loaded model
	// shows which folder won.
	writeFile("misc/base.pie", model(10));
	writeFile("effects/base.pie", model(99));
	// A broken file in an earlier folder is counted and the search goes on.
	writeFile("structs/fallback.pie", "PIE 3\nTYPE 200\nLEVELS 1\nLEVEL 1\nPOINTS 9\n");
	writeFile("misc/fallback.pie", model(30));
	writeFile("misc/Upper.pie", model(10));
	// modelFind only looks among models already loaded: it gives null although the file exists,
	// until modelGet has read it.
	EXPECT_EQ(modelFind("tree.pie"), nullptr);
	// The name is lowered before it is used as file name and key, which is why the later request
	// for "tree.pie" returns this same pointer.
	iIMDBaseShape *tree = modelGet("Tree.PIE");
	ASSERT_NE(tree, nullptr);
	EXPECT_EQ(tree->filename, "tree.pie");
	EXPECT_EQ(tree->path, "features/");
	EXPECT_EQ(modelName(tree->displayModel()), "tree.pie");
	EXPECT_EQ(modelGet("tree.pie"), tree);
	iIMDBaseShape *base = modelGet("base.pie");
	ASSERT_NE(base, nullptr);
	EXPECT_EQ(base->boundsMax.x, 10) << "misc/ comes before effects/";
	iIMDBaseShape *fallback = modelGet("fallback.pie");
	ASSERT_NE(fallback, nullptr);
	EXPECT_EQ(fallback->path, "misc/");
	// The single failure is structs/fallback.pie; the successful load from misc/ does not take it
	// back.
	EXPECT_EQ(modelLoadFailureCount(), 1u);
	EXPECT_EQ(modelGet("upper.pie"), nullptr) << "files are looked for under lower-case names only";

	std::vector<std::string> keys;
	enumerateLoadedModels([&keys](const std::string &key, iIMDBaseShape &) { keys.push_back(key); });
	// Sorted so that the check does not depend on the order of enumeration. The list also shows
	// that the failed request for upper.pie left no key behind.
	std::sort(keys.begin(), keys.end());
	EXPECT_EQ(keys, (std::vector<std::string>{"base.pie", "fallback.pie", "tree.pie"}));

	modelShutdown();
	EXPECT_EQ(modelLoadFailureCount(), 0u);
	EXPECT_EQ(modelFind("tree.pie"), nullptr);
	EXPECT_NE(modelGet("tree.pie"), nullptr) << "read again after a shutdown";
}

TEST_F(ModelRegistry, MissingBrokenAndSelfReferringModelsGiveNull)
{
	writeFile("structs/broken.pie", "PIE 3\nTYPE 200\nLEVELS 1\nLEVEL 1\nPOINTS 9\n");
	// The model names itself as its event 1 model, so loading it asks for a model whose own load
	// has not finished.
	writeFile("structs/loop.pie", model(1, "", "PIE 3\nTYPE 200\nEVENT 1 loop.pie\n"));
	EXPECT_EQ(modelGet("nothere.pie"), nullptr);
	EXPECT_TRUE(log.contains("Could not find: nothere.pie"));
	EXPECT_EQ(modelGet("broken.pie"), nullptr);
	EXPECT_EQ(modelGet("broken.pie"), nullptr) << "a failure is not remembered";
	// Both requests for broken.pie read the file again and count, giving 2. The absent nothere.pie
	// adds nothing: a missing file is not a load failure.
	EXPECT_EQ(modelLoadFailureCount(), 2u);
	iIMDBaseShape *loop = modelGet("loop.pie");
	ASSERT_NE(loop, nullptr);
	// The self reference costs only the event slot, which stays null; the model itself loads.
	EXPECT_EQ(loop->displayModel()->objanimpie[1], nullptr);
}

TEST_F(ModelRegistry, OverrideIsDrawnWhileTheOwnFileKeepsTheGameData)
{
	// The own file has four connectors and the override two, so the drawn model must take the last
	// two from the own file.
	const std::string four = "CONNECTORS 4\n1 1 1\n2 2 2\n3 3 3\n4 4 4\n";
	writeFile("structs/gun.pie", model(10, four));
	writeFile("graphics_overrides/curr/structs/gun.pie", model(50, "CONNECTORS 2\n9 9 9\n8 8 8\n"));
	// An override in a folder where the model's own file is missing is not used from there.
	writeFile("graphics_overrides/curr/structs/tank.pie", model(70));
	writeFile("misc/tank.pie", model(20));
	debugPartEnabled[LOG_INFO] = true;

	iIMDBaseShape *gun = modelGet("gun.pie");
	ASSERT_NE(gun, nullptr);
	// The shape returned by modelGet carries the own file's width of 10; the override's 50 shows
	// only in the display model.
	EXPECT_EQ(gun->boundsMax.x, 10);
	EXPECT_EQ(gun->connectors.size(), 4u);
	const iIMDShape *drawn = gun->displayModel();
	EXPECT_EQ(drawn->boundsMax.x, 50);
	ASSERT_EQ(drawn->connectors.size(), 4u);
	EXPECT_EQ(drawn->connectors[1], glm::ivec3(8, 8, 8));
	// Filling goes by index: places 0 and 1 hold the override's 9s and 8s, places 2 and 3 the own
	// file's third and fourth connectors.
	EXPECT_EQ(drawn->connectors[2], glm::ivec3(3, 3, 3));
	EXPECT_EQ(drawn->connectors[3], glm::ivec3(4, 4, 4));
	EXPECT_NE(drawn->vertexBuffer, nullptr);
	EXPECT_TRUE(log.contains("Graphics override model gun.pie is missing connectors (override connectors: 2, "
	                         "base model connectors: 4)"));

	iIMDBaseShape *tank = modelGet("tank.pie");
	ASSERT_NE(tank, nullptr);
	EXPECT_EQ(tank->displayModel()->boundsMax.x, 20);
	debugPartEnabled[LOG_INFO] = false;
}

TEST_F(ModelRegistry, ReloadReplacesTheDrawnModelInPlace)
{
	writeFile("structs/body.pie", model(10, "", "PIE 3\nTYPE 200\nEVENT 3 burn.pie\n"));
	writeFile("effects/burn.pie", model(5));
	iIMDBaseShape *body = modelGet("body.pie");
	ASSERT_NE(body, nullptr);
	iIMDShape *drawn = body->displayModel();
	// Event models sit in the array under their event number, so EVENT 3 fills slot 3.
	iIMDBaseShape *burn = drawn->objanimpie[3];
	ASSERT_NE(burn, nullptr);
	const iIMDShape *burnDrawn = burn->displayModel();

	// The new file is 40 wide and has a second level, so the reload must change the bounds and
	// also grow the chain of levels.
	writeFile("structs/body.pie", "PIE 3\nTYPE 200\nEVENT 3 burn.pie\nLEVELS 2\nLEVEL 1\nPOINTS 3\n0 0 0\n40 0 0\n"
	                              "0 10 0\nPOLYGONS 1\n0 3 0 1 2\nLEVEL 2\nPOINTS 3\n0 0 0\n1 0 0\n0 1 0\n"
	                              "POLYGONS 1\n0 3 0 1 2\n");
	writeFile("effects/burn.pie", model(6));
	ASSERT_TRUE(body->debugReloadDisplayModel());
	// The address has to survive the reload, since code that holds the display model pointer keeps
	// using it.
	EXPECT_EQ(body->displayModel(), drawn);
	EXPECT_EQ(drawn->boundsMax.x, 40);
	ASSERT_NE(drawn->next, nullptr);
	EXPECT_EQ(modelName(drawn->next.get()), "body.pie_1");
	EXPECT_EQ(body->boundsMax.x, 10) << "the game data is not read again";
	EXPECT_EQ(burn->displayModel(), burnDrawn);
	EXPECT_EQ(burnDrawn->boundsMax.x, 6) << "event models reload with the model";

	// A file that fails to parse must leave the drawn model as it was: the width stays 40 from the
	// last good reload.
	writeFile("structs/body.pie", "PIE 3\nbroken");
	EXPECT_FALSE(body->debugReloadDisplayModel());
	EXPECT_TRUE(log.contains("Failed to reload display model?: structs/body.pie"));
	EXPECT_EQ(drawn->boundsMax.x, 40);

	EXPECT_EQ(modelName(nullptr), "");
}

TEST_F(ModelRegistry, TilesetSwitchRepagesDrawnLevelsAndLeavesOthersLazy)
{
	writePng("texpages/page-1.png", 4);
	writePng("texpages/page-2.png", 4);
	writePng("texpages/page-3.png", 4);
	// TEXTURE 0 is the page for tileset 0 and TEXTURE 1 the page for tileset 1.
	const std::string head = "PIE 4\nTYPE 200\nTEXTURE 0 page-1.png\nTEXTURE 1 page-2.png\n";
	writeFile("structs/drawn.pie", model(10, "", head));
	writeFile("structs/later.pie", model(10, "", "PIE 4\nTYPE 200\nTEXTURE 0 page-3.png\nTEXTURE 1 page-2.png\n"));
	ASSERT_NE(modelGet("drawn.pie"), nullptr);
	ASSERT_NE(modelGet("later.pie"), nullptr);
	const iIMDShape *drawn = modelFind("drawn.pie")->displayModel();
	const iIMDShape *later = modelFind("later.pie")->displayModel();
	// This call loads the textures of the first model. The second model gets no such call before
	// the switch, and that is the difference the test is about.
	const size_t page1 = drawn->getTextures().texpage;
	EXPECT_EQ(*iV_GetTexture("page-1.png", gfx_api::texture_type::world_colour), page1);

	modelUpdateTilesetIdx(1);
	// The field is read directly, because getTextures() loads on demand and would hide whether the
	// switch itself had changed the page.
	EXPECT_EQ(drawn->loadedTextures->texpage, *iV_GetTexture("page-2.png", gfx_api::texture_type::world_colour));
	EXPECT_FALSE(later->loadedTextures->initialised);
	// The first request after the switch picks the page of the current tileset. Both models name
	// page-2.png for it and share one texture page.
	EXPECT_EQ(later->getTextures().texpage, drawn->loadedTextures->texpage);
	modelUpdateTilesetIdx(0);
	EXPECT_EQ(drawn->loadedTextures->texpage, page1);
	EXPECT_EQ(modelTextureLoadFailureCount(), 0u);
}
} // namespace
