// The preprocessed search against a plain std::string search, on chosen and generated texts.
#include "lib/framework/asciisearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

TEST(AsciiSearch, DriverMessagesAndEdgeCases)
{
	const PreprocessedASCIISearchString oom("GL_OUT_OF_MEMORY");
	struct Case
	{
		std::string text;
		bool found;
	};
	for (const Case &c :
	     {Case{"GL_OUT_OF_MEMORY", true}, Case{"GL_OUT_OF_MEMORY error in glBufferData", true},
	      Case{"glBufferData failed: GL_OUT_OF_MEMORY", true}, Case{"failed: GL_OUT_OF_MEMORY (1285) in call", true},
	      Case{"failed: GL_OUT_OF_MEMOR", false}, Case{"", false}, Case{"gl_out_of_memory", false}})
	{
		EXPECT_EQ(containsSearchString(c.text.data(), c.text.size(), oom), c.found) << c.text;
	}

	// An empty pattern counts as found even in an empty text, the same answer std::string::find
	// gives.
	const PreprocessedASCIISearchString empty("");
	EXPECT_TRUE(containsSearchString("", 0, empty));
	// The byte 0xE9 is negative where char is signed, so this pattern shows that bytes above 0x7F
	// are matched like the rest.
	const PreprocessedASCIISearchString one("\xE9");
	EXPECT_TRUE(containsSearchString("caf\xE9", 4, one));
	EXPECT_FALSE(containsSearchString("cafe", 4, one));
	// In "aababab" the match starts at index 1, after a false start at 0. In "abaabaab" the first
	// three characters fit at 0 and at 3, and the fourth fails both times.
	const PreprocessedASCIISearchString abab("abab");
	EXPECT_TRUE(containsSearchString("aababab", 7, abab));
	EXPECT_FALSE(containsSearchString("abaabaab", 8, abab));
}

TEST(AsciiSearch, AgreesWithAPlainSearch)
{
	// Small alphabets make repeated parts and near misses common.
	std::mt19937 rng(20261216);
	for (int round = 0; round < 3000; ++round)
	{
		auto make = [&](size_t maxLen)
		{
			// Lengths run from 0 to maxLen inclusive, so empty patterns and empty texts turn up
			// among the rounds.
			std::string s(rng() % (maxLen + 1), 'a');
			for (char &ch : s)
			{
				ch = char('a' + rng() % 3);
			}
			return s;
		};
		const std::string pattern = make(6);
		const std::string text = make(40);
		const PreprocessedASCIISearchString p(pattern);
		EXPECT_EQ(containsSearchString(text.data(), text.size(), p), text.find(pattern) != std::string::npos)
		    << "pattern " << pattern << " text " << text;
	}
}
