// Glyph coverage in the texture's first channel, premultiplied by the text colour.
uniform sampler2D Texture;
uniform vec4 color;

in vec2 uv;
out vec4 FragColor;

void main()
{
	FragColor = color * texture(Texture, uv).r;
}
