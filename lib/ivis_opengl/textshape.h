// Text layout: strings split into runs of one script and one bidirectional level, shaped with HarfBuzz and
// placed in display order; measuring, fitting, directional runs and greedy word wrapping.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/textfonts.h"

#include <fribidi.h>
#include <hb.h>

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

struct TextRun
{
	TextRun(int32_t start, int32_t end, hb_script_t script, hb_direction_t direction, FriBidiLevel level,
	        hb_language_t language, FTFace *face, const std::vector<uint32_t> &codePoints);
	TextRun(TextRun &&other) noexcept;
	TextRun(const TextRun &) = delete;
	TextRun &operator=(const TextRun &) = delete;
	~TextRun();

	int32_t start;
	int32_t end;
	hb_script_t script;
	hb_direction_t direction;
	FriBidiLevel level; // bidirectional embedding level: odd is right to left
	hb_language_t language;
	FTFace *face;
	hb_buffer_t *buffer = nullptr;
	uint32_t glyphCount = 0;
	hb_glyph_info_t *glyphInfos = nullptr;
	hb_glyph_position_t *glyphPositions = nullptr;
	const std::vector<uint32_t> *codePoints;
};

struct TextRuns
{
	std::vector<TextRun> runs; // logical order
	FriBidiParType direction = FRIBIDI_PAR_LTR;
	bool rightToLeft() const { return (direction & 1) != 0; }
	// Indices of the runs in display order: from the highest level down to the lowest odd one, every stretch of
	// runs at that level or above is reversed.
	std::vector<size_t> displayOrder() const;
};

struct ShapedGlyph
{
	uint32_t glyphIndex;
	uint32_t cluster; // code point index the glyph comes from
	int32_t x, y;     // pen position, 26.6
	FTFace *face;
};

struct ShapedText
{
	std::vector<ShapedGlyph> glyphs; // display order
	int32_t advanceX = 0, advanceY = 0;
};

struct TextLine
{
	std::string text;
	int32_t width = 0;
	int32_t height = 0;
	int32_t xOffset = 0;
	int32_t yOffset = 0;
};

enum
{
	FTEXT_LEFTJUSTIFY = 0,
	FTEXT_CENTRE = 1,
	FTEXT_RIGHTJUSTIFY = 2,
};

FriBidiParType defaultParagraphDirection();
TextRuns splitTextRuns(const std::vector<uint32_t> &codePoints, iV_fonts font);
ShapedText shapeText(const std::vector<uint32_t> &codePoints, iV_fonts font);
// Width and height in render pixels of the box the string's glyphs cover.
std::pair<uint32_t, uint32_t> measureTextPixels(const VxString &string, iV_fonts font);
int iV_MeasureTextWidth(const VxString &string, iV_fonts font);
int iV_MeasureTextHeight(const char *string, iV_fonts font);
// Code points that fit the width (interface pixels), counted from the logical start.
unsigned iV_CharactersFittingWidth(const VxString &string, iV_fonts font, unsigned maxWidth, bool rightToLeft);
// (start, end, right to left) of every run, in display order.
std::vector<std::tuple<size_t, size_t, bool>> iV_DirectionalRuns(const VxString &string, iV_fonts font);
// Greedy word wrapping into lines of at most maxWidth interface pixels; '@' breaks like a newline.
std::vector<TextLine> iV_FormatText(const VxString &string, uint32_t maxWidth, uint32_t justify, iV_fonts font,
                                    bool ignoreNewlines = false);
