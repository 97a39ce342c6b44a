// vxmapgen: writes the bundled skirmish and campaign maps through the map library.
//   vxmapgen <data folder>      writes every skirmish map under <data folder>/mp/multiplay/maps/<name>/, or as a
//                               map package <data folder>/mp/maps/<name>.vx for the maps made as packages, and
//                               every campaign map under <data folder>/base/campaign/<name>/
// The output depends on nothing but this file, so running it again gives the same bytes.
#include "lib/vxmap/mapdata.h"
#include "lib/vxmap/terraintypes.h"
#include "tools/mapgen/fsio.h"

#include <nlohmann/json.hpp>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Tile numbers of our tileset and the terrain type of each (ttypes.ttp and tileset/tileTypes.json agree).
enum Tile : uint16_t
{
	SAND = 0,
	GRASS = 1,
	GRAVEL = 2,
	MUD = 3,
	ROCK = 4,
	ROAD = 5,
	WATER = 6,
	CLIFF = 7
};
const std::vector<VxMap::TYPE_OF_TERRAIN> tileTerrainTypes = {
    VxMap::TYPE_OF_TERRAIN(0), VxMap::TYPE_OF_TERRAIN(1), VxMap::TYPE_OF_TERRAIN(2), VxMap::TYPE_OF_TERRAIN(3),
    VxMap::TYPE_OF_TERRAIN(4), VxMap::TYPE_OF_TERRAIN(5), VxMap::TER_WATER,          VxMap::TER_CLIFFFACE};

constexpr int TILE = 128;

// A tile whose corners differ by this much is a cliff face, by half of it bare rock.
constexpr int CLIFF_DROP = 80;
constexpr int ROCK_DROP = 40;
constexpr int POND_WATER = 64; // the height of a pond's tiles; the water lies 42 below it
constexpr double POND_BANK = 5.0; // tiles from the shore to the land's own height
constexpr int EDGE_SLOPE = 4;     // tiles over which the land comes down to the map's edge

struct TilePos
{
	int x, y;
};

struct Base
{
	TilePos hq; // the command centre's tile corner; the base grows towards the map centre
	int dx, dy;
};

struct Pond
{
	TilePos centre;
	int radius;
};

// Raised ground along a segment (a single point for a hill): a flat top `radius` tiles round it, `lift` above the
// land, falling away within about a tile, so that its edges are cliffs.
struct Rise
{
	TilePos from, to;
	int radius, lift;
};

struct ScavCamp
{
	TilePos at;
};

// One object of a campaign map, placed for a player (-1: a feature).
struct Placement
{
	const char *name;
	TilePos at;
	int player;
	int w = 1, b = 1;
};

struct MapDesign
{
	std::string name;
	int width, height;
	uint32_t seed;
	std::vector<Base> bases;
	std::vector<Pond> ponds;
	std::vector<ScavCamp> camps;
	std::vector<TilePos> extraOil;
	std::vector<Rise> rises = {};
	bool package = false; // a map package of its own instead of a folder named by the level list
	// Campaign maps: written under base/campaign with exactly these objects; bases only shape the ground.
	bool campaign = false;
	std::vector<Placement> placed = {};
	int gameType = 0; // 1: a level that extends the map already loaded
};

// Integer hash noise: the same numbers on every machine.
uint32_t hash3(uint32_t a, uint32_t b, uint32_t seed)
{
	uint32_t h = a * 374761393u + b * 668265263u + seed * 2246822519u;
	h = (h ^ (h >> 13)) * 1274126177u;
	return h ^ (h >> 16);
}

int valueNoise(int x, int y, int cell, uint32_t seed)
{
	const int cx = x / cell, cy = y / cell;
	const int fx = x % cell, fy = y % cell;
	auto corner = [&](int i, int j) { return static_cast<int>(hash3(cx + i, cy + j, seed) % 256); };
	const int top = corner(0, 0) * (cell - fx) + corner(1, 0) * fx;
	const int bottom = corner(0, 1) * (cell - fx) + corner(1, 1) * fx;
	return (top * (cell - fy) + bottom * fy) / (cell * cell); // 0..255
}

int dist2(TilePos a, int x, int y)
{
	return (a.x - x) * (a.x - x) + (a.y - y) * (a.y - y);
}

class Builder
{
public:
	explicit Builder(const MapDesign &d) : m_d(d)
	{
		m_map.width = d.width;
		m_map.height = d.height;
		m_map.mMapTiles.resize(static_cast<size_t>(d.width) * d.height);
	}

	void terrain()
	{
		const int centreX = m_d.width / 2, centreY = m_d.height / 2;
		for (int y = 0; y < m_d.height; ++y)
		{
			for (int x = 0; x < m_d.width; ++x)
			{
				const int n = valueNoise(x + 64, y + 64, 8, m_d.seed);
				int height = 40 + n / 2 + riseLift(x, y); // 40..167 on the plain
				uint16_t texture = n > 170 ? ROCK : (n < 60 ? MUD : (n % 7 == 0 ? GRAVEL : GRASS));
				for (const Base &b : m_d.bases)
				{
					const int d2 = dist2(b.hq, x, y);
					if (d2 <= 11 * 11)
					{
						height = 96;
						texture = d2 <= 8 * 8 ? SAND : GRAVEL;
					}
					else if (d2 <= 14 * 14)
					{
						height = (height + 96) / 2;
					}
				}
				for (const ScavCamp &c : m_d.camps)
				{
					if (dist2(c.at, x, y) <= 4 * 4)
					{
						height = 80;
						texture = GRAVEL;
					}
				}
				for (const Pond &p : m_d.ponds)
				{
					// Water in a hollow: the land slopes down to the shore over several tiles, so the pond sits
					// a little below the ground round it rather than at the bottom of a pit.
					const int d2 = dist2(p.centre, x, y);
					const double d = std::sqrt(static_cast<double>(d2));
					if (d2 <= p.radius * p.radius)
					{
						height = POND_WATER;
						texture = WATER;
					}
					else if (d < p.radius + POND_BANK)
					{
						const double t = (d - p.radius) / POND_BANK, s = t * t * (3 - 2 * t);
						height = POND_WATER + 8 + static_cast<int>((height - POND_WATER - 8) * s);
						if (d <= p.radius + 1.5)
						{
							texture = MUD;
						}
					}
				}
				// Roads from every base to the centre.
				for (const Base &b : m_d.bases)
				{
					if (onRoad(b.hq, TilePos{centreX, centreY}, x, y) && texture != WATER)
					{
						texture = ROAD;
					}
				}
				// The map's outer corners lie at height 0: the last tiles come down to it gently instead of
				// standing as a wall at the edge.
				const int edge = std::min({x, y, m_d.width - 1 - x, m_d.height - 1 - y});
				if (edge < EDGE_SLOPE)
				{
					height = height * edge / EDGE_SLOPE;
				}
				tile(x, y) = {static_cast<uint16_t>(std::clamp(height, 0, 510)), texture};
			}
		}
		cliffs();
		flood();
	}

	void objects()
	{
		if (m_d.campaign)
		{
			for (const Placement &o : m_d.placed)
			{
				if (o.player < 0)
				{
					feature(o.name, o.at, o.w);
				}
				else if (o.w == 0)
				{
					droid(o.name, o.at, {{"player", o.player}});
				}
				else
				{
					structure(o.name, o.w, o.b, o.at, {{"player", o.player}});
				}
			}
			return;
		}
		for (size_t p = 0; p < m_d.bases.size(); ++p)
		{
			base(static_cast<int>(p), m_d.bases[p]);
		}
		for (const ScavCamp &c : m_d.camps)
		{
			camp(c);
		}
		for (TilePos o : m_d.extraOil)
		{
			feature("OilResource", o);
		}
		scatter();
	}

	bool write(VxMap::IOProvider &io, VxMap::LoggingProtocol &logger) const
	{
		const std::string folder = (m_d.campaign ? "campaign/" : "multiplay/maps/") + m_d.name;
		if (m_d.package)
		{
			const nlohmann::ordered_json level = {{"name", m_d.name},
			                                      {"type", "skirmish"},
			                                      {"players", m_d.bases.size()},
			                                      {"tileset", "arizona"},
			                                      {"author", {{"name", "Vexmoor"}}},
			                                      {"generator", "vxmapgen"}};
			if (!io.makeDirectory(folder) || !writeJson(io, folder + "/level.json", level))
			{
				return false;
			}
		}
		if (!io.makeDirectory(folder))
		{
			std::fprintf(stderr, "cannot make %s\n", folder.c_str());
			return false;
		}
		VxMap::TerrainTypeData types;
		types.terrainTypes = tileTerrainTypes;
		bool ok = VxMap::writeMapData(m_map, folder + "/game.map", io, VxMap::OutputFormat::VER2, &logger) &&
		          VxMap::writeTerrainTypes(types, folder + "/ttypes.ttp", io, VxMap::OutputFormat::VER2, &logger);
		const nlohmann::ordered_json gam = {
		    {"version", 8},    {"gameTime", 0},           {"GameType", m_d.gameType}, {"ScrollMinX", 0},
		    {"ScrollMinY", 0}, {"ScrollMaxX", m_d.width}, {"ScrollMaxY", m_d.height}, {"levelName", m_d.name}};
		ok = ok && writeJson(io, folder + "/gam.json", gam);
		ok = ok && writeJson(io, folder + "/struct.json", {{"version", 2}, {"structures", m_structures}});
		ok = ok && writeJson(io, folder + "/droid.json", {{"version", 2}, {"droids", m_droids}});
		ok = ok && writeJson(io, folder + "/feature.json", {{"version", 2}, {"features", m_features}});
		return ok;
	}

	// Every start position, oil resource and placed object can be reached over land from the first base (or the
	// first object a campaign map places) without crossing a cliff or water: raised ground must never cut a base,
	// its oil or a route off.
	bool reachable() const
	{
		bool ok = true;
		for (const TilePos &t : m_objectTiles)
		{
			if (!reached(t))
			{
				std::fprintf(stderr, "%s: tile %d,%d cannot be reached from the first base over land\n",
				             m_d.name.c_str(), t.x, t.y);
				ok = false;
			}
		}
		return ok;
	}

private:
	bool reached(TilePos t) const { return !m_reach.empty() && m_reach[static_cast<size_t>(t.y) * m_d.width + t.x]; }

	// The tiles reached over land, four ways, from the first base; left empty when that stands on a cliff or water.
	void flood()
	{
		const TilePos from = m_d.campaign && !m_d.placed.empty() ? m_d.placed.front().at : m_d.bases.front().hq;
		const auto passable = [&](int x, int y)
		{
			if (x < 1 || y < 1 || x >= m_d.width - 1 || y >= m_d.height - 1)
			{
				return false;
			}
			const uint16_t t = tile(x, y).texture & 0x1ff;
			return t != CLIFF && t != WATER;
		};
		m_reach.clear();
		if (!passable(from.x, from.y))
		{
			return;
		}
		m_reach.assign(m_map.mMapTiles.size(), 0);
		m_reach[static_cast<size_t>(from.y) * m_d.width + from.x] = 1;
		std::vector<TilePos> open = {from};
		while (!open.empty())
		{
			const TilePos p = open.back();
			open.pop_back();
			for (const TilePos step : {TilePos{1, 0}, TilePos{-1, 0}, TilePos{0, 1}, TilePos{0, -1}})
			{
				const int x = p.x + step.x, y = p.y + step.y;
				if (passable(x, y) && !m_reach[static_cast<size_t>(y) * m_d.width + x])
				{
					m_reach[static_cast<size_t>(y) * m_d.width + x] = 1;
					open.push_back({x, y});
				}
			}
		}
	}

	// How far a tile lies from the segment of a rise, in tiles.
	static double segmentDistance(const Rise &r, int x, int y)
	{
		const double dx = r.to.x - r.from.x, dy = r.to.y - r.from.y;
		const double len2 = dx * dx + dy * dy;
		double t = len2 > 0 ? ((x - r.from.x) * dx + (y - r.from.y) * dy) / len2 : 0.0;
		t = std::clamp(t, 0.0, 1.0);
		const double px = r.from.x + t * dx - x, py = r.from.y + t * dy - y;
		return std::sqrt(px * px + py * py);
	}

	int riseLift(int x, int y) const
	{
		int lift = 0;
		for (const Rise &r : m_d.rises)
		{
			const double d = segmentDistance(r, x, y);
			const double fall = 1.75; // tiles from the top's edge to the land below
			const int here =
			    d <= r.radius ? r.lift : (d < r.radius + fall ? static_cast<int>(r.lift * (1 - (d - r.radius) / fall)) : 0);
			lift = std::max(lift, here);
		}
		return lift;
	}

	// Ground where cliffs must not be laid: bases, camps, the objects a campaign map places, its oil, and the
	// outer tiles whose corners the game lays flat.
	bool keptOpen(int x, int y) const
	{
		const int edge = std::min({x, y, m_d.width - 1 - x, m_d.height - 1 - y});
		if (edge < EDGE_SLOPE)
		{
			return true;
		}
		for (const Base &b : m_d.bases)
		{
			if (dist2(b.hq, x, y) <= 14 * 14)
			{
				return true;
			}
		}
		for (const ScavCamp &c : m_d.camps)
		{
			if (dist2(c.at, x, y) <= 6 * 6)
			{
				return true;
			}
		}
		for (const TilePos o : m_d.extraOil)
		{
			if (dist2(o, x, y) <= 2 * 2)
			{
				return true;
			}
		}
		for (const Placement &o : m_d.placed)
		{
			if (dist2(o.at, x, y) <= 3 * 3)
			{
				return true;
			}
		}
		return false;
	}

	// Steep tiles become cliff faces, with their strata turned to run along the slope's contour, and the ground
	// beside them, steep but passable, bare rock; water and roads stay as they are.
	void cliffs()
	{
		const auto corner = [&](int x, int y)
		{ return x < m_d.width && y < m_d.height ? static_cast<int>(tile(x, y).height) : 0; };
		std::vector<uint16_t> textures(m_map.mMapTiles.size());
		for (int y = 0; y < m_d.height; ++y)
		{
			for (int x = 0; x < m_d.width; ++x)
			{
				uint16_t texture = tile(x, y).texture;
				const int tl = corner(x, y), tr = corner(x + 1, y), bl = corner(x, y + 1), br = corner(x + 1, y + 1);
				const int drop = std::max({tl, tr, bl, br}) - std::min({tl, tr, bl, br});
				if (texture != WATER && texture != ROAD && !keptOpen(x, y))
				{
					if (drop >= CLIFF_DROP)
					{
						const int alongX = std::abs(tr + br - tl - bl), alongY = std::abs(bl + br - tl - tr);
						texture = static_cast<uint16_t>(CLIFF | (alongX > alongY ? 0x1000 : 0));
					}
					else if (drop >= ROCK_DROP)
					{
						texture = ROCK;
					}
				}
				textures[static_cast<size_t>(y) * m_d.width + x] = texture;
			}
		}
		for (size_t i = 0; i < textures.size(); ++i)
		{
			m_map.mMapTiles[i].texture = textures[i];
		}
	}

	const VxMap::MapData::MapTile &tile(int x, int y) const
	{
		return m_map.mMapTiles[static_cast<size_t>(y) * m_d.width + x];
	}

	static bool onRoad(TilePos from, TilePos to, int x, int y)
	{
		// Within one tile of the straight segment, tested in integer maths.
		const long dx = to.x - from.x, dy = to.y - from.y;
		const long len2 = dx * dx + dy * dy;
		const long t = (x - from.x) * dx + (y - from.y) * dy;
		if (len2 == 0 || t < 0 || t > len2)
		{
			return false;
		}
		const long cross = (x - from.x) * dy - (y - from.y) * dx;
		return cross * cross <= len2;
	}

	VxMap::MapData::MapTile &tile(int x, int y) { return m_map.mMapTiles[static_cast<size_t>(y) * m_d.width + x]; }

	// World position of a footprint: odd sizes sit on a tile centre, even ones on a tile corner.
	static int along(int tileCoord, int size) { return tileCoord * TILE + (size % 2 ? TILE / 2 : 0); }

	void structure(const char *name, int w, int b, TilePos at, nlohmann::ordered_json owner, int rotation = 0)
	{
		nlohmann::ordered_json s = {
		    {"name", name}, {"position", {along(at.x, w), along(at.y, b)}}, {"rotation", rotation}};
		s.update(owner);
		m_structures.push_back(s);
		occupy(at, w, b);
		m_objectTiles.push_back(at);
	}

	void droid(const char *templ, TilePos at, nlohmann::ordered_json owner)
	{
		nlohmann::ordered_json d = {
		    {"template", templ}, {"position", {along(at.x, 1), along(at.y, 1)}}, {"rotation", 0}};
		d.update(owner);
		m_droids.push_back(d);
		m_objectTiles.push_back(at);
	}

	void feature(const char *name, TilePos at, int size = 1)
	{
		m_features.push_back({{"name", name}, {"position", {along(at.x, size), along(at.y, size)}}, {"rotation", 0}});
		occupy(at, size, size);
		m_objectTiles.push_back(at);
	}

	void occupy(TilePos at, int w, int b)
	{
		m_used.push_back({at.x - w / 2, at.y - b / 2});
		m_usedSize.push_back({w, b});
	}

	bool isFree(TilePos at, int margin) const
	{
		for (size_t i = 0; i < m_used.size(); ++i)
		{
			const TilePos o = m_used[i];
			const TilePos s = m_usedSize[i];
			if (at.x >= o.x - margin && at.x < o.x + s.x + margin && at.y >= o.y - margin && at.y < o.y + s.y + margin)
			{
				return false;
			}
		}
		return true;
	}

	void base(int player, const Base &b)
	{
		const nlohmann::ordered_json owner = {{"startpos", player}};
		const int x = b.hq.x, y = b.hq.y, dx = b.dx, dy = b.dy;
		structure("A0CommandCentre", 2, 2, {x, y}, owner);
		structure("A0LightFactory", 3, 3, {x + 4 * dx, y}, owner);
		structure("A0ResearchFacility", 2, 2, {x, y + 4 * dy}, owner);
		structure("A0PowerGenerator", 2, 2, {x + 4 * dx, y + 4 * dy}, owner);
		// Defences and walls, kept or removed by the rules according to the base setting.
		structure("TowerRivet", 1, 1, {x + 8 * dx, y + 2 * dy}, owner);
		structure("TowerRivet", 1, 1, {x + 2 * dx, y + 8 * dy}, owner);
		for (int i = 1; i <= 2; ++i)
		{
			structure("WallBlock", 1, 1, {x + 8 * dx, y + (2 + i) * dy}, owner);
			structure("WallBlock", 1, 1, {x + (2 + i) * dx, y + 8 * dy}, owner);
		}
		for (TilePos o : {TilePos{x + 7 * dx, y - 2 * dy}, TilePos{x - 2 * dx, y + 7 * dy},
		                  TilePos{x + 6 * dx, y + 6 * dy}, TilePos{x - 3 * dx, y + 2 * dy}})
		{
			feature("OilResource", o);
		}
		for (TilePos t : {TilePos{2, 2}, TilePos{3, 2}, TilePos{2, 3}, TilePos{1, 2}})
		{
			droid("Truck", {x + t.x * dx, y + t.y * dy}, owner);
		}
	}

	void camp(const ScavCamp &c)
	{
		const nlohmann::ordered_json scav = {{"player", "scavenger"}};
		structure("A0BaBaFactory", 2, 1, {c.at.x, c.at.y}, scav);
		structure("A0BaBaGunTower", 1, 1, {c.at.x + 2, c.at.y + 2}, scav);
		structure("A0BaBaGunTower", 1, 1, {c.at.x - 2, c.at.y - 2}, scav);
		structure("A0BaBaBunker", 1, 1, {c.at.x + 2, c.at.y - 2}, scav);
		feature("OilResource", {c.at.x - 2, c.at.y + 2});
		feature("ScrapHut", {c.at.x, c.at.y + 3});
		feature("ScrapHut", {c.at.x + 3, c.at.y});
		droid("ScavBuggy", {c.at.x - 1, c.at.y + 1}, scav);
		droid("ScavBuggy", {c.at.x + 1, c.at.y + 1}, scav);
	}

	// Trees, boulders, wrecks and oil drums on free ground away from bases, roads and water.
	void scatter()
	{
		const int count = m_d.width * m_d.height / 90;
		for (int i = 0, placed = 0; i < count * 20 && placed < count; ++i)
		{
			const TilePos at{4 + static_cast<int>(hash3(i, 1, m_d.seed) % (m_d.width - 8)),
			                 4 + static_cast<int>(hash3(i, 2, m_d.seed) % (m_d.height - 8))};
			const uint16_t t = tile(at.x, at.y).texture & 0x1ff;
			if (t == WATER || t == ROAD || t == SAND || !reached(at) ||
			    !isFree(at, 2) || nearBase(at, 13))
			{
				continue;
			}
			static const char *const kinds[] = {"TreePine",     "TreePine",  "TreePine",
			                                    "BoulderLarge", "TankWreck", "OilDrum"};
			const char *kind = kinds[hash3(i, 3, m_d.seed) % 6];
			const bool large = std::string(kind) == "BoulderLarge";
			const uint16_t corner = tile(at.x - 1, at.y - 1).texture & 0x1ff;
			if (large && (corner == WATER || corner == CLIFF || !isFree({at.x - 1, at.y - 1}, 2)))
			{
				continue;
			}
			feature(kind, at, large ? 2 : 1);
			++placed;
		}
	}

	bool nearBase(TilePos at, int radius) const
	{
		for (const Base &b : m_d.bases)
		{
			if (dist2(b.hq, at.x, at.y) <= radius * radius)
			{
				return true;
			}
		}
		return false;
	}

	static bool writeJson(VxMap::IOProvider &io, const std::string &path, const nlohmann::ordered_json &doc)
	{
		// One placement per line keeps the files readable and their diffs small.
		std::string text = "{";
		const char *sep = "\n";
		for (const auto &[key, value] : doc.items())
		{
			text += sep + std::string("\t") + nlohmann::ordered_json(key).dump() + ": ";
			if (value.is_array())
			{
				text += "[";
				for (size_t i = 0; i < value.size(); ++i)
				{
					text += (i ? ",\n\t\t" : "\n\t\t") + value[i].dump();
				}
				text += value.empty() ? "]" : "\n\t]";
			}
			else
			{
				text += value.dump();
			}
			sep = ",\n";
		}
		text += "\n}\n";
		if (!io.writeFullFile(path, text.data(), static_cast<uint32_t>(text.size())))
		{
			std::fprintf(stderr, "cannot write %s\n", path.c_str());
			return false;
		}
		return true;
	}

	const MapDesign &m_d;
	VxMap::MapData m_map;
	nlohmann::ordered_json m_structures = nlohmann::ordered_json::array();
	nlohmann::ordered_json m_droids = nlohmann::ordered_json::array();
	nlohmann::ordered_json m_features = nlohmann::ordered_json::array();
	std::vector<TilePos> m_used, m_usedSize;
	std::vector<TilePos> m_objectTiles; // where each object stands
	std::vector<char> m_reach;          // per tile: reached over land from the first base
};

// Packs the files of folder (relative to root) into a zip archive with fixed times, so the bytes repeat.
bool writePackage(const std::filesystem::path &root, const std::string &folder, const std::filesystem::path &archive)
{
	std::error_code ec;
	std::filesystem::create_directories(archive.parent_path(), ec);
	std::filesystem::remove(archive, ec);
	int error = 0;
	zip_t *zip = zip_open(archive.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (!zip)
	{
		std::fprintf(stderr, "cannot create %s\n", archive.string().c_str());
		return false;
	}
	std::vector<std::string> names;
	for (const auto &entry : std::filesystem::directory_iterator(root / folder))
	{
		names.push_back(entry.path().filename().string());
	}
	std::sort(names.begin(), names.end());
	bool ok = true;
	for (const std::string &name : names)
	{
		const std::string file = (root / folder / name).string();
		zip_source_t *source = zip_source_file(zip, file.c_str(), 0, -1);
		const zip_int64_t index =
		    source ? zip_file_add(zip, (folder + "/" + name).c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
		if (index < 0)
		{
			zip_source_free(source);
			ok = false;
			break;
		}
		zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), 315532800, 0); // 1980-01-01, the format's epoch
	}
	if (zip_close(zip) != 0)
	{
		zip_discard(zip);
		ok = false;
	}
	if (!ok)
	{
		std::fprintf(stderr, "cannot write %s\n", archive.string().c_str());
	}
	return ok;
}

std::vector<MapDesign> designs()
{
	// A small two-player map for quick games, a four-player map with a scavenger camp in the middle and the default
	// four-player map.
	MapDesign duel{"Duel", 48, 48, 19, {}, {}, {}, {}};
	duel.bases = {{{8, 8}, 1, 1}, {{40, 40}, -1, -1}};
	duel.ponds = {{{12, 36}, 3}, {{36, 12}, 3}};
	duel.camps = {{{18, 30}}, {{30, 18}}};
	duel.extraOil = {{24, 24}, {21, 27}, {27, 21}};
	// A ridge beside each player's flank and a hill on the far side of each base, point-symmetric like the rest.
	duel.rises = {{{25, 7}, {26, 12}, 1, 170}, {{23, 41}, {22, 36}, 1, 170}, {{40, 25}, {40, 25}, 2, 160},
	              {{8, 23}, {8, 23}, 2, 160}};

	MapDesign quad{"Crossroads", 64, 64, 23, {}, {}, {}, {}};
	quad.bases = {{{8, 8}, 1, 1}, {{56, 8}, -1, 1}, {{8, 56}, 1, -1}, {{56, 56}, -1, -1}};
	quad.ponds = {{{32, 12}, 3}, {{32, 52}, 3}, {{12, 32}, 3}, {{52, 32}, 3}};
	quad.camps = {{{32, 32}}};
	quad.extraOil = {{26, 26}, {38, 26}, {26, 38}, {38, 38}, {20, 20}, {44, 44}};
	// Hills between the ponds and the middle, mirrored both ways.
	quad.rises = {{{32, 22}, {32, 22}, 2, 160}, {{32, 42}, {32, 42}, 2, 160}, {{22, 32}, {22, 32}, 2, 160},
	              {{42, 32}, {42, 32}, 2, 160}};
	quad.package = true;

	// The default four-player map: two players on each flank, a ridge down the middle broken by one pass where the
	// flanks meet, with the richest oil in the pass and a pond on each side of it.
	MapDesign rush{"Sk-Rush", 64, 48, 29, {}, {}, {}, {}};
	rush.bases = {{{8, 8}, 1, 1}, {{56, 8}, -1, 1}, {{8, 40}, 1, -1}, {{56, 40}, -1, -1}};
	rush.ponds = {{{22, 24}, 3}, {{42, 24}, 3}};
	rush.camps = {{{32, 24}}};
	rush.extraOil = {{28, 19}, {36, 29}, {20, 14}, {44, 34}, {20, 34}, {44, 14}};
	rush.rises = {{{32, 5}, {32, 15}, 1, 170}, {{32, 33}, {32, 43}, 1, 170}};
	return {duel, quad, rush};
}

// The campaign's maps: the home base and its valley (the same ground twice: the later level only adds objects and
// opens the scroll limits), and the off-world outpost reached by transporter.
std::vector<MapDesign> campaignDesigns()
{
	const auto unit = [](const char *templ, TilePos at, int player) { return Placement{templ, at, player, 0, 0}; };
	MapDesign home{"cam1a", 40, 40, 31, {}, {}, {}, {}};
	home.campaign = true;
	home.bases = {{{8, 8}, 1, 1}, {{30, 30}, -1, -1}};
	home.ponds = {{{8, 30}, 3}};
	home.rises = {{{29, 8}, {33, 12}, 1, 170}, {{16, 25}, {16, 25}, 1, 160}};
	home.placed = {
	    {"A0CommandCentre", {8, 8}, 0, 2, 2},
	    {"A0LightFactory", {13, 8}, 0, 3, 3},
	    {"A0ResearchFacility", {8, 13}, 0, 2, 2},
	    {"A0PowerGenerator", {13, 13}, 0, 2, 2},
	    {"OilResource", {5, 12}, -1},
	    {"OilResource", {12, 4}, -1},
	    unit("Truck", {10, 10}, 0),
	    unit("Truck", {11, 10}, 0),
	    unit("Breaker", {16, 11}, 0),
	    unit("Breaker", {16, 12}, 0),
	    unit("Breaker", {17, 11}, 0),
	    unit("Breaker", {17, 12}, 0),
	    unit("Transporter", {19, 8}, 0),
	    // The raiders' camp across the valley, a short drive from the tanks but out of their guns' reach.
	    {"A0BaBaBunker", {25, 17}, 1},
	    {"A0BaBaGunTower", {26, 15}, 1},
	    unit("ScavBuggy", {26, 17}, 1),
	};
	MapDesign valley = home;
	valley.name = "cam1c";
	valley.gameType = 1;
	// The workshop is guarded on the way in from the home base, so that its five minutes are a race.
	valley.placed = {
	    {"A0BaBaFactory", {31, 31}, 1, 2, 1}, {"A0BaBaGunTower", {29, 33}, 1}, {"A0BaBaBunker", {28, 29}, 1},
	    {"A0BaBaGunTower", {33, 30}, 1},      unit("ScavBuggy", {30, 28}, 1),  unit("ScavBuggy", {32, 28}, 1),
	    unit("ScavBuggy", {27, 31}, 1),
	};
	MapDesign outpost{"cam1b", 32, 32, 37, {}, {}, {}, {}};
	outpost.campaign = true;
	outpost.bases = {{{6, 6}, 1, 1}, {{24, 24}, -1, -1}};
	outpost.rises = {{{24, 8}, {24, 8}, 1, 170}, {{8, 24}, {8, 24}, 1, 170}};
	outpost.placed = {
	    {"A0BaBaBunker", {22, 23}, 1},  {"A0BaBaGunTower", {24, 21}, 1}, {"A0BaBaFactory", {25, 25}, 1, 2, 1},
	    unit("ScavBuggy", {21, 21}, 1), {"OilResource", {10, 6}, -1},
	};
	// The tutorial's valley: a small base with a factory, two trucks and two scouts, and one raider tower to attack.
	MapDesign tutorial{"tutorial", 32, 32, 41, {}, {}, {}, {}};
	tutorial.campaign = true;
	tutorial.bases = {{{6, 6}, 1, 1}, {{22, 22}, -1, -1}};
	tutorial.rises = {{{24, 8}, {24, 8}, 1, 170}, {{8, 24}, {8, 24}, 1, 170}};
	tutorial.placed = {
	    {"A0CommandCentre", {6, 6}, 0, 2, 2},
	    {"A0LightFactory", {11, 6}, 0, 3, 3},
	    {"A0PowerGenerator", {6, 11}, 0, 2, 2},
	    {"OilResource", {4, 14}, -1},
	    unit("Truck", {9, 10}, 0),
	    unit("Truck", {10, 10}, 0),
	    // Out of the tower's reach, so that they do not destroy it before the lesson that asks for it.
	    unit("Skirmisher", {12, 10}, 0),
	    unit("Skirmisher", {13, 10}, 0),
	    {"A0BaBaGunTower", {17, 16}, 1},
	};
	// Fast play: one mission on a small map, a whole base against a raiders' camp.
	MapDesign fastplay{"fastplay", 36, 36, 43, {}, {}, {}, {}};
	fastplay.campaign = true;
	fastplay.bases = {{{7, 7}, 1, 1}, {{27, 27}, -1, -1}};
	fastplay.ponds = {{{8, 27}, 3}};
	fastplay.rises = {{{27, 9}, {27, 9}, 1, 170}};
	fastplay.placed = {
	    {"A0CommandCentre", {7, 7}, 0, 2, 2},
	    {"A0LightFactory", {12, 7}, 0, 3, 3},
	    {"A0ResearchFacility", {7, 12}, 0, 2, 2},
	    {"A0PowerGenerator", {12, 12}, 0, 2, 2},
	    {"OilResource", {4, 11}, -1},
	    {"OilResource", {11, 3}, -1},
	    {"OilResource", {17, 17}, -1},
	    unit("Truck", {10, 10}, 0),
	    unit("Truck", {11, 10}, 0),
	    unit("Skirmisher", {15, 10}, 0),
	    unit("Skirmisher", {15, 11}, 0),
	    unit("Skirmisher", {16, 10}, 0),
	    unit("Breaker", {16, 11}, 0),
	    {"A0BaBaBunker", {24, 24}, 1},
	    {"A0BaBaGunTower", {26, 23}, 1},
	    {"A0BaBaFactory", {28, 28}, 1, 2, 1},
	    unit("ScavBuggy", {25, 26}, 1),
	    unit("ScavBuggy", {27, 25}, 1),
	};
	return {home, valley, outpost, tutorial, fastplay};
}

} // namespace

int main(int argc, char **argv)
{
	const std::string_view argument = argc == 2 ? argv[1] : "";
	if (argument == "--help" || argument == "-h")
	{
		std::printf("usage: %s <data folder>\n", argv[0]);
		return 0;
	}
	// An option is never taken for the folder to write the maps into.
	if (argc != 2 || argument.empty() || argument[0] == '-')
	{
		std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
		return 2;
	}
	const std::filesystem::path staging = std::filesystem::path(argv[1]) / "mp" / ".vxmapgen-staging";
	VxMapGen::StderrLogger logger;
	std::vector<MapDesign> all = designs();
	for (const MapDesign &d : campaignDesigns())
	{
		all.push_back(d);
	}
	for (const MapDesign &d : all)
	{
		const std::filesystem::path dataFolder = std::filesystem::path(argv[1]) / (d.campaign ? "base" : "mp");
		Builder b(d);
		b.terrain();
		b.objects();
		if (!b.reachable())
		{
			return 1;
		}
		const std::filesystem::path root = d.package ? staging : dataFolder;
		VxMapGen::FileSystemIO io(root.string());
		if (!b.write(io, logger))
		{
			return 1;
		}
		if (d.package)
		{
			const bool packed =
			    writePackage(staging, "multiplay/maps/" + d.name, dataFolder / "maps" / (d.name + ".vx"));
			std::error_code ec;
			std::filesystem::remove_all(staging, ec);
			if (!packed)
			{
				return 1;
			}
		}
		std::printf("wrote %s%s (%dx%d, %zu players)\n",
		            d.campaign  ? "base/campaign/"
		            : d.package ? "mp/maps/"
		                        : "mp/multiplay/maps/",
		            d.name.c_str(), d.width, d.height, d.bases.size());
	}
	return logger.errors == 0 ? 0 : 1;
}
