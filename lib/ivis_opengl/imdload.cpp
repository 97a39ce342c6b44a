// The model file reader: strict, line-oriented, and all-or-nothing per file, so a broken model never
// reaches the drawing code half-built.
#include "lib/ivis_opengl/imdload.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/ivis_opengl/imd_priv.h"

#include <glm/geometric.hpp>
#include <physfs.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Settings from one settings block. The same struct serves the file-wide block and the block
// inside a version 4 level. An unset optional or a missing map entry means "not stated here", so
// the level can fall back to the file's value and then to a default.
struct ImdLevelSettings
{
	std::optional<uint32_t> imd_flags;
	std::optional<bool> interpolate;
	std::array<std::map<std::string, std::string>, 3> textures; // tileset -> command -> file
};

// A line taken from the text without its comment and line ending. The reader peeks: a caller sets
// its own position to next only once it accepts the line, and otherwise the following reader gets
// the same line again.
struct LineState
{
	std::string text;
	const char *next = nullptr;
};

// Directive line: word, count and where the count ends.
struct Directive
{
	// One byte larger than the 255 characters the scan format allows, which leaves room for the
	// terminator.
	char word[256] = {};
	unsigned count = 0;
	int after = 0;
};

// The order matters: a command's place here is its second index in textureFiles.
constexpr const char *textureCommands[4] = {"TEXTURE", "TCMASK", "NORMALMAP", "SPECULARMAP"};
// Cap on storage reserved up front from a count in the file; larger counts grow as lines arrive.
constexpr size_t reserveLimit = 4096;

bool startsWith(const char *word, const char *prefix)
{
	return std::strncmp(word, prefix, std::strlen(prefix)) == 0;
}

bool isSpace(char c)
{
	return c == ' ' || c == '\t';
}
bool isLineEnd(char c)
{
	return c == '\r' || c == '\n';
}
} // namespace

// Fetches the next line from pos without moving the caller's position. Lines holding only a
// comment are skipped, and a trailing comment is cut off: "POINTS 3 # hull" gives "POINTS 3 ". A
// last line without a line ending counts if it has content. Returns false at the end of the text.
static bool ReadModelLine(const char *pos, const char *end, LineState &line)
{
	while (pos != nullptr && pos < end)
	{
		const char *cur = pos;
		const char *hash = nullptr;
		bool content = false;
		for (; cur < end && !isLineEnd(*cur); ++cur)
		{
			if (*cur == '#' && hash == nullptr)
			{
				hash = cur;
			}
			else if (hash == nullptr && !isSpace(*cur))
			{
				content = true;
			}
		}
		const char *lineEnd = cur;
		// Swallows the whole run of line-end characters, so "\r\n" counts as one ending and empty
		// lines after a line vanish with it. A line of blanks alone is still returned, and then
		// fails the caller's scan.
		while (cur < end && isLineEnd(*cur))
		{
			++cur;
		}
		const bool hasLineEnd = lineEnd < end;
		if (hash != nullptr && !content)
		{
			if (!hasLineEnd)
			{
				return false;
			}
			pos = cur;
			continue;
		}
		if (!hasLineEnd && !content)
		{
			return false;
		}
		// The copy is terminated, so a scan of it stops at the end of this line instead of running
		// on into the next.
		line.text.assign(pos, hash != nullptr ? hash : lineEnd);
		line.next = cur;
		return true;
	}
	return false;
}

namespace
{
bool readDirective(const char *pos, const char *end, LineState &line, Directive &d)
{
	// Reset first, so that after a failed read the word is empty or comes from this line, never
	// from an earlier directive. %n is not part of the scan's result, hence the comparison with 2.
	d = Directive();
	return ReadModelLine(pos, end, line) &&
	       std::sscanf(line.text.c_str(), "%255s %u%n", d.word, &d.count, &d.after) == 2;
}

} // namespace

// Stores one texture line if it is the given command. False means either another command or a
// malformed line. In both cases the caller leaves the line unread, so a malformed one ends the
// settings block and then fails the check for the directive expected next.
static bool _imd_load_texture_command(const char *filename, const std::string &line, const char *word, int tileset,
                                      int afterNumber, const char *command, ImdLevelSettings &settings)
{
	if (std::strcmp(word, command) != 0)
	{
		return false;
	}
	if (tileset < 0 || tileset > 2)
	{
		debug(LOG_ERROR, "%s: %s first parameter (%d) is invalid", filename, command, tileset);
		return false;
	}
	char name[256] = {};
	if (std::sscanf(line.c_str() + afterNumber, "%255s", name) != 1)
	{
		debug(LOG_ERROR, "%s: Texture info corrupt: %s", filename, line.c_str());
		return false;
	}
	const size_t len = std::strlen(name);
	// The length test comes first because name + len - 4 would point before the array for a
	// shorter name.
	if (len < 4 || std::strcmp(name + len - 4, ".png") != 0)
	{
		debug(LOG_ERROR, "%s: Only png textures supported", filename);
		return false;
	}
	// A repeated command for the same tileset replaces the earlier file name.
	settings.textures[size_t(tileset)][command] = name;
	return true;
}

// Reads TYPE, INTERPOLATE and texture lines in that order and moves pos past each line it accepts.
// The first line that is none of these stays unread for the caller. The file-wide block must have
// TYPE, while a level block may be empty altogether.
static bool _imd_load_level_settings(const char *filename, const char *&pos, const char *end, int version,
                                     bool requireTYPE, ImdLevelSettings &settings)
{
	LineState line;
	char word[256] = {};
	if (!ReadModelLine(pos, end, line))
	{
		if (requireTYPE)
		{
			debug(LOG_ERROR, "%s: Expecting TYPE: %s", filename, word);
		}
		return !requireTYPE;
	}
	unsigned flags = 0;
	// The flags are hexadecimal: "TYPE 200" gives 512.
	if (std::sscanf(line.text.c_str(), "%255s %x", word, &flags) == 2 && startsWith(word, "TYPE"))
	{
		settings.imd_flags = flags;
		pos = line.next;
	}
	else if (requireTYPE)
	{
		debug(LOG_ERROR, "%s: Expecting TYPE: %s", filename, word);
		return false;
	}

	int value = 0;
	int after = 0;
	// Peeks at the next "word number" line; pos moves only where the line is accepted below. When
	// this fails, the block is simply over, which is not an error.
	auto readNext = [&]()
	{
		word[0] = '\0';
		return ReadModelLine(pos, end, line) && std::sscanf(line.text.c_str(), "%255s %d%n", word, &value, &after) == 2;
	};
	if (!readNext())
	{
		return true;
	}
	if (startsWith(word, "INTERPOLATE"))
	{
		settings.interpolate = value > 0;
		pos = line.next;
		if (!readNext())
		{
			return true;
		}
	}
	auto tryCommand = [&](const char *command)
	{ return _imd_load_texture_command(filename, line.text, word, value, after, command, settings); };
	// Before version 4 each of the three commands may appear once, in this order, and each may be
	// missing. A line out of order stays unread. After a match the next line is fetched at once,
	// so the following command is tested against it.
	if (version < 4)
	{
		for (const char *command : {"TEXTURE", "NORMALMAP", "SPECULARMAP"})
		{
			if (tryCommand(command))
			{
				pos = line.next;
				if (!readNext())
				{
					return true;
				}
			}
		}
		return true;
	}
	// Version 4 takes the four commands in any order and number, until a line matches none of
	// them.
	for (;;)
	{
		bool consumed = false;
		for (const char *command : textureCommands)
		{
			if (tryCommand(command))
			{
				consumed = true;
				break;
			}
		}
		if (!consumed)
		{
			return true;
		}
		pos = line.next;
		if (!readNext())
		{
			return true;
		}
	}
}

// Works on a local position and moves pos only after the last point, so a failure leaves pos
// untouched and the shape without points. Success also refreshes the shape's bounds.
static bool ReadPoints(const char *&pos, const char *end, iIMDShape &shape, unsigned count)
{
	const char *cur = pos;
	shape.points.clear();
	shape.points.reserve(std::min<size_t>(count, reserveLimit));
	LineState line;
	for (unsigned i = 0; i < count; ++i)
	{
		glm::vec3 p;
		int n = 0;
		if (!ReadModelLine(cur, end, line))
		{
			debug(LOG_ERROR, "File corrupt - could not read points (EOF)");
			shape.points.clear();
			return false;
		}
		if (std::sscanf(line.text.c_str(), "%f %f %f%n", &p.x, &p.y, &p.z, &n) != 3)
		{
			debug(LOG_ERROR, "File corrupt - could not read points");
			shape.points.clear();
			return false;
		}
		shape.points.push_back(p);
		cur = line.next;
	}
	pos = cur;
	imdCalculateBounds(shape);
	return true;
}

// Reads one line per polygon with three normals on it. There is no result to test: on a fault the
// list is left empty and pos stays at the first normals line. The caller then reads that spot as a
// directive, which ends the load unless POLYGONS stands there.
static void ReadNormals(const char *&pos, const char *end, std::vector<glm::vec3> &normals, unsigned count)
{
	const char *cur = pos;
	normals.clear();
	// Widened before multiplying, so that a huge count does not wrap in 32 bits ahead of the cap.
	normals.reserve(std::min<size_t>(size_t(count) * 3, reserveLimit));
	LineState line;
	for (size_t i = 0; i < count; ++i)
	{
		if (!ReadModelLine(cur, end, line))
		{
			debug(LOG_ERROR, "File corrupt - could not read normals (EOF)");
			normals.clear();
			return;
		}
		const char *text = line.text.c_str();
		for (size_t g = 0; g < 3; ++g)
		{
			glm::vec3 n;
			int used = 0;
			if (std::sscanf(text, "%f %f %f%n", &n.x, &n.y, &n.z, &used) != 3)
			{
				debug(LOG_ERROR, "File corrupt - could not read normal(%zu) from normals line: %zu", g, i);
				normals.clear();
				return;
			}
			// %n reported how many characters this triple took, so the next scan starts right
			// after it.
			text += used;
			normals.push_back(n);
		}
		cur = line.next;
	}
	pos = cur;
}

// Reads `count` polygon lines into `polys`; shadow polygons carry no texture data and leave the level's
// texture animation alone.
static bool _imd_load_polys(const char *filename, const char *&pos, const char *end, iIMDShape &shape,
                            std::vector<iIMDPolygon> &polys, unsigned count, int version,
                            const std::vector<glm::vec3> &points, bool shadow)
{
	if (!shadow)
	{
		shape.numFrames = 0;
		shape.animInterval = 0;
	}
	// Version 2 files give texture coordinates in 256ths, so 128 becomes 0.5. Later versions are
	// used as they are.
	const float scale = version == 2 ? 256.f : 1.f;
	polys.clear();
	polys.reserve(std::min<size_t>(count, reserveLimit));
	LineState line;
	for (unsigned i = 0; i < count; ++i)
	{
		if (!ReadModelLine(pos, end, line))
		{
			debug(LOG_ERROR, "File corrupt - could not read next polygon line (EOF)");
			return false;
		}
		const char *text = line.text.c_str();
		iIMDPolygon poly;
		unsigned npts = 0;
		int n = 0;
		// If this scan fails, npts is still 0 and the size check below ends the load.
		if (std::sscanf(text, "%x %u%n", &poly.flags, &npts, &n) != 2)
		{
			debug(LOG_ERROR, "(_load_polys) [poly %u] error loading flags and npoints", i);
		}
		// With the flags forced to 0, a shadow polygon never enters the texture branch, which is
		// what keeps the level's frame count and interval unchanged.
		ASSERT_OR_RETURN(false, !shadow || poly.flags == 0, "Invalid polygon flags (%d) for SHADOWPOLYGONS",
		                 int(poly.flags));
		ASSERT_OR_RETURN(false, npts == 3, "Invalid polygon size (%d)", int(npts));
		text += n;
		n = 0;
		if (std::sscanf(text, "%u%u%u%n", &poly.pindex[0], &poly.pindex[1], &poly.pindex[2], &n) != 3)
		{
			debug(LOG_ERROR, "failed reading triangle, point %d", int(i));
			return false;
		}
		text += n;
		// Every index is checked here because the normal below and imdBuildGPUData use them
		// without a further test. A negative number in the file wraps to a huge unsigned value and
		// is refused too: -1 reads as 4294967295.
		for (uint32_t index : poly.pindex)
		{
			ASSERT_OR_RETURN(false, index < points.size(), "Point index (%u) exceeds max index (%u)", index,
			                 unsigned(points.size()) - 1);
		}
		const glm::vec3 &p0 = points[poly.pindex[0]];
		// The second edge comes first in the product, so the normal points against the right-hand
		// rule. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,-1).
		glm::vec3 normal = glm::cross(points[poly.pindex[2]] - p0, points[poly.pindex[1]] - p0);
		const float len2 = glm::dot(normal, normal);
		// A triangle without area keeps a zero normal, which avoids dividing by zero.
		poly.normal = len2 > 0.f ? normal / std::sqrt(len2) : normal;

		if (poly.flags & iV_IMD_TEXCOORDS)
		{
			if (poly.flags & iV_IMD_TEXANIM)
			{
				int frames = 0, interval = 0;
				float width = 0.f, height = 0.f;
				n = 0;
				if (std::sscanf(text, "%d %d %f %f%n", &frames, &interval, &width, &height, &n) != 4)
				{
					debug(LOG_ERROR, "(_load_polys) [poly %u] error reading texanim data", i);
					return false;
				}
				text += n;
				ASSERT(width > 0.0001f, "%s: texture width = %f", filename, double(width));
				ASSERT(height > 0.f, "%s: texture height = %f (width=%f)", filename, double(height), double(width));
				ASSERT(frames > 1, "%s: animation frames = %d", filename, frames);
				ASSERT(interval > 0, "%s: animation interval = %d ms", filename, interval);
				// The first animated polygon sets frame count and interval for the whole level,
				// and later ones are only compared with it. Zero marks "not set yet", which is why
				// both fields are reset at the start.
				if (shape.numFrames == 0)
				{
					shape.numFrames = uint16_t(frames);
					shape.animInterval = uint16_t(interval);
				}
				else
				{
					ASSERT(shape.numFrames == uint16_t(frames),
					       "%s: varying number of frames within one PIE level: %d != %d", filename, frames,
					       int(shape.numFrames));
					ASSERT(shape.animInterval == uint16_t(interval),
					       "%s: varying animation intervals within one PIE level: %d != %d", filename, interval,
					       int(shape.animInterval));
				}
				// The frame size is scaled like the coordinates it is used with: a width of 64 in
				// a version 2 file becomes 0.25.
				poly.texAnim = glm::vec2(width, height) / scale;
			}
			// One pair per corner, in the order of pindex. Each scan continues where the previous
			// one stopped.
			for (glm::vec2 &uv : poly.texCoord)
			{
				n = 0;
				if (std::sscanf(text, "%f %f%n", &uv.x, &uv.y, &n) != 2)
				{
					debug(LOG_ERROR, "(_load_polys) [poly %u] error reading tex outline", i);
					return false;
				}
				text += n;
				uv /= scale;
			}
		}
		else
		{
			ASSERT_OR_RETURN(false, !(poly.flags & iV_IMD_TEXANIM),
			                 "Polygons with texture animation must have textures!");
		}
		polys.push_back(poly);
		// pos moves line by line here, so a failure leaves it in the middle of the section. That
		// does no harm, because the caller gives up the whole level.
		pos = line.next;
	}
	return true;
}

// Appends to the level's connectors, so several CONNECTORS sections add up rather than replace one
// another.
static bool _imd_load_connectors(const char *&pos, const char *end, unsigned count, iIMDShape &shape)
{
	LineState line;
	for (unsigned i = 0; i < count; ++i)
	{
		if (!ReadModelLine(pos, end, line))
		{
			debug(LOG_ERROR, "(_load_connectors) file corrupt - could not read any more lines (EOF)");
			return false;
		}
		glm::ivec3 c;
		int n = 0;
		// The whole-number form is tried first. The second form drops fractions: "12.5 3.0 4.9"
		// stops the first scan after 12, and the second yields 12, 3, 4. It needs a fraction on
		// both of the first two numbers, so "1.5 2 3" is refused.
		if (std::sscanf(line.text.c_str(), "%d %d %d%n", &c.x, &c.y, &c.z, &n) != 3 &&
		    std::sscanf(line.text.c_str(), "%d%*[.0-9] %d%*[.0-9] %d%*[.0-9]%n", &c.x, &c.y, &c.z, &n) != 3)
		{
			debug(LOG_ERROR, "(_load_connectors) file corrupt -M");
			return false;
		}
		shape.connectors.push_back(c);
		pos = line.next;
	}
	return true;
}

namespace
{
// Converts a file angle to a 16-bit angle with the sign reversed, where 360000 in the file makes
// one full turn of 65536. For example, 90000 gives -16384, which wraps to 49152.
uint16_t animAngle(int value)
{
	// The detour through a signed integer is needed because converting a negative float directly
	// to an unsigned type is undefined.
	return uint16_t(int64_t(float(value) * 182.04445f / -1000.f));
}

// Reads the ANIMOBJECT section. The number after the word is the time, already parsed into
// d.count; cycles and frame count follow at d.after on the same line, and then comes one line per
// frame.
bool loadObjectAnimation(const char *filename, const char *&pos, const char *end, const LineState &directive,
                         const Directive &d, iIMDShape &shape)
{
	shape.objanimtime = d.count;
	if (d.count == 0)
	{
		debug(LOG_ERROR, "%s bad ANIMOBJ time: %u", filename, d.count);
		return false;
	}
	if (std::sscanf(directive.text.c_str() + d.after, "%d %d", &shape.objanimcycles, &shape.objanimframes) != 2)
	{
		debug(LOG_ERROR, "%s bad ANIMOBJ: %s", filename, directive.text.c_str());
		return false;
	}
	// The directive line has to be passed before the loop, or it would be read as frame 0.
	pos = directive.next;
	shape.objanimdata.clear();
	// A negative frame count is treated as 0 here, and the loop below then runs no times, leaving
	// the animation data empty.
	shape.objanimdata.reserve(std::min<size_t>(size_t(std::max(shape.objanimframes, 0)), reserveLimit));
	LineState line;
	for (int i = 0; i < shape.objanimframes; ++i)
	{
		if (!ReadModelLine(pos, end, line))
		{
			debug(LOG_ERROR, "%s: Missing ANIMOBJECT frame line (EOF)", filename);
			return false;
		}
		int frame = 0, px = 0, py = 0, pz = 0, rx = 0, ry = 0, rz = 0;
		ObjectAnimFrame f;
		const int got = std::sscanf(line.text.c_str(), "%d %d %d %d %d %d %d %f %f %f", &frame, &px, &py, &pz, &rx, &ry,
		                            &rz, &f.scale.x, &f.scale.y, &f.scale.z);
		// A short line is logged and still stored, so the list keeps one entry per declared frame.
		// Integers that were not read stay 0.
		if (got < 10)
		{
			debug(LOG_ERROR, "%s: Invalid object animation level %u, line %d, frame %d", filename, shape.level, i,
			      frame);
		}
		ASSERT(frame == i, "%s: Invalid frame enumeration object animation (level %u) %d: %d", filename, shape.level, i,
		       frame);
		// Positions are in thousandths, and the file's second and third axes change places: 1000
		// 2000 3000 becomes (1, 3, 2). The rotation uses a different order, z, x, y.
		f.position = glm::vec3(px / 1000.f, pz / 1000.f, py / 1000.f);
		f.rotation = {animAngle(rz), animAngle(rx), animAngle(ry)};
		shape.objanimdata.push_back(f);
		pos = line.next;
	}
	return true;
}

// Looks in the level's settings first, then in the file's, and returns an empty name if neither
// has the entry. The choice is made per tileset and command, so a level can replace a single
// texture and inherit the others.
std::string textureFileFor(const ImdLevelSettings &level, const ImdLevelSettings &model, size_t tileset,
                           const char *command)
{
	for (const ImdLevelSettings *s : {&level, &model})
	{
		auto it = s->textures[tileset].find(command);
		if (it != s->textures[tileset].end())
		{
			return it->second;
		}
	}
	return {};
}
} // namespace

// Parses one level, starting just after its LEVEL line. Points, optional normals and polygons must
// come in that order, since polygons are checked against the points; the remaining sections follow
// in a loop. On success pos stands at the first line the level did not use. A null result means
// the whole file is given up.
static std::unique_ptr<iIMDShape> _imd_load_level(const char *filename, const char *&pos, const char *end, int version,
                                                  unsigned index, const ImdLevelSettings &modelSettings,
                                                  bool skipGPUData, bool reload)
{
	// The first level is known by the plain file name and later ones get a suffix: index 2 of
	// "tank.pie" becomes "tank.pie_2". uploadStream cuts the suffix off again for its log line, so
	// both places must agree on the form.
	const std::string key = index == 0 ? std::string(filename) : std::string(filename) + "_" + std::to_string(index);
	if (!reload)
	{
		ASSERT(modelFind(key) == nullptr, "Duplicate model load for %s!", key.c_str());
	}
	auto shape = std::make_unique<iIMDShape>();
	shape->modelName = key;
	shape->level = index;

	ImdLevelSettings settings;
	if (version == 4 && !_imd_load_level_settings(filename, pos, end, version, false, settings))
	{
		debug(LOG_ERROR, "%s: Failed to load level settings (level: %u)", filename, index);
		return nullptr;
	}

	LineState line;
	char word[256] = {};
	// Only peeks. word and line describe the line at pos, and readDirective below reads that same
	// line again.
	auto readWord = [&]()
	{
		word[0] = '\0';
		return ReadModelLine(pos, end, line) && std::sscanf(line.text.c_str(), "%255s", word) == 1;
	};
	ASSERT_OR_RETURN(nullptr, readWord(), "Bad directive following LEVEL");
	if (std::strcmp(word, "MATERIALS") == 0)
	{
		debug(LOG_WARNING, "MATERIALS directive no longer supported!");
		// Just this one line is skipped, and the word after it is fetched because SHADERS may
		// follow MATERIALS.
		pos = line.next;
		if (!readWord())
		{
			debug(LOG_ERROR, "_imd_load_level(1a): file corrupt: %s", filename);
			return nullptr;
		}
	}
	if (std::strcmp(word, "SHADERS") == 0)
	{
		debug(LOG_WARNING, "SHADERS directive no longer supported!");
		pos = line.next;
		if (!ReadModelLine(pos, end, line))
		{
			debug(LOG_ERROR, "_imd_load_level(1b): file corrupt: %s", filename);
			return nullptr;
		}
	}

	Directive d;
	if (!readDirective(pos, end, line, d))
	{
		debug(LOG_ERROR, "_imd_load_level(2): file corrupt: %s", filename);
		return nullptr;
	}
	ASSERT_OR_RETURN(nullptr, std::strcmp(d.word, "POINTS") == 0, "Expecting 'POINTS' directive, got: %s", d.word);
	pos = line.next;
	if (!ReadPoints(pos, end, *shape, d.count))
	{
		debug(LOG_ERROR, "_imd_load_level(2a): file corrupt: %s", filename);
		return nullptr;
	}

	if (!readDirective(pos, end, line, d))
	{
		debug(LOG_ERROR, "_imd_load_level(3): file corrupt: %s", filename);
		return nullptr;
	}
	std::vector<glm::vec3> normals;
	if (std::strcmp(d.word, "NORMALS") == 0)
	{
		pos = line.next;
		// Afterwards normals may be empty, either because of a fault or because the count was 0.
		// The level then uses the face normals.
		ReadNormals(pos, end, normals, d.count);
		if (!readDirective(pos, end, line, d))
		{
			debug(LOG_ERROR, "_imd_load_level(3a): file corrupt: %s", filename);
			return nullptr;
		}
		debug(LOG_3D, "imd[_load_level] = normals %d", int(normals.size()));
	}

	ASSERT_OR_RETURN(nullptr, std::strcmp(d.word, "POLYGONS") == 0, "Expecting 'POLYGONS' directive, got: %s", d.word);
	// A polygon can add up to three vertices, and imdBuildGPUData stores vertex numbers in 16
	// bits. Keep that in mind before raising the limit.
	ASSERT_OR_RETURN(nullptr, d.count <= MAX_PIE_POLYGONS,
	                 "'POLYGONS' directive count (%u) exceeds maximum supported (%u)", d.count, MAX_PIE_POLYGONS);
	pos = line.next;
	if (!_imd_load_polys(filename, pos, end, *shape, shape->polys, d.count, version, shape->points, false))
	{
		debug(LOG_ERROR, "_imd_load_level(3b): file corrupt - invalid polys: %s", filename);
		return nullptr;
	}

	// Optional sections may come in any order. The loop ends at the next LEVEL, at the end of the
	// text, or at a line that is not a word and a number.
	while (readDirective(pos, end, line, d))
	{
		if (std::strcmp(d.word, "LEVEL") == 0)
		{
			debug(LOG_3D, "imd[_load_level] = npoints %u, npolys %u", unsigned(shape->points.size()),
			      unsigned(shape->polys.size()));
			// pos is not moved past the LEVEL line, because processIMD reads it again to check its
			// number.
			break;
		}
		if (std::strcmp(d.word, "CONNECTORS") == 0)
		{
			pos = line.next;
			if (!_imd_load_connectors(pos, end, d.count, *shape))
			{
				return nullptr;
			}
		}
		else if (std::strcmp(d.word, "ANIMOBJECT") == 0)
		{
			if (!loadObjectAnimation(filename, pos, end, line, d, *shape))
			{
				return nullptr;
			}
		}
		else if (std::strcmp(d.word, "SHADOWPOINTS") == 0)
		{
			ASSERT_OR_RETURN(nullptr, d.count >= 1, "Invalid 'SHADOW_POINTS' count, got: %u", d.count);
			pos = line.next;
			// A temporary shape takes the points because ReadPoints overwrites the points and
			// bounds of the shape it is given. Only the points are kept.
			iIMDShape shadow;
			if (!ReadPoints(pos, end, shadow, d.count))
			{
				debug(LOG_ERROR, "_imd_load_level(7): file corrupt - invalid shadowpoints: %s", filename);
				return nullptr;
			}
			shape->altShadowPoints = std::move(shadow.points);
		}
		else if (std::strcmp(d.word, "SHADOWPOLYGONS") == 0)
		{
			// The points have to be there first, since the shadow polygons' indices are checked
			// against them and not against the level's own points.
			ASSERT_OR_RETURN(nullptr, !shape->altShadowPoints.empty(),
			                 "'SHADOW_POLYGONS' must follow a non-empty SHADOW_POINTS section");
			ASSERT_OR_RETURN(nullptr, d.count >= 1, "Invalid 'SHADOW_POLYGONS' count, got: %u", d.count);
			pos = line.next;
			if (!_imd_load_polys(filename, pos, end, *shape, shape->altShadowPolys, d.count, 3, shape->altShadowPoints,
			                     true))
			{
				debug(LOG_ERROR, "_imd_load_level(8): file corrupt - invalid shadowpolygons: %s", filename);
				return nullptr;
			}
		}
		else
		{
			debug(LOG_ERROR, "(_load_level) unexpected directive %s %u", d.word, d.count);
			// An unknown directive does not fail this level. If another level is due, processIMD
			// meets the same line and fails there; after the last level the rest of the text is
			// ignored.
			break;
		}
	}

	// imdBuildGPUData looks up normal 3 * p + c without checking, so the count must match exactly.
	// With 10 polygons, 27 normals instead of 30 are dropped and the face normals take over.
	if (!normals.empty() && normals.size() != shape->polys.size() * 3)
	{
		debug(LOG_ERROR, "imd[_load_level] = got %u npolys, but there are only %zu normals! Discarding normals...",
		      unsigned(shape->polys.size()), normals.size());
		normals.clear();
	}
	if (!shape->altShadowPoints.empty() && shape->altShadowPolys.empty())
	{
		debug(LOG_ERROR,
		      "imd[_load_level] = %zu SHADOWPOINTS specified, but there are no SHADOWPOLYGONS! Discarding shadow "
		      "points...",
		      shape->altShadowPoints.size());
		shape->altShadowPoints.clear();
	}
	// Must come after the normals were checked. When skipped, the level has its points and
	// polygons, but no buffers or vertex count are set here.
	if (!skipGPUData)
	{
		imdBuildGPUData(*shape, normals);
	}
	// The level's own value wins, then the file's. If neither states one, flags are 0 and
	// interpolation is on.
	shape->flags = settings.imd_flags.value_or(modelSettings.imd_flags.value_or(0));
	shape->interpolate = settings.interpolate.value_or(modelSettings.interpolate.value_or(true));
	for (size_t t = 0; t < 3; ++t)
	{
		for (size_t k = 0; k < 4; ++k)
		{
			shape->textureFiles[t][k] = textureFileFor(settings, modelSettings, t, textureCommands[k]);
		}
	}
	return shape;
}

namespace
{
// Parses the header and then the levels in sequence: PIE and version, settings, any EVENT lines,
// LEVELS, and each LEVEL. noLevels becomes true only when the file declares 0 levels, which lets
// the caller tell that case from other failures.
std::unique_ptr<iIMDShape> processIMD(const char *filename, const char *begin, const char *end, bool skipGPUData,
                                      bool reload, bool &noLevels)
{
	const char *pos = begin;
	LineState line;
	char word[256] = {};
	int version = 0;
	if (!ReadModelLine(pos, end, line) || std::sscanf(line.text.c_str(), "%255s %d", word, &version) != 2)
	{
		debug(LOG_ERROR, "%s: bad PIE version: (%s)", filename, word);
		return nullptr;
	}
	if (std::strcmp(word, "PIE") != 0)
	{
		debug(LOG_ERROR, "%s: Not an IMD file (%s %d)", filename, word, version);
		return nullptr;
	}
	if (version < 2 || version > 4)
	{
		debug(LOG_ERROR, "%s: Version %d not supported", filename, version);
		return nullptr;
	}
	pos = line.next;

	ImdLevelSettings globalLevelSettings; // the file's settings block
	if (!_imd_load_level_settings(filename, pos, end, version, true, globalLevelSettings))
	{
		debug(LOG_ERROR, "%s: Failed to load level settings", filename);
		return nullptr;
	}

	Directive d;
	if (!readDirective(pos, end, line, d))
	{
		debug(LOG_ERROR, "%s: Expecting EVENT or LEVELS: %s", filename, d.word);
		return nullptr;
	}
	// Starts out all null, so event types the file does not name have no model.
	std::array<iIMDBaseShape *, ANIM_EVENT_COUNT> events{};
	while (startsWith(d.word, "EVENT"))
	{
		// The number is used as an array index below, so it must be checked first.
		ASSERT_OR_RETURN(nullptr, d.count < ANIM_EVENT_COUNT, "Invalid event type %u", d.count);
		char name[256] = {};
		if (std::sscanf(line.text.c_str() + d.after, "%255s", name) != 1)
		{
			debug(LOG_ERROR, "%s animation model corrupt: %s", filename, line.text.c_str());
			return nullptr;
		}
		events[d.count] = modelGet(name);
		pos = line.next;
		if (!readDirective(pos, end, line, d))
		{
			debug(LOG_ERROR, "%s: Bad levels info: %s", filename, d.word);
			return nullptr;
		}
	}
	if (!startsWith(d.word, "LEVELS"))
	{
		debug(LOG_ERROR, "%s: Expecting 'LEVELS' directive (%s)", filename, d.word);
		return nullptr;
	}
	// Copied because d is overwritten by every directive read in the loop.
	const unsigned levels = d.count;
	// Set before the check, which leaves the function when there are no levels.
	noLevels = levels == 0;
	ASSERT_OR_RETURN(nullptr, levels > 0, "%s: Has no levels?", filename);
	pos = line.next;

	std::unique_ptr<iIMDShape> first;
	iIMDShape *last = nullptr;
	for (unsigned number = 1; number <= levels; ++number)
	{
		if (!readDirective(pos, end, line, d))
		{
			debug(LOG_ERROR, "(_load_level) file corrupt -J");
			return nullptr;
		}
		if (!startsWith(d.word, "LEVEL"))
		{
			debug(LOG_ERROR, "%s: Expecting 'LEVEL' directive (%s)", filename, d.word);
			return nullptr;
		}
		// LEVEL numbers in the file start at 1, while the index passed on starts at 0.
		if (d.count != number)
		{
			debug(LOG_ERROR, "%s: LEVEL %u is invalid - expecting LEVEL %u (LEVELS must be sequential, starting at 1)",
			      filename, d.count, number);
			return nullptr;
		}
		pos = line.next;
		auto level = _imd_load_level(filename, pos, end, version, number - 1, globalLevelSettings, skipGPUData, reload);
		if (!level)
		{
			debug(LOG_ERROR, "%s: Unsuccessful loading level %u", filename, number);
			return nullptr;
		}
		// The plain pointer is taken before the move, which leaves level empty. Each level owns
		// the next one, so first ends up owning the whole chain.
		iIMDShape *added = level.get();
		(last != nullptr ? last->next : first) = std::move(level);
		last = added;
	}
	// first cannot be null here: there is at least one level, and any failed level has already
	// returned. Only the first level carries the event models.
	first->objanimpie = events;
	return first;
}

} // namespace

// Wraps the parser so that its many early returns share a single place where the failure is
// counted.
std::unique_ptr<iIMDShape> iV_ProcessIMD(const char *filename, const char *begin, const char *end, bool skipGPUData,
                                         bool reload)
{
	bool noLevels = false;
	std::unique_ptr<iIMDShape> first = processIMD(filename, begin, end, skipGPUData, reload, noLevels);
	// Every broken file counts towards the report after loading, except one that declares no levels.
	if (!first && !noLevels)
		modelCountLoadFailure();
	return first;
}

std::unique_ptr<iIMDShape> tryLoadDisplayModelInternal(const VxString &directory, const VxString &filename,
                                                       bool skipGPUData, bool reload)
{
	const std::string path = directory.toUtf8() + filename.toUtf8();
	if (!PHYSFS_exists(path.c_str()))
	{
		// An absent file, like one that cannot be read below, returns before the parser and so is
		// not counted as a failed model here.
		return nullptr;
	}
	std::vector<char> text;
	if (!loadFileToBufferVector(path.c_str(), text, true, true))
	{
		debug(LOG_ERROR, "Failed to load model file: %s", path.c_str());
		return nullptr;
	}
	const char *begin = text.data();
	// The end lies one byte before the end of the buffer, so the buffer's last byte is not parsed.
	// The levels are keyed by the file name without its directory. The buffer may go away
	// afterwards, since the parser copies the lines it needs.
	return iV_ProcessIMD(filename.toUtf8().c_str(), begin, begin + text.size() - 1, skipGPUData, reload);
}
