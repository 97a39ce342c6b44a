// 3D models: one level of a model file with its geometry, vertex streams and animation data, and the
// registry that finds models by file name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "lib/ivis_opengl/pietypes.h"

namespace gfx_api
{
class buffer;
}

constexpr unsigned MAX_PIE_POLYGONS = 8192;
constexpr unsigned ANIM_EVENT_COUNT = 4;
constexpr uint32_t iV_IMD_TEXCOORDS = 0x200;
constexpr uint32_t iV_IMD_TEXANIM = 0x4000;
constexpr uint32_t iV_IMD_TEAMCOLOUR_MASK = 0x10000;

struct iIMDPolygon
{
	std::array<glm::vec2, 3> texCoord{};
	glm::vec2 texAnim{0.f, 0.f};
	uint32_t flags = 0;
	glm::vec3 normal{0.f, 0.f, 0.f};
	std::array<uint32_t, 3> pindex{};
};

struct ObjectAnimFrame
{
	glm::vec3 scale{0.f, 0.f, 0.f};
	glm::vec3 position{0.f, 0.f, 0.f};
	std::array<uint16_t, 3> rotation{};
};

// One directed edge of a shadow mesh, keyed by (from << 32) + to.
struct ShadowEdge
{
	int32_t from = 0;
	int32_t to = 0;
	uint64_t key = 0;
};

// Texture kinds of a model file, in the column order of iIMDShape::textureFiles.
enum class ImdTextureKind
{
	texture,
	tcmask,
	normalmap,
	specularmap,
};

// The texture pages of a level for the current tileset; 0 for an optional map means none.
struct iIMDShapeTextures
{
	bool initialised = false;
	size_t texpage = 0;
	size_t tcmaskpage = 0;
	size_t normalpage = 0;
	size_t specpage = 0;
};

struct iIMDBaseShape;

struct iIMDShape
{
	iIMDShape();
	~iIMDShape();
	iIMDShape(const iIMDShape &) = delete;
	iIMDShape &operator=(const iIMDShape &) = delete;
	// Replaces this level's content (and following levels) in place, so pointers to it see the new model.
	iIMDShape &operator=(iIMDShape &&source) noexcept;

	std::string modelName;
	std::vector<glm::ivec3> connectors; // weapon slots of a body, barrels of a weapon
	glm::ivec3 boundsMin{0, 0, 0};      // bounding box, model units
	glm::ivec3 boundsMax{0, 0, 0};
	int sphereRadius = 0;
	int boxRadius = 0;
	glm::vec3 sphereCentre{0.f, 0.f, 0.f};
	uint32_t flags = 0;
	uint16_t numFrames = 0;
	uint16_t animInterval = 0;
	// The silhouette kept for fixed shadows; computed by the first shadow pass that needs it.
	std::vector<ShadowEdge> shadowEdgeCache;
	size_t shadowEdgeCount() const { return shadowEdgeCache.size(); }

	std::vector<glm::vec3> points;
	std::vector<iIMDPolygon> polys;
	std::vector<glm::vec3> altShadowPoints;
	std::vector<iIMDPolygon> altShadowPolys;
	// The separate shadow mesh when it is complete, else the level's own mesh.
	const std::vector<glm::vec3> &shadowPoints() const;
	const std::vector<iIMDPolygon> &shadowPolys() const;

	std::unique_ptr<gfx_api::buffer> vertexBuffer;
	std::unique_ptr<gfx_api::buffer> texCoordBuffer;
	std::unique_ptr<gfx_api::buffer> normalBuffer;
	std::unique_ptr<gfx_api::buffer> indexBuffer;
	std::unique_ptr<gfx_api::buffer> tangentBuffer;
	uint16_t vertexCount = 0;

	std::vector<ObjectAnimFrame> objanimdata;
	int objanimframes = 0;
	uint32_t objanimtime = 0;
	int objanimcycles = 0;
	std::array<iIMDBaseShape *, ANIM_EVENT_COUNT> objanimpie{}; // first level only; owned by the registry
	bool interpolate = true;

	uint32_t level = 0;
	std::array<std::array<std::string, 4>, 3> textureFiles; // [tileset][ImdTextureKind]
	std::unique_ptr<iIMDShape> next;
	std::unique_ptr<iIMDShapeTextures> loadedTextures = std::make_unique<iIMDShapeTextures>();

	// The level's pages for the current tileset, looked up on first use.
	const iIMDShapeTextures &getTextures() const;
	PIELIGHT getTeamColourForModel(int team) const;
};

// A registry entry: the game-logic data of the model's own file and the level chain that is drawn, which
// is a graphics override's when there is one.
struct iIMDBaseShape
{
	iIMDBaseShape(std::unique_ptr<iIMDShape> ownModel, std::string directory, std::string name);
	~iIMDBaseShape();
	iIMDBaseShape(const iIMDBaseShape &) = delete;
	iIMDBaseShape &operator=(const iIMDBaseShape &) = delete;

	glm::ivec3 boundsMin{0, 0, 0};
	glm::ivec3 boundsMax{0, 0, 0};
	int sphereRadius = 0;
	int boxRadius = 0;
	glm::vec3 sphereCentre{0.f, 0.f, 0.f};
	std::vector<glm::ivec3> connectors;
	std::string path; // directory the model was found in, ending with "/"
	std::string filename;
	std::unique_ptr<iIMDShape> m_displayModel;

	iIMDShape *displayModel() const { return m_displayModel.get(); }
	// Reads the drawn levels again (override first), keeping the first level's address.
	bool debugReloadDisplayModelInternal(bool recurse);
	bool debugReloadDisplayModel();
};

// Fills the four pages of a level for a tileset; false when a texture could not be loaded.
bool _imd_load_level_textures(const iIMDShape &shape, size_t tilesetIdx, iIMDShapeTextures &textures);
// Switches the texture pages of every loaded level to a tileset (0 to 2).
void modelUpdateTilesetIdx(size_t tilesetIdx);
// Levels whose texture pages failed to load since the last shutdown.
size_t modelTextureLoadFailureCount();

// Finds a model by file name (case-insensitive), reading it from the model folders of the data on first
// use; null (with a log line) when it is in none of them or does not parse.
iIMDBaseShape *modelGet(const std::string &filename);
// Only looks in the registry: null when the model has not been read.
iIMDBaseShape *modelFind(const std::string &filename);
// Reads directory + name (and its graphics override) into the registry.
bool tryLoad(const std::string &directory, const std::string &name);
// Gives a drawn chain the connectors it lacks from the model's own file.
void fixupDisplayModelForBaseModel(const iIMDBaseShape &base, iIMDShape &display);
// The registry key of a level: file name, "_" and the level index for later levels.
const std::string &modelName(const iIMDShape *model);
void debugReloadAllDisplayModels();
// Reloads from disk every texture page a loaded model uses.
void modelReloadAllModelTextures();
void enumerateLoadedModels(const std::function<void(const std::string &, iIMDBaseShape &)> &fn);
// Model files that were found but failed to parse since the last shutdown.
size_t modelLoadFailureCount();
// Makes a level known as a model under its modelName (lower-cased) and returns the entry; for tests and
// built-in shapes.
iIMDBaseShape *modelRegister(std::unique_ptr<iIMDShape> shape);
void modelShutdown();
