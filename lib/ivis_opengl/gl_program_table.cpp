// The OpenGL shader program of every shader mode: files, uniform names (positions are a contract with the
// uniform uploads) and the samplers fixed to texture units.
#include "lib/ivis_opengl/gfx_api_gl.h"

namespace gfx_api
{
namespace
{
using Names = std::vector<std::string>;

// Index 0 is ProjectionMatrix and index 24 is alphaTest. SHADER_COMPONENT and SHADER_NOLIGHT share
// the list, so inserting or moving a name shifts positions for both.
const Names listA = {"ProjectionMatrix", "ViewMatrix",    "ShadowMapMVPMatrix", "lightPosition", "sceneColor",
                     "ambient",          "diffuse",       "specular",           "fogColor",      "fogEnd",
                     "fogStart",         "graphicsCycle", "fogEnabled",         "tcmask",        "normalmap",
                     "specularmap",      "hasTangents",   "ModelViewMatrix",    "NormalMatrix",  "colour",
                     "teamcolour",       "stretch",       "animFrameNumber",    "ecmEffect",     "alphaTest"};
// Both instanced model programs that draw colour use this list. ModelUVLightmapMatrix sits at
// index 2 here, which moves ShadowMapMVPMatrix from 2 in listA to 3, so an index from one list is
// not valid for the other. shadowMap is not listed because both rows using this list fix it to
// unit 4.
const Names listB = {"ProjectionMatrix",
                     "ViewMatrix",
                     "ModelUVLightmapMatrix",
                     "ShadowMapMVPMatrix",
                     "cameraPos",
                     "lightPosition",
                     "sceneColor",
                     "ambient",
                     "diffuse",
                     "specular",
                     "fogColor",
                     "ShadowMapCascadeSplits",
                     "ShadowMapSize",
                     "fogEnd",
                     "fogStart",
                     "graphicsCycle",
                     "fogEnabled",
                     "PointLightsPosition",
                     "PointLightsColorAndEnergy",
                     "bucketOffsetAndSize",
                     "PointLightsIndex",
                     "bucketDimensionUsed",
                     "viewportWidth",
                     "viewportHeight",
                     "tcmask",
                     "normalmap",
                     "specularmap",
                     "hasTangents",
                     "shieldEffect"};
// The instanced depth program takes just the two matrices, at the same indices 0 and 1 as in listA
// and listB.
const Names listC = {"ProjectionMatrix", "ViewMatrix"};
// paramx2 and paramy2 hold positions 1 and 2 and again 4 and 5. A vector keeps repeated names, so
// fogEnabled is at index 6; dropping a pair would move the three fog entries down by two.
const Names listD = {"ModelViewProjectionMatrix",
                     "paramx2",
                     "paramy2",
                     "lightmap_tex",
                     "paramx2",
                     "paramy2",
                     "fogEnabled",
                     "fogEnd",
                     "fogStart"};
// Here fogEnabled comes before fogEnd and fogStart, at 1, 2 and 3, while listA has fogEnd at 9,
// fogStart at 10 and fogEnabled at 12. The fog order has to be looked up for each list.
const Names listE = {"ModelViewProjectionMatrix", "fogEnabled", "fogEnd", "fogStart"};
// The three texture names close the list at 15 to 17, because the SHADER_WATER row passes no fixed
// samplers; their units have to be set like other uniforms.
const Names listF = {"ModelViewProjectionMatrix",
                     "ModelUVLightmapMatrix",
                     "ModelUV1Matrix",
                     "ModelUV2Matrix",
                     "cameraPos",
                     "sunPos",
                     "emissiveLight",
                     "ambientLight",
                     "diffuseLight",
                     "specularLight",
                     "fogColor",
                     "fogEnabled",
                     "fogEnd",
                     "fogStart",
                     "timeSec",
                     "tex1",
                     "tex2",
                     "lightmap_tex"};
// The fragment shader rect.frag is shared with the SHADER_GENERIC_COLOR and SHADER_LINE rows, so
// the uniform name color must stay the same in all three lists, though its index differs: 1 here
// and in listM, 2 in listN.
const Names listG = {"transformationMatrix", "color"};
const Names listH = {"ProjectionMatrix"};
// Shared by SHADER_TEXRECT and SHADER_TEXT, which differ in their fragment shader alone. This lets
// the quad code in imagedraw.cpp fill the same four values, transformation, offset, size and
// colour, for either.
const Names listI = {"transformationMatrix", "tuv_offset", "tuv_scale", "color"};
// This list and the next two extend one another: posMatrix stays at 0, color is added at 1, then
// the skybox adds its fog names at 2 and 3.
const Names listJ = {"posMatrix"};
const Names listK = {"posMatrix", "color"};
const Names listL = {"posMatrix", "color", "fog_color", "fog_enabled"};
const Names listM = {"ModelViewProjectionMatrix", "color"};
// The matrix comes last, at index 3, unlike the other lists, which begin with one.
const Names listN = {"from", "to", "color", "ModelViewProjectionMatrix"};
// The classic, medium and high terrain programs share this list and the same vertex shader, so an
// index means the same thing at each quality. Here shadowMap is an ordinary entry, the last one at
// index 34, and not a fixed sampler as in the instanced model rows.
const Names listO = {"ModelViewProjectionMatrix",
                     "ViewMatrix",
                     "ModelUVLightmapMatrix",
                     "ShadowMapMVPMatrix",
                     "groundScale",
                     "cameraPos",
                     "sunPos",
                     "emissiveLight",
                     "ambientLight",
                     "diffuseLight",
                     "specularLight",
                     "fogColor",
                     "ShadowMapCascadeSplits",
                     "ShadowMapSize",
                     "fogEnabled",
                     "fogEnd",
                     "fogStart",
                     "quality",
                     "PointLightsPosition",
                     "PointLightsColorAndEnergy",
                     "bucketOffsetAndSize",
                     "PointLightsIndex",
                     "bucketDimensionUsed",
                     "viewportWidth",
                     "viewportHeight",
                     "lightmap_tex",
                     "groundTex",
                     "groundNormal",
                     "groundSpecular",
                     "groundHeight",
                     "decalTex",
                     "decalNormal",
                     "decalSpecular",
                     "decalHeight",
                     "shadowMap"};
// Compared with listF there are no separate light colours and no tex1, so timeSec is at 11 here
// and at 14 there.
const Names listP = {"ModelViewProjectionMatrix",
                     "ModelUVLightmapMatrix",
                     "ShadowMapMVPMatrix",
                     "ModelUV1Matrix",
                     "ModelUV2Matrix",
                     "cameraPos",
                     "sunPos",
                     "fogColor",
                     "fogEnabled",
                     "fogEnd",
                     "fogStart",
                     "timeSec",
                     "lightmap_tex",
                     "tex2"};
// The list ends with lightmap_tex at 20 and leaves out shadowMap, which the SHADER_WATER_HIGH row
// fixes to unit 4.
const Names listQ = {"ModelViewProjectionMatrix",
                     "ViewMatrix",
                     "ModelUVLightmapMatrix",
                     "ShadowMapMVPMatrix",
                     "cameraPos",
                     "sunPos",
                     "emissiveLight",
                     "ambientLight",
                     "diffuseLight",
                     "specularLight",
                     "fogColor",
                     "ShadowMapCascadeSplits",
                     "ShadowMapSize",
                     "fogEnabled",
                     "fogEnd",
                     "fogStart",
                     "timeSec",
                     "tex",
                     "tex_nm",
                     "tex_sm",
                     "lightmap_tex"};
const Names listR = {"gamma"};
const Names listS = {"transformationMatrix", "uvTransformMatrix", "swizzle", "color", "texture"};
// This is listS with layer inserted at index 4, which pushes texture from 4 to 5; the first four
// positions agree.
const Names listT = {"transformationMatrix", "uvTransformMatrix", "swizzle", "color", "layer", "texture"};

// Builds one table entry. Both file names are given relative to the shaders directory, the uniform
// list is copied into the entry, and each sampler pair is a uniform name with its texture unit,
// for example shadowMap with 4. Leaving the last argument out means no sampler is fixed.
gl_program_description row(const char *name, const char *vert, const char *frag, const Names &uniforms,
                           std::vector<std::tuple<std::string, int>> samplers = {})
{
	return {name, std::string("shaders/") + vert, std::string("shaders/") + frag, uniforms, std::move(samplers)};
}

// The key is the mode and not the program name, since several rows carry the same name, such as
// the three called Component program.
const std::map<SHADER_MODE, gl_program_description> &programTable()
{
	// Built on the first call and kept until the program ends, so references into it stay valid.
	// The rows copy the lists above, which are initialised at start-up, so the first call has to
	// come after that.
	static const std::map<SHADER_MODE, gl_program_description> table = {
	    {SHADER_COMPONENT, row("Component program", "tcmask.vert", "tcmask.frag", listA)},
	    {SHADER_COMPONENT_INSTANCED, row("Component program", "tcmask_instanced.vert", "tcmask_instanced.frag", listB,
	                                     {{"shadowMap", 4}, {"lightmap_tex", 5}})},
	    {SHADER_COMPONENT_DEPTH_INSTANCED,
	     row("Component program", "tcmask_depth_instanced.vert", "tcmask_depth_instanced.frag", listC)},
	    {SHADER_NOLIGHT, row("Plain program", "nolight.vert", "nolight.frag", listA)},
	    {SHADER_NOLIGHT_INSTANCED,
	     row("Plain program", "nolight_instanced.vert", "nolight_instanced.frag", listB, {{"shadowMap", 4}})},
	    {SHADER_TERRAIN_DEPTH, row("terrain_depth program", "terrain_depth.vert", "terraindepth.frag", listD)},
	    {SHADER_TERRAIN_DEPTHMAP,
	     row("terrain_depthmap program", "terrain_depth_only.vert", "terrain_depth_only.frag", listE)},
	    {SHADER_WATER, row("water program", "terrain_water.vert", "water.frag", listF)},
	    {SHADER_RECT, row("Rect program", "rect.vert", "rect.frag", listG)},
	    {SHADER_RECT_INSTANCED, row("Rect program", "rect_instanced.vert", "rect_instanced.frag", listH)},
	    {SHADER_TEXRECT, row("Textured rect program", "rect.vert", "texturedrect.frag", listI)},
	    {SHADER_GFX_COLOUR, row("gfx_color program", "gfx_color.vert", "gfx.frag", listJ)},
	    {SHADER_GFX_TEXT, row("gfx_text program", "gfx_text.vert", "texturedrect.frag", listK)},
	    {SHADER_SKYBOX, row("skybox program", "skybox.vert", "skybox.frag", listL)},
	    {SHADER_GENERIC_COLOR, row("generic color program", "generic.vert", "rect.frag", listM)},
	    {SHADER_LINE, row("line program", "line.vert", "rect.frag", listN)},
	    {SHADER_TEXT, row("Text program", "rect.vert", "text.frag", listI)},
	    {SHADER_TERRAIN_COMBINED_CLASSIC,
	     row("terrain decals program", "terrain_combined.vert", "terrain_combined_classic.frag", listO)},
	    {SHADER_TERRAIN_COMBINED_MEDIUM,
	     row("terrain decals program", "terrain_combined.vert", "terrain_combined_medium.frag", listO)},
	    {SHADER_TERRAIN_COMBINED_HIGH,
	     row("terrain decals program", "terrain_combined.vert", "terrain_combined_high.frag", listO)},
	    {SHADER_WATER_CLASSIC,
	     row("classic water program", "terrain_water_classic.vert", "terrain_water_classic.frag", listP)},
	    {SHADER_WATER_HIGH,
	     row("high water program", "terrain_water_high.vert", "terrain_water_high.frag", listQ, {{"shadowMap", 4}})},
	    {SHADER_WORLD_TO_SCREEN,
	     row("World to screen quad program", "world_to_screen.vert", "world_to_screen.frag", listR)},
	    {SHADER_DEBUG_TEXTURE2D_QUAD,
	     row("Debug texture quad program", "quad_texture2d.vert", "quad_texture2d.frag", listS)},
	    {SHADER_DEBUG_TEXTURE2DARRAY_QUAD,
	     row("Debug texture array quad program", "quad_texture2darray.vert", "quad_texture2darray.frag", listT)},
	};
	return table;
}
} // namespace

// A new shader mode needs a row in the table before it is asked for here. The caller gets a
// reference to the stored entry, not a copy.
const gl_program_description &glProgramForShaderMode(SHADER_MODE mode)
{
	// Unlike operator[], at() works on the const map and throws std::out_of_range for a mode
	// without a row, so no empty description is ever handed out.
	return programTable().at(mode);
}
} // namespace gfx_api
