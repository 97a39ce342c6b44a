// A texture tinted by a colour.
#define VX_MIP_LOAD_BIAS 0.

uniform sampler2D Texture;
uniform vec4 color;

in vec2 uv;
out vec4 FragColor;

void main()
{
	FragColor = texture(Texture, uv, float(VX_MIP_LOAD_BIAS)) * color;
}
