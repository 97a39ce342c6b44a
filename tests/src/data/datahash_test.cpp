/*
 * Feeds short texts to the data hash and checks that line content alone counts, that slots stay
 * separate and that multiplayer gates the feeding.
 */
#include "src/data/datahash.h"
#include "src/objects/objexternal.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
TEST(DataHashTest, LinesAreHashedIndependentlyOfLineEndings)
{
	bMultiPlayer = true;
	for (const std::string text : {"abc", "abc\r\n\r\n", "\nabc\n", "\r\rabc"})
	{
		SCOPED_TRACE(text);
		resetDataHash();
		calcDataHash(text.data(), text.size(), DATA_RESCH);
		// All four spellings reduce to the one line "abc", so a single value fits them.
		EXPECT_EQ(DataHash[DATA_RESCH], 0xb8777eb1u);
		EXPECT_EQ(DataHash[DATA_SWEAPON], 0xffffffffu);
	}
	// Bare line endings and zero-length input add no line, leaving the reset value.
	resetDataHash();
	calcDataHash("\r\n\n", 3, DATA_SFEAT);
	calcDataHash("", 0, DATA_SFEAT);
	EXPECT_EQ(DataHash[DATA_SFEAT], 0xffffffffu);

	// Values carry over between calls; outside multiplayer nothing is fed.
	calcDataHash("abc", 3, DATA_SFEAT);
	const uint32_t once = DataHash[DATA_SFEAT];
	calcDataHash("abc", 3, DATA_SFEAT);
	EXPECT_NE(DataHash[DATA_SFEAT], once);
	bMultiPlayer = false;
	const uint32_t before = DataHash[DATA_SFEAT];
	calcDataHash("xyz", 3, DATA_SFEAT);
	EXPECT_EQ(DataHash[DATA_SFEAT], before);
}
} // namespace
