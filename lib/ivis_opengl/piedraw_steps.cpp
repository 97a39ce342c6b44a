// Draw steps: one run of instances, or one queued model, becomes renderer calls on the pipeline its draw
// flags choose.
#include "lib/ivis_opengl/piedraw_pipelines.h"
#include "lib/ivis_opengl/piedraw_priv.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"

#include <glm/gtc/matrix_inverse.hpp>

using namespace pie_pipelines;

namespace
{
// Turns fog on for opaque draws and off for blended ones, unless PIE_DRAW_KEEP_FOG asks for it.
// Both shape entry points call this before they pick a pipeline, so no draw there inherits the fog
// state of the one before it.
void setFogForFlags(int pieFlag)
{
	pie_SetFogActive(!(pieFlag & blendedFlags) || (pieFlag & PIE_DRAW_KEEP_FOG));
}

// The vertex layout has a tangent stream whether or not the model supplies one, so a shape without
// tangents gets a zeroed buffer of 16 bytes per vertex: 100 vertices need 1600 bytes. The cast
// comes before the multiplication so that the product is computed in size_t.
gfx_api::buffer *tangentsOf(const iIMDShape &shape)
{
	return shape.tangentBuffer ? shape.tangentBuffer.get() : getZeroedVertexBuffer(size_t(shape.vertexCount) * 16);
}

// Each polygon counts as one triangle, so 12 polygons give 36 indices. The index buffer must hold
// that many 16-bit entries.
size_t indexCountOf(const iIMDShape &shape)
{
	return shape.polys.size() * 3;
}

// Draws one run of instances for a depth pass. It needs only the projection and view matrices from
// the globals, and it binds neither textures nor texture coordinates.
void drawInstanced3dShapeDepthOnly(ShaderOnce &once, const gfx_api::Draw3DShapeInstancedGlobalUniforms &globals,
                                   const iIMDShape &shape, gfx_api::buffer *instanceBuffer, size_t offset, size_t count)
{
	auto &pipeline = DepthOnly::instance();
	pipeline.promote();
	if (!pipeline.usable())
		return; // the renderer has reported the failed build
	pipeline.use(true);
	gfx_api::context &ctx = gfx_api::context::get();
	ctx.bind_index_buffer(*shape.indexBuffer, gfx_api::index_type::index16);
	// The upload is keyed by the pipeline type, so DepthOnly is tracked apart from the colour
	// pipelines. It has to follow use(), because the uniforms belong to the pipeline in use.
	once.perform<DepthOnly>(
	    [&]
	    {
		    gfx_api::Draw3DShapeInstancedDepthOnlyGlobalUniforms block{globals.ProjectionMatrix, globals.ViewMatrix};
		    pipeline.set_uniforms(block);
	    });
	// The first two streams start at zero, while the instance stream starts at `offset`. That lets
	// several runs share one instance buffer, each beginning at its own place.
	ctx.bind_vertex_buffers(0, {std::make_tuple(shape.vertexBuffer.get(), size_t(0)),
	                            std::make_tuple(shape.normalBuffer.get(), size_t(0)),
	                            std::make_tuple(instanceBuffer, offset)});
	pipeline.draw_elements_instanced(0, indexCountOf(shape), count);
}

// Does the actual instanced colour draw for one concrete pipeline type. Block 0 holds the globals
// and goes through `once`; block 1 describes this mesh and is set on every call, because
// consecutive calls may bring different shapes.
template <typename Pipeline>
void drawInstanced3dShapeTemplated_Inner(ShaderOnce &once, const gfx_api::Draw3DShapeInstancedGlobalUniforms &globals,
                                         const iIMDShape &shape, gfx_api::buffer *instanceBuffer, size_t offset,
                                         size_t count, gfx_api::texture *lightmap, bool shield)
{
	const ShapeTextureSet textures = pie_ShapeTextures(shape);
	gfx_api::buffer *tangents = tangentsOf(shape);
	// These flags tell the shader which optional maps are really there. The tangent flag tests the
	// shape's own buffer rather than `tangents`, which also points to a buffer when the zeroed
	// substitute is used.
	const gfx_api::Draw3DShapeInstancedPerMeshUniforms mesh{textures.tcmask != nullptr, textures.normalmap != nullptr,
	                                                        textures.specularmap != nullptr,
	                                                        shape.tangentBuffer != nullptr, shield};
	auto &pipeline = Pipeline::instance();
	pipeline.promote();
	if (!pipeline.usable())
		return; // the renderer has reported the failed build
	pipeline.use();
	gfx_api::context &ctx = gfx_api::context::get();
	ctx.bind_index_buffer(*shape.indexBuffer, gfx_api::index_type::index16);
	once.perform<Pipeline>([&] { ctx.set_uniforms(0, {std::make_tuple(&globals, sizeof(globals))}); });
	ctx.set_uniforms(1, {std::make_tuple(&mesh, sizeof(mesh))});
	ctx.bind_vertex_buffers(0, {std::make_tuple(shape.vertexBuffer.get(), size_t(0)),
	                            std::make_tuple(shape.normalBuffer.get(), size_t(0)),
	                            std::make_tuple(shape.texCoordBuffer.get(), size_t(0)),
	                            std::make_tuple(tangents, size_t(0)), std::make_tuple(instanceBuffer, offset)});
	pipeline.bind_textures(textures.texture, textures.tcmask, textures.normalmap, textures.specularmap,
	                       ctx.getDepthTexture(), lightmap);
	pipeline.draw_elements_instanced(0, indexCountOf(shape), count);
}

// Turns run-time draw flags into a compile-time pipeline type. Blend and depth modes are template
// arguments, so every supported combination needs its own branch.
template <SHADER_MODE shader>
void drawInstanced3dShapeTemplated(ShaderOnce &once, const gfx_api::Draw3DShapeInstancedGlobalUniforms &globals,
                                   const iIMDShape &shape, int pieFlag, gfx_api::buffer *instanceBuffer, size_t offset,
                                   size_t count, gfx_api::texture *lightmap)
{
	using enum REND_MODE;
	using enum DEPTH_MODE;
	const bool noDepthWrite = pieFlag & PIE_DRAW_NO_DEPTH_WRITE;
	const bool shield = pieFlag & PIE_DRAW_SHIELD;
#define VX_INSTANCED_STEP(blend, depth)                                                                                \
	drawInstanced3dShapeTemplated_Inner<Instanced<shader, blend, depth>>(once, globals, shape, instanceBuffer, offset, \
	                                                                     count, lightmap, shield)
	// The order decides when several blend flags are set: additive wins over translucent, and
	// translucent over premultiplied. With both PIE_DRAW_TRANSLUCENT and PIE_DRAW_NO_DEPTH_WRITE
	// the result is blend_alpha with depth_test_nowrite. An opaque draw writes depth whatever the
	// no-write flag says.
	if (pieFlag & PIE_DRAW_ADDITIVE)
		noDepthWrite ? VX_INSTANCED_STEP(blend_add, depth_test_nowrite)
		             : VX_INSTANCED_STEP(blend_add, depth_test_write);
	else if (pieFlag & PIE_DRAW_TRANSLUCENT)
		noDepthWrite ? VX_INSTANCED_STEP(blend_alpha, depth_test_nowrite)
		             : VX_INSTANCED_STEP(blend_alpha, depth_test_write);
	else if (pieFlag & PIE_DRAW_PREMULTIPLIED)
		noDepthWrite ? VX_INSTANCED_STEP(blend_premultiplied_alpha, depth_test_nowrite)
		             : VX_INSTANCED_STEP(blend_premultiplied_alpha, depth_test_write);
	else
		VX_INSTANCED_STEP(blend_none, depth_test_write);
#undef VX_INSTANCED_STEP
}

// Draws a single model and skips the per-mesh work when the preceding draw had the same state. The
// skip relies on the bindings of that draw still being in place, so nothing may rebind buffers or
// textures between two draws that compare equal.
template <SHADER_MODE shader, typename Pipeline>
void draw3dShapeTemplated(ShaderOnce &once, const templatedState &current, const templatedState &previous,
                          const gfx_api::Draw3DShapeGlobalUniforms &globals, const iIMDShape &shape,
                          const gfx_api::Draw3DShapePerInstanceUniforms &instance)
{
	gfx_api::context &ctx = gfx_api::context::get();
	auto &pipeline = Pipeline::instance();
	pipeline.promote();
	if (!pipeline.usable())
		return; // the renderer has reported the failed build
	pipeline.use();
	once.perform<Pipeline>([&] { ctx.set_uniforms(0, {std::make_tuple(&globals, sizeof(globals))}); });
	// Equal states mean the same shader, shape and flags, so mesh uniforms, vertex streams,
	// textures and index buffer can all stay. A change in any one of the three binds the whole set
	// again.
	if (!(previous == current))
	{
		const ShapeTextureSet textures = pie_ShapeTextures(shape);
		const gfx_api::Draw3DShapePerMeshUniforms mesh{textures.tcmask != nullptr, textures.normalmap != nullptr,
		                                               textures.specularmap != nullptr, shape.tangentBuffer != nullptr};
		ctx.set_uniforms(1, {std::make_tuple(&mesh, sizeof(mesh))});
		ctx.bind_vertex_buffers(0, {std::make_tuple(shape.vertexBuffer.get(), size_t(0)),
		                            std::make_tuple(shape.normalBuffer.get(), size_t(0)),
		                            std::make_tuple(shape.texCoordBuffer.get(), size_t(0)),
		                            std::make_tuple(tangentsOf(shape), size_t(0))});
		pie_BindShapeTextures(pipeline, textures);
		ctx.bind_index_buffer(*shape.indexBuffer, gfx_api::index_type::index16);
	}
	// Matrices, colours and animation frame are not part of the compared state, so this block is
	// sent for every draw.
	ctx.set_uniforms(2, {std::make_tuple(&instance, sizeof(instance))});
	pipeline.draw_elements(0, indexCountOf(shape));
}

// Chooses the pipeline with the same blend precedence as the instanced path, but
// PIE_DRAW_NO_DEPTH_WRITE is consulted only for translucent draws. Additive and premultiplied
// models write depth here even with that flag set.
template <SHADER_MODE shader>
void draw3dShapeChoosePipeline(ShaderOnce &once, const templatedState &current, const templatedState &previous,
                               const gfx_api::Draw3DShapeGlobalUniforms &globals, const iIMDShape &shape,
                               const gfx_api::Draw3DShapePerInstanceUniforms &instance, int pieFlag)
{
	using enum REND_MODE;
	using enum DEPTH_MODE;
#define VX_STEP(blend, depth)                                                                                          \
	draw3dShapeTemplated<shader, NonInstanced<shader, blend, depth>>(once, current, previous, globals, shape, instance)
	if (pieFlag & PIE_DRAW_ADDITIVE)
		VX_STEP(blend_add, depth_test_write);
	else if (pieFlag & PIE_DRAW_TRANSLUCENT)
		(pieFlag & PIE_DRAW_NO_DEPTH_WRITE) ? VX_STEP(blend_alpha, depth_test_nowrite)
		                                    : VX_STEP(blend_alpha, depth_test_write);
	else if (pieFlag & PIE_DRAW_PREMULTIPLIED)
		VX_STEP(blend_premultiplied_alpha, depth_test_write);
	else
		VX_STEP(blend_none, depth_test_write);
#undef VX_STEP
}
} // namespace

// Entry point for a run of instances that share one shape and one set of flags. The flags first
// settle fog, then whether the run takes part in a depth pass, and finally the lit or unlit
// shader.
void drawInstanced3dShape(ShaderOnce &once, const gfx_api::Draw3DShapeInstancedGlobalUniforms &globals,
                          const iIMDShape *shape, int pieFlag, gfx_api::buffer *instanceBuffer, size_t instanceOffset,
                          size_t instanceCount, bool depthPass, gfx_api::texture *lightmap)
{
	pie_CountModelDrawCall();
	setFogForFlags(pieFlag);
	if (depthPass)
	{
		// Something that leaves no depth in the colour pass must leave none in the depth pass
		// either, so such runs are not drawn here.
		if (!(pieFlag & PIE_DRAW_NO_DEPTH_WRITE))
		{
			drawInstanced3dShapeDepthOnly(once, globals, *shape, instanceBuffer, instanceOffset, instanceCount);
		}
	}
	else if ((pieFlag & blendedFlags) && !(pieFlag & (PIE_DRAW_ECM_EFFECT | PIE_DRAW_KEEP_LIGHTING)))
	{
		// Blended draws are unlit by default. PIE_DRAW_TRANSLUCENT alone comes here, while adding
		// PIE_DRAW_KEEP_LIGHTING or PIE_DRAW_ECM_EFFECT sends the run to the lit component shader
		// below.
		drawInstanced3dShapeTemplated<SHADER_NOLIGHT_INSTANCED>(once, globals, *shape, pieFlag, instanceBuffer,
		                                                        instanceOffset, instanceCount, lightmap);
	}
	else
	{
		drawInstanced3dShapeTemplated<SHADER_COMPONENT_INSTANCED>(once, globals, *shape, pieFlag, instanceBuffer,
		                                                          instanceOffset, instanceCount, lightmap);
	}
	pie_CountPolygons(shape->polys.size());
}

// Draws one queued model. The caller hands in the state of the preceding draw as `previous` and
// receives this draw's state in `current`, to be passed back as `previous` next time.
void draw3dShapeNonInstanced(ShaderOnce &once, templatedState &current, const templatedState &previous,
                             const gfx_api::Draw3DShapeGlobalUniforms &globals, const iIMDShape *shape, int frame,
                             PIELIGHT colour, float stretch, PIELIGHT teamcolour, int pieFlag, int pieFlagData,
                             const glm::mat4 &modelMatrix)
{
	pie_CountModelDrawCall();
	setFogForFlags(pieFlag);
	// The alpha is settled from the flags and their data before the colour is converted to a
	// vector below; later changes to `colour` would not reach the shader.
	colour.a = pie_DrawAlpha(colour, pieFlag, pieFlagData);
	// A shape with no frame count is treated as having one frame, which keeps the modulo below
	// from dividing by zero. With 4 frames, frame 7 becomes 3.
	const int frames = shape->numFrames ? shape->numFrames : 1;
	// Unlike the instanced path, this test does not look at PIE_DRAW_KEEP_LIGHTING: only the ECM
	// flag moves a blended model to the component shader.
	const bool plain = (pieFlag & blendedFlags) && !(pieFlag & PIE_DRAW_ECM_EFFECT);
	const SHADER_MODE shader = plain ? SHADER_NOLIGHT : SHADER_COMPONENT;
	// Must be filled in before the pipeline is chosen, since the draw compares it with `previous`
	// to decide what to bind.
	current = templatedState{shader, shape, pieFlag};

	gfx_api::Draw3DShapePerInstanceUniforms instance{};
	instance.ModelViewMatrix = globals.ViewMatrix * modelMatrix;
	// The inverse transpose keeps normals perpendicular to their surfaces when the model matrix
	// scales unevenly. The matrix has to be invertible, so a scale of zero on an axis is not
	// usable.
	instance.NormalMatrix = glm::transpose(glm::inverse(instance.ModelViewMatrix));
	instance.colour = pal_PIELIGHTtoVec4(colour);
	instance.teamcolour = pal_PIELIGHTtoVec4(teamcolour);
	instance.stretch = stretch;
	instance.animFrameNumber = static_cast<float>(frame % frames);
	instance.ecmState = (!plain && (pieFlag & PIE_DRAW_ECM_EFFECT)) ? 1 : 0;
	instance.alphaTest = (pieFlag & PIE_DRAW_PREMULTIPLIED) ? 0 : 1;
	if (plain)
		draw3dShapeChoosePipeline<SHADER_NOLIGHT>(once, current, previous, globals, *shape, instance, pieFlag);
	else
		draw3dShapeChoosePipeline<SHADER_COMPONENT>(once, current, previous, globals, *shape, instance, pieFlag);
	pie_CountPolygons(shape->polys.size());
}

// Draws one opaque, lit model for the interface. It sets every uniform block and binding itself,
// without ShaderOnce or a remembered state, and releases its buffers at the end.
void pie_DrawInterfaceModel(const iIMDShape *shape, PIELIGHT teamcolour, const glm::mat4 &modelMatrix,
                            const glm::mat4 &viewMatrix)
{
	using Pipeline = NonInstanced<SHADER_COMPONENT, REND_MODE::blend_none, DEPTH_MODE::depth_test_write>;
	const ShapeTextureSet textures = pie_ShapeTextures(*shape);
	gfx_api::buffer *tangents = tangentsOf(*shape);
	auto &pipeline = Pipeline::instance();
	pipeline.promote();
	if (!pipeline.usable())
		return; // the renderer has reported the failed build
	pipeline.use();

	gfx_api::Draw3DShapeGlobalUniforms globals{};
	globals.ProjectionMatrix = pie_UIPerspectiveGet();
	globals.ViewMatrix = viewMatrix;
	globals.ShadowMapMVPMatrix = glm::mat4(1.f);
	globals.sunPos = glm::vec4(pie_DefaultLightPosition(), 0.f);
	globals.sceneColour = pie_GetLighting(4);
	globals.ambient = pie_GetLighting(5);
	globals.diffuse = pie_GetLighting(6);
	globals.specular = pie_GetLighting(7);
	const gfx_api::Draw3DShapePerMeshUniforms mesh{textures.tcmask != nullptr, textures.normalmap != nullptr,
	                                               textures.specularmap != nullptr, shape->tangentBuffer != nullptr};
	gfx_api::Draw3DShapePerInstanceUniforms instance{};
	instance.ModelViewMatrix = viewMatrix * modelMatrix;
	instance.NormalMatrix = glm::transpose(glm::inverse(modelMatrix));
	instance.colour = pal_PIELIGHTtoVec4(pal_Colours[1]);
	instance.teamcolour = pal_PIELIGHTtoVec4(teamcolour);
	instance.alphaTest = (shape->flags & iV_IMD_TEXCOORDS) ? 0 : 1;
	pipeline.set_uniforms(globals, mesh, instance);
	pie_BindShapeTextures(pipeline, textures);
	// Kept in a variable because the unbinding at the end must name the same buffers that were
	// bound.
	const std::vector<std::tuple<gfx_api::buffer *, size_t>> buffers{
	    std::make_tuple(shape->vertexBuffer.get(), size_t(0)), std::make_tuple(shape->normalBuffer.get(), size_t(0)),
	    std::make_tuple(shape->texCoordBuffer.get(), size_t(0)), std::make_tuple(tangents, size_t(0))};
	gfx_api::context &ctx = gfx_api::context::get();
	ctx.bind_vertex_buffers(0, buffers);
	ctx.bind_index_buffer(*shape->indexBuffer, gfx_api::index_type::index16);
	pipeline.draw_elements(0, indexCountOf(*shape));
	pie_CountPolygons(shape->polys.size());
	ctx.unbind_vertex_buffers(0, buffers);
	ctx.unbind_index_buffer(*shape->indexBuffer);
}
