// Fonts of the interface text: the render scale text is rasterised at, the seven base faces and the CJK
// fallback faces (FreeType faces with their HarfBuzz fonts), and the cache of glyph outlines that are turned
// into LCD coverage bitmaps at sub-pixel pen positions.
#pragma once

#include <functional>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include <hb.h>

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

enum iV_fonts : uint32_t
{
	font_regular = 0,
	font_large = 1,
	font_medium = 2,
	font_small = 3,
	font_small_bold = 4,
	font_video = 5,
	font_regular_bold = 6,
	font_medium_bold = 7,
	font_count = 8,
};

// One font face: a FreeType memory face over shared file bytes, and the HarfBuzz font shaping with it.
struct FTFace
{
	// Throws std::runtime_error with the reason when the file cannot be read or loaded.
	FTFace(const std::string &path, FT_F26Dot6 charSize, unsigned horizDPI, unsigned vertDPI,
	       std::optional<int> weight = std::nullopt);
	FTFace(const FTFace &) = delete;
	FTFace &operator=(const FTFace &) = delete;
	~FTFace();

	hb_font_t *hbFont = nullptr;
	std::shared_ptr<std::vector<uint8_t>> data;
	FT_Face face = nullptr;
};

struct GlyphMetrics
{
	uint32_t width = 0; // pixels (LCD bitmap width / 3)
	uint32_t height = 0;
	int32_t bearingX = 0;
	int32_t bearingY = 0;
};

struct RenderedGlyph
{
	std::unique_ptr<unsigned char[]> buffer; // rows x pitch bytes, three coverage bytes a pixel
	int32_t pitch = 0;
	int32_t width = 0;
	int32_t rows = 0;
	int32_t bearingX = 0;
	int32_t bearingY = 0;
};

// Least-recently-used cache of glyph outlines by face and glyph index.
class FTCache
{
public:
	static constexpr size_t CAPACITY = 256;
	static constexpr size_t ELASTICITY = 16;

	struct VXOwnedFTGlyph
	{
		explicit VXOwnedFTGlyph(FT_Glyph glyph = nullptr) : glyph(glyph) {}
		VXOwnedFTGlyph(VXOwnedFTGlyph &&other) noexcept : glyph(other.glyph) { other.glyph = nullptr; }
		VXOwnedFTGlyph &operator=(VXOwnedFTGlyph &&other) noexcept;
		VXOwnedFTGlyph(const VXOwnedFTGlyph &) = delete;
		VXOwnedFTGlyph &operator=(const VXOwnedFTGlyph &) = delete;
		~VXOwnedFTGlyph();
		FT_Glyph glyph;
	};

	// The cached outline (valid until evicted), loading it on a miss; null when the glyph cannot be loaded.
	FT_Glyph findOrLoad(FTFace &face, uint32_t glyphIndex);
	static VXOwnedFTGlyph getGlyph(FTFace &face, uint32_t glyphIndex);
	// The sub-pixel offset is in 26.6 units, each in -63..63.
	GlyphMetrics getGlyphMetrics(FTFace &face, uint32_t glyphIndex, int32_t subpixelX, int32_t subpixelY);
	RenderedGlyph get(FTFace &face, uint32_t glyphIndex, int32_t subpixelX, int32_t subpixelY);
	size_t size() const { return entries.size(); }
	bool contains(const FTFace &face, uint32_t glyphIndex) const;
	void clear();

private:
	struct FTGlyphCacheKey
	{
		const FTFace *face;
		uint32_t glyphIndex;
		bool operator==(const FTGlyphCacheKey &other) const
		{
			return face == other.face && glyphIndex == other.glyphIndex;
		}
	};
	struct FTGlyphCacheKeyHash
	{
		size_t operator()(const FTGlyphCacheKey &key) const;
	};
	using Entry = std::pair<FTGlyphCacheKey, VXOwnedFTGlyph>;
	std::list<Entry> entries; // most recent first
	std::unordered_map<FTGlyphCacheKey, std::list<Entry>::iterator, FTGlyphCacheKeyHash> index;
};

// What start-up lists when a base face cannot be loaded: where files were looked for and the folders that could
// not be mounted (the search paths belong to the data layer).
struct TextFontDiagnostics
{
	std::function<void()> outputSearchPaths;
	std::function<void()> outputSearchPathMountErrors;
};
void iV_SetTextFontDiagnostics(const TextFontDiagnostics &diagnostics);

// Sets the render scale from the display scale percentages (100 = 1.0) and loads the base faces. Without the base
// faces no text can be drawn at all: the search paths and the failure are logged, and the process stops.
bool iV_TextInit(unsigned horizScalePercentage, unsigned vertScalePercentage);
void iV_TextUpdateScaleFactor(unsigned horizScalePercentage, unsigned vertScalePercentage);
void iV_TextShutdown();
bool iV_TextInitialised();

float iV_GetHorizScaleFactor();
float iV_GetVertScaleFactor();
unsigned iV_GetHorizDPI();
unsigned iV_GetVertDPI();
hb_unicode_funcs_t *iV_UnicodeFuncs();

// The face for a font style and script: CJK scripts use the CJK faces once they load. Null before iV_TextInit.
FTFace *getFTFace(iV_fonts font, hb_script_t script);
// Null before iV_TextInit.
FTCache *iV_GlyphCache();
// A font metric scaled to screen pixels, whole pixels rounded away from zero (a line is never cut short).
int roundAwayFromZero(float value);
int iV_FontLineHeight(iV_fonts font);
int iV_FontAboveBaseline(iV_fonts font);
std::optional<iV_fonts> iV_NextSmallerFont(iV_fonts font);
std::optional<iV_fonts> iV_FontWithWeight(iV_fonts font, bool bold);
std::optional<std::string> getFreeTypeErrorString(FT_Error error);
