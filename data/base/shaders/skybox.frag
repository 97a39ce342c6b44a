// The sky texture, fading into the fog colour near the horizon when fog is on.
#ifdef VX_VULKAN
layout(std140, set = 0, binding = 0) uniform SkyboxBlock
{
	mat4 posMatrix;
	vec4 color;
	vec4 fog_color;
	int fog_enabled;
};
layout(set = 1, binding = 0) uniform sampler2D Texture;
#else
uniform sampler2D Texture;
uniform vec4 color;
uniform vec4 fog_color;
uniform int fog_enabled;
#endif

in vec2 uv;
in float height;
out vec4 FragColor;

void main()
{
	vec4 sky = texture(Texture, uv) * color;
	if (fog_enabled != 0)
		sky = vec4(mix(fog_color.rgb, sky.rgb, clamp(height, 0.0, 1.0)), sky.a);
	FragColor = sky;
}
