/*
 * Prints built units with printObjectInfo and looks for pieces of the text in the captured log.
 * The console must be started in SetUp before anything is printed, and each capture begins after
 * the unit is built, so it holds the printout alone.
 */
#include "src/comms/console.h"
#include "src/objects/objinfo.h"
#include "tests/src/data/datatest.h"
#include "unitworld.h"

namespace
{
class ObjInfo : public UnitWorld
{
protected:
	void SetUp() override
	{
		UnitWorld::SetUp();
		initConsoleMessages(); // the console files its lines (and logs them) from the first game on
	}
};

TEST_F(ObjInfo, UnitWithoutWeaponsPrintsComponentBlocksOnly)
{
	const DROID_TEMPLATE truck =
	    makeTemplate(R"({"name":"Truck","type":"CONSTRUCT","body":"Light","propulsion":"Wheels","construct":"Arm"})");
	DROID *psDroid = reallyBuildDroid(&truck, {640, 640, 0}, 0, false);
	ASSERT_NE(psDroid, nullptr);
	datatest::LogCapture log;
	printObjectInfo(psDroid);
	EXPECT_TRUE(log.contains(LOG_CONSOLE, "UNIT id "));
	EXPECT_FALSE(log.contains("Weapon: "));
	// Parts the template leaves out still print a block, under their ZNULL names, whereas weapon
	// and repair blocks are left out.
	EXPECT_TRUE(log.contains(LOG_CONSOLE, "ZNULL ECM"));
	EXPECT_TRUE(log.contains(LOG_CONSOLE, "ZNULL SENSOR"));
	EXPECT_TRUE(log.contains(LOG_CONSOLE, "   cPnts 12 imd"));
	EXPECT_FALSE(log.contains("Repair: "));
}

TEST_F(ObjInfo, ArmedUnitPrintsItsWeaponAndSkipsDamageLineForSpectators)
{
	const DROID_TEMPLATE tank =
	    makeTemplate(R"({"name":"Tank","type":"WEAPON","body":"Light","propulsion":"Wheels","weapons":["Gun"]})");
	DROID *psDroid = reallyBuildDroid(&tank, {640, 640, 0}, 0, false);
	ASSERT_NE(psDroid, nullptr);
	{
		// The inner scope ends this capture before the next begins, so the "   rad " line seen
		// here cannot turn up in the spectator's log.
		datatest::LogCapture log;
		printObjectInfo(psDroid);
		EXPECT_TRUE(log.contains(LOG_CONSOLE, "Weapon: "));
		EXPECT_TRUE(log.contains(LOG_CONSOLE, "WC_KINETIC WSC_CANNON MM_DIRECT"));
		EXPECT_TRUE(log.contains(LOG_CONSOLE, "   rad "));
	}
	// Player 11 stands for a spectator here. The value is global, so it is put back below.
	selectedPlayer = 11;
	datatest::LogCapture log;
	printObjectInfo(psDroid);
	EXPECT_FALSE(log.contains("   rad "));
	selectedPlayer = 0;
}
} // namespace
