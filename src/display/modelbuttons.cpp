#include "src/display/modelbuttons.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netplayer.h"
#include "src/display/component.h"
#include "src/hci/componentmodels.h"
#include "src/multiplay/faction.h"
#include "src/multiplay/playercolour.h"
#include "src/objects/droid.h"
#include "src/objects/unitstats.h"
#include "src/scene/drawshape.h"
#include "src/stats/research.h"
#include "src/stats/template.h"
#include "src/structure/structuredef.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <memory>

namespace
{
const glm::mat4 identity(1.f);

// Degrees as 16-bit angle units (truncated), as the buttons keep their rotation.
// Components drawn without a model and without complaint: bombs and EMP weapons, which may come without one, and
// each kind's empty component (its text id holds "ZNULL"), which a design without that part shows.
bool mayLackModel(const COMPONENT_STATS *stats, int type)
{
	if (stats->id.find("ZNULL") != std::string::npos)
		return true;
	const WEAPON_STATS *weapon = type == COMP_WEAPON ? dynamic_cast<const WEAPON_STATS *>(stats) : nullptr;
	return weapon && (weapon->weaponSubClass == WSC_BOMB || weapon->weaponSubClass == WSC_EMP);
}

// 8192 / 45 equals 65536 / 360, so 90 gives 16384 and 1 gives 182. Multiplying first matters:
// dividing first would cut the factor to 182 and turn 90 into 16380.
int32_t degreesToAngle(int32_t degrees)
{
	return degrees * 8192 / 45;
}

// Connectors hold their height in z while the models have it in y, so the two are exchanged before
// a connector is used as a translation.
glm::vec3 swapped(const glm::ivec3 &c)
{
	return {float(c.x), float(c.z), float(c.y)};
}

// Every level of the model, swapped for the selected player's faction, drawn at once.
void drawNow(iIMDShape *model, const glm::mat4 &matrix)
{
	// Null is accepted so that callers can hand over optional models, such as a structure's base
	// or a research topic's second model, without testing them.
	if (!model)
		return;
	iIMDShape *shown = factionModel(playerFaction(selectedPlayer), model);
	const int team = playerColourIndex(selectedPlayer);
	for (iIMDShape *level = shown; level; level = level->next.get())
		pie_Draw3DShape(level, 0, team, pal_Colours[1], PIE_DRAW_INTERFACE, 0, matrix, identity, 0.f, true);
}

void displayStructureButton(const STRUCTURE_STATS *stats, iIMDShape *model, const glm::ivec3 &rotation,
                            glm::ivec3 position, int scale)
{
	if (!stats || !model)
		return;
	// A tall armed structure sits lower in the small button.
	if (scale == 55 && !model->connectors.empty() && structureStatsModelHeight(stats) > 100)
		position.y -= 20;
	const glm::mat4 M = buttonModelMatrix(position, rotation, scale);
	drawNow(displayModelOf(stats->pBaseIMD), M);
	drawNow(model, M);
	if (model->connectors.empty())
		return;
	// Turret i stands on connector i. The count returned does not exceed the number of connectors
	// passed in, which keeps the indexing below in range.
	const ButtonTurrets turrets = structureButtonTurrets(stats, model->connectors.size());
	for (size_t i = 0; i < turrets.count; ++i)
	{
		const ButtonTurret &slot = turrets.slots[i];
		if (!slot.turret)
			continue;
		// Starts from M for each turret, so the offsets of one slot do not carry over to the next.
		// With a mount, the turret moves on to the mount's first connector.
		glm::mat4 C = glm::translate(M, swapped(model->connectors[i]));
		if (slot.mount)
		{
			drawNow(slot.mount, C);
			if (!slot.mount->connectors.empty())
				C = glm::translate(C, swapped(slot.mount->connectors[0]));
		}
		drawNow(slot.turret, C);
	}
}
} // namespace

// The model is scaled first, then turned about z, y and x, and moved last, so position is not
// affected by the scale. Rotation is in degrees and scale in percent: 55 draws at 0.55.
glm::mat4 buttonModelMatrix(const glm::ivec3 &position, const glm::ivec3 &rotation, int scale)
{
	glm::mat4 m = glm::translate(glm::mat4(1.f), glm::vec3(position));
	m = glm::rotate(m, angleToRadians(degreesToAngle(rotation.x)), glm::vec3(1.f, 0.f, 0.f));
	m = glm::rotate(m, angleToRadians(degreesToAngle(rotation.y)), glm::vec3(0.f, 1.f, 0.f));
	m = glm::rotate(m, angleToRadians(degreesToAngle(rotation.z)), glm::vec3(0.f, 0.f, 1.f));
	return glm::scale(m, glm::vec3(float(scale) / 100.f));
}

void displayModelButton(iIMDShape *model, const glm::ivec3 &rotation, const glm::ivec3 &position, int scale)
{
	drawNow(model, buttonModelMatrix(position, rotation, scale));
}

void displayComponentButton(const COMPONENT_STATS *stats, const glm::ivec3 &rotation, const glm::ivec3 &position,
                            int scale)
{
	const COMP_TYPE type = componentTypeOfStat(stats);
	if (type == COMP_NUMCOMPONENTS)
		return;
	iIMDBaseShape *model = nullptr, *mount = nullptr;
	StatGetComponentIMD(stats, type, &model, &mount);
	glm::mat4 M = buttonModelMatrix(position, rotation, scale);
	iIMDShape *ComponentIMD = displayModelOf(model);
	if (!mayLackModel(stats, type))
		ASSERT(ComponentIMD, "No ComponentIMD");
	// The mount is drawn at the button's position and the component on the mount's first
	// connector; without a mount or connector the component stays at the position itself.
	if (iIMDShape *mountModel = displayModelOf(mount))
	{
		drawNow(mountModel, M);
		if (!mountModel->connectors.empty())
			M = glm::translate(M, swapped(mountModel->connectors[0]));
	}
	drawNow(ComponentIMD, M);
}

void displayResearchButton(const RESEARCH *Stat, const glm::ivec3 &rotation, const glm::ivec3 &position, int scale)
{
	ASSERT_OR_RETURN(, Stat != nullptr, "Stat is NULL");
	iIMDShape *ResearchIMD = displayModelOf(Stat->pIMD);
	ASSERT_OR_RETURN(, ResearchIMD, "ResearchIMD is NULL");
	const glm::mat4 M = buttonModelMatrix(position, rotation, scale);
	// The second model lies underneath the first.
	drawNow(displayModelOf(Stat->pIMD2), M);
	drawNow(ResearchIMD, M);
}

void displayStructureStatButton(const STRUCTURE_STATS *Stats, const glm::ivec3 &rotation, const glm::ivec3 &position,
                                int scale)
{
	ASSERT_OR_RETURN(, Stats != nullptr, "Stats is NULL");
	if (Stats->pIMD.empty() || !Stats->pIMD[0])
		return;
	displayStructureButton(Stats, displayModelOf(Stats->pIMD[0]), rotation, position, scale);
}

void displayStructureObjectButton(const STRUCTURE *structure, const glm::ivec3 &rotation,
                                  const glm::ivec3 &position, int scale)
{
	if (!structure)
		return;
	// Shows the structure's own current model, where the stat button takes the first model of its
	// type.
	displayStructureButton(structure->pStructureType, displayModelOf(structure->sDisplay.imd), rotation, position,
	                       scale);
}

void displayDesignButton(const DROID_TEMPLATE *design, const glm::ivec3 &rotation, const glm::ivec3 &position,
                         int scale)
{
	if (!design)
		return;
	const glm::mat4 M = buttonModelMatrix(position, rotation, scale);
	// The top bit is set for 180 to 359 degrees: 270 becomes 49152 and draws the left side first,
	// 90 becomes 16384 and does not. It has to be set before displayCompObj draws the unit.
	drawLeftPropulsionFirst = (uint16_t(degreesToAngle(rotation.y)) & 0x8000) != 0;
	// A unit that exists only for this drawing.
	auto unit = std::make_unique<DROID>(0, selectedPlayer);
	// The component list is cleared before the template fills it in. Position and rotation are
	// zeroed afterwards, so that the matrix alone places the unit in the button.
	std::fill(std::begin(unit->asBits), std::end(unit->asBits), 0);
	droidApplyTemplate(design, unit.get());
	unit->pos = {0, 0, 0};
	unit->rot = {};
	displayCompObj(unit.get(), true, M, identity);
}

void displayDroidButton(DROID *droid, const glm::ivec3 &rotation, const glm::ivec3 &position, int scale)
{
	if (!droid)
		return;
	const glm::mat4 M = buttonModelMatrix(position, rotation, scale);
	// The remainder keeps its sign, so -270 stays -270 and, like 90, draws the right side first,
	// while -90 and 270 draw the left.
	const int r = rotation.y % 360;
	// At 0 a unit draws its left side first, a design its right side.
	drawLeftPropulsionFirst = r >= -180 && !(r >= 1 && r <= 179);
	displayCompObj(droid, true, M, identity);
}

int getComponentRadius(const COMPONENT_STATS *stats)
{
	const COMP_TYPE type = componentTypeOfStat(stats);
	iIMDBaseShape *model = nullptr, *mount = nullptr;
	if (type != COMP_NUMCOMPONENTS)
		StatGetComponentIMD(stats, type, &model, &mount);
	iIMDShape *ComponentIMD = displayModelOf(model);
	if (ComponentIMD)
		return ComponentIMD->sphereRadius;
	// A missing model is reported unless mayLackModel excuses it. An unknown type is tested first,
	// so mayLackModel is not asked about it; the radius is 64 either way.
	if (type == COMP_NUMCOMPONENTS || !mayLackModel(stats, type))
		ASSERT(ComponentIMD, "No ComponentIMD!");
	return 64;
}

int getResearchRadius(const RESEARCH *research)
{
	if (iIMDShape *model = research ? displayModelOf(research->pIMD) : nullptr)
		return model->sphereRadius;
	debug(LOG_ERROR, "ResearchPIE == NULL");
	return 100;
}

int getDroidButtonRadius(const DROID *)
{
	return 100;
}

int getDesignButtonRadius(const DROID_TEMPLATE *)
{
	return 100;
}

unsigned structureFootprintMax(const STRUCTURE *structure)
{
	return structure ? structureStatsFootprintMax(structure->pStructureType) : 0;
}

unsigned structureStatsFootprintMax(const STRUCTURE_STATS *stats)
{
	return stats ? unsigned(std::max(stats->baseWidth, stats->baseBreadth)) : 0;
}

// Height of the bounding box of the type's first model, or 0 without one. displayStructureButton
// compares it with 100 to shift tall structures.
int structureStatsModelHeight(const STRUCTURE_STATS *stats)
{
	const iIMDShape *model = stats && !stats->pIMD.empty() ? displayModelOf(stats->pIMD[0]) : nullptr;
	return model ? model->boundsMax.y - model->boundsMin.y : 0;
}

int buttonScaleFromRadius(int radius, int baseScale, int targetRadius)
{
	// A model without size keeps the target's own scale rather than dividing by zero.
	const int s = radius > 0 ? targetRadius * 100 / radius : 100;
	// Averages the fitted scale with baseScale when one is given: a radius of 80 for a target of
	// 40 fits at 50, and a baseScale of 70 makes that 60.
	return baseScale > 0 ? (baseScale + s) / 2 : s;
}

ButtonTurrets structureButtonTurrets(const STRUCTURE_STATS *stats, size_t connectorCount)
{
	ButtonTurrets result;
	if (!stats)
		return result;
	// At least one slot is looked at even without weapons, so a structure with just an ECM or a
	// sensor still shows its turret.
	const size_t slots = std::min<size_t>(std::max<uint32_t>(stats->numWeaps, 1), result.slots.size());
	for (size_t i = 0; i < slots; ++i)
	{
		const WEAPON_STATS *weapon = i < size_t(MAX_WEAPONS) ? stats->psWeapStat[i] : nullptr;
		ButtonTurret &slot = result.slots[i];
		// Weapon first, then ECM, then sensor; the first two are passed over when they have no
		// model of their own. The mount may be null.
		if (weapon && displayModelOf(weapon->pIMD))
			slot = {displayModelOf(weapon->mountModel), displayModelOf(weapon->pIMD)};
		else if (stats->pECM && displayModelOf(stats->pECM->pIMD))
			slot = {displayModelOf(stats->pECM->mountModel), displayModelOf(stats->pECM->pIMD)};
		else if (stats->pSensor)
			slot = {displayModelOf(stats->pSensor->mountModel), displayModelOf(stats->pSensor->pIMD)};
	}
	if (!result.slots[0].turret)
		return result;
	// Four weapons on a model with two connectors give 2, so that each turret counted has a
	// connector to stand on.
	result.count = std::min(slots, connectorCount);
	return result;
}
