// A texture with its channels picked by `swizzle` (0..3 a channel, 4 zero, 5 one).
#ifdef VX_VULKAN
layout(std140, set = 0, binding = 0) uniform DebugQuadBlock
{
	mat4 transformationMatrix;
	mat4 uvTransformMatrix;
	ivec4 swizzle;
	vec4 color;
	int textureIndex;
};
layout(set = 1, binding = 0) uniform sampler2D Texture;
#define VX_SHOWN_TEXTURE textureIndex
#else
uniform sampler2D Texture;
uniform ivec4 swizzle;
uniform vec4 color;
uniform int texture; // which texture of a set is shown; informational here
#define VX_SHOWN_TEXTURE texture
#endif

in vec2 uv;
out vec4 FragColor;

float pick(vec4 texel, int which)
{
	if (which < 4)
		return texel[which];
	return which == 4 ? 0.0 : 1.0;
}

void main()
{
	vec4 texel = textureLod(Texture, uv, 0.0);
	vec4 shown = vec4(pick(texel, swizzle.x), pick(texel, swizzle.y), pick(texel, swizzle.z), pick(texel, swizzle.w));
	FragColor = shown * color * (VX_SHOWN_TEXTURE >= 0 ? 1.0 : 0.0);
}
