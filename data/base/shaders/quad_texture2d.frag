// A texture with its channels picked by `swizzle` (0..3 a channel, 4 zero, 5 one).
uniform sampler2D Texture;
uniform ivec4 swizzle;
uniform vec4 color;
uniform int texture; // which texture of a set is shown; informational here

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
	FragColor = shown * color * (texture >= 0 ? 1.0 : 0.0);
}
