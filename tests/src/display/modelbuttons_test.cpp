// Interface button models: the scale that fits a model's radius, which turret each connector of a structure
// button carries, and the component models the buttons find.
#include "tests/framework/log_capture.h"

#include "lib/ivis_opengl/imd.h"
#include "src/display/modelbuttons.h"
#include "src/hci/componentmodels.h"
#include "src/stats/research.h"
#include "src/structure/structuredef.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Checks how button models are picked, sized and placed, using bare shapes built in memory. The
// helper returns a one-level shape with the given sphere radius and its connectors at the origin.
// Stats records only borrow such shapes through get(), so each test keeps the owning pointers
// alive while it passes the records to the button functions. Results are compared by pointer, by
// worked numbers, or by whether a message was logged.
std::unique_ptr<iIMDBaseShape> model(int radius = 0, size_t connectors = 0)
{
	auto level = std::make_unique<iIMDShape>();
	level->sphereRadius = radius;
	level->connectors.assign(connectors, glm::ivec3(0));
	return std::make_unique<iIMDBaseShape>(std::move(level), "", "");
}

TEST(ModelButtons, ScaleFollowsTheRadiusAndAveragesWithTheBaseScale)
{
	// The radius gives target * 100 / radius, and a base scale above zero is averaged with it:
	// radius 128 for target 64 gives 50, and with base 100 that is 75. A zero radius counts as
	// 100, so base 60 gives 80.
	struct Case
	{
		int radius, base, target, expected;
	} cases[] = {
	    {128, 100, 64, 75}, {64, 0, 64, 100}, {50, 100, 64, 114}, {64, 100, 64, 100},
	    {0, 0, 64, 100}, // no size: the model keeps its own scale
	    {0, 60, 64, 80},
	};
	for (const Case &c : cases)
		EXPECT_EQ(buttonScaleFromRadius(c.radius, c.base, c.target), c.expected)
		    << c.radius << " " << c.base << " " << c.target;
}

TEST(ModelButtons, StructureTurretsTakeWeaponsThenTheEcmThenTheSensorPerSlot)
{
	// Four separate shapes, so comparing pointers tells which record a slot was filled from.
	auto gun = model(), gunMount = model(), ecm = model(), sensor = model();
	WEAPON_STATS withModel, withoutModel;
	withModel.pIMD = gun.get();
	withModel.mountModel = gunMount.get();
	ECM_STATS ecmStats;
	ecmStats.pIMD = ecm.get();
	SENSOR_STATS sensorStats;
	sensorStats.pIMD = sensor.get();

	STRUCTURE_STATS twoGuns;
	twoGuns.numWeaps = 2;
	twoGuns.psWeapStat[0] = twoGuns.psWeapStat[1] = &withModel;
	ButtonTurrets t = structureButtonTurrets(&twoGuns, 3);
	ASSERT_EQ(t.count, 2u) << "two weapons use connectors 0 and 1 of three";
	EXPECT_EQ(t.slots[1].turret, gun->displayModel());
	EXPECT_EQ(t.slots[1].mount, gunMount->displayModel());

	STRUCTURE_STATS ecmOnly;
	// Both records are set, so the result also shows that the ECM comes before the sensor.
	ecmOnly.pECM = &ecmStats;
	ecmOnly.pSensor = &sensorStats;
	t = structureButtonTurrets(&ecmOnly, 3);
	ASSERT_EQ(t.count, 1u) << "without weapons slot 0 shows on connector 0";
	EXPECT_EQ(t.slots[0].turret, ecm->displayModel());

	// The copy keeps two weapons and has no ECM, which leaves the sensor next in line for slot 1.
	STRUCTURE_STATS secondWithout = twoGuns;
	secondWithout.psWeapStat[1] = &withoutModel;
	secondWithout.pSensor = &sensorStats;
	t = structureButtonTurrets(&secondWithout, 2);
	EXPECT_EQ(t.slots[1].turret, sensor->displayModel()) << "a weapon without a model gives way to the sensor";

	STRUCTURE_STATS bare;
	EXPECT_EQ(structureButtonTurrets(&bare, 2).count, 0u) << "no turret in slot 0: nothing on the connectors";
	EXPECT_EQ(structureButtonTurrets(&twoGuns, 1).count, 1u) << "never more slots than connectors";
}

TEST(ModelButtons, ComponentModelsAndRadii)
{
	// The radii differ so that 40 can only come from the gun and not from its mount.
	auto gun = model(40), mount = model(10), tall = model();
	tall->displayModel()->boundsMax.y = 101;
	WEAPON_STATS weapon;
	weapon.compType = COMP_WEAPON;
	weapon.pIMD = gun.get();
	weapon.mountModel = mount.get();
	BRAIN_STATS brain;
	brain.compType = COMP_BRAIN;
	brain.turretWeapon = &weapon;
	RESEARCH topic;

	EXPECT_EQ(componentTypeOfStat(&weapon), COMP_WEAPON);
	EXPECT_EQ(componentTypeOfStat(&topic), COMP_NUMCOMPONENTS);
	iIMDBaseShape *m = nullptr, *mm = nullptr;
	StatGetComponentIMD(&brain, COMP_BRAIN, &m, &mm);
	EXPECT_EQ(m, gun.get()) << "a brain shows its turret weapon";
	EXPECT_EQ(mm, mount.get());
	// The pointers still hold the gun and mount of the call before, so a null here means the call
	// cleared the model itself.
	StatGetComponentIMD(&brain, COMP_WEAPON, &m, &mm);
	EXPECT_EQ(m, nullptr) << "a record of another class gives no model";

	EXPECT_EQ(getComponentRadius(&weapon), 40);
	// The checks for an absent message must come before the real body is measured, because its
	// report contains the same words.
	LogCapture log;
	WEAPON_STATS bomb;
	bomb.compType = COMP_WEAPON;
	bomb.weaponSubClass = WSC_BOMB;
	EXPECT_EQ(getComponentRadius(&bomb), 64);
	EXPECT_FALSE(log.contains("No ComponentIMD")) << "bombs may lack a model";
	// A design without a body or propulsion shows the kind's empty component, which has no model.
	BODY_STATS noBody;
	noBody.compType = COMP_BODY;
	noBody.id = "ZNULLBODY";
	EXPECT_EQ(getComponentRadius(&noBody), 64);
	displayComponentButton(&noBody, {-30, 0, 0}, {0, -16, 2000}, 100);
	EXPECT_FALSE(log.contains("No ComponentIMD")) << "the empty component has no model to miss";
	BODY_STATS body;
	body.compType = COMP_BODY;
	body.id = "Body1";
	EXPECT_EQ(getComponentRadius(&body), 64);
	EXPECT_TRUE(log.contains("No ComponentIMD!")) << "a real body without its model is reported";
	// Research without a model falls back to 100, where components fall back to 64.
	EXPECT_EQ(getResearchRadius(&topic), 100);
	EXPECT_TRUE(log.contains("ResearchPIE == NULL"));

	STRUCTURE_STATS stats;
	stats.baseWidth = 2;
	stats.baseBreadth = 3;
	EXPECT_EQ(structureStatsFootprintMax(&stats), 3u);
	EXPECT_EQ(structureStatsModelHeight(&stats), 0) << "no model";
	// The height is read from the top of the model's bounds, not from its radius, which is 0 here.
	stats.pIMD = {tall.get()};
	EXPECT_EQ(structureStatsModelHeight(&stats), 101);
}

TEST(ModelButtons, AnglesAreQuantisedToSixtyFiveThousandthsOfATurn)
{
	// 1 degree is 182 units (8192 / 45 truncated), a little less than a degree.
	const glm::mat4 m = buttonModelMatrix({0, 0, 0}, {0, 1, 0}, 100);
	// 182 * 360 is 65520, so the angle is 65520 / 65536 of a degree, about 0.99976.
	const float radians = 182.f * 360.f / 65536.f * 3.14159265f / 180.f;
	EXPECT_NEAR(m[0][0], std::cos(radians), 1e-6f);
	EXPECT_NE(std::cos(radians), std::cos(3.14159265f / 180.f));
	// The scale is a percentage and shrinks only the axes: 50 puts 0.5 on the diagonal, while the
	// position in the last column stays at 30.
	const glm::mat4 s = buttonModelMatrix({10, 20, 30}, {0, 0, 0}, 50);
	EXPECT_FLOAT_EQ(s[0][0], 0.5f);
	EXPECT_FLOAT_EQ(s[3][2], 30.f);
}
} // namespace
