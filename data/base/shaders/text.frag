// Glyph coverage in the texture's first channel, premultiplied by the text colour.
#ifdef VX_VULKAN
layout(std140, set = 0, binding = 0) uniform Draw2DBlock
{
	mat4 transformationMatrix;
	vec4 offsetAndSize;
	vec4 color;
};
layout(set = 1, binding = 0) uniform sampler2D Texture;
#else
uniform sampler2D Texture;
uniform vec4 color;
#endif

in vec2 uv;
out vec4 FragColor;

void main()
{
	FragColor = color * texture(Texture, uv).r;
}
