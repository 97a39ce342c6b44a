// Geometry a model level derives from its points and polygons: bounds, bounding sphere, vertex streams.
#include "lib/ivis_opengl/imd_priv.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/gfx_api.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Process-wide scratch streams; they keep their capacity from level to level.
struct Streams
{
	// Positions, normals and bitangents take three floats per vertex. Texcoords take four, the
	// coordinate and the animation frame size, and tangents take four, with the handedness last.
	// Vertex v must therefore have the same number in every stream.
	std::vector<float> positions, normals, texcoords, tangents, bitangents;
	std::vector<uint16_t> indices;
	void clear()
	{
		positions.clear();
		normals.clear();
		texcoords.clear();
		tangents.clear();
		bitangents.clear();
		indices.clear();
	}
};
// Shared without a lock, so only one level may be built at a time.
Streams scratch;

// Finds the centre of a sphere around the points in two passes: a first guess from the most
// distant pair of axis extremes, then growth for each point still outside. The radius only steers
// the growth and is not stored. Without points the starting values cancel out and the centre is
// the origin.
void sphereFromPoints(iIMDShape &s)
{
	// Entry a holds the whole point with the smallest or largest coordinate on axis a, not just
	// that coordinate.
	glm::vec3 lo[3] = {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}};
	glm::vec3 hi[3] = {{-4096, 0, 0}, {0, -4096, 0}, {0, 0, -4096}};
	for (const glm::vec3 &p : s.points)
	{
		for (int a = 0; a < 3; ++a)
		{
			if (p[a] < lo[a][a])
				lo[a] = p;
			if (p[a] > hi[a][a])
				hi[a] = p;
		}
	}
	auto dist2 = [](const glm::vec3 &a, const glm::vec3 &b)
	{
		const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
		return dx * dx + dy * dy + dz * dz;
	};
	int pick = 0;
	double best = dist2(lo[0], hi[0]);
	for (int a = 1; a < 3; ++a)
	{
		if (dist2(lo[a], hi[a]) > best)
		{
			best = dist2(lo[a], hi[a]);
			pick = a;
		}
	}
	glm::vec3 centre = (lo[pick] + hi[pick]) * 0.5f;
	double rad2 = dist2(centre, hi[pick]);
	double rad = std::sqrt(rad2);
	for (const glm::vec3 &p : s.points)
	{
		const double d2 = dist2(centre, p);
		if (d2 > rad2)
		{
			const double d = std::sqrt(d2);
			// The sphere grows just enough to touch the point while keeping its far side. With
			// centre 0, radius 2 and a point at x = 4, the radius becomes 3 and the centre 1,
			// covering -2 to 4. d is greater than the old radius, so it cannot be 0.
			rad = (rad + d) / 2.0;
			rad2 = rad * rad;
			const double k = d - rad;
			centre = glm::vec3(float((rad * centre.x + k * p.x) / d), float((rad * centre.y + k * p.y) / d),
			                   float((rad * centre.z + k * p.z) / d));
		}
	}
	s.sphereCentre = centre;
}

// Truncates toward zero; out-of-range coordinates from broken files are clamped so the integer maths
// below cannot overflow.
int truncateCoord(float v)
{
	return int(std::clamp(v, -1.0e9f, 1.0e9f));
}

bool sameFloats(const float *a, const float *b, size_t n)
{
	for (size_t i = 0; i < n; ++i)
	{
		// Plain equality: 0 and -0 match, while a NaN matches nothing, not even itself.
		if (!(a[i] == b[i]))
			return false;
	}
	return true;
}

// Needs the positions, normals, texcoords and indices to be complete. Sums each triangle's tangent
// and bitangent at its corners, then turns the sums into one tangent and a sign per vertex.
void addTangents()
{
	const size_t count = scratch.positions.size() / 3;
	scratch.tangents.assign(count * 4, 0.f);
	scratch.bitangents.assign(count * 3, 0.f);
	auto pos = [](uint16_t i)
	{ return glm::vec3(scratch.positions[i * 3], scratch.positions[i * 3 + 1], scratch.positions[i * 3 + 2]); };
	auto uv = [](uint16_t i) { return glm::vec2(scratch.texcoords[i * 4], scratch.texcoords[i * 4 + 1]); };
	for (size_t t = 0; t + 2 < scratch.indices.size(); t += 3)
	{
		const uint16_t a = scratch.indices[t], b = scratch.indices[t + 1], c = scratch.indices[t + 2];
		const glm::vec3 e1 = pos(b) - pos(a), e2 = pos(c) - pos(a);
		const glm::vec2 d1 = uv(b) - uv(a), d2 = uv(c) - uv(a);
		// Solves the two edges for the directions in which u and v grow. With coordinates (0,0),
		// (1,0), (0,1) the determinant is 1, the tangent is e1 and the bitangent is e2.
		const float det = d1.x * d2.y - d2.x * d1.y;
		const float r = det != 0.f ? 1.f / det : 0.f;
		const glm::vec3 tan = (d2.y * e1 - d1.y * e2) * r;
		const glm::vec3 bit = (d1.x * e2 - d2.x * e1) * r;
		for (uint16_t v : {a, b, c})
		{
			for (int k = 0; k < 3; ++k)
			{
				scratch.tangents[v * 4 + k] += tan[k];
				scratch.bitangents[v * 3 + k] += bit[k];
			}
		}
	}
	for (size_t v = 0; v < count; ++v)
	{
		const glm::vec3 n(scratch.normals[v * 3], scratch.normals[v * 3 + 1], scratch.normals[v * 3 + 2]);
		const glm::vec3 t(scratch.tangents[v * 4], scratch.tangents[v * 4 + 1], scratch.tangents[v * 4 + 2]);
		const glm::vec3 b(scratch.bitangents[v * 3], scratch.bitangents[v * 3 + 1], scratch.bitangents[v * 3 + 2]);
		// Removes the part of the tangent that lies along the normal, which leaves it
		// perpendicular for a normal of length 1.
		glm::vec3 tp = t - n * glm::dot(n, t);
		tp /= glm::length(tp);
		// The bitangent itself is never uploaded. Only this sign survives, 1 when it points
		// against cross(n, tp) and -1 otherwise.
		const float hand = glm::dot(glm::cross(n, tp), b) < 0.f ? 1.f : -1.f;
		scratch.tangents[v * 4] = tp.x;
		scratch.tangents[v * 4 + 1] = tp.y;
		scratch.tangents[v * 4 + 2] = tp.z;
		scratch.tangents[v * 4 + 3] = hand;
	}
}

// Creates the buffer on first use and reuses it afterwards. emptyMessage is a format string that
// takes the file name and the level key; null means that an empty stream is not reported.
template <typename T>
void uploadStream(std::unique_ptr<gfx_api::buffer> &buf, gfx_api::buffer::usage usage, const char *debugName,
                  const std::vector<T> &data, const iIMDShape &s, const char *emptyMessage)
{
	if (!buf)
	{
		buf.reset(gfx_api::context::get().create_buffer_object(usage, gfx_api::context::buffer_storage_hint::fill_once,
		                                                       debugName));
	}
	if (data.empty())
	{
		if (emptyMessage != nullptr)
		{
			// A later level's key is its file name with "_" and the level index appended.
			const std::string file = s.level == 0 ? s.modelName : s.modelName.substr(0, s.modelName.rfind('_'));
			debug(LOG_ERROR, emptyMessage, file.c_str(), s.modelName.c_str());
		}
		// The buffer stays empty: an upload of 0 bytes is a contract violation of the renderer, and a level with
		// nothing to draw is never drawn.
		return;
	}
	if (buf)
	{
		buf->upload(data.size() * sizeof(T), data.data());
	}
}
} // namespace

void imdCalculateBounds(iIMDShape &s)
{
	// Starts inverted so that the first ordinary point sets both ends. Without points the box
	// stays that way, from 4096 down to -4096.
	glm::ivec3 mn(4096), mx(-4096);
	for (const glm::vec3 &p : s.points)
	{
		for (int a = 0; a < 3; ++a)
		{
			// Bounds are whole numbers cut toward zero: 10.7 is stored as 10 and -10.7 as -10.
			if (p[a] > float(mx[a]))
				mx[a] = truncateCoord(p[a]);
			if (float(mn[a]) > p[a])
				mn[a] = truncateCoord(p[a]);
		}
	}
	s.boundsMin = mn;
	s.boundsMax = mx;
	// Measured from the model's origin and not from the middle of the box: a range of -30 to 10
	// gives 30.
	const glm::ivec3 extent(std::max(-mn.x, mx.x), std::max(-mn.y, mx.y), std::max(-mn.z, mx.z));
	s.boxRadius = std::max(extent.x, std::max(extent.y, extent.z));
	// 64 bits are needed, since a clamped coordinate of 1e9 squares to 1e18 and three of those
	// still fit.
	const int64_t sum = int64_t(extent.x) * extent.x + int64_t(extent.y) * extent.y + int64_t(extent.z) * extent.z;
	s.sphereRadius = int(std::min(std::sqrt(float(sum)), 2.0e9f));
	sphereFromPoints(s);
}

// Turns each polygon corner into a vertex and an index. The point indices must already be checked,
// and normals must be empty or hold exactly three per polygon, because both are used without a
// test.
void imdBuildGPUData(iIMDShape &s, const std::vector<glm::vec3> &fileNormals)
{
	scratch.clear();
	const bool haveNormals = !fileNormals.empty();
	uint32_t count = 0;
	for (size_t p = 0; p < s.polys.size(); ++p)
	{
		const iIMDPolygon &poly = s.polys[p];
		for (int c = 0; c < 3; ++c)
		{
			const glm::vec3 &pt = s.points[poly.pindex[c]];
			const glm::vec3 n = haveNormals ? fileNormals[3 * p + c] : poly.normal;
			const float pos[3] = {pt.x, pt.y, pt.z};
			const float nor[3] = {n.x, n.y, n.z};
			const float tex[4] = {poly.texCoord[c].x, poly.texCoord[c].y, poly.texAnim.x, poly.texAnim.y};
			// Equal to count means "no match yet", which is also the number a new vertex would
			// get.
			uint32_t found = count;
			// Corners are shared only with face normals, by a search through all earlier vertices.
			// Since the normal must match too, faces meeting at an edge keep separate vertices: a
			// cube of 8 points gives at best 24 vertices for its 36 indices. With file normals
			// every corner becomes its own vertex.
			if (!haveNormals)
			{
				for (uint32_t v = 0; v < count; ++v)
				{
					if (sameFloats(&scratch.texcoords[v * 4], tex, 4) &&
					    sameFloats(&scratch.positions[v * 3], pos, 3) && sameFloats(&scratch.normals[v * 3], nor, 3))
					{
						found = v;
						break;
					}
				}
			}
			if (found == count)
			{
				scratch.positions.insert(scratch.positions.end(), pos, pos + 3);
				scratch.normals.insert(scratch.normals.end(), nor, nor + 3);
				scratch.texcoords.insert(scratch.texcoords.end(), tex, tex + 4);
				++count;
			}
			scratch.indices.push_back(uint16_t(found));
		}
	}
	if (haveNormals)
	{
		addTangents();
	}
	// Without a context nothing is uploaded, but the vertex count below is still set.
	if (gfx_api::context::isInitialized())
	{
		using usage = gfx_api::buffer::usage;
		if (haveNormals)
		{
			uploadStream(s.tangentBuffer, usage::vertex_buffer, "tangent buffer", scratch.tangents, s, nullptr);
		}
		uploadStream(s.vertexBuffer, usage::vertex_buffer, "vertex buffer", scratch.positions, s,
		             "_imd_load_level: file corrupt? - no vertices?: %s (key: %s)");
		uploadStream(s.normalBuffer, usage::vertex_buffer, "normals buffer", scratch.normals, s,
		             "_imd_load_level: file corrupt? - no normals?: %s (key: %s)");
		uploadStream(s.indexBuffer, usage::index_buffer, "index buffer", scratch.indices, s,
		             "_imd_load_level: file corrupt? - no indices?: %s (key: %s)");
		uploadStream(s.texCoordBuffer, usage::vertex_buffer, "tex coords buffer", scratch.texcoords, s,
		             "_imd_load_level: file corrupt? - no texcoords?: %s (key: %s)");
	}
	s.vertexCount = uint16_t(count);
	scratch.clear();
}
