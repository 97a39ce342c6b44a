// Effect drawing: each group's placement, facing, scale and blending, queued to the model renderer.
#include "src/display/effects.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "src/data/miscimd.h"
#include "src/main/loop.h"
#include "src/scene/camera.h"
#include "src/scene/drawshape.h"

#include <algorithm>
#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

namespace
{
// Turns an effect record into queued model draws. renderEffect picks a case by group, builds a
// matrix from position (z negated), optional camera facing, rotation and scale, and passes it on
// with flags and a data value. Blinking, growth and fading are worked out at each draw from
// graphicsTime, birth time and lifespan, so the record is never written. Each step multiplies on
// the right, which makes rotation and scale act about the effect's own position.
glm::mat4 placed(const VisualEffect &e)
{
	return glm::translate(glm::mat4(1.f), glm::vec3(e.position.x, e.position.y, -e.position.z));
}

glm::mat4 facing(glm::mat4 m)
{
	m = glm::rotate(m, angleToRadians(-playerCamera.r.y), glm::vec3(0.f, 1.f, 0.f));
	return glm::rotate(m, angleToRadians(-playerCamera.r.x), glm::vec3(1.f, 0.f, 0.f));
}

// Turns about x, then y, then z, each axis already turned by the steps before. The cast wraps
// negative angles: -90 becomes 65446.
glm::mat4 rotated(glm::mat4 m, const glm::ivec3 &r)
{
	m = glm::rotate(m, angleToRadians(uint16_t(r.x)), glm::vec3(1.f, 0.f, 0.f));
	m = glm::rotate(m, angleToRadians(uint16_t(r.y)), glm::vec3(0.f, 1.f, 0.f));
	return glm::rotate(m, angleToRadians(uint16_t(r.z)), glm::vec3(0.f, 0.f, 1.f));
}

void draw(const VisualEffect &e, iIMDShape *model, int frame, int team, int flags, int data, const glm::mat4 &m,
          const glm::mat4 &view)
{
	pie_Draw3DShape(model, frame, team, pal_Colours[1], flags, data, m, view, 0.f);
	(void)e;
}

void renderExplosion(const VisualEffect &e, const glm::mat4 &view)
{
	if (e.type == EXPLOSION_BOUNDARY_MARKER)
	{
		// Markers blink on a 2000 ms cycle: specific 1 shows from 400 to 1599 ms, specific 2 from
		// 800 to 1199 ms, other values throughout.
		const uint32_t t = graphicsTime % 2000;
		if ((e.specific == 1 && (t < 400 || t > 1599)) || (e.specific == 2 && (t < 800 || t > 1199)))
			return;
	}
	glm::mat4 m = placed(e);
	if (e.control & EFFECT_CONTROL_FACING)
		m = facing(m);
	const float life = float(std::max<uint16_t>(e.lifeSpan, 1));
	float s = float(e.size) / 100.f;
	// Plasma ignores its stored size and grows from nothing to a third of model scale. A power
	// spark of size 100 shrinks from 1.0 to 0.55 by 45 percent of its life, then stays there.
	if (e.type == EXPLOSION_PLASMA)
		s = float(graphicsTime - e.birthTime) / life / 3.f;
	else if (e.type == EXPLOSION_POWER_SPARK)
		s = float(e.size) / 100.f - std::min(0.45f, float(graphicsTime - e.birthTime) / life);
	m = glm::scale(m, glm::vec3(s));
	int flags = 0x404, data = 164;
	// Tested first, so the model's own flag overrides the dirt and plasma settings.
	if (e.imd->flags & 0x4)
		flags = 0x600, data = 0;
	else if (e.type == EXPLOSION_DIRT)
		flags = 0x402, data = 128;
	else if (e.type == EXPLOSION_PLASMA)
		data = 224;
	draw(e, e.imd, e.frameNumber, 0, flags, data, m, view);
}

void renderSmokeEffect(const VisualEffect &e, const glm::mat4 &view)
{
	glm::mat4 m = placed(e);
	if (e.control & EFFECT_CONTROL_FACING)
		m = facing(m);
	int f = 0;
	if (e.control & EFFECT_CONTROL_SCALED)
	{
		uint32_t p = 100;
		if (e.lifeSpan == 0)
		{
			debug(LOG_ERROR, "Effect lifespan is zero (seconds); it really should be non-zero!");
			ASSERT(false, "psEffect->lifeSpan != 0");
		}
		else
			p = (graphicsTime - e.birthTime) * 100 / e.lifeSpan;
		m = glm::scale(m, glm::vec3(float(e.baseScale + p) / 100.f));
		// At age 0, a is 13000 and f is 195, giving 130 for a trail and 97 for other scaled smoke;
		// from 100 percent on, f is 0. The cap keeps a from going negative once the lifespan has
		// passed.
		const int a = int(100 - std::min<uint32_t>(p, 100)) * 130;
		f = a / 200 + a / 100;
	}
	const int data = e.type == SMOKE_STEAM ? 64 : (e.type == SMOKE_TRAIL ? 2 * f / 3 : f / 2);
	draw(e, e.imd, e.frameNumber, 0, 0x402, data, m, view);
}
} // namespace

void renderEffect(const VisualEffect *effect, const glm::mat4 &view)
{
	const VisualEffect &e = *effect;
	// Blood passes without a model because its case looks one up at draw time.
	if (!e.imd && e.group != EFFECT_BLOOD)
		return;
	switch (e.group)
	{
	case EFFECT_EXPLOSION:
		renderExplosion(e, view);
		break;
	case EFFECT_DUST_PUFF:
	{
		const uint32_t life = std::max<uint16_t>(e.lifeSpan, 1);
		// Age in percent, folded into a rise and fall: v is 50 at 25 percent, 100 at 50 and 50
		// again at 75. The scale starts at 0.2 and is capped at 0.9.
		const int p = int(std::clamp<uint32_t>((graphicsTime - e.birthTime) * 100 / life, 0, 100));
		const int v = p < 50 ? 2 * p : 200 - 2 * p;
		glm::mat4 m = placed(e);
		if (e.control & EFFECT_CONTROL_FACING)
			m = facing(m);
		m = glm::scale(m, glm::vec3(std::min(0.9f, float(v + 10) / 50.f)));
		draw(e, e.imd, e.frameNumber, 0, 0x402, v + 10, m, view);
		break;
	}
	case EFFECT_SMOKE:
		renderSmokeEffect(e, view);
		break;
	case EFFECT_GRAVITON:
	{
		glm::mat4 m = rotated(placed(e), e.rotation);
		if (e.type == GRAVITON_HEAVY_DEBRIS)
			m = glm::scale(m, glm::vec3(float(e.size) / 100.f));
		draw(e, e.imd, e.frameNumber, e.teamColour, PIE_DRAW_CASTS_SHADOW, 0, m, view);
		break;
	}
	case EFFECT_WAYPOINT:
		draw(e, e.imd, 0, 0, 0, 0, placed(e), view);
		break;
	case EFFECT_BLOOD:
	{
		iIMDBaseShape *blood = getDisplayImdFromIndex(19);
		if (blood && blood->displayModel())
			draw(e, blood->displayModel(), e.frameNumber, 0, 0x402, 128,
			     glm::scale(facing(placed(e)), glm::vec3(float(e.size) / 100.f)), view);
		break;
	}
	case EFFECT_DESTRUCTION:
		if (e.type == DESTRUCTION_SKYSCRAPER)
		{
			// The data value falls from 256 to 0 over the life. The shake is drawn anew for each
			// frame, and skipped while paused so that a stopped picture stays still.
			const float t = std::min(1.f, float(graphicsTime - e.birthTime) / float(std::max<uint16_t>(e.lifeSpan, 1)));
			glm::mat4 m = placed(e);
			if (!isGamePaused())
				m = rotated(m, glm::ivec3(91 - rand() % 182, 91 - rand() % 182, 91 - rand() % 182));
			draw(e, e.imd, 0, 0, PIE_DRAW_LIFT, int((1.f - t) * 256.f), m, view);
		}
		break;
	case EFFECT_SAT_LASER:
	case EFFECT_FIRE:
		break;
	case EFFECT_FIREWORK:
		if (e.type != FIREWORK_ROCKET)
			draw(e, e.imd, e.frameNumber, 0, 0x404, 164,
			     glm::scale(facing(placed(e)), glm::vec3(float(e.size) / 100.f)), view);
		break;
	case EFFECT_DEATH_ANIMATION:
	{
		const glm::mat4 m = rotated(placed(e), e.rotation);
		// Each level of the model chain is drawn with the same matrix.
		for (iIMDShape *level = e.imd; level; level = level->next.get())
			drawShape(level, e.lastFrame, e.teamColour, pal_RGBA(255, 255, 255, 255), PIE_DRAW_CASTS_SHADOW, 0, 0.f, m,
			          view);
		break;
	}
	default:
		debug(LOG_ERROR, "Weirdy class of effect passed to renderEffect");
	}
}
