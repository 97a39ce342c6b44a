// Render scale, FreeType library, base and CJK face tables, font file cache and the glyph outline cache.
#include "lib/ivis_opengl/textfonts.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/launchinfo.h"
#include "lib/ivis_opengl/textdraw.h"

#include FT_LCD_FILTER_H
#include FT_MULTIPLE_MASTERS_H
#include <hb-ft.h>
#include <physfs.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace
{

// Opens the fonts through FreeType and HarfBuzz and hands out faces and glyph bitmaps. iV_TextInit
// sets the render scale and loads the base faces; getFTFace maps a style to a face and loads the
// CJK table the first time a CJK script is asked for. FTCache keeps glyph outlines per face and
// rasterises a copy for each request. Outlines and faces depend on one FreeType library object, so
// they have to go before it. Faces are sized for one DPI, so a new scale means a shutdown and a
// fresh init.
constexpr char CJK_FONT_PATH[] = "fonts/NotoSansCJK-VF.otf.ttc";
// The HarfBuzz fonts and the glyph cache load with the same flags, so the advances used in shaping
// fit the glyphs drawn.
constexpr FT_Int32 GLYPH_LOAD_FLAGS = FT_LOAD_NO_HINTING | FT_LOAD_TARGET_LCD;
constexpr size_t FACE_SLOTS = 7;

// charSize is in 1/64 point, so 768 is 12 pt and 1344 is 21 pt. cjkWeight is used only for the CJK
// table, where all slots share one file and differ in weight and size.
struct FaceSlot
{
	const char *baseFile;
	FT_F26Dot6 charSize;
	int cjkWeight;
};
constexpr std::array<FaceSlot, FACE_SLOTS> faceSlots{{
    {"fonts/DejaVuSans.ttf", 768, 400},
    {"fonts/DejaVuSans-Bold.ttf", 768, 700},
    {"fonts/DejaVuSans-Bold.ttf", 1344, 400},
    {"fonts/DejaVuSans.ttf", 1024, 400},
    {"fonts/DejaVuSans-Bold.ttf", 1024, 700},
    {"fonts/DejaVuSans.ttf", 576, 400},
    {"fonts/DejaVuSans-Bold.ttf", 576, 700},
}};

// Rows of styles are indexed by the iV_fonts value, so their order must follow the enumeration;
// slot is an index into faceSlots.
struct StyleInfo
{
	size_t slot;
	std::optional<iV_fonts> smaller, bold, regular;
};
const StyleInfo styles[] = {
    {0, font_small, font_regular_bold, font_regular},      // font_regular
    {2, font_medium_bold, font_large, std::nullopt},       // font_large
    {3, font_regular, font_medium_bold, font_medium},      // font_medium
    {5, std::nullopt, font_small_bold, font_small},        // font_small
    {6, std::nullopt, font_small_bold, font_small},        // font_small_bold
    {0, font_small, font_regular_bold, font_video},        // font_video
    {1, font_small_bold, font_regular_bold, font_regular}, // font_regular_bold
    {4, font_regular_bold, font_medium_bold, font_medium}, // font_medium_bold
    {0, std::nullopt, std::nullopt, std::nullopt},         // font_count
};

// Anything outside 1 to 7 falls back to slot 0, which row 0 uses as well, so the result is always
// a valid index into a face table.
size_t slotOf(iV_fonts font)
{
	return font >= 1 && font <= 7 ? styles[font].slot : 0;
}

using FaceTable = std::array<std::unique_ptr<FTFace>, FACE_SLOTS>;

float horizScale = 1.f, vertScale = 1.f;
unsigned horizDPI = 72, vertDPI = 72;
bool textInitialised = false;
hb_unicode_funcs_t *unicodeFuncs = nullptr;
std::unique_ptr<FTCache> glyphCache;
std::unique_ptr<FaceTable> baseFaces;
std::unique_ptr<FaceTable> cjkFaces;
// Set when the CJK fonts fail to load and never cleared, so one failure means base faces for the
// rest of the process.
bool cjkFailed = false;
// Slots using one file share its bytes. Each FTFace keeps its own reference, because FreeType
// reads from this memory as long as the face is open.
std::unordered_map<std::string, std::shared_ptr<std::vector<uint8_t>>> fontData;

// FreeType's published error list, for builds without error texts.
struct FreeTypeError
{
	int code;
	const char *text;
};
#undef FTERRORS_H_
// With these macros defined and its guard undefined, the FreeType header expands into the rows of
// freeTypeErrors.
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST const FreeTypeError freeTypeErrors[] = {
#define FT_ERROR_END_LIST                                                                                              \
	}                                                                                                                  \
	;
#include FT_ERRORS_H

struct FTlib
{
	FTlib()
	{
		FT_Init_FreeType(&lib);
		const FT_Error error = FT_Library_SetLcdFilter(lib, FT_LCD_FILTER_DEFAULT);
		if (error != 0)
			debug(LOG_VX, "Could not enable FT_LCD_FILTER_DEFAULT: %s",
			      getFreeTypeErrorString(error).value_or("unknown").c_str());
		else
			debug(LOG_VX, "Enabled FT_LCD_FILTER_DEFAULT");
	}
	~FTlib()
	{
		// At process exit the faces (made after the tables) would otherwise outlive the library that made them.
		glyphCache.reset();
		cjkFaces.reset();
		baseFaces.reset();
		FT_Done_FreeType(lib);
	}
	FT_Library lib = nullptr;
};

FT_Library ftLibrary()
{
	static FTlib instance;
	return instance.lib;
}

void computeScale(unsigned percentage, float &scale, unsigned &dpi)
{
	// Percentages between 100 and 200 are doubled: 125 becomes 250, which gives a scale of 2.5 and
	// 180 DPI, while 200 stays at 2.0 and 144 DPI.
	if (percentage >= 101 && percentage <= 199)
		percentage *= 2;
	scale = static_cast<float>(percentage) / 100.f;
	dpi = static_cast<unsigned>(scale * 72.f);
}

std::shared_ptr<std::vector<uint8_t>> loadFontData(const std::string &path)
{
	auto found = fontData.find(path);
	if (found != fontData.end())
		return found->second;
	debug(LOG_VX, "Loading font data: %s", path.c_str());
	auto bytes = std::make_shared<std::vector<uint8_t>>();
	if (!loadFileToBufferVectorT(path.c_str(), *bytes, true, false))
	{
		debug(LOG_VX, "Failed to load font file: %s", path.c_str());
		return nullptr;
	}
	fontData.emplace(path, bytes);
	return bytes;
}

std::string format(const char *pattern, const std::string &a, const std::string &b = std::string())
{
	char text[1024];
	snprintf(text, sizeof(text), pattern, a.c_str(), b.c_str());
	return text;
}

// Failures in here are only logged and leave the face usable at the weight it has.
void setWeight(FT_Face face, int weight, const std::string &path)
{
	FT_MM_Var *mm = nullptr;
	FT_Error error = FT_Get_MM_Var(face, &mm);
	if (error != 0)
	{
		debug(LOG_VX, "Font claims to have multiple masters, but FT_Get_MM_Var failed (%d): %s", error, path.c_str());
		return;
	}
	const FT_ULong weightTag = FT_MAKE_TAG('w', 'g', 'h', 't');
	FT_UInt axis = mm->num_axis;
	for (FT_UInt a = 0; a < mm->num_axis; ++a)
	{
		if (mm->axis[a].tag == weightTag)
		{
			axis = a;
			break;
		}
	}
	if (axis == mm->num_axis)
	{
		debug(LOG_VX, "Font has multiple masters, but unable to find 'weight' axis: %s", path.c_str());
	}
	else
	{
		std::vector<FT_Fixed> coords(mm->num_axis);
		// The axes are set together in one call, so the current values are read first and only the
		// weight is changed.
		error = FT_Get_Var_Design_Coordinates(face, mm->num_axis, coords.data());
		if (error != 0)
		{
			debug(LOG_VX, "FT_Get_Var_Design_Coordinates failed (%d): %s", error, path.c_str());
		}
		else
		{
			// Design coordinates are 16.16 fixed point: 700 becomes 700 * 65536 = 45875200.
			coords[axis] = static_cast<FT_Fixed>(weight) << 16;
			error = FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data());
			if (error != 0)
				debug(LOG_VX, "Failed to set the font weight axis (%d): %s", error, path.c_str());
		}
	}
	// FreeType allocated mm, so every path after a successful FT_Get_MM_Var has to reach this
	// line; an early return above would leak it.
	FT_Done_MM_Var(ftLibrary(), mm);
}

std::unique_ptr<FaceTable> loadFaces(bool cjk, unsigned hDPI, unsigned vDPI)
{
	// An FTFace that fails throws, and the slots built so far are freed with the table, so callers
	// get a full table or an exception.
	auto table = std::make_unique<FaceTable>();
	for (size_t slot = 0; slot < FACE_SLOTS; ++slot)
	{
		const FaceSlot &s = faceSlots[slot];
		(*table)[slot] = std::make_unique<FTFace>(cjk ? CJK_FONT_PATH : s.baseFile, s.charSize, hDPI, vDPI,
		                                          cjk ? std::optional<int>(s.cjkWeight) : std::nullopt);
	}
	return table;
}

TextFontDiagnostics diagnostics;

void logBaseFontFailure(const std::exception &e)
{
	// Where the files were looked for, so that a broken installation can be told from a broken file.
	if (diagnostics.outputSearchPaths)
		diagnostics.outputSearchPaths();
	if (debugPartEnabled[LOG_INFO])
	{
		debug(LOG_INFO, "Virtual filesystem:");
		VX_PHYSFS_enumerateFiles("",
		                         [](const char *name)
		                         {
			                         debug(LOG_INFO, " - %s", name);
			                         return true;
		                         });
		char path[4096] = {};
		if (getExecutablePath(path, sizeof(path)) > 0)
			debug(LOG_INFO, "Path to executable: %s", path);
	}
	if (diagnostics.outputSearchPathMountErrors)
		diagnostics.outputSearchPathMountErrors();
	debug(LOG_FATAL, "Failed to load base font:\n%s\n", e.what());
}

// Loads without checking; getFTFace calls it only while there is no table and no earlier failure.
// The DPI is worked out as in computeScale, so CJK and base faces match in size.
bool initializeCJKFontsIfNeeded()
{
	try
	{
		cjkFaces = loadFaces(true, static_cast<unsigned>(horizScale * 72.f), static_cast<unsigned>(vertScale * 72.f));
		return true;
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Failed to load font:\n%s", e.what());
		cjkFaces.reset();
		cjkFailed = true;
		return false;
	}
}

bool isCJKScript(hb_script_t script)
{
	return script == HB_SCRIPT_HAN || script == HB_SCRIPT_HIRAGANA || script == HB_SCRIPT_KATAKANA ||
	       script == HB_SCRIPT_BOPOMOFO || script == HB_SCRIPT_HANGUL;
}

} // namespace

int roundAwayFromZero(float value)
{
	return static_cast<int>(value < 0.f ? std::floor(value) : std::ceil(value));
}

FTFace::FTFace(const std::string &path, FT_F26Dot6 charSize, unsigned horizontalDPI, unsigned verticalDPI,
               std::optional<int> weight)
{
	data = loadFontData(path);
	if (!data)
		throw std::runtime_error(format("Failed to load font file: %s", path));
	if (data->size() > static_cast<size_t>(std::numeric_limits<FT_Long>::max()))
	{
		char text[512];
		snprintf(text, sizeof(text), "Font file size (%zu) is too big: %s", data->size(), path.c_str());
		throw std::runtime_error(text);
	}
	// FreeType does not copy the bytes, so data has to outlive face.
	FT_Error error = FT_New_Memory_Face(ftLibrary(), data->data(), static_cast<FT_Long>(data->size()), 0, &face);
	if (error == FT_Err_Unknown_File_Format)
		throw std::runtime_error(format("Unknown font file format for %s", path));
	if (error != 0)
	{
		face = nullptr;
		const auto reason = getFreeTypeErrorString(error);
		if (reason)
			throw std::runtime_error(format("Failed to load font file %s, with error: %s", path, *reason));
		throw std::runtime_error(format("Failed to load font file %s, with error: ", path) + std::to_string(error));
	}
	if (FT_Set_Char_Size(face, 0, charSize, horizontalDPI, verticalDPI) != 0)
	{
		// The destructor does not run when a constructor throws, so the face is closed by hand.
		FT_Done_Face(face);
		face = nullptr;
		throw std::runtime_error("Could not set character size");
	}
	// Size and weight come before hb_ft_font_create, which takes the face's state as it is at that
	// moment.
	if (weight && FT_HAS_MULTIPLE_MASTERS(face))
		setWeight(face, *weight, path);
	hbFont = hb_ft_font_create(face, nullptr);
	hb_ft_font_set_load_flags(hbFont, GLYPH_LOAD_FLAGS);
}

FTFace::~FTFace()
{
	// The HarfBuzz font refers to the face and the face to the bytes, so they are released in this
	// order.
	if (hbFont)
		hb_font_destroy(hbFont);
	if (face)
		FT_Done_Face(face);
	data.reset();
}

FTCache::VXOwnedFTGlyph &FTCache::VXOwnedFTGlyph::operator=(VXOwnedFTGlyph &&other) noexcept
{
	if (this != &other)
	{
		if (glyph)
			FT_Done_Glyph(glyph);
		glyph = other.glyph;
		other.glyph = nullptr;
	}
	return *this;
}

FTCache::VXOwnedFTGlyph::~VXOwnedFTGlyph()
{
	if (glyph)
		FT_Done_Glyph(glyph);
}

// The key holds the face's address, so the cache must be emptied before faces are destroyed, or a
// new face at the same address would find the old one's glyphs.
size_t FTCache::FTGlyphCacheKeyHash::operator()(const FTGlyphCacheKey &key) const
{
	return std::hash<const FTFace *>()(key.face) ^ (std::hash<uint32_t>()(key.glyphIndex) << 1);
}

bool FTCache::contains(const FTFace &face, uint32_t glyphIndex) const
{
	return index.count(FTGlyphCacheKey{&face, glyphIndex}) != 0;
}

void FTCache::clear()
{
	index.clear();
	entries.clear();
}

FTCache::VXOwnedFTGlyph FTCache::getGlyph(FTFace &face, uint32_t glyphIndex)
{
	FT_Error error = FT_Load_Glyph(face.face, glyphIndex, GLYPH_LOAD_FLAGS);
	if (error != FT_Err_Ok)
	{
		ASSERT(error == FT_Err_Ok, "Unable to load glyph %u", glyphIndex);
		return VXOwnedFTGlyph();
	}
	FT_Glyph glyph = nullptr;
	// Makes a separate copy, since the face's slot is overwritten by the next FT_Load_Glyph.
	error = FT_Get_Glyph(face.face->glyph, &glyph);
	if (error != FT_Err_Ok)
	{
		ASSERT(error == FT_Err_Ok, "Unable to get glyph %u from slot", glyphIndex);
		return VXOwnedFTGlyph();
	}
	return VXOwnedFTGlyph(glyph);
}

// The cache keeps ownership: the caller must not free the glyph, and the pointer holds only until
// the entry is evicted or cleared. A failed load returns null and adds nothing.
FT_Glyph FTCache::findOrLoad(FTFace &face, uint32_t glyphIndex)
{
	const FTGlyphCacheKey key{&face, glyphIndex};
	auto found = index.find(key);
	if (found != index.end() && found->second->second.glyph != nullptr)
	{
		// Splicing moves the node to the front without invalidating iterators, so the index stays
		// right and the back is the entry unused for longest.
		entries.splice(entries.begin(), entries, found->second);
		return found->second->second.glyph;
	}
	VXOwnedFTGlyph loaded = getGlyph(face, glyphIndex);
	if (!loaded.glyph)
		return nullptr;
	if (found != index.end())
	{
		found->second->second = std::move(loaded);
		entries.splice(entries.begin(), entries, found->second);
	}
	else
	{
		entries.emplace_front(key, std::move(loaded));
		index.emplace(key, entries.begin());
	}
	// Trimming waits for the elastic margin and then cuts back to CAPACITY in one go. With 100 and
	// 10, say, the 110th entry would evict the ten least recently used.
	if (entries.size() >= CAPACITY + ELASTICITY)
	{
		while (entries.size() > CAPACITY)
		{
			index.erase(entries.back().first);
			entries.pop_back();
		}
	}
	return entries.front().second.glyph;
}

namespace
{
// Renders a copy of the outline in LCD mode at the sub-pixel origin; null (after the report) on failure.
FT_BitmapGlyph renderCopy(FTCache &cache, FTFace &face, uint32_t glyphIndex, int32_t subpixelX, int32_t subpixelY)
{
	FT_Glyph glyph = cache.findOrLoad(face, glyphIndex);
	if (glyph == nullptr)
	{
		ASSERT(glyph != nullptr, "Failed to get glyph: %u", glyphIndex);
		return nullptr;
	}
	FT_Vector origin{subpixelX, subpixelY};
	// The last argument 0 keeps the cached outline alive; glyph then points to a new bitmap glyph,
	// which the caller must release.
	const FT_Error error = FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_LCD, &origin, 0);
	if (error != FT_Err_Ok)
	{
		ASSERT(error == FT_Err_Ok, "Failed to render glyph: %u", glyphIndex);
		return nullptr;
	}
	return reinterpret_cast<FT_BitmapGlyph>(glyph);
}
} // namespace

GlyphMetrics FTCache::getGlyphMetrics(FTFace &face, uint32_t glyphIndex, int32_t subpixelX, int32_t subpixelY)
{
	FT_BitmapGlyph bitmap = renderCopy(*this, face, glyphIndex, subpixelX, subpixelY);
	if (!bitmap)
		return {};
	// LCD mode yields three samples per pixel across, so 27 samples are 9 pixels.
	GlyphMetrics metrics{bitmap->bitmap.width / 3, bitmap->bitmap.rows, bitmap->left, bitmap->top};
	FT_Done_Glyph(reinterpret_cast<FT_Glyph>(bitmap));
	return metrics;
}

RenderedGlyph FTCache::get(FTFace &face, uint32_t glyphIndex, int32_t subpixelX, int32_t subpixelY)
{
	FT_BitmapGlyph bitmap = renderCopy(*this, face, glyphIndex, subpixelX, subpixelY);
	if (!bitmap)
		return {};
	const FT_Bitmap &ftBitmap = bitmap->bitmap;
	RenderedGlyph glyph;
	glyph.pitch = ftBitmap.pitch;
	glyph.width = static_cast<int32_t>(ftBitmap.width / 3);
	glyph.rows = static_cast<int32_t>(ftBitmap.rows);
	glyph.bearingX = bitmap->left;
	glyph.bearingY = bitmap->top;
	// The pitch is the byte distance between rows and may include padding: 12 rows at pitch 28 are
	// 336 bytes, even if a row uses only 27.
	const size_t bytes = static_cast<size_t>(ftBitmap.rows) * static_cast<size_t>(std::abs(ftBitmap.pitch));
	if (ftBitmap.buffer != nullptr)
	{
		glyph.buffer = std::make_unique<unsigned char[]>(bytes);
		memcpy(glyph.buffer.get(), ftBitmap.buffer, bytes);
	}
	else
	{
		// A glyph without ink, such as a space, has no buffer; its metrics are still returned.
		ASSERT(ftBitmap.pitch == 0 || ftBitmap.rows == 0, "Glyph buffer missing (%d and %d)", ftBitmap.pitch,
		       ftBitmap.rows);
	}
	FT_Done_Glyph(reinterpret_cast<FT_Glyph>(bitmap));
	return glyph;
}

std::optional<std::string> getFreeTypeErrorString(FT_Error error)
{
	if (const char *text = FT_Error_String(error))
		return std::string(text);
	for (const FreeTypeError &known : freeTypeErrors)
		if (known.code == error)
			return std::string(known.text);
	return std::nullopt;
}

bool iV_TextInit(unsigned horizScalePercentage, unsigned vertScalePercentage)
{
	computeScale(horizScalePercentage, horizScale, horizDPI);
	computeScale(vertScalePercentage, vertScale, vertDPI);
	debug(LOG_VX, "Text-Rendering Scaling Factor: %f x %f; Internal Font DPI: %u x %u", horizScale, vertScale, horizDPI,
	      vertDPI);
	if (!glyphCache)
		glyphCache = std::make_unique<FTCache>();
	try
	{
		baseFaces = loadFaces(false, horizDPI, vertDPI);
	}
	catch (const std::exception &e)
	{
		logBaseFontFailure(e);
		// Without base faces no text can be drawn, so the process ends here; a missing CJK file is
		// only reported.
		abort();
	}
	if (!PHYSFS_exists(CJK_FONT_PATH))
		debug(LOG_FATAL, "Missing data file: %s", CJK_FONT_PATH);
	unicodeFuncs = hb_unicode_funcs_get_default();
	(void)hb_language_get_default();
	textInitialised = true;
	return true;
}

void iV_SetTextFontDiagnostics(const TextFontDiagnostics &newDiagnostics)
{
	diagnostics = newDiagnostics;
}

void iV_TextUpdateScaleFactor(unsigned horizScalePercentage, unsigned vertScalePercentage)
{
	if (!textInitialised)
		return;
	// Faces and cached glyphs are made for one DPI, so all of them are rebuilt. VxText objects
	// notice the new factors in refresh.
	iV_TextShutdown();
	iV_TextInit(horizScalePercentage, vertScalePercentage);
}

void iV_TextShutdown()
{
	// Cached glyphs go before the faces they are keyed by, and the font bytes after the faces that
	// read them.
	if (glyphCache)
		glyphCache->clear();
	glyphCache.reset();
	baseFaces.reset();
	cjkFaces.reset();
	iV_TextDrawShutdown();
	fontData.clear();
	textInitialised = false;
}

bool iV_TextInitialised()
{
	return textInitialised;
}

float iV_GetHorizScaleFactor()
{
	return horizScale;
}

float iV_GetVertScaleFactor()
{
	return vertScale;
}

unsigned iV_GetHorizDPI()
{
	return horizDPI;
}

unsigned iV_GetVertDPI()
{
	return vertDPI;
}

hb_unicode_funcs_t *iV_UnicodeFuncs()
{
	return unicodeFuncs;
}

FTCache *iV_GlyphCache()
{
	return glyphCache.get();
}

FTFace *getFTFace(iV_fonts font, hb_script_t script)
{
	if (!baseFaces)
		return nullptr;
	FaceTable *table = baseFaces.get();
	// If loading the CJK table fails, now or earlier, the base face is returned instead.
	if (isCJKScript(script) && (cjkFaces || (!cjkFailed && initializeCJKFontsIfNeeded())))
		table = cjkFaces.get();
	return (*table)[slotOf(font)].get();
}

int iV_FontLineHeight(iV_fonts font)
{
	ASSERT_OR_RETURN(0, baseFaces != nullptr, "Text is not initialised");
	const FT_Size_Metrics &m = (*baseFaces)[slotOf(font)]->face->size->metrics;
	return roundAwayFromZero(static_cast<float>((m.ascender - m.descender) >> 6) / vertScale);
}

int iV_FontAboveBaseline(iV_fonts font)
{
	ASSERT_OR_RETURN(0, baseFaces != nullptr, "Text is not initialised");
	const FT_Size_Metrics &m = (*baseFaces)[slotOf(font)]->face->size->metrics;
	// The result is below zero for usual fonts: an ascender of 704 at scale 2 gives -5.5, rounded
	// to -6.
	return roundAwayFromZero(static_cast<float>(-(m.ascender >> 6)) / vertScale);
}

std::optional<iV_fonts> iV_NextSmallerFont(iV_fonts font)
{
	// Repeated calls come to an end: font_medium_bold leads to font_regular_bold, then
	// font_small_bold, then nothing. font_count has an empty row of its own, so it is within the
	// table.
	return font <= font_count ? styles[font].smaller : std::nullopt;
}

std::optional<iV_fonts> iV_FontWithWeight(iV_fonts font, bool bold)
{
	if (font > font_count)
		return std::nullopt;
	// font_large has no regular form, so asking for one gives an empty result, while its bold form
	// is itself.
	return bold ? styles[font].bold : styles[font].regular;
}
