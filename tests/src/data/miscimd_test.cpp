/*
 * Fills the model registry with empty shapes under chosen names and checks which gaps make the
 * loading of effect and assembly point models fail. The registry and the loaded tables are global,
 * so the test empties the registry first and releases both at the end. Models registered later
 * reach the tables only through another load.
 */
#include "datatest.h"
#include "lib/ivis_opengl/imd.h"
#include "src/data/miscimd.h"

#include <memory>

namespace
{
void registerModel(const std::string &name)
{
	auto shape = std::make_unique<iIMDShape>();
	shape->modelName = name;
	modelRegister(std::move(shape));
}

TEST(MiscImdTest, MissingMarkersFailButMissingEffectsOnlyReport)
{
	modelShutdown();
	for (const char *name : {"fxsexp.pie", "fxlexp.pie", "midebr1.pie"})
	{
		registerModel(name);
	}
	for (unsigned n = 1; n <= 32; ++n)
	{
		registerModel("minum" + std::to_string(n) + ".pie");
		registerModel("micnum" + std::to_string(n) + ".pie");
		// One missing number in one series is enough to make the load fail.
		if (n != 5)
		{
			registerModel("mivnum" + std::to_string(n) + ".pie");
		}
	}
	registerModel("mirnum1.pie");
	{
		datatest::LogCapture log;
		EXPECT_FALSE(multiLoadMiscImds());
		EXPECT_TRUE(log.contains(LOG_ERROR, "Can't find misselaneous PIE file : fxdust"));
		EXPECT_TRUE(log.contains(LOG_ERROR, "Can't find assembly point graphic mivnum5.pie for factory"));
	}
	EXPECT_NE(getImdFromIndex(1), nullptr);
	EXPECT_EQ(getImdFromIndex(2), nullptr);
	EXPECT_EQ(getImdFromIndex(38), nullptr); // entries after the first missing one stay empty
	EXPECT_NE(assemblyPointModels[1][4], nullptr);
	// The second index is the number in the name minus one, so this is the place of mivnum5.
	EXPECT_EQ(assemblyPointModels[2][4], nullptr);

	registerModel("mivnum5.pie");
	// The effect models are still incomplete here, yet the load succeeds because the assembly
	// point models are now all present.
	EXPECT_TRUE(multiLoadMiscImds());
	EXPECT_NE(assemblyPointModels[3][31], nullptr);
	// The last row repeats its single model, mirnum1, for all 32 numbers.
	EXPECT_EQ(assemblyPointModels[3][31], assemblyPointModels[3][0]);
	EXPECT_EQ(getImdFromIndex(44), nullptr);

	// With every effect model present, debris always comes from the five debris entries.
	for (const char *name :
	     {"fxdust",   "fxsmoke",  "parthead", "partlegs", "partarm",  "partbody", "cybitrkt", "cybitlg1",
	      "cybitgun", "cybitbod", "fxatexp",  "fxssteam", "fxplasma", "fxblip",   "cyshadow", "Mitrnshd",
	      "fxblood",  "fxssmoke", "fxft",     "fxpower",  "fxmflare", "mirain",   "misnow",   "fxssplsh",
	      "fxexpdrt", "fxlightr", "fxl3dshk", "blipenm",  "blipres",  "blipart",  "miwrek1",  "miwrek2",
	      "miwrek3",  "miwrek4",  "miwrek5",  "midebr2",  "midebr3",  "midebr4",  "midebr5",  "fxflecht"})
	{
		registerModel(std::string(name) + ".pie");
	}
	ASSERT_TRUE(multiLoadMiscImds());
	// The choice is random, so many draws are made to give a wrong entry a chance to show.
	for (int i = 0; i < 50; ++i)
	{
		const iIMDBaseShape *debris = getRandomDebrisImd();
		ASSERT_NE(debris, nullptr);
		EXPECT_EQ(debris->filename.rfind("midebr", 0), 0u) << debris->filename;
	}
	// The tables point into the registry, so they are released before the shapes go.
	releaseMiscImds();
	modelShutdown();
}
} // namespace
