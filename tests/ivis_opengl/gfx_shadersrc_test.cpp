// GLSL text preparation: nested includes, uniform names, fragment renaming and the patched defines.
#include "lib/ivis_opengl/gfx_api_gl.h"

#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"

using namespace gfx_api;

namespace
{
// Adds log capture to the mounted test file system, so a test can write shader files and then
// check both the text returned and the lines logged about them.
class ShaderSourceTest : public VfsTest
{
protected:
	LogCapture log;
};
} // namespace

TEST_F(ShaderSourceTest, IncludesExpandFiveLevelsDeep)
{
	// The indentation of the directive and of the line after it is gone in the result. The
	// included name is looked up beside the including file, under shaders/, and the line break
	// after "library" comes from the directive's line, as the library has none.
	writeFile("shaders/main.frag", "first\n  #include \"lib.glsl\"\n\tthird\n");
	writeFile("shaders/lib.glsl", "library");
	EXPECT_EQ(gl_pipeline_state_object::readShaderBuf("shaders/main.frag", {}), "first\nlibrary\nthird\n");

	// Doubled quotes still name the file, while a directive with no blank before the name is left
	// in the text as it stands.
	writeFile("shaders/quoted.frag", "#include \"\"lib.glsl\"\"\n");
	EXPECT_EQ(gl_pipeline_state_object::readShaderBuf("shaders/quoted.frag", {}), "\nlibrary\n");
	writeFile("shaders/tight.frag", "#include\"lib.glsl\"\n");
	EXPECT_EQ(gl_pipeline_state_object::readShaderBuf("shaders/tight.frag", {}), "#include\"lib.glsl\"\n");

	// Each file includes the next one. The top file pulls in level1 to level5, and level6 is
	// refused by depth although it exists, so the absent level7 is never asked for.
	for (int level = 1; level <= 6; ++level)
		writeFile("shaders/level" + std::to_string(level) + ".glsl",
		          "L" + std::to_string(level) + "\n#include \"level" + std::to_string(level + 1) + ".glsl\"\n");
	writeFile("shaders/deep.frag", "top\n#include \"level1.glsl\"\n");
	const std::string deep = gl_pipeline_state_object::readShaderBuf("shaders/deep.frag", {});
	EXPECT_NE(deep.find("L5"), std::string::npos);
	EXPECT_EQ(deep.find("L6"), std::string::npos);
	EXPECT_TRUE(log.contains("Nested includes depth > 5 - not loading: shaders/level6.glsl"));

	// A missing include costs just its own text: the lines round it survive with an empty line
	// between them, and the log gives the path that was tried.
	writeFile("shaders/missing.frag", "a\n#include \"gone.glsl\"\nb");
	EXPECT_EQ(gl_pipeline_state_object::readShaderBuf("shaders/missing.frag", {}), "a\n\nb");
	EXPECT_TRUE(log.contains("Failed to read required shader file: shaders/gone.glsl"));
	EXPECT_EQ(gl_pipeline_state_object::readShaderBuf("shaders/none.frag", {}), "");
}

TEST(ShaderSource, UniformNamesFromDeclarations)
{
	// The expected names are literal pieces of the declaration: an array keeps its subscript and a
	// blank before the semicolon stays. A uniform block yields nothing, neither its own name nor
	// its members.
	const struct
	{
		const char *text;
		std::unordered_set<std::string> names;
	} cases[] = {
	    {"uniform mat4 ModelViewMatrix;", {"ModelViewMatrix"}},
	    {"uniform vec4 colours[4];", {"colours[4]"}},
	    {"uniform float x = 1.0;", {"1.0"}},
	    {"uniform float x ;", {"x "}},
	    {"uniform globaluniforms\n{\n\tvec4 inside;\n};", {}},
	};
	for (const auto &c : cases)
		EXPECT_EQ(getUniformNamesFromSource(c.text), c.names) << c.text;
	// Created after the loop, so the line checked below can come only from the null call, which
	// has to return an empty set.
	LogCapture log;
	EXPECT_TRUE(getUniformNamesFromSource(nullptr).empty());
	EXPECT_TRUE(log.contains("shaderContents is null"));
}

TEST(ShaderSource, RenamesSharedUniformsInTheFragmentText)
{
	// Only fogColor is declared in both stages, so it alone is renamed, at its declaration and at
	// its use. fogColorTint merely begins with the same letters and must stay, which needs
	// whole-word matching.
	const std::string vertex = "uniform vec4 fogColor;\nuniform mat4 m;\n";
	std::string fragment = "uniform vec4 fogColor;\nuniform vec4 only;\nvec4 a = fogColor + fogColorTint;\n";
	// The position in this list matters: the result has the same length and carries the new name
	// at the same index, here 10 of 12, with the other slots left blank.
	std::vector<std::string> names(12);
	names[10] = "fogColor";
	const auto duplicates = renameDuplicateFragmentUniforms(vertex, fragment, names);
	EXPECT_EQ(fragment, "uniform vec4 vxfix_frag_fogColor;\nuniform vec4 only;\nvec4 a = vxfix_frag_fogColor + "
	                    "fogColorTint;\n");
	ASSERT_EQ(duplicates.size(), 12u);
	for (size_t i = 0; i < duplicates.size(); ++i)
		EXPECT_EQ(duplicates[i], i == 10 ? "vxfix_frag_fogColor" : "") << i;
}

TEST(ShaderSource, PatchedDefines)
{
	// Trailing zeros are dropped but the decimal point stays, so 2 is written as "2." and remains
	// a float literal in GLSL, where a bare 2 would be an integer.
	const struct
	{
		float bias;
		const char *written;
	} biases[] = {{0.5f, "0.5"}, {-1.25f, "-1.25"}, {0.f, "0."}, {2.f, "2."}};
	for (const auto &b : biases)
	{
		// Built anew for each bias because the patch edits the string in place. The second line
		// shows that the replacement stops at the line's end.
		std::string text = "#define VX_MIP_LOAD_BIAS 0.\nrest";
		patchFragmentShaderTextureLodBias(text, b.bias);
		EXPECT_EQ(text, std::string("#define VX_MIP_LOAD_BIAS ") + b.written + "\nrest");
	}

	// The commented-out define is patched too, from 7 to 1, so a match need not start its line. Of
	// the values passed below, 1, 5 and false reach the text; 3 has no define here to go into.
	std::string text =
	    "// #define VX_SHADOW_MODE 7\n#define VX_SHADOW_FILTER_SIZE 9\n#define VX_POINT_LIGHT_ENABLED 1\n";
	// These report whether a define was found, not what was written: points becomes true although
	// its define is set to 0.
	bool shadow = false, points = false;
	patchFragmentShaderDefines(text, {1, 5, 3, false}, shadow, points);
	EXPECT_EQ(text, "// #define VX_SHADOW_MODE 1\n#define VX_SHADOW_FILTER_SIZE 5\n#define VX_POINT_LIGHT_ENABLED 0\n");
	EXPECT_TRUE(shadow);
	EXPECT_TRUE(points);
	// Both flags are still true from the call before, so the false results show that the function
	// clears them itself when the text has no such define.
	std::string plain = "void main() {}\n";
	patchFragmentShaderDefines(plain, {1, 5, 3, true}, shadow, points);
	EXPECT_EQ(plain, "void main() {}\n");
	EXPECT_FALSE(shadow);
	EXPECT_FALSE(points);
}
