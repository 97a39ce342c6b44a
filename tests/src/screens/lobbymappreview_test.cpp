// The lobby map preview's rules: which slot a start position belongs to, the colour each map player is drawn in,
// and the tileset colours guessed from a level's base level.
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netplayer.h"
#include "src/data/levels.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/playercolour.h"
#include "src/objects/baseobject.h"
#include "src/screens/lobbyscreen/lobbymappreview.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
std::array<uint8_t, 4> bytes(VxMap::MapPreviewColor c)
{
	return {c.r, c.g, c.b, c.a};
}

class LobbyMapPreview : public ::testing::Test
{
protected:
	void SetUp() override
	{
		NET_InitPlayers(true, true);
		game = MULTIPLAYERGAME();
		game.type = SKIRMISH;
		game.maxPlayers = 4;
		// Slot s holds start position 3 - s in a four-player game; the slots beyond hold their own index.
		for (unsigned slot = 0; slot < unsigned(MAX_PLAYERS); ++slot)
			NetPlay.players[slot].position = slot < 4 ? int32_t(3 - slot) : int32_t(slot);
		savedBlack = pal_Colours[39];
		pal_Colours[39] = pal_RGBA(40, 40, 40, 255);
	}
	void TearDown() override
	{
		pal_Colours[39] = savedBlack;
		for (unsigned slot = 0; slot < unsigned(MAX_PLAYERS); ++slot)
			setPlayerColour(slot, slot);
		NET_InitPlayers(true, true);
		game = MULTIPLAYERGAME();
	}
	PIELIGHT savedBlack{};
};
} // namespace

TEST_F(LobbyMapPreview, StartPositionsBelongToTheSlotHoldingThemExceptInCampaignGames)
{
	EXPECT_EQ(RemapPlayerNumber(0), 3);
	EXPECT_EQ(RemapPlayerNumber(3), 0);
	EXPECT_EQ(RemapPlayerNumber(7), 7);
	game.type = CAMPAIGN;
	EXPECT_EQ(RemapPlayerNumber(0), 0);
	EXPECT_EQ(RemapPlayerNumber(3), 3);
}

TEST_F(LobbyMapPreview, EachMapPlayerIsDrawnInTheColourOfTheSlotHoldingItsPosition)
{
	setPlayerColour(3, 4);  // holds position 0: red
	setPlayerColour(0, 3);  // holds position 3: black, drawn in the palette's dark grey instead
	setPlayerColour(2, 15); // holds position 1
	setPlayerColour(7, 9);  // the scavenger slot of a game of at most seven players
	VxLobbyPreviewPlayerColorProvider provider;
	struct Case
	{
		int8_t mapPlayer;
		std::array<uint8_t, 4> colour;
	};
	const Case cases[] = {
	    {0, {255, 0, 0, 255}},   {3, {40, 40, 40, 255}},  {1, {128, 128, 0, 255}},
	    {-1, {144, 0, 255, 255}}, // scavengers
	    {11, {0, 255, 2, 255}},   // no such slot: the map library's own colour
	    {-2, {0, 255, 2, 255}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(bytes(provider.getPlayerColor(c.mapPlayer)), c.colour) << int(c.mapPlayer);
}

TEST(LobbyMapPreviewTileset, TheBaseLevelsNameGivesTheTilesetColours)
{
	const auto ground = [](const VxMap::TilesetColorScheme &scheme) { return bytes(scheme.groundHigh); };
	const auto arizona = ground(VxMap::TilesetColorScheme::TilesetArizona());
	const auto urban = ground(VxMap::TilesetColorScheme::TilesetUrban());
	const auto rockies = ground(VxMap::TilesetColorScheme::TilesetRockies());
	ASSERT_NE(arizona, urban);
	ASSERT_NE(arizona, rockies);
	struct Case
	{
		const char *baseName; // null: no base level
		std::array<uint8_t, 4> colours;
	};
	const Case cases[] = {
	    {"MULTI_CAM_1", arizona}, {"MULTI_CAM_2", urban},    {"MULTI_CAM_3", rockies}, {"MULTI_T1_C2", urban},
	    {"MULTI_T3_C3", rockies}, {"MULTI_T2_C1", arizona}, {"MULTI_CAM_7", arizona}, {"Elsewhere", arizona},
	    {"", arizona},            {nullptr, arizona},
	};
	for (const Case &c : cases)
	{
		LEVEL_DATASET base, level;
		if (c.baseName != nullptr)
		{
			base.name = c.baseName;
			level.psBaseData = &base;
		}
		EXPECT_EQ(ground(guessMapTilesetType(level)), c.colours) << (c.baseName ? c.baseName : "(none)");
	}
}
