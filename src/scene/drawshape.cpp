// Animated model levels: the texture frame from graphics time and the keyframe blended with the next one.
#include "src/scene/drawshape.h"

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piedraw.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace
{
// Places a model level by its keyframe animation and hands it to the model queue. The time since
// the animation began selects a keyframe, which is turned into a matrix, blended with its
// successor if the level asks for it, and applied inside the model's own matrix. A hidden keyframe
// stops the draw before anything is queued.
constexpr float kDegToRad = 0.017453289f;

// Whole degrees in (-180, 180].
float wholeDegrees(uint16_t a)
{
	int d = a / 182;
	// 32942 is 181 * 182, the first angle that divides to 181, which becomes -179. Signed degrees
	// keep a blend from 0 to 65354 a turn of -1 degree rather than 359.
	if (a >= 32942)
		d -= 360;
	return float(d);
}

glm::mat4 frameMatrix(const glm::vec3 &position, const glm::vec3 &angles, const glm::vec3 &scale)
{
	glm::mat4 m = glm::translate(glm::mat4(1.f), position);
	m = glm::rotate(m, angles[1] * kDegToRad, glm::vec3(1.f, 0.f, 0.f));
	m = glm::rotate(m, angles[0] * kDegToRad, glm::vec3(0.f, 1.f, 0.f));
	m = glm::rotate(m, angles[2] * kDegToRad, glm::vec3(0.f, 0.f, 1.f));
	return glm::scale(m, scale);
}
} // namespace

bool drawShapeFrameMatrix(const iIMDShape &level, int64_t t, glm::mat4 &out)
{
	out = glm::mat4(1.f);
	if (level.objanimframes <= 0)
		return true;
	const int64_t frameTime = level.objanimtime > 0 ? level.objanimtime : 1;
	// An animation whose start lies ahead holds its first keyframe.
	if (t < 1)
		t = 0;
	const size_t index = size_t((t / frameTime) % level.objanimframes);
	if (index >= level.objanimdata.size())
		return false;
	const ObjectAnimFrame &a = level.objanimdata[index];
	// A scale of -1 in x marks a keyframe in which the level is hidden.
	if (a.scale.x == -1.f)
		return false;
	if (level.interpolate)
	{
		// The last keyframe blends into the first, so the loop closes without a jump.
		const size_t next = (index + 1) % size_t(level.objanimframes);
		const ObjectAnimFrame &b = next < level.objanimdata.size() ? level.objanimdata[next] : a;
		// With 100 ms frames, four of them and t = 250, index is 2 and f is 0.5. Position and
		// angles are blended; scale stays that of the current keyframe.
		const float f =
		    float(std::fmod(double(t) / double(frameTime), double(level.objanimframes)) - double(index));
		glm::vec3 angles;
		for (int k = 0; k < 3; ++k)
		{
			const float da = wholeDegrees(a.rotation[k]), db = wholeDegrees(b.rotation[k]);
			angles[k] = da + (db - da) * f;
		}
		out = frameMatrix(a.position + (b.position - a.position) * f, angles, a.scale);
	}
	else
	{
		glm::vec3 angles;
		for (int k = 0; k < 3; ++k)
			angles[k] = float(a.rotation[k]) * 360.f / 65536.f;
		out = frameMatrix(a.position, angles, a.scale);
	}
	return true;
}

bool drawShape(iIMDShape *level, uint32_t animationStart, int team, PIELIGHT colour, int flags, int flagData,
               float stretchDepth, const glm::mat4 &modelMatrix, const glm::mat4 &viewMatrix)
{
	if (!level)
		return false;
	const int frame = level->numFrames ? int(graphicsTimeModScaled(level->animInterval, level->numFrames)) : 0;
	glm::mat4 keyframe;
	// Both times are widened before subtracting, so a later start gives a negative time instead of
	// wrapping to a huge one.
	if (!drawShapeFrameMatrix(*level, int64_t(graphicsTime) - int64_t(animationStart), keyframe))
		return false;
	return pie_Draw3DShape(level, frame, team, colour, flags, flagData, modelMatrix * keyframe, viewMatrix,
	                       stretchDepth, true);
}

iIMDShape *displayModelOf(const iIMDBaseShape *model)
{
	return model ? model->displayModel() : nullptr;
}
