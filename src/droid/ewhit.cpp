// The shake of an object just hit by electronic warfare.
#include "src/droid/ewhit.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "src/objects/gamesettings.h"
#include "src/objects/baseobject.h"
#include "src/objects/objmem.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>

namespace
{
// Gives -90 to 91 in units of 1/65536 turn, converted to radians; 91 is about 0.5 degrees.
float smallTurn()
{
	return float(91 - rand() % 182) * 6.28318530718f / 65536.f;
}
} // namespace

glm::mat4 justBeenHitByEW(const BASE_OBJECT *psObj)
{
	const glm::mat4 identity(1.f);
	if (psObj == nullptr || isGamePaused())
	{
		return identity;
	}
	// UINT32_MAX marks an object never hit. Without the first test the unsigned subtraction would
	// wrap to gameTime + 1 and report a hit during the first 199 ms of a game.
	const bool recent = psObj->timeLastHit != UINT32_MAX && gameTime - psObj->timeLastHit < 200;
	switch (psObj->type)
	{
	case OBJ_FEATURE:
		if (!recent)
		{
			return identity;
		}
		break;
	case OBJ_DROID:
	case OBJ_STRUCTURE:
		if (!recent || psObj->lastHitSubClass != WSC_ELECTRONIC)
		{
			return identity;
		}
		break;
	default:
		ASSERT(false, "Unknown or invalid object for EW: %s", objDescription(psObj));
		return identity;
	}
	glm::mat4 m = glm::rotate(identity, smallTurn(), glm::vec3(1.f, 0.f, 0.f));
	m = glm::rotate(m, smallTurn(), glm::vec3(0.f, 1.f, 0.f));
	m = glm::rotate(m, smallTurn(), glm::vec3(0.f, 0.f, 1.f));
	if (psObj->type == OBJ_DROID)
	{
		// Each shift is -1, 0 or 1; the middle component is the height and stays unchanged.
		m = glm::translate(m, glm::vec3(float(1 - rand() % 3), 0.f, float(1 - rand() % 3)));
	}
	return m;
}
