// Bidirectional runs (FriBidi), scripts (HarfBuzz Unicode functions), shaping (HarfBuzz), measuring and
// word wrapping. Nothing is cached: every call reshapes its string.
#include "lib/ivis_opengl/textshape.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace
{

// Turns a string into positioned glyphs, and builds measuring, fitting and line wrapping on that.
// splitTextRuns cuts the code points into runs, shapeText shapes each run and lays the glyphs
// along one pen in the order from displayOrder, and the measuring functions join the boxes
// glyphBox gets from the glyph cache. Pen positions are 26.6 units and boxes are render pixels;
// the scale factors convert these to and from interface pixels. Without a loaded face no glyphs
// come out and text measures 0.
bool isInheritedOrCommon(hb_script_t script)
{
	return script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_COMMON;
}

// Edges of a glyph's LCD bitmap at its pen position, in render pixels.
struct GlyphBox
{
	int32_t left, top, right, bottom;
};

// The pen position splits into whole pixels and a sub-pixel rest. Division truncates towards zero
// and the rest keeps the sign, so x = -70 gives pixel -1 and offset -6, inside the range the cache
// takes. bearingY points up while the box counts down, hence the subtraction.
GlyphBox glyphBox(const ShapedGlyph &g)
{
	const GlyphMetrics m = iV_GlyphCache()->getGlyphMetrics(*g.face, g.glyphIndex, g.x % 64, g.y % 64);
	const int32_t left = g.x / 64 + m.bearingX;
	const int32_t top = g.y / 64 - m.bearingY;
	return {left, top, left + static_cast<int32_t>(m.width), top + static_cast<int32_t>(m.height)};
}

uint32_t interfaceWidth(const std::string &utf8, iV_fonts font)
{
	const uint32_t pixels = measureTextPixels(VxString::fromUtf8(utf8), font).first;
	return static_cast<uint32_t>(std::ceil(static_cast<float>(pixels) / iV_GetHorizScaleFactor()));
}

// The advance the line breaker gives one character: its glyph's width, unhinted, in interface pixels.
uint32_t getGlyphWidth(iV_fonts font, uint32_t codePoint)
{
	FTFace *face = getFTFace(font, hb_unicode_script(hb_unicode_funcs_get_default(), codePoint));
	if (!face)
		return 0;
	// Looks the character up directly, without shaping. The metrics sit in the face's glyph slot,
	// which the next load on that face overwrites, so they are read at once.
	const FT_Error error =
	    FT_Load_Glyph(face->face, FT_Get_Char_Index(face->face, codePoint), FT_LOAD_NO_HINTING | FT_LOAD_TARGET_LCD);
	ASSERT(error == FT_Err_Ok, "Unable to load glyph for %u", codePoint);
	return static_cast<uint32_t>(
	    std::ceil(static_cast<float>(face->face->glyph->metrics.width >> 6) / iV_GetHorizScaleFactor()));
}

// The high bits of a UTF-8 lead byte give the length: 0xC3 & 0xE0 is 0xC0, so 2. A continuation
// byte matches no pattern and counts as 1, which keeps the caller moving forward.
size_t sequenceLength(unsigned char lead, const std::string &whole)
{
	if (lead < 0x80)
		return 1;
	if ((lead & 0xE0) == 0xC0)
		return 2;
	if ((lead & 0xF0) == 0xE0)
		return 3;
	if ((lead & 0xF8) == 0xF0)
		return 4;
	ASSERT(false, "curr_sequence_length is 0?? for string: %s", whole.c_str());
	return 1;
}

} // namespace

// Stores the address of codePoints, not a copy, so the vector must outlive the run.
TextRun::TextRun(int32_t start, int32_t end, hb_script_t script, hb_direction_t direction, FriBidiLevel level,
                 hb_language_t language, FTFace *face, const std::vector<uint32_t> &codePoints)
    : start(start), end(end), script(script), direction(direction), level(level), language(language), face(face),
      codePoints(&codePoints)
{
}

// The glyph arrays point into the HarfBuzz buffer and move along with it. The source must give the
// buffer up, or both destructors would release it when the runs vector grows.
TextRun::TextRun(TextRun &&other) noexcept
    : start(other.start), end(other.end), script(other.script), direction(other.direction), level(other.level),
      language(other.language), face(other.face), buffer(other.buffer), glyphCount(other.glyphCount),
      glyphInfos(other.glyphInfos), glyphPositions(other.glyphPositions), codePoints(other.codePoints)
{
	other.buffer = nullptr;
}

TextRun::~TextRun()
{
	if (buffer)
		hb_buffer_destroy(buffer);
}

// With these weak types the first strongly directional character decides; the language only
// settles text that has none, such as "12:30".
FriBidiParType defaultParagraphDirection()
{
	const char *language = getLanguageCode();
	return language && strcmp(language, "ar_SA") == 0 ? FRIBIDI_PAR_WRTL : FRIBIDI_PAR_WLTR;
}

TextRuns splitTextRuns(const std::vector<uint32_t> &codePoints, iV_fonts font)
{
	TextRuns result;
	if (codePoints.empty())
		return result;
	size_t count = codePoints.size();
	if (count > static_cast<size_t>(std::numeric_limits<int>::max()))
	{
		ASSERT(codePoints.size() <= static_cast<size_t>(std::numeric_limits<int>::max()),
		       "text codePoints.size (%zu) exceeds int_max!", codePoints.size());
		count = static_cast<size_t>(std::numeric_limits<int>::max());
	}
	const auto n = static_cast<FriBidiStrIndex>(count);
	const auto *text = reinterpret_cast<const FriBidiChar *>(codePoints.data());
	std::vector<FriBidiCharType> types(count);
	std::vector<FriBidiBracketType> brackets(count);
	std::vector<FriBidiLevel> levels(count);
	fribidi_get_bidi_types(text, n, types.data());
	fribidi_get_bracket_types(text, n, types.data(), brackets.data());
	FriBidiParType direction = defaultParagraphDirection();
	// direction goes in as the default and comes back as the direction found. The return value is
	// the highest level plus one, so 0 can only mean failure.
	const FriBidiLevel maxLevel =
	    fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data());
	ASSERT(maxLevel != 0, "Error in fribidi_get_par_embedding_levels_ex!");
	result.direction = direction;

	// Common and inherited characters (spaces, punctuation, marks) join the script around them.
	std::vector<hb_script_t> scripts(count);
	hb_unicode_funcs_t *funcs = hb_unicode_funcs_get_default();
	bool seenOther = false;
	for (size_t i = 0; i < count; ++i)
	{
		const hb_script_t script = hb_unicode_script(funcs, codePoints[i]);
		if (isInheritedOrCommon(script))
		{
			scripts[i] = seenOther ? scripts[i - 1] : script;
			continue;
		}
		if (!seenOther)
		{
			// Neutral characters at the start wait for the first real script: in "(abc" the
			// bracket is stored as common, then becomes Latin here. Later ones copy their left
			// neighbour.
			std::fill(scripts.begin(), scripts.begin() + static_cast<long>(i), script);
			seenOther = true;
		}
		scripts[i] = script;
	}

	const hb_language_t language = hb_language_get_default();
	size_t runStart = 0;
	// Runs one step past the end to close the last run. With one script and levels 0 0 1 1 the
	// runs are [0, 2) and [2, 4).
	for (size_t i = 1; i <= count; ++i)
	{
		if (i < count && scripts[i] == scripts[runStart] && levels[i] == levels[runStart])
			continue;
		result.runs.emplace_back(static_cast<int32_t>(runStart), static_cast<int32_t>(i), scripts[runStart],
		                         (levels[runStart] & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR, levels[runStart],
		                         language, getFTFace(font, scripts[runStart]), codePoints);
		runStart = i;
	}
	return result;
}

// Runs are placed by their bidirectional levels (highest first, each stretch at or above a level reversed), not by
// reversing the whole list for a right-to-left paragraph: a number inside an Arabic stretch of a left-to-right line,
// or Latin words inside an Arabic line, would otherwise read in the wrong order.
std::vector<size_t> TextRuns::displayOrder() const
{
	std::vector<size_t> order(runs.size());
	std::iota(order.begin(), order.end(), size_t(0));
	int highest = 0, lowestOdd = std::numeric_limits<int>::max();
	for (const TextRun &run : runs)
	{
		highest = std::max(highest, static_cast<int>(run.level));
		if (run.level & 1)
			lowestOdd = std::min(lowestOdd, static_cast<int>(run.level));
	}
	// For runs with levels 0 1 2 1, level 2 reverses run 2 alone and level 1 reverses the last
	// three, giving 0 3 2 1. With no odd level the loop is skipped.
	for (int level = highest; level >= lowestOdd; --level)
	{
		for (size_t i = 0; i < order.size();)
		{
			size_t j = i;
			while (j < order.size() && runs[order[j]].level >= level)
				++j;
			std::reverse(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(j));
			i = j == i ? i + 1 : j;
		}
	}
	return order;
}

ShapedText shapeText(const std::vector<uint32_t> &codePoints, iV_fonts font)
{
	ShapedText shaped;
	if (codePoints.empty())
		return shaped;
	TextRuns split = splitTextRuns(codePoints, font);
	static const hb_feature_t features[] = {
	    {HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
	    {HB_TAG('l', 'i', 'g', 'a'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
	    {HB_TAG('c', 'l', 'i', 'g'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
	};
	for (TextRun &run : split.runs)
	{
		if (run.face == nullptr)
			continue; // text not initialised: nothing to shape with
		run.buffer = hb_buffer_create();
		hb_buffer_set_direction(run.buffer, run.direction);
		hb_buffer_set_script(run.buffer, run.script);
		hb_buffer_set_language(run.buffer, run.language);
		const int length = run.end - run.start;
		// The pointer starts at the run, so HarfBuzz numbers clusters from 0; place adds run.start
		// to make them indices into the whole text.
		hb_buffer_add_utf32(run.buffer, codePoints.data() + run.start, length, 0, length);
		hb_buffer_set_flags(run.buffer, static_cast<hb_buffer_flags_t>(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
		hb_shape(run.face->hbFont, run.buffer, features, 3);
		run.glyphInfos = hb_buffer_get_glyph_infos(run.buffer, &run.glyphCount);
		run.glyphPositions = hb_buffer_get_glyph_positions(run.buffer, nullptr);
	}
	int32_t penX = 0, penY = 0;
	const auto place = [&](const TextRun &run)
	{
		for (uint32_t g = 0; g < run.glyphCount; ++g)
		{
			const hb_glyph_info_t &info = run.glyphInfos[g];
			const hb_glyph_position_t &pos = run.glyphPositions[g];
			shaped.glyphs.push_back({info.codepoint, static_cast<uint32_t>(run.start) + info.cluster,
			                         penX + pos.x_offset, penY + pos.y_offset, run.face});
			penX += pos.x_advance;
			penY += pos.y_advance;
		}
	};
	for (size_t index : split.displayOrder())
		place(split.runs[index]);
	shaped.advanceX = penX;
	shaped.advanceY = penY;
	return shaped;
}

std::pair<uint32_t, uint32_t> measureTextPixels(const VxString &string, iV_fonts font)
{
	const ShapedText shaped = shapeText(string.toUtf32(), font);
	if (shaped.glyphs.empty())
		return {static_cast<uint32_t>(shaped.advanceX / 64), static_cast<uint32_t>(shaped.advanceY / 64)};
	int32_t minX = 1000, minY = 1000, maxX = -1000, maxY = -1000;
	for (const ShapedGlyph &g : shaped.glyphs)
	{
		const GlyphBox box = glyphBox(g);
		minX = std::min(minX, box.left);
		minY = std::min(minY, box.top);
		maxX = std::max(maxX, box.right);
		maxY = std::max(maxY, box.bottom);
	}
	// The box is one pixel wider than right minus left: edges 1 and 10 give 10. The advance wins
	// when larger, as with trailing spaces, which have no pixels: 768 units give 12.
	const uint32_t width =
	    std::max(static_cast<uint32_t>(maxX - minX + 1), static_cast<uint32_t>(shaped.advanceX / 64));
	const uint32_t height =
	    std::max(static_cast<uint32_t>(maxY - minY + 1), static_cast<uint32_t>(shaped.advanceY / 64));
	return {width, height};
}

int iV_MeasureTextWidth(const VxString &string, iV_fonts font)
{
	return static_cast<int>(
	    std::ceil(static_cast<float>(measureTextPixels(string, font).first) / iV_GetHorizScaleFactor()));
}

int iV_MeasureTextHeight(const char *string, iV_fonts font)
{
	return static_cast<int>(std::ceil(static_cast<float>(measureTextPixels(VxString::fromUtf8(string), font).second) /
	                                  iV_GetVertScaleFactor()));
}

// Widens a box glyph by glyph, from the last one for right-to-left text because glyphs are in
// display order, and stops at the first that overflows. In text of one direction its cluster is
// the count of code points before it: if cluster 3 overflows, 3 fit.
unsigned iV_CharactersFittingWidth(const VxString &string, iV_fonts font, unsigned maxWidth, bool rightToLeft)
{
	const float scaled = std::floor(iV_GetHorizScaleFactor() * static_cast<float>(maxWidth));
	// nextafter gives the largest float below 2^32; anything above it would not fit the cast, so
	// the limit is clamped instead.
	const uint32_t limit = scaled <= std::nextafter(4294967296.f, 0.f) ? static_cast<uint32_t>(scaled) : UINT32_MAX;
	const std::vector<uint32_t> codePoints = string.toUtf32();
	const ShapedText shaped = shapeText(codePoints, font);
	if (shaped.glyphs.empty())
		return 0;
	int32_t minLeft = std::numeric_limits<int32_t>::max(), maxRight = std::numeric_limits<int32_t>::min();
	const size_t count = shaped.glyphs.size();
	for (size_t k = 0; k < count; ++k)
	{
		const size_t i = rightToLeft ? count - 1 - k : k;
		const GlyphBox box = glyphBox(shaped.glyphs[i]);
		minLeft = std::min(minLeft, box.left);
		maxRight = std::max(maxRight, box.right);
		// In a left-to-right walk the first glyph may belong to a right-to-left run and carry a
		// high cluster, so 0 is returned when even that one overflows.
		if (static_cast<uint32_t>(maxRight - minLeft + 1) > limit)
			return (!rightToLeft && k == 0) ? 0 : shaped.glyphs[i].cluster;
	}
	return static_cast<unsigned>(codePoints.size());
}

std::vector<std::tuple<size_t, size_t, bool>> iV_DirectionalRuns(const VxString &string, iV_fonts font)
{
	const std::vector<uint32_t> codePoints = string.toUtf32();
	const TextRuns split = splitTextRuns(codePoints, font);
	std::vector<std::tuple<size_t, size_t, bool>> runs;
	for (size_t index : split.displayOrder())
	{
		const TextRun &run = split.runs[index];
		runs.emplace_back(static_cast<size_t>(run.start), static_cast<size_t>(run.end),
		                  run.direction == HB_DIRECTION_RTL);
	}
	return runs;
}

std::vector<TextLine> iV_FormatText(const VxString &string, uint32_t maxWidth, uint32_t justify, iV_fonts font,
                                    bool ignoreNewlines)
{
	const std::string &s = string.toUtf8();
	const size_t n = strnlen(s.c_str(), s.size());
	const uint32_t space = getGlyphWidth(font, ' ');
	std::vector<TextLine> lines;
	int32_t yOffset = 0;
	size_t pos = 0;
	while (pos < n)
	{
		std::string lineText;
		uint32_t lineWidth = 0;
		bool spaceSeen = false, newlineSeen = false;
		size_t lineBytes = 0;
		while (pos < n && (lineWidth == 0 || lineWidth < maxWidth) && !newlineSeen)
		{
			const size_t wordStart = pos;
			const uint32_t base = interfaceWidth(lineText, font);
			std::string word;
			while (pos < n)
			{
				const auto c = static_cast<unsigned char>(s[pos]);
				if (c == '\n' || c == '@' || (c == ' ' && lineBytes != 0))
					break;
				const size_t length = std::min(sequenceLength(c, s), n - pos);
				word.append(s, pos, length);
				// A '#' is added unmeasured and cannot cause a break itself; its width counts once
				// the next character is measured.
				if (c != '#')
				{
					lineWidth = base + interfaceWidth(word, font);
					// The first character of a line stays even if too wide, so each line uses up
					// input. A later one is taken back, with pos still on it.
					if (lineBytes != 0 && lineWidth > maxWidth)
					{
						word.resize(word.size() - length);
						break;
					}
				}
				pos += length;
				lineBytes += length;
			}
			if (pos < n && (s[pos] == '\n' || s[pos] == '@'))
			{
				// The break character is consumed either way; with ignoreNewlines "a@b" becomes
				// "ab".
				newlineSeen = !ignoreNewlines;
				++pos;
			}
			else if (pos < n && s[pos] == ' ')
			{
				word += ' ';
				++pos;
				if (lineWidth + space <= maxWidth)
					lineWidth += space;
				spaceSeen = true;
			}
			// lineWidth still includes the character taken back. At maxWidth 50, "aaa " of 35 and
			// "bbb" of 20 make 55, so "bbb" goes to the next line. Without an earlier space the
			// part that fitted stays and the word is split.
			if (spaceSeen && !word.empty() && lineWidth > maxWidth && word.back() != ' ')
			{
				pos = wordStart; // the word moves whole to the next line
				break;
			}
			lineText += word;
		}
		while (!lineText.empty() && lineText.back() == ' ')
			lineText.pop_back();
		TextLine line;
		line.text = lineText;
		line.width = static_cast<int32_t>(interfaceWidth(lineText, font));
		// Signed, since one character wider than maxWidth makes it negative. Width 100 and a line
		// of 70 shift by 30 or, centred, by 15.
		const int32_t excess = static_cast<int32_t>(maxWidth) - line.width;
		line.xOffset = justify == FTEXT_RIGHTJUSTIFY ? excess : justify == FTEXT_CENTRE ? excess / 2 : 0;
		line.height = iV_FontLineHeight(font);
		line.yOffset = yOffset;
		yOffset += line.height;
		lines.push_back(std::move(line));
	}
	return lines;
}
