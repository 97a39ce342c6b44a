// The sky texture and the land beyond the map's edge, hazed in the fog colour when fog is on: thickest at the
// horizon, thinning upwards into the open sky and downwards over the land around the map, so that the ground
// beyond the map's edge shows as land that fades into the distance rather than one flat plane of fog.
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
const float GROUND_HAZED = 0.02;  // the land is lost in the haze down to 1 degree below the horizon
const float GROUND_CLEAR = 0.65;  // and keeps most of its colour from 40 degrees down
const float GROUND_HAZE = 0.12;   // the haze that remains there

// The land beyond the map's edge. The box shows one colour on its floor and lowest band, so the land is laid on
// a plane under the eye from what the sky picture carries for it: the map of that land in its alpha and, in its
// last rows, the land's colours side by side from the map's lowest value to its highest.
const float LAND_SCALE = 0.45;    // picture widths per eye height over the plane
const float LAND_ROW = 0.985;     // the rows of the land's colours
const float LAND_FROM = 0.955;    // under the horizon band's hills (its last rows are the land's colours)
const float LAND_TO = 0.972;
const float LAND_MEAN = 0.725;    // the map's mean value, which the finer samples vary about
// The land beyond lies in the light of ground not yet explored, which shows at a quarter of its light: under the eye
// it goes on from the map's edge, which is darker still, instead of standing bright around it as if in full sun.
// Only low over the horizon does it brighten to the distant hills of the horizon band.
const float BEYOND_LIGHT = 0.25;
const float BEYOND_DIM = 0.2;     // the sine of the angle below the horizon from which the land is that dim

vec3 landBeyond(vec3 dir)
{
	vec2 ground = dir.xz / max(-dir.y, 0.02);
	float kind = texture(Texture, ground * LAND_SCALE).a;
	float detail = texture(Texture, ground * (LAND_SCALE * 6.0) + vec2(0.37, 0.61)).a;
	// Close under the eye one texel of the map spreads over many pixels: a much finer sample, turned so that its
	// grid does not line up with the others, breaks the fields' edges and speckles them. Further off its mip
	// levels average it out, so it costs the distance nothing but one fetch.
	float fine = texture(Texture, mat2(0.8, 0.6, -0.6, 0.8) * ground * (LAND_SCALE * 31.0) + vec2(0.13, 0.79)).a;
	kind = clamp(kind + (detail - LAND_MEAN) * 0.16 + (fine - LAND_MEAN) * 0.16, 0.0, 1.0);
	vec3 colour = textureLod(Texture, vec2(kind * (511.0 / 512.0) + 0.5 / 512.0, LAND_ROW), 0.0).rgb;
	float light = mix(1.0, BEYOND_LIGHT, smoothstep(0.0, BEYOND_DIM, -dir.y));
	return colour * (0.84 + 0.32 * detail) * (1.0 + 0.24 * (fine - LAND_MEAN)) * light;
}

void main()
{
	vec4 sky = vec4(texture(Texture, uv).rgb, 1.0) * color;
	vec3 dir = normalize(seen);
	float elevation = dir.y;
	if (elevation < 0.0)
		sky.rgb = mix(sky.rgb, landBeyond(dir) * color.rgb, smoothstep(LAND_FROM, LAND_TO, uv.y));
	if (fog_enabled != 0)
	{
		// Per pixel: the box's faces are so large that a slope taken at their corners would be the same everywhere.
		float haze = elevation >= 0.0 ? 1.0 - smoothstep(0.0, SKY_CLEAR, elevation)
		                              : mix(1.0, GROUND_HAZE, smoothstep(GROUND_HAZED, GROUND_CLEAR, -elevation));
		sky = vec4(mix(sky.rgb, fog_color.rgb, haze), sky.a);
	}
	FragColor = sky;
}
