// Drawing a unit from its component models: what a picture button draws and what only the world does.
#include "../droid/battleworld.h"
#include "tests/framework/log_capture.h"

#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piedraw.h"
#include "src/data/miscimd.h"
#include "src/display/component.h"
#include "src/droid/action.h"

#include <memory>

namespace
{
class ComponentDraw : public Battle
{
};

std::unique_ptr<iIMDBaseShape> modelWithConnector(glm::ivec3 connector)
{
	auto level = std::make_unique<iIMDShape>();
	level->connectors.push_back(connector);
	return std::make_unique<iIMDBaseShape>(std::move(level), "", "");
}

// A repair unit at work shows its flash, a model of the world's own that is queued with the world's models. On a
// picture button that flash would stand in the world at the button's place, so a button draws the unit alone.
TEST_F(ComponentDraw, ARepairingUnitsFlashIsDrawnInTheWorldAndNeverOnItsButton)
{
	DROID *medic = build(R"({"body": "Light", "propulsion": "Wheels", "repair": "Kit"})", 0);
	ASSERT_EQ(medic->droidType, DROID_REPAIR);
	BODY_STATS *body = medic->getBodyStats();
	REPAIR_STATS *kit = medic->getRepairStats();
	ASSERT_NE(body, nullptr);
	ASSERT_NE(kit, nullptr);
	auto hull = modelWithConnector({0, 0, 10}), turret = modelWithConnector({0, 0, 5});
	iIMDBaseShape *const oldHull = body->pIMD;
	iIMDBaseShape *const oldTurret = kit->pIMD;
	body->pIMD = hull.get();
	kit->pIMD = turret.get();
	// The effect models up to the repair flash, the 22nd.
	modelShutdown();
	for (const char *name : {"fxsexp", "fxlexp", "fxdust", "fxsmoke", "parthead", "partlegs", "partarm", "partbody",
	                         "cybitrkt", "cybitlg1", "cybitgun", "cybitbod", "fxatexp", "fxssteam", "fxplasma",
	                         "fxblip", "cyshadow", "Mitrnshd", "fxblood", "fxssmoke", "fxft"})
	{
		auto shape = std::make_unique<iIMDShape>();
		shape->modelName = std::string(name) + ".pie";
		modelRegister(std::move(shape));
	}
	{
		LogCapture log; // the models after the flash and the delivery-point markers are missing
		multiLoadMiscImds();
	}
	ASSERT_NE(getImdFromIndex(21), nullptr);

	const auto drawCalls = [&](DROID_ACTION action, bool button)
	{
		medic->action = action;
		size_t calls = 0, polygons = 0;
		pie_TakeDrawStatistics(calls, polygons);
		displayCompObj(medic, button, glm::mat4(1.f), glm::mat4(1.f));
		pie_TakeDrawStatistics(calls, polygons);
		return calls;
	};
	EXPECT_EQ(drawCalls(DACTION_DROIDREPAIR, false), drawCalls(DACTION_NONE, false) + 1) << "the flash in the world";
	EXPECT_EQ(drawCalls(DACTION_DROIDREPAIR, true), drawCalls(DACTION_NONE, true)) << "no flash on a button";

	releaseMiscImds();
	modelShutdown();
	body->pIMD = oldHull;
	kit->pIMD = oldTurret;
}
} // namespace
