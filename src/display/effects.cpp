// Short-lived visual effects. The effect pool, its update and drawing are not there yet.
#include "src/display/effects.h"

#include "lib/framework/notbuilt.h"

void addEffect(const Vector3i &, EFFECT_GROUP, EFFECT_TYPE, bool, const iIMDShape *, int)
{
	VX_NOT_BUILT_YET("visual effect pool");
}
