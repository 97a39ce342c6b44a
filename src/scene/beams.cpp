// Construction beam end points from a hash of the unit, the building, the action start and the second.
#include "src/scene/beams.h"

#include "lib/ivis_opengl/imd.h"

namespace
{
// Scrambles integers to choose two vertices of a model, then blends between them by the fraction
// of the current second. Nothing but the arguments feeds the choice, so equal arguments give the
// same point. The vertex a second ends on is the one the next second starts from, which keeps the
// glide unbroken.
uint32_t mix(uint32_t v)
{
	v ^= v >> 15;
	v *= 0x987decafu;
	v ^= v >> 17;
	return v;
}
} // namespace

Vector3i constructionBeamEndPoint(uint32_t beamTime, uint32_t offset, uint32_t unitId, uint32_t buildingId,
                                  uint32_t actionStart, const iIMDShape &model, const Vector3i &pos,
                                  float buildHeight)
{
	const size_t n = model.points.size();
	if (n == 0)
		return pos;
	// A time of 2250 gives second 2 and fraction 0.25: a quarter of the way from vertex index(2)
	// to index(3).
	const uint32_t t = beamTime + offset, second = t / 1000;
	const float f = float(t % 1000) * 0.001f;
	uint32_t h = mix(unitId * 0x7ea99999u + 0x4e2d65b8u);
	h = mix((h + buildingId) * 0x7ea99999u);
	h = mix((h + actionStart) * 0x7ea99999u);
	auto index = [&](uint32_t q)
	{
		uint32_t v = mix((h + q) * 0x7ea99999u);
		v = mix((v + offset) * 0x7ea99999u);
		for (uint32_t value : {unitId, buildingId, actionStart, q, offset})
			v = mix((v + value) * 0xc0ffee77u);
		return v < n ? v : v % uint32_t(n);
	};
	const glm::vec3 a = model.points[index(second)], b = model.points[index(second + 1)];
	const glm::vec3 p = a * (1.f - f) + b * f;
	// Reorders map x, y, height into x, height, y; only the model's height is scaled by
	// buildHeight.
	return {int32_t(float(pos.x) + p.x), int32_t(float(pos.z) + p.y * buildHeight), int32_t(float(pos.y) - p.z)};
}
