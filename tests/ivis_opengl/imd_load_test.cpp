// The model file reader: well-formed files give complete level chains; every broken file is refused
// whole with its message.
#include "lib/ivis_opengl/imdload.h"

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/piedraw.h"
#include "tests/framework/log_capture.h"
#include "tests/ivis_opengl/gfx_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Builds a model straight from text in memory, handing the reader the first byte and the one past
// the last. The fixed name "test.pie" is what the expected log messages and level keys below begin
// with. The result is null when the text is refused. Unless a test passes true for skipGPUData,
// vertices are also built, which the vertexCount checks need.
std::unique_ptr<iIMDShape> parse(const std::string &text, bool skipGPUData = false)
{
	return iV_ProcessIMD("test.pie", text.data(), text.data() + text.size(), skipGPUData, true);
}

// A cube spanning 10..20 on every axis: 8 points and 12 untextured triangles.
const char *cubeBody = "POINTS 8\n"
                       "10 10 10\n20 10 10\n20 20 10\n10 20 10\n10 10 20\n20 10 20\n20 20 20\n10 20 20\n"
                       "POLYGONS 12\n"
                       "0 3 0 1 2\n0 3 0 2 3\n0 3 4 6 5\n0 3 4 7 6\n0 3 0 4 5\n0 3 0 5 1\n"
                       "0 3 3 2 6\n0 3 3 6 7\n0 3 0 3 7\n0 3 0 7 4\n0 3 1 5 6\n0 3 1 6 2\n";

// One polygon line holds flags, corner count and point indices: "0 3 0 1 2" is flags 0 and three
// corners at points 0, 1 and 2. Flags are read as hexadecimal.
const char *triangleBody = "POINTS 3\n0 0 0\n1 0 0\n0 1 0\nPOLYGONS 1\n0 3 0 1 2\n";

// Stops just before LEVELS, so a test can put header directives such as TEXTURE or EVENT between
// this and the levels.
const std::string v3 = "PIE 3\nTYPE 200\n";
// Ends inside the last level, so sections such as CONNECTORS or ANIMOBJECT can simply be appended.
// The explicit std::string is needed because two C strings cannot be joined with +.
const std::string oneTriangle = "LEVELS 1\nLEVEL 1\n" + std::string(triangleBody);

// One refused file, built by damaging a small valid one in a single place so that the message can
// only come from that damage.
struct BadCase
{
	// Becomes part of the test's name, so it must be unique in the list and use only letters,
	// digits and underscores.
	const char *name;
	std::string text;
	// Looked for as a part of the log, so a fragment is enough. Where the prefix "test.pie: " is
	// given, it is checked too.
	const char *message;
};

// Holds no state of its own; it only ties the BadCase parameter to the test below.
class ImdBadInput : public testing::TestWithParam<BadCase>
{
};

TEST_P(ImdBadInput, IsRefusedWithItsMessage)
{
	// Must exist before the parse, or the message would be logged with nothing listening.
	LogCapture log;
	// Null is demanded even where an earlier level was well formed, as in LevelsOutOfOrder: no
	// partial chain may come back.
	EXPECT_EQ(parse(GetParam().text), nullptr);
	EXPECT_TRUE(log.contains(GetParam().message)) << GetParam().message;
}

// Points without a polygon section, for cases that bring their own. With three points the highest
// valid index is 2, the number the index messages quote.
const std::string tri = "POINTS 3\n0 0 0\n1 0 0\n0 1 0\n";

// Cases with huge counts give far fewer lines than they announce, so the reader has to stop at the
// end of the text whatever the count says. TooManyPolygons has no polygon lines at all: the count
// alone must be refused. In ShadowPolygonFlags the hexadecimal 200 is reported as decimal 512.
// PartialFractions mixes whole and fractional numbers on one connector line; a line with fractions
// throughout is accepted in CommentsAndTrailingValuesAreIgnored.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImdBadInput,
    testing::Values(
        BadCase{"NoSpaceInHeader", "PIE3\nTYPE 200\n" + oneTriangle, "test.pie: bad PIE version: (PIE3)"},
        BadCase{"Version5", "PIE 5\nTYPE 200\n" + oneTriangle, "test.pie: Version 5 not supported"},
        BadCase{"WrongWord", "PIX 3\nTYPE 200\n" + oneTriangle, "test.pie: Not an IMD file (PIX 3)"},
        BadCase{"EmptyFile", "", "bad PIE version"},
        BadCase{"NoType", "PIE 3\n" + oneTriangle, "test.pie: Expecting TYPE: LEVELS"},
        BadCase{"BlankLineBeforeLevels", v3 + "   \n" + oneTriangle, "Expecting EVENT or LEVELS"},
        BadCase{"TcmaskInVersion3", v3 + "TCMASK 0 mask.png\n" + oneTriangle, "Expecting 'LEVELS' directive (TCMASK)"},
        BadCase{"OrderInVersion3", v3 + "NORMALMAP 0 n.png\nTEXTURE 0 t.png\n" + oneTriangle,
                "Expecting 'LEVELS' directive (TEXTURE)"},
        BadCase{"TilesetIndex3", v3 + "TEXTURE 3 page.png\n" + oneTriangle, "TEXTURE first parameter (3) is invalid"},
        BadCase{"CapitalPng", v3 + "TEXTURE 0 page.PNG\n" + oneTriangle, "Only png textures supported"},
        BadCase{"MissingTextureName", v3 + "TEXTURE 0\n" + oneTriangle, "Texture info corrupt"},
        BadCase{"TextureNameMissingAfterIndex", v3 + "TEXTURE 0 \t# none\n" + oneTriangle, "Texture info corrupt"},
        BadCase{"LevelsOutOfOrder", v3 + "LEVELS 2\nLEVEL 1\n" + triangleBody + "LEVEL 3\n" + triangleBody,
                "LEVEL 3 is invalid - expecting LEVEL 2"},
        BadCase{"IndexPastPoints", v3 + "LEVELS 1\nLEVEL 1\n" + tri + "POLYGONS 1\n0 3 0 1 3\n",
                "Point index (3) exceeds max index (2)"},
        BadCase{"NegativeIndex", v3 + "LEVELS 1\nLEVEL 1\n" + tri + "POLYGONS 1\n0 3 0 -1 2\n",
                "exceeds max index (2)"},
        BadCase{"HugePointCount", v3 + "LEVELS 1\nLEVEL 1\nPOINTS 4294967295\n0 0 0\n", "could not read points (EOF)"},
        BadCase{"HugeConnectorCount", v3 + oneTriangle + "CONNECTORS 4000000000\n1 2 3\n",
                "could not read any more lines (EOF)"},
        BadCase{"HugeNormalsCount", v3 + "LEVELS 1\nLEVEL 1\n" + tri + "NORMALS 4000000000\n0 0 1 0 0 1 0 0 1\n",
                "Expecting 'POLYGONS' directive"},
        BadCase{"TooManyPolygons", v3 + "LEVELS 1\nLEVEL 1\n" + tri + "POLYGONS 8193\n",
                "'POLYGONS' directive count (8193) exceeds maximum supported (8192)"},
        BadCase{"PolygonsCut", v3 + "LEVELS 1\nLEVEL 1\n" + tri + "POLYGONS 2\n0 3 0 1 2\n",
                "could not read next polygon line (EOF)"},
        BadCase{"AnimWithoutTexture", v3 + "LEVELS 1\nLEVEL 1\n" + tri + "POLYGONS 1\n4000 3 0 1 2\n",
                "Polygons with texture animation must have textures!"},
        BadCase{"FourCorners", v3 + "LEVELS 1\nLEVEL 1\n" + tri + "POLYGONS 1\n0 4 0 1 2 2\n",
                "Invalid polygon size (4)"},
        BadCase{"TexCoordsMissing", v3 + "LEVELS 1\nLEVEL 1\n" + tri + "POLYGONS 1\n200 3 0 1 2 0 0 1\n",
                "error reading tex outline"},
        BadCase{"PartialFractions", v3 + oneTriangle + "CONNECTORS 1\n10 -3.25 7\n", "file corrupt -M"},
        BadCase{"AnimTimeZero", v3 + oneTriangle + "ANIMOBJECT 0 0 0\n", "bad ANIMOBJ time: 0"},
        BadCase{"AnimFramesCut", v3 + oneTriangle + "ANIMOBJECT 100 1 2\n0 0 0 0 0 0 0 1 1 1\n",
                "Missing ANIMOBJECT frame line (EOF)"},
        BadCase{"EventSlot4", v3 + "EVENT 4 other.pie\n" + oneTriangle, "Invalid event type 4"},
        BadCase{"ShadowPolygonsFirst", v3 + oneTriangle + "SHADOWPOLYGONS 1\n0 3 0 1 2\n",
                "must follow a non-empty SHADOW_POINTS section"},
        BadCase{"ShadowPolygonFlags",
                v3 + oneTriangle + "SHADOWPOINTS 3\n0 0 0\n1 0 0\n0 1 0\nSHADOWPOLYGONS 1\n200 3 0 1 2 0 0 0 0 0 0\n",
                "Invalid polygon flags (512) for SHADOWPOLYGONS"},
        BadCase{"UnknownDirectiveBeforeLastLevel",
                v3 + "LEVELS 2\nLEVEL 1\n" + triangleBody + "BOGUS 1\nLEVEL 2\n" + triangleBody,
                "Expecting 'LEVEL' directive (BOGUS)"}),
    [](const testing::TestParamInfo<BadCase> &info) { return std::string(info.param.name); });

// Covers the looseness the reader must allow: comments and blank lines before the header, Windows
// line ends, surplus values after the expected ones, and a last line that ends in a comment
// without a newline.
TEST(ImdLoad, CommentsAndTrailingValuesAreIgnored)
{
	const std::string text = "# made by hand\r\n\r\nPIE 3 # header\nTYPE 10200\n  # a comment line\nINTERPOLATE 0\n"
	                         "TEXTURE 0 page-7.png extra\nLEVELS 1 more\nLEVEL 1\n" +
	                         std::string(triangleBody) + "CONNECTORS 2\n10.5 -3.25 7.0\n10 -3 7   # last";
	auto shape = parse(text);
	ASSERT_NE(shape, nullptr);
	// TYPE is hexadecimal without a prefix: the text 10200 is 0x10200, not ten thousand two
	// hundred.
	EXPECT_EQ(shape->flags, 0x10200u);
	EXPECT_FALSE(shape->interpolate);
	EXPECT_EQ(shape->textureFiles[0][0], "page-7.png");
	EXPECT_EQ(shape->textureFiles[1][0], "");
	ASSERT_EQ(shape->connectors.size(), 2u);
	// The fractional line "10.5 -3.25 7.0" is cut toward zero, so it gives the same connector as
	// the whole-number line after it.
	EXPECT_EQ(shape->connectors[0], glm::ivec3(10, -3, 7));
	EXPECT_EQ(shape->connectors[1], glm::ivec3(10, -3, 7));
}

// The 12 triangles have 36 corners. The two triangles of a face share two of their six, leaving 4
// for each of 6 faces, or 24 vertices. Corners at the same point on different faces stay apart
// because those faces point different ways.
TEST(ImdLoad, CubeGetsBoundsAndDeduplicatedVertices)
{
	auto shape = parse(v3 + "LEVELS 1\nLEVEL 1\n" + cubeBody);
	ASSERT_NE(shape, nullptr);
	EXPECT_EQ(shape->boundsMin, glm::ivec3(10, 10, 10));
	EXPECT_EQ(shape->boundsMax, glm::ivec3(20, 20, 20));
	EXPECT_EQ(shape->boxRadius, 20);
	// Measured from the origin, not from the cube's centre: the far corner (20, 20, 20) lies
	// sqrt(1200), about 34.6, away, cut to 34. From the centre it would be under 9.
	EXPECT_EQ(shape->sphereRadius, 34);
	EXPECT_EQ(shape->polys.size(), 12u);
	EXPECT_EQ(shape->vertexCount, 24u);
	// Compares addresses: without a shadow mesh the model's own points are used, not a copy of
	// them.
	EXPECT_EQ(&shape->shadowPoints(), &shape->points);
}

// Fractions are dropped, not rounded down: -2.9 becomes -2, where rounding down would give -3.
TEST(ImdLoad, BoundsTruncateTowardZero)
{
	auto shape =
	    parse(v3 + "LEVELS 1\nLEVEL 1\nPOINTS 3\n2.9 4100 4200\n-2.9 0 4300\n0 1 4400\nPOLYGONS 1\n0 3 0 1 2\n");
	ASSERT_NE(shape, nullptr);
	EXPECT_EQ(shape->boundsMax.x, 2);
	EXPECT_EQ(shape->boundsMin.x, -2);
	EXPECT_EQ(shape->boundsMax.y, 4100);
	// The smallest z in the file is 4200, yet the minimum is 4096: it stays there when all the
	// points lie beyond it. The maximum has no such stop at 4096, as y reaching 4100 shows.
	EXPECT_EQ(shape->boundsMin.z, 4096);
}

// A NORMALS line carries three normals, one for each corner of a polygon. With normals from the
// file corners are not merged, even when they are equal as here: 12 triangles give 36 vertices
// instead of 24.
TEST(ImdLoad, FileNormalsGiveOneVertexPerCorner)
{
	std::string normals = "NORMALS 12\n";
	for (int i = 0; i < 12; ++i)
		normals += "0 0 1 0 0 1 0 0 1\n";
	std::string body = cubeBody;
	// The section has to stand between the points and the polygons, so it is inserted at the word
	// POLYGONS and not appended.
	body.insert(body.find("POLYGONS"), normals);
	auto shape = parse(v3 + "LEVELS 1\nLEVEL 1\n" + body);
	ASSERT_NE(shape, nullptr);
	EXPECT_EQ(shape->vertexCount, 36u);

	LogCapture log;
	body = triangleBody;
	// Two lines make 6 normals for a single triangle with 3 corners. The mismatch costs the file
	// its normals, not its model: the parse still succeeds and the log says why.
	body.insert(body.find("POLYGONS"), "NORMALS 2\n0 0 1 0 0 1 0 0 1\n0 0 1 0 0 1 0 0 1\n");
	shape = parse(v3 + "LEVELS 1\nLEVEL 1\n" + body);
	ASSERT_NE(shape, nullptr);
	EXPECT_TRUE(log.contains("but there are only 6 normals! Discarding normals..."));
}

// Two triangles have 6 corners, and points 0 and 2 occur in both. With equal texture coordinates
// each is stored once, giving 4 vertices. In the second model point 2 has (1, 1) in one triangle
// and (.5, 1) in the other, so it is kept twice and the count is 5.
TEST(ImdLoad, SquareSharesCornersWithEqualTexCoords)
{
	const std::string points = "POINTS 4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\nPOLYGONS 2\n";
	auto same = parse(v3 + "LEVELS 1\nLEVEL 1\n" + points + "200 3 0 1 2 0 0 1 0 1 1\n200 3 0 2 3 0 0 1 1 0 1\n");
	ASSERT_NE(same, nullptr);
	EXPECT_EQ(same->vertexCount, 4u);
	auto differ = parse(v3 + "LEVELS 1\nLEVEL 1\n" + points + "200 3 0 1 2 0 0 1 0 1 1\n200 3 0 2 3 0 0 .5 1 0 1\n");
	ASSERT_NE(differ, nullptr);
	EXPECT_EQ(differ->vertexCount, 5u);
}

// The same level text is read under both versions. Version 2 divides by 256, so 256 becomes 1;
// version 3 takes the number as it stands.
TEST(ImdLoad, Version2TexCoordsAreInTexels)
{
	const std::string level = "LEVELS 1\nLEVEL 1\n" + tri + "POLYGONS 1\n200 3 0 1 2 0 0 256 0 256 256\n";
	auto v2shape = parse("PIE 2\nTYPE 200\n" + level);
	ASSERT_NE(v2shape, nullptr);
	EXPECT_EQ(v2shape->polys[0].texCoord[1], glm::vec2(1, 0));
	EXPECT_EQ(v2shape->polys[0].texCoord[2], glm::vec2(1, 1));
	auto v3shape = parse(v3 + level);
	ASSERT_NE(v3shape, nullptr);
	EXPECT_EQ(v3shape->polys[0].texCoord[2], glm::vec2(256, 256));
}

TEST(ImdLoad, TextureAnimationOddValuesAreReportedAndKept)
{
	LogCapture log;
	// The flags 4200 combine 4000, texture animation, with 200, texture coordinates. The
	// animation's four values come after the indices and before the coordinates: 1 frame, interval
	// 100, and a step of 0.5 by 0.5.
	auto shape = parse(v3 + "LEVELS 1\nLEVEL 1\n" + tri + "POLYGONS 1\n4200 3 0 1 2 1 100 0.5 0.5 0 0 1 0 1 1\n");
	ASSERT_NE(shape, nullptr);
	EXPECT_TRUE(log.contains("test.pie: animation frames = 1"));
	// A single frame is logged as odd but not corrected or refused.
	EXPECT_EQ(shape->numFrames, 1u);
	EXPECT_EQ(shape->animInterval, 100u);
	EXPECT_EQ(shape->polys[0].texAnim, glm::vec2(0.5f, 0.5f));
}

TEST(ImdLoad, ObjectAnimationFrames)
{
	// The values are time, cycles and frame count. Zero frames is a valid file that has no
	// animation, unlike a time of 0, which is refused.
	auto none = parse(v3 + oneTriangle + "ANIMOBJECT 100 0 0\n");
	ASSERT_NE(none, nullptr);
	EXPECT_TRUE(none->objanimdata.empty());

	// A frame line is its number, then position, rotation and scale. Position and rotation are in
	// thousandths; scale is not.
	auto shape = parse(v3 + oneTriangle + "ANIMOBJECT 50 2 1\n0 1000 2000 3000 0 0 90000 1 1 1\n");
	ASSERT_NE(shape, nullptr);
	EXPECT_EQ(shape->objanimtime, 50u);
	EXPECT_EQ(shape->objanimcycles, 2);
	ASSERT_EQ(shape->objanimdata.size(), 1u);
	// The file's 1000 2000 3000 is divided by 1000 and its second and third values change places,
	// giving (1, 3, 2).
	EXPECT_EQ(shape->objanimdata[0].position, glm::vec3(1, 3, 2));
	// The file's third rotation value ends up in element 0 with its sign turned. 90000 is 90
	// degrees, a quarter of the 65536 steps in a full turn, so 16384. The cast reads the low 16
	// bits as signed, so an unsigned angle of 49152 also counts as -16384.
	EXPECT_EQ(int16_t(shape->objanimdata[0].rotation[0]), -16384);
	EXPECT_EQ(shape->objanimdata[0].scale, glm::vec3(1, 1, 1));
}

TEST(ImdLoad, ShadowMesh)
{
	LogCapture log;
	// Shadow points without shadow polygons are only warned about, and shadows fall back to the
	// model's own points.
	auto alone = parse(v3 + oneTriangle + "SHADOWPOINTS 1\n0 0 0\n");
	ASSERT_NE(alone, nullptr);
	EXPECT_TRUE(log.contains("1 SHADOWPOINTS specified, but there are no SHADOWPOLYGONS!"));
	EXPECT_EQ(&alone->shadowPoints(), &alone->points);

	auto both = parse(v3 + oneTriangle + "SHADOWPOINTS 3\n0 0 0\n2 0 0\n0 2 0\nSHADOWPOLYGONS 1\n0 3 0 1 2\n");
	ASSERT_NE(both, nullptr);
	EXPECT_EQ(both->shadowPoints().size(), 3u);
	// The address shows that the polygons come from the separate shadow mesh and not from the
	// visible one.
	EXPECT_EQ(&both->shadowPolys(), &both->altShadowPolys);
}

// Version 4 lets a level change settings from the header. Level 2 replaces its type, interpolation
// and texture, adds a mask, and keeps the header's normal map because it names none. Level 1 must
// not be touched by any of this.
TEST(ImdLoad, LevelsChainWithKeysAndVersion4Settings)
{
	const std::string text = "PIE 4\nTYPE 10200\nTEXTURE 0 page-1.png\nNORMALMAP 1 n.png\nLEVELS 3\n"
	                         "LEVEL 1\n" +
	                         std::string(triangleBody) +
	                         "LEVEL 2\nTYPE 4\nINTERPOLATE 0\nTCMASK 0 m.png\nTEXTURE 0 page-2.png\n" + triangleBody +
	                         "LEVEL 3\n" + triangleBody + "UNKNOWN 5\n";
	LogCapture log;
	auto shape = parse(text);
	ASSERT_NE(shape, nullptr);
	// After the last level an unknown directive is only logged and the chain survives. Before the
	// last level the same thing refuses the file, as UnknownDirectiveBeforeLastLevel shows.
	EXPECT_TRUE(log.contains("(_load_level) unexpected directive UNKNOWN 5"));
	ASSERT_NE(shape->next, nullptr);
	ASSERT_NE(shape->next->next, nullptr);
	EXPECT_EQ(shape->next->next->next, nullptr);
	EXPECT_EQ(shape->modelName, "test.pie");
	// The first level's key is the plain file name; later ones add their distance from it, so
	// LEVEL 2 ends in _1.
	EXPECT_EQ(shape->next->modelName, "test.pie_1");
	EXPECT_EQ(shape->next->next->modelName, "test.pie_2");
	const iIMDShape &second = *shape->next;
	EXPECT_EQ(second.flags, 4u);
	EXPECT_FALSE(second.interpolate);
	EXPECT_EQ(second.textureFiles[0][0], "page-2.png");
	// The first index is the tileset from the file; the second is the kind: 0 texture, 1 team
	// colour mask, 2 normal map.
	EXPECT_EQ(second.textureFiles[0][1], "m.png");
	EXPECT_EQ(second.textureFiles[1][2], "n.png");
	EXPECT_EQ(shape->flags, 0x10200u);
	EXPECT_TRUE(shape->interpolate);
	EXPECT_EQ(shape->textureFiles[0][0], "page-1.png");
}

// 8192 is the largest accepted count; TooManyPolygons checks that one more is refused.
TEST(ImdLoad, PolygonLimitIsAccepted)
{
	std::string text = v3 + "LEVELS 1\nLEVEL 1\n" + tri + "POLYGONS 8192\n";
	for (int i = 0; i < 8192; ++i)
		text += "0 3 0 1 2\n";
	auto shape = parse(text, true);
	ASSERT_NE(shape, nullptr);
	EXPECT_EQ(shape->polys.size(), 8192u);
	EXPECT_EQ(shape->vertexCount, 0u); // no vertex streams when skipped
}

TEST(ImdLoad, BuffersComeFromTheRendererContext)
{
	FakeFactory factory;
	// Drops whatever context an earlier test left, so that the buffers come from this test's
	// factory.
	gfx_api::context::shutdownContext();
	ASSERT_TRUE(gfx_api::context::initialize(factory, 0, gfx_api::context::swap_interval_mode::sync_on, std::nullopt, 0,
	                                         gfx_api::backend_type::backend_headless));
	auto shape = parse(v3 + "LEVELS 1\nLEVEL 1\n" + cubeBody);
	ASSERT_NE(shape, nullptr);
	ASSERT_NE(shape->vertexBuffer, nullptr);
	ASSERT_NE(shape->indexBuffer, nullptr);
	// 12 triangles of 3 corners give 36 indices of 16 bits each. The streams below have one entry
	// for each of the 24 merged vertices: 3 floats of position, and 4 floats in the texture
	// coordinate stream.
	EXPECT_EQ(shape->indexBuffer->current_buffer_size(), 36 * sizeof(uint16_t));
	EXPECT_EQ(shape->vertexBuffer->current_buffer_size(), 24 * 3 * sizeof(float));
	EXPECT_EQ(shape->texCoordBuffer->current_buffer_size(), 24 * 4 * sizeof(float));
	EXPECT_EQ(shape->tangentBuffer, nullptr);
	// The model gives back its buffers while the context they came from still exists; swapping
	// these two lines would break that order.
	shape.reset();
	gfx_api::context::shutdownContext();
}
// A level without polygons has nothing to upload: it is reported under its file name and key, gets its buffers
// but nothing in them (the renderer refuses empty uploads) and is left out when its model is drawn.
TEST(ImdLoad, ALevelWithoutPolygonsIsReportedAndLeftOutOfDrawing)
{
	FakeFactory factory;
	gfx_api::context::shutdownContext();
	ASSERT_TRUE(gfx_api::context::initialize(factory, 0, gfx_api::context::swap_interval_mode::sync_on, std::nullopt, 0,
	                                         gfx_api::backend_type::backend_headless));
	pie_InitialiseMeshRenderer(); // a renderer released by an earlier test keeps no instance buffers to draw from
	LogCapture log;
	// The empty level comes second, so the chain has one level to draw and one to skip.
	auto shape = parse(v3 + "LEVELS 2\nLEVEL 1\n" + triangleBody + "LEVEL 2\nPOINTS 3\n0 0 0\n1 0 0\n0 1 0\nPOLYGONS 0\n");
	ASSERT_NE(shape, nullptr);
	ASSERT_NE(shape->next, nullptr);
	EXPECT_TRUE(log.contains("_imd_load_level: file corrupt? - no vertices?: test.pie (key: test.pie_1)"));
	EXPECT_TRUE(log.contains("_imd_load_level: file corrupt? - no indices?: test.pie (key: test.pie_1)"));
	ASSERT_NE(shape->next->indexBuffer, nullptr);
	EXPECT_EQ(shape->next->indexBuffer->current_buffer_size(), 0u);
	EXPECT_NE(shape->indexBuffer, nullptr);

	pie_ClearMeshQueue();
	size_t calls = 0, polygons = 0;
	// Taking the statistics also sets the counters back to zero, so the count checked below
	// belongs to this draw alone.
	pie_TakeDrawStatistics(calls, polygons);
	const glm::mat4 identity(1.f);
	pie_Draw3DShape(shape.get(), 0, 0, PIELIGHT{}, 0, 0, identity, identity, 0.f, false);
	pie_FinalizeMeshes();
	pie_DrawAllMeshes(1, identity, identity, glm::vec3(0.f), ShadowCascadesInfo{}, false);
	EXPECT_EQ(pie_DrawCallCount(), 1u) << "only the level with polygons is drawn";
	// Taken down from user to owner: the queue, then the model with its buffers, then the mesh
	// renderer, and the context last.
	pie_ClearMeshQueue();
	pie_TakeDrawStatistics(calls, polygons);
	shape.reset();
	pie_ShutdownMeshRenderer();
	gfx_api::context::shutdownContext();
}

} // namespace
