// Pipelines described at compile time: each `pipeline_state_helper` type is one description, built through the
// context on first use and kept while that context lives (a new context builds it again).
#pragma once

#include "lib/ivis_opengl/gfx_api.h"

#include <array>
#include <tuple>
#include <typeindex>

namespace gfx_api
{
template <REND_MODE blend, DEPTH_MODE depth, uint8_t output_mask, polygon_offset offset, stencil_mode stencil,
          cull_mode cull>
struct rasterizer_state
{
	static rasterizer_state_values get() { return {blend, depth, output_mask, offset, stencil, cull}; }
};

template <size_t location, vertex_attribute_type type, size_t offset> struct vertex_attribute_description
{
	static vertex_attribute_description_values get() { return {location, type, offset}; }
};

template <size_t stride, vertex_attribute_input_rate rate, typename... attributes> struct vertex_buffer_description
{
	static vertex_buffer_description_values get() { return {stride, rate, {attributes::get()...}}; }
};

template <size_t slot, sampler_type sampler, pixel_format_target target = pixel_format_target::texture_2d,
          border_color border = border_color::border_unset>
struct texture_description
{
	static texture_input get() { return {slot, sampler, target, border}; }
};

// The uniform block of every program that is not a model or terrain program.
template <SHADER_MODE mode> struct constant_buffer_type;

template <typename rasterizer, primitive_type primitive, index_type index, typename uniform_blocks,
          typename vertex_buffers, typename textures, SHADER_MODE shader>
struct pipeline_state_helper;

template <typename rasterizer, primitive_type primitive, index_type index, typename... UniformBlocks,
          typename... VertexBuffers, typename... Textures, SHADER_MODE shader>
struct pipeline_state_helper<rasterizer, primitive, index, std::tuple<UniformBlocks...>, std::tuple<VertexBuffers...>,
                             std::tuple<Textures...>, shader>
{
	static pipeline_state_helper &instance()
	{
		static pipeline_state_helper object;
		if (object.builtFor != context::generation())
			object.build();
		return object;
	}

	static pipeline_create_info create_info()
	{
		pipeline_create_info info;
		info.state = rasterizer::get();
		info.shader = shader;
		info.primitive = primitive;
		info.uniform_blocks = {std::type_index(typeid(UniformBlocks))...};
		info.texture_desc = {Textures::get()...};
		info.attribute_descriptions = {VertexBuffers::get()...};
		return info;
	}

	// True when the last build of this description worked.
	bool built() const { return !replacement || !replacement->broken; }
	// True when the pipeline in use was built without fault (after `use`).
	bool usable() const { return current && !current->broken; }

	// Rebuilds this description's pipeline in place, its shaders read again: the handle the drawing code holds
	// stays valid. Whether the new build worked.
	bool recompile()
	{
		pipeline_state_object *&handle = current != nullptr ? current : replacement;
		pipeline_state_object *rebuilt = context::get().build_pipeline(handle, create_info());
		if (rebuilt != handle)
		{
			delete handle; // a backend that hands out a new handle for the same place
			handle = rebuilt;
		}
		return handle != nullptr && !handle->broken;
	}

	// Swaps in a working replacement; a broken one never takes the place of the pipeline in use, so a first build
	// that failed leaves none in use (`usable` is false).
	void promote()
	{
		if (replacement && !replacement->broken)
		{
			delete current;
			current = replacement;
			replacement = nullptr;
		}
	}

	// Promotes, then binds the pipeline in use; `notextures` also unbinds the textures of both targets.
	void use(bool notextures = false)
	{
		promote();
		context::get().bind_pipeline(current, notextures);
	}

	template <typename... Args> void bind_textures(Args &&...args)
	{
		static_assert(sizeof...(Args) == sizeof...(Textures), "one texture per texture description");
		context::get().bind_textures({Textures::get()...}, {static_cast<abstract_texture *>(args)...});
	}

	template <typename... Args> void bind_vertex_buffers(Args &&...args)
	{
		static_assert(sizeof...(Args) <= sizeof...(VertexBuffers), "too many vertex buffers");
		context::get().bind_vertex_buffers(0, {std::make_tuple(static_cast<buffer *>(args), size_t(0))...});
	}

	template <typename... Args> void unbind_vertex_buffers(Args &&...args)
	{
		context::get().unbind_vertex_buffers(0, {std::make_tuple(static_cast<buffer *>(args), size_t(0))...});
	}

	template <typename Block> void set_constants(const Block &block)
	{
		context::get().set_constants(&block, sizeof(Block));
	}

	void set_uniforms(const UniformBlocks &...blocks)
	{
		context::get().set_uniforms(0, {std::make_tuple(static_cast<const void *>(&blocks), sizeof(blocks))...});
	}

	void draw(const size_t &offset, const size_t &count) { context::get().draw(offset, count, primitive); }
	void draw_elements(const size_t &offset, const size_t &count)
	{
		context::get().draw_elements(offset, count, primitive, index);
	}
	void draw_instanced(const size_t &offset, const size_t &count, const size_t &instances)
	{
		context::get().draw_instanced(offset, count, primitive, instances);
	}
	void draw_elements_instanced(const size_t &offset, const size_t &count, const size_t &instances)
	{
		context::get().draw_elements_instanced(offset, count, primitive, index, instances);
	}

private:
	pipeline_state_helper() { build(); }

	// Builds the description on the current context; the handles of an earlier context are dropped with it.
	void build()
	{
		delete current;
		delete replacement;
		current = nullptr;
		replacement = context::get().build_pipeline(nullptr, create_info());
		builtFor = context::generation();
	}

	pipeline_state_object *current = nullptr;
	pipeline_state_object *replacement = nullptr;
	uint64_t builtFor = 0;
};
} // namespace gfx_api
