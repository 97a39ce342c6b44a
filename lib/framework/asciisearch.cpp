// Bad-character and strong good-suffix rules; bytes compare as unsigned values, no case folding.
#include "lib/framework/asciisearch.h"

#include <algorithm>

PreprocessedASCIISearchString::PreprocessedASCIISearchString(const std::string &p)
    : pattern(p), border(p.size() + 1, 0), goodSuffix(p.size() + 1, 0)
{
	const int32_t m = int32_t(pattern.size());
	// A byte absent from the pattern keeps -1, so a mismatch on it shifts by j and moves the
	// pattern past it.
	badCharacter.fill(-1);
	for (int32_t k = 0; k < m; ++k)
	{
		// Later positions overwrite earlier ones, leaving the rightmost.
		badCharacter[static_cast<unsigned char>(pattern[k])] = k;
	}
	if (m == 0)
	{
		return; // the empty pattern matches everywhere; the shift tables stay unused
	}

	int32_t i = m, j = m + 1;
	border[i] = j;
	while (i > 0)
	{
		while (j <= m && pattern[i - 1] != pattern[j - 1])
		{
			if (goodSuffix[j] == 0)
			{
				goodSuffix[j] = j - i;
			}
			j = border[j];
		}
		--i;
		--j;
		border[i] = j;
	}

	const int32_t b = border[0];
	if (goodSuffix[b] == 0)
	{
		goodSuffix[b] = b;
	}
	// Positions without a shift of their own fall back on the widest border of the whole pattern.
	for (int32_t k = 0; k <= m; ++k)
	{
		if (goodSuffix[k] == 0)
		{
			goodSuffix[k] = b;
		}
	}
}

bool containsSearchString(const char *text, size_t length, const PreprocessedASCIISearchString &p)
{
	const size_t m = p.pattern.size();
	if (m == 0)
	{
		return true;
	}
	if (text == nullptr || length < m)
	{
		return false;
	}
	size_t s = 0;
	while (s <= length - m)
	{
		size_t j = m;
		while (j > 0 && p.pattern[j - 1] == text[s + j - 1])
		{
			--j;
		}
		if (j == 0)
		{
			return true;
		}
		const unsigned char c = static_cast<unsigned char>(text[s + j - 1]);
		// For pattern "abc" and a window ending in 'a', j is 3, the suffix rule gives 1 and the
		// byte rule 2, so s advances by 2. The byte rule alone can be zero or negative.
		const int64_t shift = std::max<int64_t>(p.goodSuffix[j], int64_t(j) - 1 - p.badCharacter[c]);
		s += size_t(std::max<int64_t>(shift, 1));
	}
	return false;
}
