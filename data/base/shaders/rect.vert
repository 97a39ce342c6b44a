// A quad from the unit square, placed by the transformation matrix; texture coordinates for textured rects.
uniform mat4 transformationMatrix;
uniform vec2 tuv_offset;
uniform vec2 tuv_scale;

in vec4 vertex;
out vec2 uv;

void main()
{
	uv = tuv_offset + vertex.xy * tuv_scale;
	gl_Position = transformationMatrix * vertex;
}
