#include "datatest.h"
#include "lib/framework/resource.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/tex.h"
#include "lib/sound/audio.h"
#include "src/data/datahash.h"
#include "src/data/datatypes.h"
#include "src/data/levels.h"
#include "src/data/maplist.h"
#include "src/data/searchpath.h"
#include "src/hci/interfacescreen.h"
#include "src/objects/objexternal.h"
#include "src/stats/availability.h"
#include "src/stats/research.h"
#include "src/stats/researchresult.h"
#include "src/stats/stats.h"
#include "src/stats/template.h"
#include "src/structure/structurestats.h"
#include "src/structure/structurestatsfile.h"
#include "tests/ivis_opengl/gfx_fixture.h"

#include <physfs.h>

using namespace datatest;

namespace
{
// The game data shipped in data/, loaded through the registered resource types. Sprite sheets upload their
// pages, so a headless renderer runs as in the program.
class BundledDataTest : public datatest::VfsTest
{
protected:
	FakeFactory renderer;
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		// The data load of a run without sound (sound files stay unread), whatever sound an earlier test opened.
		audio_Shutdown();
		gfx_api::context::shutdownContext();
		ASSERT_TRUE(gfx_api::context::initialize(renderer, 0, gfx_api::context::swap_interval_mode::sync_off,
		                                         std::nullopt, 0, gfx_api::backend_type::backend_headless));
		clearSearchPathRegistry();
		levFreeAllDataSets();
		registerSearchPath(VX_TEST_DATA_DIR, 1);
		ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
		ASSERT_TRUE(dataRegisterResourceTypes());
	}
	void TearDown() override
	{
		resShutDown();
		freeComponentAvailability();
		releaseComponentStats();
		freeStructureAvailability();
		releaseStructureStats();
		researchReleaseAll(); // research keeps no resource data, so releasing blocks leaves it
		freeAllTemplates();
		levFreeAllDataSets();
		rebuildSearchPath(SEARCH_PATH_CLEAN, true);
		clearSearchPathRegistry();
		bMultiPlayer = false;
		// The models the stats named were read with this headless renderer's buffers; as a level's release does,
		// they go before it. Left in the registry, a later window's level took them for its own and its renderer
		// drew from buffers that were never its own (the program crashed in the driver).
		modelShutdown();
		pie_TexShutDown();
		gfx_api::context::shutdownContext();
		datatest::VfsTest::TearDown();
	}
};

TEST_F(BundledDataTest, LevelListsDefineTheBaseSetAndTheSkirmishLevel)
{
	ASSERT_TRUE(buildMapList(false));
	LEVEL_DATASET *base = levFindDataSet("MULTI_CAM_1");
	LEVEL_DATASET *duel = levFindDataSet("Duel");
	ASSERT_TRUE(base && duel);
	EXPECT_EQ(base->type, LDS_CAMPAIGN);
	EXPECT_EQ(base->dataDir, SEARCH_PATH_CAMPAIGN);
	EXPECT_EQ(duel->type, SKIRMISH);
	EXPECT_EQ(duel->dataDir, SEARCH_PATH_MULTIPLAY);
	EXPECT_EQ(duel->psBaseData, base);
	EXPECT_EQ(duel->players, 2);
	EXPECT_TRUE(PHYSFS_exists(base->apDataFiles[0].c_str()));
	// The map every new skirmish lobby and a host without a map open on.
	LEVEL_DATASET *rush = levFindDataSet("Sk-Rush");
	ASSERT_NE(rush, nullptr);
	EXPECT_EQ(rush->type, SKIRMISH);
	EXPECT_EQ(rush->players, 4);
	EXPECT_EQ(rush->psBaseData, base);
}

TEST_F(BundledDataTest, ComponentRulesLoadAndFeedTheDataHash)
{
	writeFile(writeDir / "rules.vrf", "directory \"stats\"\n"
	                                  "file SWEAPON \"weapons.json\"\n"
	                                  "file SPROPTYPES \"propulsiontype.json\"\n"
	                                  "file STERRTABLE \"terraintable.json\"\n"
	                                  "file SWEAPMOD \"weaponmodifier.json\"\n"
	                                  "file SPROP \"propulsion.json\"\n"
	                                  "file SBODY \"body.json\"\n"
	                                  "file SBRAIN \"brain.json\"\n"
	                                  "file SSENSOR \"sensor.json\"\n"
	                                  "file SECM \"ecm.json\"\n"
	                                  "file SREPAIR \"repair.json\"\n"
	                                  "file SCONSTR \"construction.json\"\n"
	                                  "file SSTRUCT \"structure.json\"\n"
	                                  "file RESCH \"research.json\"\n"
	                                  "file STEMPL \"templates.json\"\n");
	bMultiPlayer = true;
	resetDataHash();
	ASSERT_TRUE(resLoad("rules.vrf", 0));
	EXPECT_EQ(componentCount(COMP_WEAPON), 12u);
	EXPECT_EQ(componentCount(COMP_BODY), 6u); // with the campaign transporter's hull
	EXPECT_EQ(componentCount(COMP_BRAIN), 1u);
	EXPECT_NE(lookupStatsById("CannonSlug"), nullptr);
	EXPECT_EQ(componentAvailabilityCount[COMP_WEAPON], 12u);
	EXPECT_EQ(componentAvailability[4][COMP_PROPULSION][2], ITEM_UNAVAILABLE);
	for (unsigned slot : {DATA_SWEAPON, DATA_SBODY, DATA_SPROPTY, DATA_STERRT, DATA_SWEAPMOD, DATA_SCONSTR})
	{
		EXPECT_NE(DataHash[slot], 0xffffffffu) << slot;
	}
	EXPECT_NE(DataHash[DATA_RESCH], 0xffffffffu);
	EXPECT_EQ(DataHash[DATA_SFEAT], 0xffffffffu);
	EXPECT_EQ(asResearch.size(), 86u);
	EXPECT_EQ(asStructureStats.size(), 27u);
	EXPECT_EQ(structureAvailabilityCount, 27u);
	EXPECT_EQ(getResearch("R-Defense-Tower01")->resultStructures.size(), 1u);
	EXPECT_NE(DataHash[DATA_SSTRUCT], 0xffffffffu);
	EXPECT_NE(getResearch("R-Wpn-Slug"), nullptr);
	EXPECT_NE(findTemplateById("Breaker"), nullptr);

	// Completing research switches components on and makes a DEFAULT sensor the player's default.
	const COMPONENT_STATS *mast = lookupStatsById("SensorMast");
	researchResult(static_cast<uint32_t>(getResearch("R-Sys-Sensor-Mast")->index), 1, false, nullptr);
	EXPECT_EQ(aDefaultSensor[1], static_cast<int32_t>(mast->index));
	EXPECT_EQ(componentAvailability[1][COMP_SENSOR][mast->index], ITEM_AVAILABLE);
	EXPECT_EQ(componentAvailability[2][COMP_SENSOR][mast->index], ITEM_UNAVAILABLE);
	makeEverythingAvailable();
	EXPECT_EQ(playerResearchLists[4][getResearch("R-Wpn-Slug")->index].possible, 1);
	EXPECT_EQ(playerResearchLists[4][getResearch("R-Sys-Repair")->index].possible, 0); // excluded from cheats

	// The block's kept markers release the component tables with it.
	resReleaseBlockData(0);
	EXPECT_EQ(componentCount(COMP_WEAPON), 0u);
	EXPECT_EQ(componentAvailability[0][COMP_WEAPON], nullptr);
}
} // namespace

namespace
{
TEST_F(BundledDataTest, FrontEndListLoadsItsSpriteSheets)
{
	ASSERT_TRUE(resLoad("vrf/frontend.vrf", 0));
	const auto *frontend = static_cast<const IMAGEFILE *>(resGetData("IMG", "frontend.img"));
	ASSERT_NE(frontend, nullptr);
	EXPECT_EQ(frontend->imageDefs.size(), 252u);
	EXPECT_EQ(iV_GetImageWidth(frontend, 250), 4u) << "a picture we have not drawn is the blank one";
	EXPECT_EQ(iV_GetImageWidth(frontend, 243), 12u) << "the dropdown caret";
	EXPECT_NE(frontend->find("blank.png"), nullptr);
	EXPECT_NE(resGetData("IMG", "intfac.img"), nullptr);

	writeFile(writeDir / "pages.vrf", "directory \"images/frontend\"\nfile IMGPAGE \"blank.png\"\n");
	ASSERT_TRUE(resLoad("pages.vrf", 1));
	const auto *page = static_cast<const iV_Image *>(resGetData("IMGPAGE", "blank.png"));
	ASSERT_NE(page, nullptr);
	EXPECT_EQ(page->width(), 4u);
	resReleaseBlockData(1);
	EXPECT_EQ(resGetData("IMGPAGE", "blank.png"), nullptr);

	// An interlaced grey page loads too, as four channels.
	const char adam7Grey[] = "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x00\x00\x00\x01"
	                         "\x4d\x79\xab\xc3\x00\x00\x00\x0aIDAT\x78\x9c\x63\x68\x00\x00\x00\x82\x00\x81\x77\xcd"
	                         "\x72\xb6\x00\x00\x00\x00IEND\xae\x42\x60\x82";
	writeFile(writeDir / "grey/adam7.png", std::string(adam7Grey, sizeof(adam7Grey) - 1));
	writeFile(writeDir / "grey.vrf", "directory \"grey\"\nfile IMGPAGE \"adam7.png\"\n");
	ASSERT_TRUE(resLoad("grey.vrf", 1));
	page = static_cast<const iV_Image *>(resGetData("IMGPAGE", "adam7.png"));
	ASSERT_NE(page, nullptr);
	EXPECT_EQ(page->channels(), 4u);
	EXPECT_EQ(memcmp(page->bmp(), "\x80\x80\x80\xff", 4), 0);
	resReleaseBlockData(1);
}
} // namespace

namespace
{
TEST_F(BundledDataTest, StructureFileSkipsUnknownTypesAndNeedsADemolishRecord)
{
	writeFile(writeDir / "bad.vrf", "directory \"bad\"\nfile SSTRUCT \"structure.json\"\n");
	writeFile(writeDir / "bad/structure.json", R"({"Hut": {"type": "GENERIC"}})");
	EXPECT_FALSE(resLoad("bad.vrf", 3));
	EXPECT_TRUE(asStructureStats.empty());
	EXPECT_EQ(lookupAnyStatsById("Hut"), nullptr);

	writeFile(writeDir / "bad/structure.json",
	          R"({"X": {"type": "DEMOLISH"}, "Y": {"type": "PALACE"}, "Z": {"type": "WALL"}})");
	ASSERT_TRUE(resLoad("bad.vrf", 3));
	ASSERT_EQ(asStructureStats.size(), 2u);
	EXPECT_EQ(asStructureStats[1].id, "Z");
	EXPECT_EQ(structStatsIndexByName("Z"), 1);
	EXPECT_EQ(lookupAnyStatsById("Y"), nullptr);
	resReleaseBlockData(3);
	EXPECT_TRUE(asStructureStats.empty());
}
} // namespace

namespace
{
TEST_F(BundledDataTest, PlaceholderTypesAcceptEntriesAndAudioNeedsJson)
{
	writeFile(writeDir / "misc.vrf",
	          "directory \"x\"\nfile IMD \"a.pie\"\nfile TEXPAGE \"b.png\"\nfile TCMASK \"c.png\"\n"
	          "file SBPIMD \"d.pie\"\nfile WAV \"e.ogg\"\nfile AUDIOCFG \"audio.json\"\n");
	writeFile(writeDir / "x/a.pie", "PIE 3");
	EXPECT_TRUE(resLoad("misc.vrf", 2));
	writeFile(writeDir / "audio.vrf", "directory \"x\"\nfile AUDIOCFG \"audio.txt\"\n");
	datatest::LogCapture log;
	EXPECT_FALSE(resLoad("audio.vrf", 2));
	EXPECT_TRUE(log.contains("Audio effect file must be JSON format!"));

	// With sound on, the effect list is a required file: without it the program ends.
	const std::string style = GTEST_FLAG_GET(death_test_style);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
	    {
		    setenv("ALSOFT_DRIVERS", "null", 1);
		    debug_register_callback(debug_callback_stderr, nullptr, nullptr, nullptr);
		    audio_Init(nullptr, HRTFMode::Disabled, true);
		    writeFile(writeDir / "missing.vrf", "directory \"x\"\nfile AUDIOCFG \"missing.json\"\n");
		    resLoad("missing.vrf", 2);
	    },
	    "Missing required file x/missing.json");
	GTEST_FLAG_SET(death_test_style, style);
}
} // namespace

namespace
{
// The transporter's launch button and the mission and reinforcement timers are as large as their pictures: the blank
// picture made the launch button a 14 x 4 strip beside the loaded count that no player could find to lift off.
TEST_F(BundledDataTest, TheTransportersLaunchButtonAndTimerHavePicturesToClick)
{
	ASSERT_TRUE(resLoad("vrf/frontend.vrf", 0));
	const auto *sheet = static_cast<const IMAGEFILE *>(resGetData("IMG", "intfac.img"));
	ASSERT_NE(sheet, nullptr);
	const struct
	{
		unsigned normal, lit;
		const char *what;
	} buttons[] = {{337, 226, "launch"}, {225, 320, "mission timer"}, {227, 338, "reinforcement timer"}};
	for (const auto &b : buttons)
	{
		SCOPED_TRACE(b.what);
		EXPECT_GE(iV_GetImageWidth(sheet, b.normal), 32u);
		EXPECT_GE(iV_GetImageHeight(sheet, b.normal), 16u);
		// The lit picture is drawn in its place, or over it, while the button flashes, is pressed or is pointed at.
		EXPECT_EQ(iV_GetImageWidth(sheet, b.lit), iV_GetImageWidth(sheet, b.normal));
		EXPECT_EQ(iV_GetImageHeight(sheet, b.lit), iV_GetImageHeight(sheet, b.normal));
	}
}

// The button beside the lobby's name box, which opens the list of player profiles, shows a picture that fills it,
// lit under the pointer: with the blank picture it was an empty square nobody would think to click.
TEST_F(BundledDataTest, TheLobbysProfileButtonShowsAPictureThatFillsIt)
{
	ASSERT_TRUE(resLoad("vrf/frontend.vrf", 0));
	const auto *sheet = static_cast<const IMAGEFILE *>(resGetData("IMG", "frontend.img"));
	ASSERT_NE(sheet, nullptr);
	for (unsigned image : {64u, 148u})
	{
		SCOPED_TRACE(image);
		EXPECT_EQ(iV_GetImageWidth(sheet, image), 30u);
		EXPECT_EQ(iV_GetImageHeight(sheet, image), 30u);
	}
}

// The lobby's ready button stands at (3, 10) of its 41 x 38 column, whose top 17 pixels hold the "READY?" line:
// its box is drawn below that line and inside the row, not over the caption.
TEST_F(BundledDataTest, TheReadyBoxIsDrawnBelowItsCaption)
{
	for (const char *name : {"image_fe_ready0.png", "image_fe_ready1.png", "image_fe_ready2.png"})
	{
		SCOPED_TRACE(name);
		iV_Image image;
		ASSERT_TRUE(iV_loadImage_PNG2((std::string("images/frontend/") + name).c_str(), image, true));
		int top = -1, bottom = -1;
		for (unsigned y = 0; y < image.height(); ++y)
			for (unsigned x = 0; x < image.width(); ++x)
				if (image.bmp()[(y * image.width() + x) * 4 + 3] != 0)
				{
					top = top < 0 ? int(y) : top;
					bottom = int(y);
				}
		ASSERT_GE(top, 0) << "a box is drawn";
		EXPECT_GE(10 + top, 17) << "below the caption";
		EXPECT_LT(10 + bottom, 38) << "inside the row";
		EXPECT_LE(3 + int(image.width()), 41);
	}
}

// A window's frame edges are strips longer than most windows' sides: copies of a short tile meet between screen
// pixels at a display scale such as 125 %, and every meeting showed as a gap, so borders looked dotted.
TEST_F(BundledDataTest, WindowFrameEdgesSpanAWindowSideInOneCopy)
{
	ASSERT_TRUE(resLoad("vrf/frontend.vrf", 0));
	const auto *sheet = static_cast<const IMAGEFILE *>(resGetData("IMG", "intfac.img"));
	ASSERT_NE(sheet, nullptr);
	for (unsigned edge : {47u, 51u})
		EXPECT_GE(iV_GetImageWidth(sheet, edge), 500u) << edge;
	for (unsigned edge : {48u, 50u})
		EXPECT_GE(iV_GetImageHeight(sheet, edge), 500u) << edge;
}

// The interface's lists page their buttons under a row of tabs drawn from the interface sheet: the tabs of a plain
// list were 5-pixel strips without a picture, so the research list's thirteenth topic (the Slug Cannon, once the
// bodies were open) could not be found. A long list steps through its tabs with arrows.
TEST_F(BundledDataTest, TheInterfacesListsShowPageTabsAPlayerCanSeeAndClick)
{
	ASSERT_TRUE(resLoad("vrf/frontend.vrf", 0));
	IMAGEFILE *const saved = IntImages;
	IntImages = static_cast<IMAGEFILE *>(resGetData("IMG", "intfac.img"));
	ASSERT_NE(IntImages, nullptr);
	const struct
	{
		size_t options;
		size_t tabsShown;
		unsigned tabWidth; // the bundled picture's width
		bool nextArrow;
	} cases[] = {{12, 0, 24, false}, {13, 2, 24, false}, {60, 5, 14, false}, {108, 5, 14, true}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.options);
		// The stats form's list: two columns and six rows of 60 x 46 cells.
		auto list = IntListTabWidget::make(TAB_ALIGN_LEFT);
		list->setChildSize(60, 46);
		list->setChildSpacing(2, 2);
		list->setGeometry(5, 18, 122, 304);
		for (size_t i = 0; i < c.options; ++i)
		{
			list->addWidgetToLayout(std::make_shared<W_BUTTON>());
		}
		size_t shown = 0;
		for (const auto &tab : list->tabs->children())
		{
			if (tab->visible() && tab->width() == int(c.tabWidth))
			{
				EXPECT_EQ(tab->height(), 15);
				++shown;
			}
		}
		EXPECT_EQ(shown, c.tabsShown);
		size_t arrows = 0;
		for (const auto &tab : list->tabs->children())
		{
			arrows += tab->visible() && tab->width() == 10 ? 1 : 0;
		}
		EXPECT_EQ(arrows, c.nextArrow ? 1u : 0u) << "the next-page arrow alone, on the first tab page";
	}
	IntImages = saved;
}

TEST_F(BundledDataTest, ListNamingAMissingFileFailsWithItsMessage)
{
	writeFile(writeDir / "missing.vrf", "directory \"images\"\nfile IMG \"nosuch.img\"\n");
	LogCapture log;
	EXPECT_FALSE(resLoad("missing.vrf", 4));
	EXPECT_TRUE(log.contains(LOG_ERROR, "iV_LoadImageFile: failed to open images/nosuch.img"));
	EXPECT_EQ(resGetData("IMG", "nosuch.img"), nullptr);
}
} // namespace

namespace
{
// The two shipped rule lists load as the program loads them: the base set's list as its level data in block 0,
// the structure-limits list under block 503 before any level.
TEST_F(BundledDataTest, ShippedResourceListsLoadAsTheProgramLoadsThem)
{
	LogCapture log;
	ASSERT_TRUE(resLoad("wrf/vexbase.vrf", 0));
	ASSERT_FALSE(asStructureStats.empty());
	const int32_t wall = structStatsIndexByName("WallBlock");
	ASSERT_GE(wall, 0);
	EXPECT_EQ(asStructureStats[wall].strength, STRENGTH_BUNKER);
	EXPECT_NE(resGetData("IMG", "intfac.img"), nullptr);
	resReleaseBlockData(0);
	EXPECT_TRUE(asStructureStats.empty());

	ASSERT_TRUE(resLoad("vrf/limiter_data.vrf", 503));
	EXPECT_GE(structStatsIndexByName("WallBlock"), 0);
	resReleaseBlockData(503);
	for (const LogLine &line : log.lines)
	{
		EXPECT_NE(line.part, LOG_ERROR) << line.text;
	}
}
} // namespace
