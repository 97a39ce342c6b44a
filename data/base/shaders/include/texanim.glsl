// A face with a texture animation carries the size of one frame in its texture coordinate's z and w: the
// frames follow one another along a row of the page, then go on at the start of the next row.
vec2 animatedTexCoord(vec4 tc, float frame)
{
	if (tc.z <= 0.0 || frame < 0.5)
		return tc.xy;
	float perRow = max(1.0, floor(1.0 / tc.z + 0.5));
	return tc.xy + vec2(mod(frame, perRow) * tc.z, floor(frame / perRow) * tc.w);
}
