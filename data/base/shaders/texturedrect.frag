// A texture tinted by a colour.
#ifdef VX_VULKAN
layout(constant_id = 0) const float VX_MIP_LOAD_BIAS = 0.0;
layout(std140, set = 0, binding = 0) uniform Draw2DBlock
{
	mat4 transformationMatrix;
	vec4 offsetAndSize;
	vec4 color;
};
layout(set = 1, binding = 0) uniform sampler2D Texture;
#else
#define VX_MIP_LOAD_BIAS 0.

uniform sampler2D Texture;
uniform vec4 color;
#endif

in vec2 uv;
out vec4 FragColor;

void main()
{
	FragColor = texture(Texture, uv, float(VX_MIP_LOAD_BIAS)) * color;
}
