// An OpenGL pipeline: one linked program with its attribute bindings, sampler units, uniform locations and
// upload functions, and the fixed-function state it applies when bound.
#include "lib/ivis_opengl/gfx_api_gl.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/gfx_api_uniforms.h"

#include <set>
#include <unordered_map>

namespace gfx_api
{
namespace
{
// One name-to-location binding. The group says in which of build_program's two rounds the name is
// bound.
struct AttributeName
{
	int group;
	GLuint location;
	const char *name;
};
// Location 5 serves both "instanceModelMatrix" and "tileNo". That is allowed as long as one shader
// does not use both, since GL ignores bindings for names a program lacks. Group 1 jumps from 5 to
// 9 because a 4 x 4 matrix attribute takes four consecutive locations, 5 to 8.
const AttributeName attributeNames[] = {
    {1, 0, "vertex"},
    {1, 1, "vertexTexCoord"},
    {1, 2, "vertexColor"},
    {1, 3, "vertexNormal"},
    {1, 4, "vertexTangent"},
    {1, 5, "instanceModelMatrix"},
    {1, 9, "instancePackedValues"},
    {1, 10, "instanceColour"},
    {1, 11, "instanceTeamColour"},
    {2, 5, "tileNo"},
    {2, 6, "grounds"},
    {2, 7, "groundWeights"},
};

// Reads the driver's log of a shader or a program, which have separate query functions. Nothing is
// printed when the log is empty or the given debug part is switched off.
void printInfoLog(code_part part, GLuint object, bool isProgram)
{
	GLint length = 0;
	if (isProgram)
		glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
	else
		glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
	if (length <= 0)
		return;
	std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
	if (isProgram)
		glGetProgramInfoLog(object, length, nullptr, log.data());
	else
		glGetShaderInfoLog(object, length, nullptr, log.data());
	if (debugPartEnabled[part])
		debug_log(__LINE__, part, __func__, isProgram ? "Program info log: %s" : "Shader info log: %s", log.data());
}

// Compiles one stage from its header and prepared text; false (with the driver's log) when it fails.
bool compileShader(GLuint shader, const char *header, const std::string &text, const char *stageName,
                   const std::string &path)
{
	// GL joins the strings in order, so the header's declarations come before the shader text. The
	// null length array means both are zero-terminated.
	const char *sources[2] = {header, text.c_str()};
	glShaderSource(shader, 2, sources, nullptr);
	glCompileShader(shader);
	GLint status = GL_FALSE;
	glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
	if (!status)
	{
		debug(LOG_ERROR, "%s shader compilation has failed [%s]", stageName, path.c_str());
		printInfoLog(LOG_ERROR, shader, false);
		return false;
	}
	// Drivers may leave warnings even after a successful compile, so the log is printed here too,
	// at the quieter level.
	printInfoLog(LOG_3D, shader, false);
	return true;
}
} // namespace

// Looks up the shader mode's table row, builds the program from it, then collects the upload
// functions. The member initialisers matter for the order: build_program reads vertex_buffer_desc
// to decide which attributes to bind.
gl_pipeline_state_object::gl_pipeline_state_object(gl_context &context, bool fragHighpFloatAvailable,
                                                   bool fragHighpIntAvailable, bool patchMipLodBias,
                                                   const pipeline_create_info &createInfo,
                                                   std::optional<float> mipLodBias,
                                                   const lighting_constants &shadowConstants)
    : rasterizer(createInfo.state), vertex_buffer_desc(createInfo.attribute_descriptions)
{
	const auto headers = shaderHeadersForContext(context.contextIsGLES);
	const gl_program_description &row = glProgramForShaderMode(createInfo.shader);
	build_program(context, fragHighpFloatAvailable, fragHighpIntAvailable, patchMipLodBias, row.friendlyName,
	              headers.first.c_str(), row.vertexPath, headers.second.c_str(), row.fragmentPath, row.uniformNames,
	              row.samplersToBind, mipLodBias, shadowConstants);
	// Every uniform block type the backend can upload: the named model and terrain blocks, then the block of each
	// mode that has one of its own.
	const std::unordered_map<std::type_index, uniform_upload_function> registry = {
	    uniform_setting_func<Draw3DShapeGlobalUniforms>(),
	    uniform_setting_func<Draw3DShapePerMeshUniforms>(),
	    uniform_setting_func<Draw3DShapePerInstanceUniforms>(),
	    uniform_setting_func<Draw3DShapeInstancedGlobalUniforms>(),
	    uniform_setting_func<Draw3DShapeInstancedPerMeshUniforms>(),
	    uniform_setting_func<Draw3DShapeInstancedDepthOnlyGlobalUniforms>(),
	    uniform_setting_func<TerrainCombinedUniforms>(),
	    uniform_binding_entry<SHADER_TERRAIN_DEPTH>(),
	    uniform_binding_entry<SHADER_TERRAIN_DEPTHMAP>(),
	    uniform_binding_entry<SHADER_WATER>(),
	    uniform_binding_entry<SHADER_RECT>(),
	    uniform_binding_entry<SHADER_RECT_INSTANCED>(),
	    uniform_binding_entry<SHADER_TEXRECT>(),
	    uniform_binding_entry<SHADER_GFX_COLOUR>(),
	    uniform_binding_entry<SHADER_GFX_TEXT>(),
	    uniform_binding_entry<SHADER_SKYBOX>(),
	    uniform_binding_entry<SHADER_GENERIC_COLOR>(),
	    uniform_binding_entry<SHADER_LINE>(),
	    uniform_binding_entry<SHADER_TEXT>(),
	    uniform_binding_entry<SHADER_WATER_CLASSIC>(),
	    uniform_binding_entry<SHADER_WATER_HIGH>(),
	    uniform_binding_entry<SHADER_WORLD_TO_SCREEN>(),
	    uniform_binding_entry<SHADER_DEBUG_TEXTURE2D_QUAD>(),
	    uniform_binding_entry<SHADER_DEBUG_TEXTURE2DARRAY_QUAD>(),
	};
	// Adds one function per block in the given order, so position i here belongs to uniform block
	// i of the create info.
	for (const std::type_index &block : createInfo.uniform_blocks)
	{
		const auto found = registry.find(block);
		// A block type outside the registry is reported by the lookup, which answers an empty function.
		uniform_bind_functions.push_back(found != registry.end() ? found->second
		                                                         : uniformUploadFunctionFor(*this, block));
	}
}

// Deleting a shader that is still attached just marks it, and it goes away together with the
// program. Handles are 0 for stages that were not created.
gl_pipeline_state_object::~gl_pipeline_state_object()
{
	if (!glDeleteProgram)
		return;
	if (vertexShader)
		glDeleteShader(vertexShader);
	if (fragmentShader)
		glDeleteShader(fragmentShader);
	glDeleteProgram(program);
}

void gl_pipeline_state_object::labelObject(gl_context &context, GLenum identifier, GLuint name,
                                           const std::string &label)
{
	if (!(GLAD_GL_ES_VERSION_3_2 || GLAD_GL_KHR_debug))
		return;
	// OpenGL ES before 3.2 offers this call through the extension under a KHR suffix; desktop GL
	// and ES 3.2 use the plain name. An ES 3.1 context with KHR_debug therefore takes
	// glObjectLabelKHR.
	PFNGLOBJECTLABELPROC entry =
	    (!GLAD_GL_ES_VERSION_3_2 && context.contextIsGLES && GLAD_GL_KHR_debug) ? glObjectLabelKHR : glObjectLabel;
	// The length of -1 tells GL that the label is zero-terminated.
	if (entry)
		entry(identifier, name, -1, label.c_str());
}

// Runs in the order GL needs: bind attribute locations, compile and attach the stages, link, then
// query uniforms and set sampler units. An empty path means the stage is absent. A read, compile
// or link failure skips the remaining build steps and ends with broken set; no exception is thrown
// for it.
void gl_pipeline_state_object::build_program(gl_context &context, bool fragHighpFloatAvailable,
                                             bool fragHighpIntAvailable, bool patchMipLodBias,
                                             const std::string &programName, const char *vertexHeader,
                                             const std::string &vertexPath, const char *fragmentHeader,
                                             const std::string &fragmentPath,
                                             const std::vector<std::string> &uniformNames,
                                             const std::vector<std::tuple<std::string, int>> &samplersToBind,
                                             std::optional<float> mipLodBias, const lighting_constants &shadowConstants)
{
	// Collects the locations the vertex layout supplies; several buffers naming the same one count
	// once.
	std::set<GLuint> usedLocations;
	for (const auto &description : vertex_buffer_desc)
		for (const auto &attribute : description.attributes)
			usedLocations.insert(static_cast<GLuint>(attribute.id));

	program = glCreateProgram();
	// Bindings take effect at the next link, so they must be made before glLinkProgram. Names
	// whose location the vertex layout does not supply are left out.
	auto bindGroup = [&](int group)
	{
		for (const auto &attribute : attributeNames)
			if (attribute.group == group && usedLocations.count(attribute.location))
				glBindAttribLocation(program, attribute.location, attribute.name);
	};
	if (!usedLocations.empty())
		bindGroup(1);
	ASSERT_OR_RETURN(, program, "Could not create shader program!");
	if (!usedLocations.empty())
		bindGroup(2);

	bool failed = false;
	// Declared outside the vertex block because the fragment stage compares its uniforms with this
	// text.
	std::string vertexText;
	std::vector<std::string> duplicateFragmentUniformNames;
	if (!vertexPath.empty())
	{
		vertexText = readShaderBuf(vertexPath, {});
		if (vertexText.empty())
		{
			failed = true;
		}
		else
		{
			vertexShader = glCreateShader(GL_VERTEX_SHADER);
			if (compileShader(vertexShader, vertexHeader, vertexText, "Vertex", vertexPath))
				glAttachShader(program, vertexShader);
			else
				failed = true;
			labelObject(context, GL_SHADER, vertexShader, vertexPath);
		}
	}
	if (!failed && !fragmentPath.empty())
	{
		std::string fragmentText = readShaderBuf(fragmentPath, {});
		if (fragmentText.empty())
		{
			failed = true;
		}
		else
		{
			fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
			// A uniform declared in both stages must have the same precision in OpenGL ES. If the
			// fragment stage lacks highp, the shared ones are renamed there, and each then has a
			// second location to fill.
			if (!(fragHighpFloatAvailable && fragHighpIntAvailable))
				duplicateFragmentUniformNames = renameDuplicateFragmentUniforms(vertexText, fragmentText, uniformNames);
			if (mipLodBias.has_value() && patchMipLodBias)
				patchFragmentShaderTextureLodBias(fragmentText, *mipLodBias);
			// Like the two edits above, this changes the source text, so it has to happen before
			// compileShader.
			patchFragmentShaderDefines(fragmentText, shadowConstants, usesShadowDefines, usesPointLightDefines);
			if (compileShader(fragmentShader, fragmentHeader, fragmentText, "Fragment", fragmentPath))
				glAttachShader(program, fragmentShader);
			else
				failed = true;
			labelObject(context, GL_SHADER, fragmentShader, fragmentPath);
		}
	}
	if (!failed)
	{
		glLinkProgram(program);
		GLint status = GL_FALSE;
		glGetProgramiv(program, GL_LINK_STATUS, &status);
		if (!status)
		{
			debug(LOG_ERROR, "Shader program linkage has failed [%s, %s]", vertexPath.c_str(), fragmentPath.c_str());
			printInfoLog(LOG_ERROR, program, true);
			failed = true;
		}
		else
		{
			printInfoLog(LOG_3D, program, true);
		}
		labelObject(context, GL_PROGRAM, program, programName);
	}
	// Uniform locations are assigned by the link, so they are queried after it.
	fetch_uniforms(uniformNames, duplicateFragmentUniformNames, programName);
	getLocs(samplersToBind);
	if (failed)
		broken = true;
}

// Fills two lists that run parallel to uniformNames: the normal location and that of the renamed
// fragment copy.
void gl_pipeline_state_object::fetch_uniforms(const std::vector<std::string> &uniformNames,
                                              const std::vector<std::string> &duplicateFragmentUniformNames,
                                              const std::string &programName)
{
	for (const auto &name : uniformNames)
	{
		const GLint location = glGetUniformLocation(program, name.c_str());
		if (location == -1)
			debug(LOG_3D, "[%s]: Did not find uniform: %s", programName.c_str(), name.c_str());
		// A missing uniform is stored as -1 instead of being skipped, which keeps later indices
		// aligned. GL silently ignores uploads to location -1.
		locations.push_back(location);
	}
	if (duplicateFragmentUniformNames.empty())
	{
		// With no renamed uniforms the list still gets full length: three names give -1, -1, -1,
		// so it can be indexed like locations.
		duplicateFragmentUniformLocations.assign(uniformNames.size(), -1);
		return;
	}
	// An empty name marks a uniform that was not renamed, so its place is held by -1.
	for (const auto &name : duplicateFragmentUniformNames)
		duplicateFragmentUniformLocations.push_back(name.empty() ? -1 : glGetUniformLocation(program, name.c_str()));
}

// Assigns texture units to the samplers. The values are stored in the program, so bind() need not
// repeat them.
void gl_pipeline_state_object::getLocs(const std::vector<std::tuple<std::string, int>> &samplersToBind)
{
	// glUniform1i writes to the program in use, so this must come first. The program stays in use
	// afterwards.
	glUseProgram(program);
	const char *const fixed[] = {"Texture", "TextureTcmask", "TextureNormal", "TextureSpecular"};
	GLint fixedLocations[4];
	for (int i = 0; i < 4; ++i)
		fixedLocations[i] = glGetUniformLocation(program, fixed[i]);
	// The position in the list is the unit: "Texture" reads unit 0 and "TextureSpecular" unit 3.
	for (int i = 0; i < 4; ++i)
		if (fixedLocations[i] != -1)
			glUniform1i(fixedLocations[i], i);
	// Runs after the fixed names, so an entry for one of them wins: "TextureNormal" with 5 would
	// replace unit 2.
	for (const auto &[name, unit] : samplersToBind)
	{
		const GLint location = glGetUniformLocation(program, name.c_str());
		if (location != -1)
			glUniform1i(location, unit);
		else
			debug(LOG_3D, "Missing expected sampler uniform: %s", name.c_str());
	}
}

// GL state outlives the pipeline that set it. Each group below therefore also switches its feature
// off when unused, or the previous pipeline's setting would leak into this one.
void gl_pipeline_state_object::bind()
{
	glUseProgram(program);
	switch (rasterizer.blend_state)
	{
	case REND_MODE::blend_alpha:
		glEnable(GL_BLEND);
		glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
		break;
	// The destination keeps its full weight, so drawing can brighten but not darken: 0.5 at alpha
	// 0.4 over 0.3 gives 0.2 + 0.3 = 0.5.
	case REND_MODE::blend_add:
		glEnable(GL_BLEND);
		glBlendFunc(GL_SRC_ALPHA, GL_ONE);
		break;
	case REND_MODE::blend_none:
		glDisable(GL_BLEND);
		break;
	// Computes source times destination plus destination times (1 - alpha). A source of 0.5 at
	// alpha 1 over 0.8 gives 0.4.
	case REND_MODE::blend_multiply:
		glEnable(GL_BLEND);
		glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
		break;
	// The source colour already contains its alpha, so it is added unscaled: white at half opacity
	// is stored as 0.5 and over 0.2 gives 0.5 + 0.1 = 0.6.
	case REND_MODE::blend_premultiplied_alpha:
	case REND_MODE::blend_premultiplied_text:
		glEnable(GL_BLEND);
		glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
		break;
	}
	switch (rasterizer.depth_mode)
	{
	case DEPTH_MODE::depth_test_write:
		glEnable(GL_DEPTH_TEST);
		glDepthFunc(GL_LEQUAL);
		glDepthMask(GL_TRUE);
		break;
	// Fragments are tested but leave no depth. The mask stays off after this draw, which is why
	// the passes turn it on again before clearing.
	case DEPTH_MODE::depth_test_nowrite:
		glEnable(GL_DEPTH_TEST);
		glDepthFunc(GL_LEQUAL);
		glDepthMask(GL_FALSE);
		break;
	case DEPTH_MODE::depth_notest_write:
		glDisable(GL_DEPTH_TEST);
		glDepthMask(GL_TRUE);
		break;
	case DEPTH_MODE::depth_notest_nowrite:
		glDisable(GL_DEPTH_TEST);
		glDepthMask(GL_FALSE);
		break;
	}
	// The mask is all or nothing here: a nonzero output_mask enables all four channels.
	const GLboolean writeColour = rasterizer.output_mask != 0 ? GL_TRUE : GL_FALSE;
	glColorMask(writeColour, writeColour, writeColour, writeColour);
	if (rasterizer.offset == polygon_offset::offset_on)
		glEnable(GL_POLYGON_OFFSET_FILL);
	else
		glDisable(GL_POLYGON_OFFSET_FILL);
	switch (rasterizer.stencil)
	{
	// Counts faces that pass the depth test: back faces add 1, front faces subtract 1, so a
	// matched pair cancels. Wrapping makes the draw order irrelevant: in 8 bits, front first goes
	// 0 to 255 and back returns it to 0, where clamping would end at 1. Culling must be off for
	// both faces to count.
	case stencil_mode::stencil_volume_count:
		glEnable(GL_STENCIL_TEST);
		glStencilMask(~0u);
		glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
		glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
		glStencilFunc(GL_ALWAYS, 0, ~0u);
		break;
	case stencil_mode::stencil_draw_where_set:
		glEnable(GL_STENCIL_TEST);
		glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
		// Both stencil modes keep every bit writable. The stencil clears in the render passes rely
		// on this, as they do not set the mask themselves.
		glStencilMask(~0u);
		// GL compares the reference with the stored value, so GL_LESS with 0 means 0 < stencil: a
		// count of 1 or 255 draws, and 0 does not.
		glStencilFunc(GL_LESS, 0, ~0u);
		break;
	case stencil_mode::stencil_off:
		glDisable(GL_STENCIL_TEST);
		break;
	}
	switch (rasterizer.cull)
	{
	case cull_mode::cull_gl_front:
		glEnable(GL_CULL_FACE);
		glCullFace(GL_FRONT);
		break;
	case cull_mode::cull_gl_back:
	case cull_mode::cull_shadow_back:
		glEnable(GL_CULL_FACE);
		glCullFace(GL_BACK);
		break;
	case cull_mode::cull_off:
		glDisable(GL_CULL_FACE);
		break;
	}
}
} // namespace gfx_api
