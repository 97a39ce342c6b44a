// GLSL text before compilation: version headers, reading with nested includes, fragment renaming of
// shared uniforms at low precision, and the patched placeholder defines.
#include "lib/ivis_opengl/gfx_api_gl.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/pathinfo.h"

#include <physfs.h>

#include <cstdio>
#include <cstdlib>

namespace gfx_api
{
namespace
{
// Indexed by the level from getMaximumShaderVersionForCurrentGLContext, so the order here and the
// numbers there must change together.
const char *const desktopVersionLines[] = {"#version 120\n",      "#version 130\n",      "#version 140\n",
                                           "#version 150 core\n", "#version 330 core\n", "#version 400 core\n",
                                           "#version 410 core\n"};
const char *const esVersionLines[] = {"#version 100\n", "#version 300 es\n"};
// ES fragment shaders have no default float precision, so one must be declared before any float is
// used. The sampler lines are guarded because these types do not exist in plain ES 2.0 GLSL.
const char *const esFragmentPrecision =
    "#if GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\nprecision highp int;\n#else\nprecision mediump "
    "float;\n#endif\n"
    "#if __VERSION__ >= 300 || defined(GL_EXT_texture_array)\nprecision lowp sampler2DArray;\n#endif\n"
    "#if __VERSION__ >= 300\nprecision lowp sampler2DShadow;\nprecision lowp sampler2DArrayShadow;\n#endif\n";
constexpr int maxIncludeDepth = 5;

// Replaces every match by what `replace` makes of it; the text between matches stays as it was.
template <typename F>
std::string replaceMatches(const std::string &text, const std::regex &pattern, F replace, bool &matched)
{
	std::string result;
	auto last = text.cbegin();
	matched = false;
	for (std::sregex_iterator it(text.cbegin(), text.cend(), pattern), end; it != end; ++it)
	{
		matched = true;
		// Copies the stretch between the previous match and this one; the append after the loop
		// adds the tail, or the entire text when nothing matched.
		result.append(last, (*it)[0].first);
		result += replace(*it);
		last = (*it)[0].second;
	}
	result.append(last, text.cend());
	return result;
}
} // namespace

// Returns the vertex header first and the fragment header second. They differ on ES alone, where
// the precision block follows the version line, since #version has to come before everything else.
std::pair<std::string, std::string> shaderHeadersForContext(bool gles)
{
	if (gles)
	{
		const int level = getMaximumShaderVersionForCurrentGLESContext(0, 1);
		std::string line = level >= 0 && level <= 1 ? esVersionLines[level] : "";
		return {line, line + esFragmentPrecision};
	}
	// The upper limit of 4 holds newer contexts at 330 core: GL 4.6 yields level 6, which is
	// clamped to 4.
	const int level = getMaximumShaderVersionForCurrentGLContext(0, 4);
	std::string line = level >= 0 && level <= 6 ? desktopVersionLines[level] : "";
	return {line, line};
}

// The replacement is inserted literally, so a $ in it has no special meaning, unlike with
// std::regex_replace. The text is left untouched when nothing matches, and the result tells the
// caller which happened.
bool replaceAllMatches(std::string &text, const std::regex &pattern, const std::string &replacement)
{
	bool matched = false;
	std::string result = replaceMatches(
	    text, pattern, [&](const std::smatch &) { return replacement; }, matched);
	if (matched)
		text = std::move(result);
	return matched;
}

// Reads one file and expands its includes by calling patchShaderHandleIncludes, which calls back
// here for each included file. The path list is passed by value, so every branch has its own chain
// and sibling includes do not add to each other's depth.
std::string gl_pipeline_state_object::readShaderBuf(const std::string &name,
                                                    std::vector<std::string> ancestorIncludePaths)
{
	// Read whole through the handle that was judged: a pipe swapped in after a look at the name is never waited on.
	std::vector<char> buffer;
	if (vxReadWholeFile(name.c_str(), buffer, INT32_MAX - 1) != VxFileRead::Read)
	{
		debug(LOG_FATAL, "Failed to read required shader file: %s\nPlease remove any mods and/or reinstall Vexmoor.",
		      name.c_str());
		return "";
	}
	if (debugPartEnabled[LOG_3D])
	{
		const char *dir = PHYSFS_getRealDir(name.c_str());
		debug(LOG_3D, "Reading...[directory: %s] %s", dir ? dir : "", name.c_str());
	}
	// File data carries no terminator, and the string below is built from a char pointer that
	// needs one.
	buffer.push_back('\0');
	std::string text = buffer.data(); // up to the first zero byte
	// The file adds itself before expansion, so the last entry is the file whose includes are
	// being resolved and the list length is the current depth.
	ancestorIncludePaths.push_back(name);
	patchShaderHandleIncludes(text, ancestorIncludePaths);
	return text;
}

void gl_pipeline_state_object::patchShaderHandleIncludes(std::string &shaderContents,
                                                         std::vector<std::string> ancestorIncludePaths)
{
	ASSERT_OR_RETURN(, !ancestorIncludePaths.empty(), "No ancestors?");
	static const std::regex include("\\s*#include\\s+(\".*\")\\s*", std::regex::ECMAScript);
	// Include paths are resolved against the file that contains the directive, not against the
	// top-level shader.
	const std::string baseDir = VxPathInfo::fromPlatformIndependentPath(ancestorIncludePaths.back()).path();
	bool matched = false;
	std::string result = replaceMatches(
	    shaderContents, include,
	    [&](const std::smatch &match)
	    {
		    std::string file = match[1].str();
		    // Strips the quotes that the capture includes. For an empty pair of quotes the first
		    // erase clears the string, and npos + 1 wraps to 0 in the second, so the name stays
		    // empty.
		    file.erase(0, file.find_first_not_of('"'));
		    file.erase(file.find_last_not_of('"') + 1);
		    const std::string path = baseDir + "/" + file;
		    // The list counts the top-level shader, so it has length 1 there and five nested
		    // levels can load below it. This also ends the recursion when a file includes itself.
		    if (ancestorIncludePaths.size() <= static_cast<size_t>(maxIncludeDepth))
			    return "\n" + readShaderBuf(path, ancestorIncludePaths) + "\n";
		    debug(LOG_ERROR, "Nested includes depth > 5 - not loading: %s", path.c_str());
		    return std::string("\n");
	    },
	    matched);
	if (matched)
		shaderContents = std::move(result);
}

// Takes the last word before the terminator of each declaration: "uniform vec4 color;" matches up
// to the semicolon and gives "color". A null pointer gives an empty set.
std::unordered_set<std::string> getUniformNamesFromSource(const char *shaderContents)
{
	std::unordered_set<std::string> names;
	if (!shaderContents)
	{
		debug(LOG_INFO, "shaderContents is null");
		return names;
	}
	// The negative lookahead rejects a position from which a closing brace comes before any
	// opening one, that is, inside a block. The second lookahead leaves the terminator out of the
	// match.
	static const std::regex uniform("uniform.*(?![^\\{]*\\})(?=[=\\[;])", std::regex::ECMAScript);
	static const char *const whitespace = " \t\v\f\r\n";
	const std::string text = shaderContents;
	for (std::sregex_iterator it(text.cbegin(), text.cend(), uniform), end; it != end; ++it)
	{
		const std::string found = (*it)[0].str();
		const size_t first = found.find_first_not_of(whitespace);
		if (first == std::string::npos)
			continue;
		const size_t lastNonSpace = found.find_last_not_of(whitespace);
		const std::string trimmed = found.substr(first, lastNonSpace - first + 1);
		const size_t lastSpace = trimmed.find_last_of(whitespace);
		if (lastSpace == std::string::npos)
			continue;
		// Counted in the untrimmed text, so blanks before the terminator stay part of the name.
		const std::string name = found.substr(first + lastSpace + 1);
		if (!name.empty())
			names.insert(name);
	}
	return names;
}

// Gives uniforms declared in both stages a separate name in the fragment text. The result runs
// parallel to uniformNames: with names "a" and "color", where only "color" is shared, it is an
// empty string followed by "vxfix_frag_color".
std::vector<std::string> renameDuplicateFragmentUniforms(const std::string &vertexText, std::string &fragmentText,
                                                         const std::vector<std::string> &uniformNames)
{
	const auto vertexNames = getUniformNamesFromSource(vertexText.c_str());
	const auto fragmentNames = getUniformNamesFromSource(fragmentText.c_str());
	std::map<std::string, std::string> renamed;
	for (const auto &name : fragmentNames)
	{
		if (vertexNames.count(name) == 0)
			continue;
		const std::string newName = "vxfix_frag_" + name;
		renamed[name] = newName;
		// A name taken from shader text may not form a valid pattern, in which case std::regex
		// throws; catching it here lets the loop go on to the remaining names.
		try
		{
			// The word boundaries keep "color" from matching inside "colorMap". An underscore
			// counts as a word character, so names already prefixed are not matched again either.
			replaceAllMatches(fragmentText, std::regex("\\b" + name + "\\b", std::regex::ECMAScript), newName);
		}
		catch (const std::regex_error &e)
		{
			debug(LOG_ERROR, "Cannot rename uniform %s: %s", name.c_str(), e.what());
		}
	}
	std::vector<std::string> duplicates(uniformNames.size());
	for (const auto &[name, newName] : renamed)
	{
		debug(LOG_3D, " - Found duplicate uniform name in fragment shader: %s", name.c_str());
		auto it = std::find(uniformNames.begin(), uniformNames.end(), name);
		if (it != uniformNames.end())
		{
			duplicates[static_cast<size_t>(it - uniformNames.begin())] = newName;
			debug(LOG_3D, "  - Renaming \"%s\" -> \"%s\" in fragment shader", name.c_str(), newName.c_str());
		}
	}
	return duplicates;
}

void patchFragmentShaderTextureLodBias(std::string &fragmentShaderContents, float mipLodBias)
{
	char printed[64];
	// Six decimals are printed. The largest float has 39 digits before the point, so with sign,
	// point, decimals and terminator it takes 48 of the 64 bytes.
	snprintf(printed, sizeof(printed), "%f", static_cast<double>(mipLodBias));
	std::string floatAsString = printed;
	const size_t lastNonZero = floatAsString.find_last_not_of('0');
	if (lastNonZero == std::string::npos)
		return;
	// Trailing zeros go but the point stays, so GLSL still reads a float: -0.5 becomes "-0.5" and
	// 0 becomes "0.".
	floatAsString.erase(lastNonZero + 1);
	// Catches a decimal comma from the locale, or the letters printed for infinity and NaN.
	ASSERT(floatAsString.find_last_not_of("0123456789.-") == std::string::npos,
	       "Found unexpected / invalid character in: %s", floatAsString.c_str());
	static const std::regex define("#define VX_MIP_LOAD_BIAS .*", std::regex::ECMAScript);
	replaceAllMatches(fragmentShaderContents, define, "#define VX_MIP_LOAD_BIAS " + floatAsString);
}

// Rewrites the values of defines already present in the text and adds none. The two flags report
// whether a define of each group was found, not whether the feature is on: VX_POINT_LIGHT_ENABLED
// patched to 0 still sets the second one.
void patchFragmentShaderDefines(std::string &fragmentText, const lighting_constants &constants, bool &usesShadowDefines,
                                bool &usesPointLightDefines)
{
	const std::pair<const char *, unsigned> shadowDefines[] = {
	    {"VX_SHADOW_MODE", static_cast<unsigned>(constants.shadowMode)},
	    {"VX_SHADOW_FILTER_SIZE", static_cast<unsigned>(constants.shadowFilterSize)},
	    {"VX_SHADOW_CASCADES_COUNT", static_cast<unsigned>(constants.shadowCascadesCount)}};
	const std::pair<const char *, unsigned> pointLightDefines[] = {
	    {"VX_MAX_POINT_LIGHTS", 128},
	    {"VX_MAX_INDEXED_POINT_LIGHTS", 512},
	    {"VX_BUCKET_DIMENSION", 8},
	    {"VX_POINT_LIGHT_ENABLED", constants.pointLightsEnabled ? 1u : 0u}};
	auto patch = [&](const std::pair<const char *, unsigned> &define)
	{
		// The trailing space ends the name, so a longer define with the same beginning is not hit.
		// The rest of the line is replaced, so "#define VX_SHADOW_MODE 0" becomes "#define
		// VX_SHADOW_MODE 2" for mode 2.
		const std::string head = std::string("#define ") + define.first + " ";
		return replaceAllMatches(fragmentText, std::regex(head + ".*", std::regex::ECMAScript),
		                         head + std::to_string(define.second));
	};
	usesShadowDefines = false;
	// patch has to stand left of the || here and in the loop below: the other way round, the first
	// hit would short-circuit and leave the remaining defines unpatched.
	for (const auto &define : shadowDefines)
		usesShadowDefines = patch(define) || usesShadowDefines;
	usesPointLightDefines = false;
	for (const auto &define : pointLightDefines)
		usesPointLightDefines = patch(define) || usesPointLightDefines;
}
} // namespace gfx_api
