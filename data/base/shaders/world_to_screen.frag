// The finished scene with gamma applied.
#ifdef VX_VULKAN
layout(std140, set = 0, binding = 0) uniform WorldToScreenBlock
{
	float gamma;
};
layout(set = 1, binding = 0) uniform sampler2D Texture;
#else
uniform sampler2D Texture;
uniform float gamma;
#endif

in vec2 uv;
out vec4 FragColor;

void main()
{
	vec3 scene = texture(Texture, uv).rgb;
	FragColor = vec4(pow(scene, vec3(1.0 / max(gamma, 0.01))), 1.0);
}
