// generateFractalValueNoise: layered value noise with rigged lattice regions, for map scripts.
#include "lib/vxmap/mapscript_internal.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace VxMap
{

namespace
{

// Builds a width by height grid of noise by adding layers, each interpolated from a lattice finer
// than the one before. The script arguments are checked and converted first, then each layer fills
// its lattice from the context's random generator or from script callbacks that cover a rectangle.
// The summed grid is then optionally stretched to a range and reordered before it becomes a script
// array. Script values held during this work sit in a list whose destructor releases them, so
// early returns do not leak them.
struct RiggedRegion
{
	uint32_t x1, y1, x2, y2;
	// Freed by the RegionList that holds the entry; the struct itself releases nothing.
	JSValue callback; // owned
};

// Releases one reference per entry on destruction. It must not be copied, as both copies would
// free the same values. It also serves as a plain holder for temporary values, with the
// coordinates left at 0.
struct RegionList
{
	JSContext *ctx;
	std::vector<RiggedRegion> regions;
	~RegionList()
	{
		for (auto &region : regions)
		{
			JS_FreeValue(ctx, region.callback);
		}
	}
};

// Reads element index of an array, converted to a 32-bit integer taken unsigned.
bool elementAsUint32(JSContext *ctx, JSValueConst value, uint32_t &out)
{
	// JS_ToInt32 drops fractions and wraps modulo 2^32, so -1 comes out as 4294967295. On failure
	// the output keeps its old value.
	int32_t v = 0;
	if (JS_ToInt32(ctx, &v, value) != 0)
	{
		return false;
	}
	out = static_cast<uint32_t>(v);
	return true;
}

} // namespace

JSValue runMap_generateFractalValueNoise(JSContext *ctx, JSValueConst this_val, int argc, JSValueConst *argv)
{
	static constexpr const char *functionName = "runMap_generateFractalValueNoise";
	MapScriptContext *context = mapScriptContext(ctx);
	if (context == nullptr)
	{
		return JS_ThrowInternalError(ctx, "Unable to acquire context information");
	}
	SCRIPT_ASSERT(ctx, context, functionName, argc >= 5 && argc <= 8, "Must have 5 to 8 parameters");
	JSValueConst jsVal_width = argv[0];
	JSValueConst jsVal_height = argv[1];
	JSValueConst jsVal_range = argv[2];
	JSValueConst jsVal_crispness = argv[3];
	JSValueConst jsVal_scale = argv[4];
	SCRIPT_ASSERT(ctx, context, functionName, JS_IsNumber(jsVal_width), "width must be number");
	SCRIPT_ASSERT(ctx, context, functionName, JS_IsNumber(jsVal_height), "height must be number");
	SCRIPT_ASSERT(ctx, context, functionName, JS_IsNumber(jsVal_range), "range must be number");
	SCRIPT_ASSERT(ctx, context, functionName, JS_IsNumber(jsVal_crispness), "crispness must be number");
	SCRIPT_ASSERT(ctx, context, functionName, JS_IsNumber(jsVal_scale), "scale must be number");
	uint32_t width = 0, height = 0, range = 0, crispness = 0, scale = 0;
	// The results can be ignored because the number checks above have already ruled out values
	// whose conversion could run script code or throw.
	elementAsUint32(ctx, jsVal_width, width);
	elementAsUint32(ctx, jsVal_height, height);
	elementAsUint32(ctx, jsVal_range, range);
	elementAsUint32(ctx, jsVal_crispness, crispness);
	elementAsUint32(ctx, jsVal_scale, scale);
	SCRIPT_ASSERT(ctx, context, functionName, width > 0, "width must be > 0");
	SCRIPT_ASSERT(ctx, context, functionName, height > 0, "height must be > 0");
	SCRIPT_ASSERT(ctx, context, functionName, range > 0, "range must be > 0");
	SCRIPT_ASSERT(ctx, context, functionName, scale > 0, "scale must be > 0");
	SCRIPT_ASSERT(ctx, context, functionName, crispness > 0, "crispness must be > 0");
	// These upper limits also reject negative sizes, which arrive as huge unsigned values, and
	// they keep width * height from overflowing.
	SCRIPT_ASSERT(ctx, context, functionName, width <= 256, "width must be <= 256");
	SCRIPT_ASSERT(ctx, context, functionName, height <= 256, "height must be <= 256");

	uint32_t normalizeToRange = 0;
	if (argc >= 6)
	{
		JSValueConst jsVal_normalizeToRange = argv[5];
		SCRIPT_ASSERT(ctx, context, functionName, JS_IsNumber(jsVal_normalizeToRange),
		              "normalizeToRange must be number");
		// Read as 64 bits so a negative number is still seen as negative and values up to
		// UINT32_MAX are accepted.
		int64_t normalizeToRange_int64 = 0;
		int result = JS_ToInt64(ctx, &normalizeToRange_int64, jsVal_normalizeToRange);
		SCRIPT_ASSERT(ctx, context, functionName, result == 0,
		              "JS_ToInt64 failed - normalizeToRange must be an integer >= 0");
		SCRIPT_ASSERT(ctx, context, functionName, normalizeToRange_int64 >= 0 && normalizeToRange_int64 <= UINT32_MAX,
		              "normalizeToRange must be positive or zero");
		normalizeToRange = static_cast<uint32_t>(normalizeToRange_int64);
	}

	// Declared outside the argument check because the callbacks must stay alive until the last
	// layer is done.
	RegionList regionList{ctx, {}};
	if (argc >= 7)
	{
		JSValueConst jsVal_riggedRegions = argv[6];
		SCRIPT_ASSERT(ctx, context, functionName, VX_QJS_IsArray(ctx, jsVal_riggedRegions),
		              "riggedRegions must be array");
		uint64_t regionsArrayLength = 0;
		const bool bGotRegionsArrayLength = QuickJS_GetArrayLength(ctx, jsVal_riggedRegions, regionsArrayLength);
		SCRIPT_ASSERT(ctx, context, functionName, bGotRegionsArrayLength,
		              "Unable to retrieve riggedRegions array length");
		SCRIPT_ASSERT(ctx, context, functionName, regionsArrayLength <= UINT16_MAX, "Too many riggedRegions (%llu)",
		              static_cast<unsigned long long>(regionsArrayLength));
		for (uint32_t k = 0; k < regionsArrayLength; ++k)
		{
			JSValue jsVal_riggedRegion = JS_GetPropertyUint32(ctx, jsVal_riggedRegions, k);
			if (JS_IsException(jsVal_riggedRegion))
			{
				return JS_EXCEPTION;
			}
			// Owned by a holder so every early return releases it.
			RegionList holder{ctx, {{0, 0, 0, 0, jsVal_riggedRegion}}};
			SCRIPT_ASSERT(ctx, context, functionName, VX_QJS_IsArray(ctx, jsVal_riggedRegion),
			              "riggedRegion %u must be array", k);
			uint64_t regionArrayLength = 0;
			const bool bGotRegionArrayLength = QuickJS_GetArrayLength(ctx, jsVal_riggedRegion, regionArrayLength);
			SCRIPT_ASSERT(ctx, context, functionName, bGotRegionArrayLength && regionArrayLength == 5,
			              "riggedRegion[%u] length must be 5; actual length %llu", k,
			              static_cast<unsigned long long>(regionArrayLength));
			// Takes over the five element references one at a time, so a failure at a later
			// element still frees the earlier ones.
			RegionList elements{ctx, {}};
			for (uint32_t e = 0; e < 5; ++e)
			{
				JSValue element = JS_GetPropertyUint32(ctx, jsVal_riggedRegion, e);
				if (JS_IsException(element))
				{
					return JS_EXCEPTION;
				}
				elements.regions.push_back({0, 0, 0, 0, element});
			}
			JSValueConst jsVal_x1 = elements.regions[0].callback;
			JSValueConst jsVal_y1 = elements.regions[1].callback;
			JSValueConst jsVal_x2 = elements.regions[2].callback;
			JSValueConst jsVal_y2 = elements.regions[3].callback;
			JSValueConst jsVal_callback = elements.regions[4].callback;
			SCRIPT_ASSERT(ctx, context, functionName, JS_IsNumber(jsVal_x1), "riggedRegion[%u][0] must be number", k);
			SCRIPT_ASSERT(ctx, context, functionName, JS_IsNumber(jsVal_y1), "riggedRegion[%u][1] must be number", k);
			SCRIPT_ASSERT(ctx, context, functionName, JS_IsNumber(jsVal_x2), "riggedRegion[%u][2] must be number", k);
			SCRIPT_ASSERT(ctx, context, functionName, JS_IsNumber(jsVal_y2), "riggedRegion[%u][3] must be number", k);
			SCRIPT_ASSERT(ctx, context, functionName, JS_IsFunction(ctx, jsVal_callback),
			              "riggedRegion[%u][4] must be function", k);
			// The extra reference is needed because the temporary element list drops its own at
			// the end of this pass.
			RiggedRegion region{0, 0, 0, 0, JS_DupValue(ctx, jsVal_callback)};
			elementAsUint32(ctx, jsVal_x1, region.x1);
			elementAsUint32(ctx, jsVal_y1, region.y1);
			elementAsUint32(ctx, jsVal_x2, region.x2);
			elementAsUint32(ctx, jsVal_y2, region.y2);
			// Both corners are inclusive, and coordinates are compared unsigned: an x2 of -1
			// becomes 4294967295 and leaves the region open on that side, while an x1 of -1
			// matches no point.
			regionList.regions.push_back(region);
		}
	}

	bool rowMajorOrder = false;
	if (argc >= 8)
	{
		JSValueConst jsVal_rowMajorOrder = argv[7];
		SCRIPT_ASSERT(ctx, context, functionName, JS_IsBool(jsVal_rowMajorOrder), "rowMajorOrder must be bool");
		int result = JS_ToBool(ctx, jsVal_rowMajorOrder);
		SCRIPT_ASSERT(ctx, context, functionName, result >= 0, "JS_ToBool failed - rowMajorOrder must be a valid bool");
		rowMajorOrder = result > 0;
	}
	const uint32_t size = width * height;
	// The side limits alone are not enough: 256 by 256 is 65536 and fails here, while 256 by 255
	// is 65280 and passes.
	SCRIPT_ASSERT(ctx, context, functionName, size <= UINT16_MAX, "Requested data too large to fit into Array");

	std::vector<uint32_t> result(size, 0);
	// Sized for the finest spacing of 1, which needs one more point than cells in each direction,
	// so coarser layers fit in the same buffer.
	std::vector<uint32_t> lattice(static_cast<size_t>(width + 1) * (height + 1), 0);
	// Cells at the far edge look up corners one step further on, so an index past the buffer reads
	// as 0.
	auto latticeAt = [&](size_t index) -> uint32_t { return index < lattice.size() ? lattice[index] : 0; };

	uint32_t R = range;
	uint32_t S = scale;
	int32_t layer = -1;
	while (true)
	{
		const uint32_t P = R * crispness;
		// Below 10 the layer range would be 0, and the modulo further down would divide by zero.
		if (P < 10)
		{
			break;
		}
		// A scale of 1 would give cells of size 0; it works like 2.
		const uint32_t N = std::max<uint32_t>(1, S / 2);
		// Crispness works in tenths. Range 100, crispness 7 and scale 16 give layer ranges 70, 49,
		// 34 and 23 at spacings 8, 4, 2 and 1.
		const uint32_t layerRange = P / 10;
		R = layerRange;
		++layer;
		const uint32_t Cx = width / N;
		const uint32_t Cy = height / N;

		// Both ends are included, so a callback can be given a point just outside the grid: width
		// 8 with spacing 4 visits x = 0, 4 and 8.
		for (uint32_t i = 0; i <= Cx; ++i)
		{
			for (uint32_t j = 0; j <= Cy; ++j)
			{
				const uint32_t x = i * N, y = j * N;
				bool rigged = false;
				uint32_t value = 0;
				// The search does not stop at the first match. Where regions overlap, each
				// callback runs and the last one in the list sets the value.
				for (const auto &region : regionList.regions)
				{
					if (x < region.x1 || x > region.x2 || y < region.y1 || y > region.y2)
					{
						continue;
					}
					JSValue args[4] = {JS_NewUint32(ctx, x), JS_NewUint32(ctx, y), JS_NewInt32(ctx, layer),
					                   JS_NewUint32(ctx, layerRange)};
					JSValue jsVal_ret = JS_Call(ctx, region.callback, this_val, 4, args);
					if (!JS_IsNumber(jsVal_ret))
					{
						JS_FreeValue(ctx, jsVal_ret);
						jsVal_ret = JS_UNDEFINED;
					}
					SCRIPT_ASSERT(ctx, context, functionName, JS_IsNumber(jsVal_ret),
					              "riggedRegion callback must return number");
					uint32_t ret = 0;
					elementAsUint32(ctx, jsVal_ret, ret);
					SCRIPT_ASSERT(ctx, context, functionName, ret < layerRange,
					              "riggedRegion callback must return non-negative number within range");
					value = ret;
					rigged = true;
				}
				if (!rigged)
				{
					// Rigged points draw no random number, so the regions and the loop order both
					// affect which number later points receive.
					value = context->rng() % layerRange;
				}
				lattice[static_cast<size_t>(i) * (Cy + 1) + j] = value;
			}
		}

		const uint32_t N1 = N - 1;
		const uint32_t divisor = N * N;
		// A lattice column lying exactly on the far edge only supplies corners: width 8 with
		// spacing 4 has cells at 0 and 4, none at 8.
		for (uint32_t i = 0; i <= Cx && i * N < width; ++i)
		{
			for (uint32_t j = 0; j <= Cy && j * N < height; ++j)
			{
				const uint32_t a = latticeAt(static_cast<size_t>(i) * (Cy + 1) + j);
				const uint32_t b = latticeAt(static_cast<size_t>(i + 1) * (Cy + 1) + j);
				const uint32_t c = latticeAt(static_cast<size_t>(i) * (Cy + 1) + j + 1);
				const uint32_t d = latticeAt(static_cast<size_t>(i + 1) * (Cy + 1) + j + 1);
				// Cuts the last cell to the grid: width 10 with spacing 4 leaves 2 columns for the
				// cell starting at 8.
				const uint32_t nx = std::min(N, width - i * N);
				const uint32_t ny = std::min(N, height - j * N);
				for (uint32_t u = 0; u < nx; ++u)
				{
					for (uint32_t v = 0; v < ny; ++v)
					{
						// The differences may wrap below zero, but the wraps cancel in the sum.
						// With N = 4, a = c = 10, b = d = 2, u = 3 and v = 0 the numerator is 90 -
						// 72 = 18, and 18 / 16 adds 1.
						const uint32_t numerator =
						    N1 * N1 * a + u * N1 * (b - a) + v * N1 * (c - a) + u * v * (a + d - b - c);
						result[static_cast<size_t>(i * N + u) * height + (j * N + v)] += numerator / divisor;
					}
				}
			}
		}

		// The spacing has just been 1, so there is no finer layer to add.
		if (S < 4)
		{
			break;
		}
		S = N;
		// Here the layer range was 1, so the layer could only hold zeros.
		if (P < 20)
		{
			break;
		}
	}

	if (normalizeToRange != 0)
	{
		auto [lo, hi] = std::minmax_element(result.begin(), result.end());
		// Copied out because the loop overwrites the elements that the iterators point to.
		const uint32_t low = *lo, high = *hi;
		for (auto &r : result)
		{
			// All values equal: nothing to stretch, so every value is the bottom of the range.
			r = (high == low) ? 0 : ((r - low) * normalizeToRange) / (high - low);
		}
	}
	if (rowMajorOrder)
	{
		std::vector<uint32_t> reordered(size);
		for (uint32_t x = 0; x < width; ++x)
		{
			for (uint32_t y = 0; y < height; ++y)
			{
				// The grid is stored column by column until here. With width 3 and height 2, the
				// point x = 2, y = 0 moves from index 4 to index 2.
				reordered[static_cast<size_t>(y) * width + x] = result[static_cast<size_t>(x) * height + y];
			}
		}
		result.swap(reordered);
	}

	JSValue array = JS_NewArray(ctx);
	if (JS_IsException(array))
	{
		return array;
	}
	for (uint32_t k = 0; k < size; ++k)
	{
		if (JS_SetPropertyUint32(ctx, array, k, JS_NewUint32(ctx, result[k])) < 0)
		{
			// The array is still owned here; on success its reference passes to the caller.
			JS_FreeValue(ctx, array);
			return JS_EXCEPTION;
		}
	}
	return array;
}

} // namespace VxMap
