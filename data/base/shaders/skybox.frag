// The sky texture, hazed in the fog colour when fog is on: thickest at the horizon, thinning upwards into the
// open sky and downwards over the land around the map, so that the ground beyond the map's edge shows as land
// that fades into the distance rather than one flat plane of fog.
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
in vec3 seen;
out vec4 FragColor;

// Elevations as the sine of the angle above the horizon.
const float SKY_CLEAR = 0.5;      // the sky shows its own colour from 30 degrees up
const float GROUND_HAZED = 0.15;  // the land is lost in the haze down to 9 degrees below the horizon
const float GROUND_CLEAR = 0.55;  // and keeps most of its colour from 33 degrees down
const float GROUND_HAZE = 0.15;   // the haze that remains there

void main()
{
	vec4 sky = texture(Texture, uv) * color;
	if (fog_enabled != 0)
	{
		// Per pixel: the box's faces are so large that a slope taken at their corners would be the same everywhere.
		float elevation = normalize(seen).y;
		float haze = elevation >= 0.0 ? 1.0 - smoothstep(0.0, SKY_CLEAR, elevation)
		                              : mix(1.0, GROUND_HAZE, smoothstep(GROUND_HAZED, GROUND_CLEAR, -elevation));
		sky = vec4(mix(sky.rgb, fog_color.rgb, haze), sky.a);
	}
	FragColor = sky;
}
