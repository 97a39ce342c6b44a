// Turret positions of structures, from the connectors of their models.
#include "structure/structuremuzzle.h"

#include "lib/framework/affine3f.h"
#include "lib/framework/debug.h"
#include "lib/ivis_opengl/imd.h"
#include "stats/stats.h"
#include "structure/structuredef.h"

namespace
{
// Turns a structure's position, rotation and model connectors into world points for its weapon
// slots. Both public functions start from slotMatrix, which works in model space, and convert the
// result back with toWorld; without connectors they fall back to topOfStructure. The barrel
// variant goes on through the turret's yaw, the mount, the pitch and the gun.
const iIMDBaseShape *firstModel(const STRUCTURE *psStructure)
{
	const STRUCTURE_STATS *psStats = psStructure->pStructureType;
	return psStats && !psStats->pIMD.empty() ? psStats->pIMD[0] : nullptr;
}

// The structure's model space, placed at the slot's connector; false when the model has no connectors.
bool slotMatrix(const STRUCTURE *psStructure, int weapon_slot, Affine3F *af)
{
	const iIMDBaseShape *psShape = firstModel(psStructure);
	if (psShape == nullptr || psShape->connectors.empty())
	{
		return false;
	}
	// World (x, y, z) with z up is model space (x, -z, y); model points (cx, cy, cz) are used as (cx, -cz, -cy).
	af->Trans(psStructure->pos.x, -psStructure->pos.z, psStructure->pos.y);
	af->RotY(psStructure->rot.direction);
	af->RotX(psStructure->rot.pitch);
	af->RotZ(uint16_t(-psStructure->rot.roll));
	if (weapon_slot >= 0 && size_t(weapon_slot) < psShape->connectors.size())
	{
		// With no rotation, a structure at (100, 200, 30) and a connector (5, 10, 40) give the
		// world point (105, 190, 70). A slot without a connector skips this step and stays at the
		// structure's own position.
		const glm::ivec3 &connector = psShape->connectors[size_t(weapon_slot)];
		af->Trans(connector.x, -connector.z, -connector.y);
	}
	return true;
}

void topOfStructure(const STRUCTURE *psStructure, Vector3i *muzzle)
{
	// The height comes from the model now displayed, not from the stats' first model; with none
	// displayed the point is the structure's position.
	const iIMDBaseShape *psShown = psStructure->sDisplay.imd;
	*muzzle = {psStructure->pos.x, psStructure->pos.y, psStructure->pos.z + (psShown ? psShown->boundsMax.y : 0)};
}

Vector3i toWorld(const glm::ivec3 &r)
{
	return {r.x, r.z, -r.y};
}
} // namespace

bool calcStructureMuzzleBaseLocation(const STRUCTURE *psStructure, Vector3i *muzzle, int weapon_slot)
{
	ASSERT_OR_RETURN(false, psStructure != nullptr && muzzle != nullptr, "Invalid structure or muzzle");
	Affine3F af;
	if (!slotMatrix(psStructure, weapon_slot, &af))
	{
		topOfStructure(psStructure, muzzle);
		return true;
	}
	*muzzle = toWorld(af * glm::ivec3(0, 0, 0));
	return true;
}

bool calcStructureMuzzleLocation(const STRUCTURE *psStructure, Vector3i *muzzle, int weapon_slot)
{
	ASSERT_OR_RETURN(false, psStructure != nullptr && muzzle != nullptr, "Invalid structure or muzzle");
	Affine3F af;
	if (!slotMatrix(psStructure, weapon_slot, &af))
	{
		topOfStructure(psStructure, muzzle);
		return true;
	}
	glm::ivec3 barrel(0, 0, 0);
	if (weapon_slot >= 0 && weapon_slot < MAX_WEAPONS)
	{
		const WEAPON &weapon = psStructure->asWeaps[weapon_slot];
		// The order matters: yaw turns the mount's offset with the turret, while the pitch applied
		// after that offset tilts the gun about the mount's connector.
		af.RotY(weapon.rotation.direction);
		const WEAPON_STATS *psStats =
		    weapon.nStat != 0 && weapon.nStat < asWeaponStats.size() ? &asWeaponStats[weapon.nStat] : nullptr;
		const iIMDBaseShape *mount = psStats ? psStats->mountModel : nullptr;
		if (mount != nullptr && !mount->connectors.empty())
		{
			const glm::ivec3 &m = mount->connectors[0];
			af.Trans(m.x, -m.z, -m.y);
		}
		af.RotX(weapon.rotation.pitch);
		const iIMDBaseShape *gun = psStats ? psStats->pIMD : nullptr;
		if (gun != nullptr && !gun->connectors.empty())
		{
			const size_t n = gun->connectors.size();
			// Picks the barrel of the latest shot: with two connectors, shotsFired 0 and 1 give
			// index 0, 2 gives 1 and 3 gives 0 again.
			const size_t index = (weapon.shotsFired == 0 || n < 2) ? 0 : (weapon.shotsFired - 1) % n;
			const glm::ivec3 &b = gun->connectors[index];
			barrel = {b.x, -b.z, -b.y};
		}
	}
	*muzzle = toWorld(af * barrel);
	return true;
}
