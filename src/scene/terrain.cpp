// Terrain geometry: the map cut into sectors whose geometry, water and terrain-and-decal vertices live in
// named buffers, rebuilt per sector when tiles change and culled by distance from the camera.
#include "src/scene/terrain_local.h"

#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/pielighting.h"
#include "src/map/mapgrid.h"
#include "src/scene/camera.h"
#include "src/scene/terrainquality.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

// Shared by the whole renderer. initTerrain fixes the sector size, offsets and counts, and
// updateSectorGeometry later overwrites the same ranges, so no sector may change its vertex count
// in between.
TerrainState terrain;

namespace
{
// Kept between calls so that its storage is reused; it is emptied before each sector is filled.
std::vector<DecalVertex> decalScratch;

bool inMap(int32_t x, int32_t y)
{
	return x >= 0 && y >= 0 && x < mapWidth && y < mapHeight;
}

int waterLevelAt(int32_t x, int32_t y)
{
	// Positions off the map read as water level 0, which lets sectors reach past the edge.
	return inMap(x, y) ? psMapTiles[static_cast<size_t>(y) * mapWidth + x].waterLevel : 0;
}

bool isWaterTile(int32_t x, int32_t y)
{
	return inMap(x, y) && terrainType(&psMapTiles[static_cast<size_t>(y) * mapWidth + x]) == TER_WATER;
}

glm::vec3 cornerPos(int32_t x, int32_t y)
{
	// A tile is 128 units wide and map y runs along negative z, so corner (2, 3) lies at x 256, z
	// -384.
	return {128.f * x, float(terrainCornerHeight(x, y)), -128.f * y};
}

glm::vec3 centrePos(int32_t x, int32_t y)
{
	// The middle is half a tile further on: tile (2, 3) gives x 320, z -448.
	return {128.f * x + 64.f, float(terrainCentreHeight(x, y)), -(128.f * y + 64.f)};
}

// Smooth normal from the eight triangles that meet at a corner. The ring alternates neighbouring
// corners and tile centres in turning order, so on flat ground each cross product points up.
glm::vec3 gridNormal(int32_t x, int32_t y)
{
	const glm::vec3 p = cornerPos(x, y);
	const glm::vec3 ring[8] = {cornerPos(x + 1, y), centrePos(x, y),         cornerPos(x, y + 1),
	                           centrePos(x - 1, y), cornerPos(x - 1, y),     centrePos(x - 1, y - 1),
	                           cornerPos(x, y - 1), centrePos(x, y - 1)};
	glm::vec3 sum(0.f);
	for (int k = 1; k <= 8; ++k)
	{
		// The remainder closes the ring: at k = 8 the last point is paired with the first.
		const glm::vec3 a = ring[k - 1] - p, b = ring[k % 8] - p;
		const float cosine = glm::dot(glm::normalize(a), glm::normalize(b));
		// Each face counts by its angle at the corner and, through the length of the cross
		// product, by its area. The clamp matters because rounding can push the cosine past 1,
		// where acos gives no number.
		sum += std::acos(std::clamp(cosine, -1.f, 1.f)) * glm::cross(a, b);
	}
	const float length = glm::length(sum);
	// Faces that cancel out have no direction, so straight up is used instead of dividing by zero.
	return length > 0.f ? sum / length : glm::vec3(0.f, 1.f, 0.f);
}


// The geometry and water vertices of one sector, appended.
void sectorVertices(int x, int y, std::vector<glm::vec3> &geometry, std::vector<glm::vec4> &water)
{
	const int s = terrain.sectorSize;
	const bool classic = currentTerrainShaderQuality() == CLASSIC;
	// Both ends are included, so neighbouring sectors each hold a copy of the shared border. A
	// size of 15 gives 16 x 16 points and 512 vertices. Points off the map are added too, because
	// sectorIndices counts on equal sectors.
	for (int i = x * s; i <= (x + 1) * s; ++i)
	{
		for (int j = y * s; j <= (y + 1) * s; ++j)
		{
			const int h = terrainCornerHeight(i, j), hc = terrainCentreHeight(i, j), w = waterLevelAt(i, j);
			// Corners land on even positions and centres on odd ones, the layout the indices rely
			// on.
			geometry.push_back(cornerPos(i, j));
			geometry.push_back(centrePos(i, j));
			// The fourth value is the water depth: level 40 over ground 10 stores 30. In classic
			// quality the surface takes the terrain height instead of the water level.
			water.emplace_back(128.f * i, float(classic ? h : w), -128.f * j, float(w - h));
			water.emplace_back(128.f * i + 64.f, float(classic ? hc : w), -(128.f * j + 64.f), float(w - hc));
		}
	}
}

// Indices are absolute positions in the shared vertex buffer, so they hold only while sectors are
// appended with x outside and y inside, as initTerrain does.
void sectorIndices(int x, int y, std::vector<uint32_t> &geometry, std::vector<uint32_t> &water)
{
	const int s = terrain.sectorSize;
	// Counted in grid points and doubled in corner(). With 4 sectors in y and size 15, sector (1,
	// 2) starts at 6 * 256 = 1536, so its first corner is 3072 and its first centre 3073.
	const uint32_t base = static_cast<uint32_t>((x * terrain.ySectors + y) * (s + 1) * (s + 1));
	auto corner = [&](int t, int c) { return 2 * (base + static_cast<uint32_t>(t * (s + 1) + c)); };
	for (int t = 0; t < s; ++t)
	{
		for (int c = 0; c < s; ++c)
		{
			const int tx = x * s + t, ty = y * s + c;
			// Sectors on the far edges may extend beyond the map; their surplus points have
			// vertices but no triangles.
			if (tx >= mapWidth || ty >= mapHeight)
				continue;
			const uint32_t C = corner(t, c) + 1, a = corner(t, c), b = corner(t + 1, c), d = corner(t, c + 1),
			               e = corner(t + 1, c + 1);
			// Four triangles fan out from the centre, all wound the same way.
			const uint32_t tri[12] = {C, a, b, C, d, a, C, e, d, C, b, e};
			geometry.insert(geometry.end(), tri, tri + 12);
			// Water also covers a tile whose neighbour towards smaller x or y, or diagonally
			// between them, is water, which carries the surface one tile past the shore.
			// Neighbours off the map count as dry.
			if (isWaterTile(tx, ty) || isWaterTile(tx - 1, ty) || isWaterTile(tx, ty - 1) || isWaterTile(tx - 1, ty - 1))
				water.insert(water.end(), tri, tri + 12);
		}
	}
}

// Adds 12 vertices for each tile on the map and none beyond it. The count depends only on the
// sector's place and the map size, so a rebuild fits the range it had at load.
void sectorDecalVertices(int x, int y, std::vector<DecalVertex> &out)
{
	const int s = terrain.sectorSize;
	for (int i = x * s; i < (x + 1) * s; ++i)
	{
		for (int j = y * s; j < (y + 1) * s; ++j)
		{
			if (i >= mapWidth || j >= mapHeight)
				continue;
			DecalVertex v[12];
			terrainTileVertices(i, j, v);
			out.insert(out.end(), v, v + 12);
		}
	}
}

// Zero bytes give a null pointer, as for the water indices of a map without water, so users of
// these buffers must test for null.
std::unique_ptr<gfx_api::buffer> makeBuffer(gfx_api::buffer::usage usage, gfx_api::context::buffer_storage_hint hint,
                                            const char *name, size_t bytes, const void *data)
{
	if (bytes == 0)
		return nullptr;
	std::unique_ptr<gfx_api::buffer> buffer(gfx_api::context::get().create_buffer_object(usage, hint, name));
	if (buffer)
		buffer->upload(bytes, data);
	return buffer;
}

// Works out which way the texture runs across one triangle. Positions, texture coordinates and
// normals must be set beforehand.
void setTangents(DecalVertex *tri)
{
	const glm::vec3 e1 = tri[1].pos - tri[0].pos, e2 = tri[2].pos - tri[0].pos;
	const glm::vec2 d1 = tri[1].uv - tri[0].uv, d2 = tri[2].uv - tri[0].uv;
	const float det = d1.x * d2.y - d1.y * d2.x;
	// Texture coordinates without area have no direction; leaving here avoids a division by zero
	// and keeps the tangents as they were.
	if (det == 0.f)
		return;
	const float r = 1.f / det;
	const glm::vec3 T = glm::normalize((e1 * d2.y - e2 * d1.y) * r);
	const glm::vec3 B = glm::normalize((e2 * d1.x - e1 * d2.x) * r);
	for (int k = 0; k < 3; ++k)
	{
		const glm::vec3 n = tri[k].normal;
		// Removing the part along the normal makes the tangent perpendicular to it. The sign in w
		// says whether cross(n, t) has to be reversed to match the texture's other axis, as on
		// mirrored tiles.
		const glm::vec3 t = glm::normalize(T - n * glm::dot(n, T));
		tri[k].tangent = glm::vec4(t, glm::dot(glm::cross(n, t), B) < 0.f ? -1.f : 1.f);
	}
}
} // namespace

// The outermost corners at x or y 0 lie at height 0 like everything off the map. Classic quality
// raises the ground to the water level where that is higher.
int terrainCornerHeight(int32_t x, int32_t y)
{
	if (x <= 0 || y <= 0 || x >= mapWidth || y >= mapHeight)
		return 0;
	const TERRAIN_TILE &tile = psMapTiles[static_cast<size_t>(y) * mapWidth + x];
	return currentTerrainShaderQuality() == CLASSIC ? std::max<int32_t>(tile.height, tile.waterLevel) : int32_t(tile.height);
}

// Integer division drops the fraction: 10, 10, 10 and 13 give 43 / 4 = 10.
int terrainCentreHeight(int32_t x, int32_t y)
{
	return (terrainCornerHeight(x, y) + terrainCornerHeight(x + 1, y) + terrainCornerHeight(x, y + 1) +
	        terrainCornerHeight(x + 1, y + 1)) /
	       4;
}

// Writes one tile as four unindexed triangles. Corners are copied, not shared, because each
// triangle needs tangents of its own.
void terrainTileVertices(int32_t i, int32_t j, DecalVertex out[12])
{
	const TERRAIN_TILE *tile = mapTile(i, j);
	// Corners: 0 TL, 1 TR, 2 BR, 3 BL.
	const int32_t cx[4] = {i, i + 1, i + 1, i}, cy[4] = {j, j, j + 1, j + 1};
	glm::vec2 uv[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
	// Mirroring comes before rotation; the other order would give a different picture on tiles
	// that have both.
	if (tile->texture & TILE_MIRROR_X)
		for (glm::vec2 &t : uv)
			t.x = 1.f - t.x;
	if (tile->texture & TILE_MIRROR_Y)
		for (glm::vec2 &t : uv)
			t.y = 1.f - t.y;
	// Each round hands every corner the coordinates of the one before it: after one, the top left
	// corner holds (0, 1), which was the bottom left's.
	for (int r = (tile->texture & TILE_ROTATION_MASK) >> TILE_ROTATION_SHIFT; r > 0; --r)
	{
		const glm::vec2 last = uv[3];
		uv[3] = uv[2];
		uv[2] = uv[1];
		uv[1] = uv[0];
		uv[0] = last;
	}
	// A tile number of -1 means the tile has no decal.
	int32_t tileNo = (tile->tileInfoBits & TILEINFO_DECAL) ? (tile->texture & TILE_NUMBER_MASK) : -1;
	// In classic quality this tile number is dropped where the tile and its three neighbours
	// towards smaller x and y are all water.
	if (tileNo == 17 && currentTerrainShaderQuality() == CLASSIC && i > 0 && j > 0 && isWaterTile(i, j) &&
	    isWaterTile(i - 1, j) && isWaterTile(i, j - 1) && isWaterTile(i - 1, j - 1))
		tileNo = -1;
	// Ground slots: 0 (x, y), 1 (x, y+1), 2 (x+1, y+1), 3 (x+1, y); corner k of TL, TR, BR, BL sits in slot:
	const int slotOfCorner[4] = {0, 3, 2, 1};
	uint8_t grounds[4];
	grounds[0] = mapTile(i, j)->ground;
	grounds[1] = mapTile(i, j + 1)->ground;
	grounds[2] = mapTile(i + 1, j + 1)->ground;
	grounds[3] = mapTile(i + 1, j)->ground;

	DecalVertex corner[4], centre;
	glm::vec3 centreNormal(0.f);
	for (int k = 0; k < 4; ++k)
	{
		corner[k].pos = cornerPos(cx[k], cy[k]);
		corner[k].uv = uv[k];
		corner[k].normal = gridNormal(cx[k], cy[k]);
		// Each corner gives full weight to its own ground: TR is corner 1 and uses slot 3, which
		// holds the ground of (x+1, y).
		corner[k].groundWeights[slotOfCorner[k]] = 255;
		centreNormal += corner[k].normal;
	}
	centre.pos = centrePos(i, j);
	centre.uv = {0.5f, 0.5f};
	centre.normal = centreNormal * 0.25f;
	// (C, BL, TL), (C, BR, BL), (C, TR, BR), (C, TL, TR)
	const int order[4][2] = {{3, 0}, {2, 3}, {1, 2}, {0, 1}};
	for (int t = 0; t < 4; ++t)
	{
		out[t * 3] = centre;
		out[t * 3 + 1] = corner[order[t][0]];
		out[t * 3 + 2] = corner[order[t][1]];
		for (int k = 0; k < 3; ++k)
		{
			// Tile number and grounds are the same on all twelve vertices, so only the weights
			// vary across the tile.
			out[t * 3 + k].tileNo = tileNo;
			std::copy(grounds, grounds + 4, out[t * 3 + k].grounds);
		}
		setTangents(out + t * 3);
	}
}

bool terrainInitialised()
{
	return terrain.initialised;
}

// Picks the sector size, builds all vertices and indices in memory, then replaces the buffers and
// creates the lightmap. It returns false if not even a sector of one tile fits the driver's
// limits.
bool initTerrain()
{
	reloadReleasedTerrainTextures();
	gfx_api::context &ctx = gfx_api::context::get();
	terrain.GLmaxElementsVertices = ctx.get_context_value(gfx_api::context::context_value::MAX_ELEMENTS_VERTICES);
	terrain.GLmaxElementsIndices = ctx.get_context_value(gfx_api::context::context_value::MAX_ELEMENTS_INDICES);
	debug(LOG_TERRAIN, "GL_MAX_ELEMENTS_VERTICES: %i", terrain.GLmaxElementsVertices);
	debug(LOG_TERRAIN, "GL_MAX_ELEMENTS_INDICES:  %i", terrain.GLmaxElementsIndices);
	// A sector needs 2 * (s + 1) * (s + 1) vertices and 12 * s * s indices. A limit of 512
	// vertices allows 15, and so does one of 2700 indices. Negative limits are raised to 0 before
	// the unsigned conversion would make them huge.
	const int byVertices = int(iSqrt(uint32_t(std::max(terrain.GLmaxElementsVertices, 0)) / 2)) - 1;
	const int byIndices = int(iSqrt(uint32_t(std::max(terrain.GLmaxElementsIndices, 0)) / 12));
	debug(LOG_TERRAIN, "preferred sector size: %i", terrain.sectorSize);
	debug(LOG_TERRAIN, "maximum sector size due to vertices: %i", byVertices);
	debug(LOG_TERRAIN, "maximum sector size due to indices: %i", byIndices);
	const int size = std::min({terrain.sectorSize, byVertices, byIndices});
	if (size < 1)
	{
		debug(LOG_WARNING, "GL_MAX_ELEMENTS_VERTICES: %i", terrain.GLmaxElementsVertices);
		debug(LOG_WARNING, "GL_MAX_ELEMENTS_INDICES:  %i", terrain.GLmaxElementsIndices);
		debug(LOG_WARNING, "maximum sector size due to vertices: %i", byVertices);
		debug(LOG_WARNING, "maximum sector size due to indices: %i", byIndices);
		debug(LOG_ERROR, "Your graphics card and/or drivers do not seem to support glDrawRangeElements, needed for "
		                 "the terrain renderer.");
		debug(LOG_ERROR, "- Do other 3D games work?");
		debug(LOG_ERROR, "- Did you install the latest drivers correctly?");
		debug(LOG_ERROR, "- Do you have a 3D window manager (Aero/Compiz) running?");
		return false;
	}
	if (size < terrain.sectorSize)
	{
		debug(LOG_WARNING, "decreasing sector size to %i to fit graphics card constraints", size);
		// shutdownTerrain does not restore the larger size.
		terrain.sectorSize = size;
	}
	const int s = terrain.sectorSize;
	// Measured in tiles: 45 for the diagonal, half a sector because distances are taken to sector
	// centres, and 4 spare. Size 15 gives 45 + 7 + 4 = 56.
	terrain.terrainDistance = iHypotenuse(32, 32) + s / 2 + 4;
	debug(LOG_TERRAIN, "visible tiles x:%i y: %i", 64, 64);
	debug(LOG_TERRAIN, "terrain view distance: %i", terrain.terrainDistance);
	// Rounded up so that a partial sector covers the rest of the map: 64 tiles at size 15 need 5
	// sectors.
	terrain.xSectors = (mapWidth + s - 1) / s;
	terrain.ySectors = (mapHeight + s - 1) / s;
	terrain.sectors = std::make_unique<Sector[]>(static_cast<size_t>(terrain.xSectors) * terrain.ySectors);

	std::vector<glm::vec3> geometry;
	std::vector<glm::vec4> water;
	std::vector<uint32_t> geometryIndices, waterIndices;
	const size_t sectorCount = size_t(terrain.xSectors) * terrain.ySectors;
	geometry.reserve(2 * size_t(s + 1) * (s + 1) * sectorCount);
	water.reserve(geometry.capacity());
	geometryIndices.reserve(12 * size_t(s) * s * sectorCount);
	for (int x = 0; x < terrain.xSectors; ++x)
	{
		for (int y = 0; y < terrain.ySectors; ++y)
		{
			Sector &sector = terrain.sector(x, y);
			// Offsets and sizes count elements, not bytes; updateSectorGeometry multiplies them by
			// the element size.
			sector.geometryOffset = int(geometry.size());
			sector.waterOffset = int(water.size());
			sector.geometryIndexOffset = int(geometryIndices.size());
			sector.waterIndexOffset = int(waterIndices.size());
			sectorVertices(x, y, geometry, water);
			sectorIndices(x, y, geometryIndices, waterIndices);
			sector.geometrySize = int(geometry.size()) - sector.geometryOffset;
			sector.waterSize = int(water.size()) - sector.waterOffset;
			sector.geometryIndexSize = int(geometryIndices.size()) - sector.geometryIndexOffset;
			sector.waterIndexSize = int(waterIndices.size()) - sector.waterIndexOffset;
		}
	}
	using usage = gfx_api::buffer::usage;
	using hint = gfx_api::context::buffer_storage_hint;
	// A map loaded over another lets go of the old buffers before it asks for new ones.
	terrain.geometryVBO.reset();
	terrain.geometryIndexVBO.reset();
	terrain.waterVBO.reset();
	terrain.waterIndexVBO.reset();
	terrain.terrainDecalVBO.reset();
	terrain.geometryVBO = makeBuffer(usage::vertex_buffer, hint::update_often, "terrain::geometryVBO",
	                                 geometry.size() * sizeof(glm::vec3), geometry.data());
	terrain.geometryIndexVBO = makeBuffer(usage::index_buffer, hint::fill_once, "terrain::geometryIndexVBO",
	                                      geometryIndices.size() * 4, geometryIndices.data());
	terrain.waterVBO = makeBuffer(usage::vertex_buffer, hint::update_often, "terrain::waterVBO",
	                              water.size() * sizeof(glm::vec4), water.data());
	// Index buffers are filled only here, so which tiles carry water triangles is settled at load,
	// while later updates move vertices alone.
	terrain.waterIndexVBO = makeBuffer(usage::index_buffer, hint::fill_once, "terrain::waterIndexVBO",
	                                   waterIndices.size() * 4, waterIndices.data());

	std::vector<DecalVertex> decals;
	decals.reserve(size_t(mapWidth) * mapHeight * 12);
	for (int x = 0; x < terrain.xSectors; ++x)
	{
		for (int y = 0; y < terrain.ySectors; ++y)
		{
			Sector &sector = terrain.sector(x, y);
			sector.terrainAndDecalOffset = int(decals.size());
			sectorDecalVertices(x, y, decals);
			sector.terrainAndDecalSize = int(decals.size()) - sector.terrainAndDecalOffset;
		}
	}
	debug(LOG_TERRAIN, "%i decals found", int(decals.size() / 12));
	terrain.terrainDecalVBO = makeBuffer(usage::vertex_buffer, hint::update_often, "terrain::terrainDecalVBO",
	                                     decals.size() * sizeof(DecalVertex), decals.data());
	terrainLightmapCreate();
	// Set last, since updateSectorGeometry and terrainMarkTileChanged do nothing until it is true.
	terrain.initialised = true;
	return true;
}

void shutdownTerrain()
{
	terrain.geometryVBO.reset();
	terrain.geometryIndexVBO.reset();
	terrain.waterVBO.reset();
	terrain.waterIndexVBO.reset();
	terrain.terrainDecalVBO.reset();
	terrain.sectors.reset();
	// The counts go to zero along with the sectors, so loops over them do nothing until the next
	// initTerrain.
	terrain.xSectors = terrain.ySectors = 0;
	terrainLightmapRelease();
	releaseTerrainTextures();
	terrain.initialised = false;
}

// Grid points on a sector border are stored in both sectors, so a change there marks the neighbour
// too or a crack would show. With size 15, x = 15 belongs to sector 1 but also marks sector 0; a
// tile on both borders marks four sectors.
void terrainMarkTileChanged(int32_t x, int32_t y)
{
	// Negative positions must leave here, because integer division would round -1 / 15 to sector
	// 0.
	if (!terrain.initialised || x < 0 || y < 0)
		return;
	const int s = terrain.sectorSize;
	const int sx = x / s, sy = y / s;
	const bool xBorder = x == sx * s && sx > 0, yBorder = y == sy * s && sy > 0;
	auto mark = [](int a, int b)
	{
		if (a >= 0 && b >= 0 && a < terrain.xSectors && b < terrain.ySectors)
			terrain.sector(a, b).dirty = true;
	};
	mark(sx, sy);
	if (xBorder)
		mark(sx - 1, sy);
	if (yBorder)
		mark(sx, sy - 1);
	if (xBorder && yBorder)
		mark(sx - 1, sy - 1);
}

void terrainMarkAllDirty()
{
	for (int i = 0, n = terrain.xSectors * terrain.ySectors; i < n && terrain.sectors; ++i)
		terrain.sectors[i].dirty = true;
}

// Refreshes the lightmap, decides for each sector whether it is near enough to draw, and rebuilds
// the near ones that are marked dirty.
void updateSectorGeometry(LightMap &lightMap)
{
	if (!terrain.initialised)
		return;
	terrainLightmapRefresh(lightMap);
	const int s = terrain.sectorSize;
	const float range = 128.f * terrain.terrainDistance;
	for (int x = 0; x < terrain.xSectors; ++x)
	{
		for (int y = 0; y < terrain.ySectors; ++y)
		{
			Sector &sector = terrain.sector(x, y);
			// Distance is measured to the sector's middle on the ground plane, ignoring height.
			// The camera's z has the sign of map y here, unlike the negated z of the vertices.
			const float dx = float((x * s + s / 2) * 128) - float(playerCamera.p.x);
			const float dz = float((y * s + s / 2) * 128) - float(playerCamera.p.z);
			sector.drawThisFrame = dx * dx + dz * dz <= range * range;
			// A dirty sector out of range keeps its mark and is rebuilt once the camera comes
			// close enough.
			if (!sector.drawThisFrame || !sector.dirty)
				continue;
			std::vector<glm::vec3> geometry;
			std::vector<glm::vec4> water;
			sectorVertices(x, y, geometry, water);
			// The new data overwrites the old range in place, so a different size would spill into
			// the next sector or leave stale vertices behind.
			ASSERT(int(geometry.size()) == sector.geometrySize && int(water.size()) == sector.waterSize,
			       "something went seriously wrong updating the terrain");
			// The factors are bytes per vertex: 12 for three floats here, 16 for the four of the
			// water.
			if (terrain.geometryVBO)
				terrain.geometryVBO->update(size_t(sector.geometryOffset) * 12, geometry.size() * 12, geometry.data());
			if (terrain.waterVBO)
				terrain.waterVBO->update(size_t(sector.waterOffset) * 16, water.size() * 16, water.data());
			decalScratch.clear();
			sectorDecalVertices(x, y, decalScratch);
			ASSERT(int(decalScratch.size()) == sector.terrainAndDecalSize, "Sizes don't match!");
			if (terrain.terrainDecalVBO && !decalScratch.empty())
				terrain.terrainDecalVBO->update(size_t(sector.terrainAndDecalOffset) * sizeof(DecalVertex),
				                                decalScratch.size() * sizeof(DecalVertex), decalScratch.data());
			// Cleared only after the geometry, water and decal ranges have all been handled.
			sector.dirty = false;
		}
	}
}
