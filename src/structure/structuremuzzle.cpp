// Turret positions of structures, from the connectors of their models.
#include "structure/structuremuzzle.h"

#include "lib/framework/affine3f.h"
#include "lib/framework/debug.h"
#include "lib/ivis_opengl/imd.h"
#include "structure/structuredef.h"

bool calcStructureMuzzleBaseLocation(const STRUCTURE *psStructure, Vector3i *muzzle, int weaponSlot)
{
	ASSERT_OR_RETURN(false, psStructure != nullptr && muzzle != nullptr, "Invalid structure or muzzle");
	const iIMDBaseShape *psShape = psStructure->sDisplay.imd;
	if (psShape == nullptr || weaponSlot < 0 || size_t(weaponSlot) >= psShape->connectors.size())
	{
		*muzzle = psStructure->pos;
		return true;
	}
	// World (x, y, z) with z up is model space (x, -z, y); model points (cx, cy, cz) are used as (cx, -cz, -cy).
	const glm::ivec3 &connector = psShape->connectors[size_t(weaponSlot)];
	Affine3F af;
	af.Trans(psStructure->pos.x, -psStructure->pos.z, psStructure->pos.y);
	af.RotY(psStructure->rot.direction);
	af.Trans(connector.x, -connector.z, -connector.y);
	const glm::ivec3 r = af * glm::ivec3(0, 0, 0);
	*muzzle = {r.x, r.z, -r.y};
	return true;
}
