// The lobby's map preview, built from the map's own data by the map library and shown as the screen's backdrop.
#include "src/screens/lobbyscreen/lobbymappreview.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netfiles.h"
#include "lib/netplay/netplay.h"
#include "src/data/levels.h"
#include "src/data/searchpath.h"
#include "src/hci/radar.h"
#include "src/map/mapgrid.h"
#include "src/map/maplibraryio.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/playercolour.h"
#include "src/objects/baseobject.h"
#include "src/save/gameload.h"
#include "src/save/mainfile.h"

#include <physfs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns the level named by game.map and game.hash into a picture and hands it to the screen
// together with the start positions. The level is looked up, the search path is set for its data,
// the map is loaded and drawn by the map library, and the result is copied into the corner of a
// fixed 512 x 512 image. A failure to find, load or draw the level ends in the placeholder picture
// instead. Colours are asked for through a provider that maps start positions to the lobby's
// slots. The variable here is the one link back to the lobby, which waits while it is not 0.
uint32_t hideTime = 0;

namespace
{
constexpr uint32_t PREVIEW_SIZE = 512;
constexpr uint32_t PREVIEW_CHANNELS = 3;
constexpr int PREVIEW_SLOTS = SCREEN_PREVIEW_SLOTS;

VxMap::MapPreviewColor previewColour(PIELIGHT colour)
{
	return VxMap::MapPreviewColor{colour.r, colour.g, colour.b, colour.a};
}

// Every slot gets the mark for "no start" first, so that callers need to fill in only the starts
// the map really has.
void noStartPositions(ScreenStartPosition (&positions)[SCREEN_PREVIEW_SLOTS])
{
	for (auto &position : positions)
		position = ScreenStartPosition{SCREEN_NO_START_POSITION, SCREEN_NO_START_POSITION};
}

// A black 512 x 512 RGB picture; false when there is no memory for it.
bool allocatePreviewImage(iV_Image &image)
{
	return image.allocate(PREVIEW_SIZE, PREVIEW_SIZE, PREVIEW_CHANNELS, true);
}

// The image is moved on to the screen and must not be used by the caller afterwards. Width and
// height are the map's size in tiles, not the 512 x 512 of the picture.
void showPreview(iV_Image &&image, uint32_t width, uint32_t height,
                 const ScreenStartPosition (&positions)[SCREEN_PREVIEW_SLOTS])
{
	screen_SetMapPreviewPlayers(width, height, positions);
	screen_SetMapPreviewTexture(std::move(image));
}
} // namespace

// Outside a campaign-type game the first slot with a matching position wins. If no slot has it,
// the assertion reports that and slot 0 is returned.
int RemapPlayerNumber(int position)
{
	if (game.type == CAMPAIGN)
		return position;
	for (int slot = 0; slot < MAX_PLAYERS; ++slot)
	{
		if (NetPlay.players[static_cast<size_t>(slot)].position == position)
			return slot;
	}
	ASSERT(false, "Found no player position for player %d", position);
	return 0;
}

// Player -1 stands for the scavengers and is replaced by their slot index before the range check.
// The colour belongs to the slot, not to the position: if slot 2 holds position 5, map player 5 is
// drawn in the colour of slot 2. Numbers out of range get the base class's colour.
VxMap::MapPreviewColor VxLobbyPreviewPlayerColorProvider::getPlayerColor(int8_t mapPlayer)
{
	const int player = mapPlayer == -1 ? static_cast<int>(scavengerSlotIndex()) : mapPlayer;
	if (player < 0 || player >= MAX_PLAYERS)
	{
		debug(LOG_ERROR, "Bad player");
		return MapPlayerColorProvider::getPlayerColor(mapPlayer);
	}
	const unsigned colourIndex = playerColourIndex(static_cast<unsigned>(RemapPlayerNumber(player))) % 16;
	// Black would vanish on the dark terrain of most maps.
	return previewColour(colourIndex == 3 ? pal_Colours[39] : radarPlayerColour(colourIndex));
}

VxMap::TilesetColorScheme guessMapTilesetType(const LEVEL_DATASET &level)
{
	unsigned number = 0;
	if (level.psBaseData != nullptr && !level.psBaseData->name.empty())
	{
		const char *baseName = level.psBaseData->name.c_str();
		unsigned first = 0;
		// The last number in the name decides: MULTI_CAM_2 gives 2 and so Urban, while MULTI_T1_C3
		// gives 1 for the first number, which is not used, and 3 and so Rockies. Any other name,
		// or no base dataset, leaves 0 and takes the Arizona default.
		if (sscanf(baseName, "MULTI_CAM_%u", &number) != 1 &&
		    sscanf(baseName, "MULTI_T%u_C%u", &first, &number) != 2)
			number = 0;
	}
	switch (number)
	{
	case 1:
		return VxMap::TilesetColorScheme::TilesetArizona();
	case 2:
		return VxMap::TilesetColorScheme::TilesetUrban();
	case 3:
		return VxMap::TilesetColorScheme::TilesetRockies();
	default:
		debug(LOG_MAP, "Could not guess map tileset, using ARIZONA.");
		return VxMap::TilesetColorScheme::TilesetArizona();
	}
}

void loadEmptyMapPreview(bool fillWithMarks)
{
	iV_Image image;
	if (!allocatePreviewImage(image))
	{
		debug(LOG_ERROR, "Failed to allocate memory for map preview");
		return;
	}
	if (fillWithMarks)
	{
		// A question mark drawn from ten pixels at these offsets.
		static constexpr int markPixels[10][2] = {{1, 0}, {2, 0}, {3, 0}, {0, 1}, {4, 1},
		                                          {4, 2}, {3, 3}, {2, 4}, {2, 5}, {2, 7}};
		uint8_t *pixels = image.bmp_w();
		for (int mark = 0; mark < 125; ++mark)
		{
			// The ranges leave room for the mark, which is 5 pixels wide and 8 high: x reaches at
			// most 94 + 4 = 98 and y at most 91 + 7 = 98, so each mark stays whole within the 100
			// x 100 tiles reported below.
			const int x = rand() % 95;
			const int y = rand() % 92;
			const auto red = static_cast<uint8_t>(rand());
			const auto green = static_cast<uint8_t>(rand());
			const auto blue = static_cast<uint8_t>(rand());
			for (const auto &offset : markPixels)
			{
				// Rows are 512 pixels of three bytes: x 10, y 20 and the offset {4, 1} give (21 *
				// 512 + 14) * 3 = byte 32298.
				uint8_t *pixel = pixels + (static_cast<size_t>(y + offset[1]) * PREVIEW_SIZE +
				                           static_cast<size_t>(x + offset[0])) *
				                              PREVIEW_CHANNELS;
				pixel[0] = red;
				pixel[1] = green;
				pixel[2] = blue;
			}
		}
	}
	ScreenStartPosition positions[SCREEN_PREVIEW_SLOTS];
	noStartPositions(positions);
	showPreview(std::move(image), 100, 100, positions);
}

void loadMapPreview(bool hideInterface)
{
	game.mapHasScavengers = true;
	if ((game.blindMode == BLIND_LOBBY_SIMPLE_LOBBY || game.blindMode == BLIND_GAME_SIMPLE_LOBBY) && !NetPlay.isHost)
	{
		// Clients of these games are not told the map.
		loadEmptyMapPreview(false);
		return;
	}
	const std::string hashText = game.hash.toString();
	LEVEL_DATASET *level = levFindDataSet(game.map, &game.hash);
	if (level == nullptr)
	{
		if (debugPartEnabled[LOG_INFO])
			debug(LOG_INFO, "Could not find level dataset \"%s\" %s. We %s waiting for a download.", game.map,
			      hashText.c_str(), NETgetDownloadingFileList().empty() ? "aren't" : "are");
		loadEmptyMapPreview(true);
		return;
	}
	// The number indexes apDataFiles further down, so it is checked before any of the global map
	// settings are touched.
	if (level->game < 0 || level->game >= LEVEL_MAXFILES)
	{
		debug(LOG_ERROR, "apDataFiles index (%hi) is out of bounds for: \"%s\" %s.", level->game, game.map,
		      hashText.c_str());
		loadEmptyMapPreview(true);
		return;
	}
	if (level->realFileName != nullptr)
	{
		builtInMap = false;
		useTerrainOverrides = false;
		const char *realDir = PHYSFS_getRealDir(level->realFileName);
		debug(LOG_VX, "Loading map preview: \"%s\" in (%s)\"%s\"  %s t%d", level->name.c_str(),
		      realDir != nullptr ? realDir : "", level->realFileName, hashText.c_str(),
		      static_cast<int>(level->dataDir));
	}
	else
	{
		builtInMap = true;
		useTerrainOverrides = mapUsesTerrainOverrides(level->name.c_str());
		debug(LOG_VX, "Loading map preview: \"%s\" builtin t%d override %d", level->name.c_str(),
		      static_cast<int>(level->dataDir), useTerrainOverrides ? 1 : 0);
	}
	// The search path has to suit the level's own data directory before the map is read.
	rebuildSearchPath(level->dataDir, false);
	const std::string &gameFile = level->apDataFiles[level->game];
	if (gameFile.empty())
	{
		debug(LOG_ERROR, "No path for level \"%s\"? (%s)", level->name.c_str(),
		      level->realFileName != nullptr ? level->realFileName : "null");
		loadEmptyMapPreview(true);
		return;
	}
	const GameLoadDetails details = level->realFileName != nullptr
	                                    ? GameLoadDetails::makeMapPackageLoad(level->realFileName)
	                                    : GameLoadDetails::makeLevelFileLoad(gameFile);
	// A fresh seed each time: a map made by a script shows one of its possible outcomes.
	const std::shared_ptr<VxMap::Map> map = details.getMap(static_cast<uint32_t>(rand()));
	if (!map)
	{
		debug(LOG_ERROR, "Failed to load map from path: %s", gameFile.c_str());
		loadEmptyMapPreview(true);
		return;
	}

	VxMap::MapPreviewColorScheme scheme;
	scheme.tilesetColors = guessMapTilesetType(*level);
	scheme.hqColor = previewColour(pal_Colours[74]);
	scheme.oilResourceColor = previewColour(pal_Colours[75]);
	scheme.oilBarrelColor = previewColour(pal_Colours[88]);
	scheme.playerColorProvider = std::make_unique<VxLobbyPreviewPlayerColorProvider>();
	scheme.drawOptions.drawTerrain = true;
	scheme.drawOptions.drawStructures = true;
	scheme.drawOptions.drawFeatures = true;
	const VxMap::MapStatsConfiguration stats(VxMap::MapType::SKIRMISH);
	VxMapDebugLogger logger;
	const std::unique_ptr<VxMap::MapPreviewImage> result = VxMap::generate2DMapPreview(*map, scheme, stats, &logger);
	if (!result || result->width == 0 || result->height == 0)
	{
		debug(LOG_ERROR, "Failed to generate map preview for: %s", level->name.c_str());
		loadEmptyMapPreview(true);
		return;
	}

	iV_Image image;
	// The placeholder just gives up when there is no memory for its picture; here that ends the
	// program.
	if (!allocatePreviewImage(image))
	{
		debug(LOG_FATAL, "Failed to allocate memory for map preview");
		abort();
	}
	if (image.bmp_w() == nullptr)
	{
		debug(LOG_FATAL, "Out of memory for texture!");
		abort();
	}
	ASSERT(result->width <= PREVIEW_SIZE, "mapData width somehow exceeds backdrop width?");
	// The clamp keeps the copy inside the 512 x 512 picture even where the assertion above only
	// reports.
	const uint32_t copyWidth = std::min(result->width, PREVIEW_SIZE);
	const uint32_t copyHeight = std::min(result->height, PREVIEW_SIZE);
	const size_t sourceRow = static_cast<size_t>(result->width) * result->channels;
	// The copy needs three channels and enough bytes for all rows. Otherwise the picture stays
	// black, while the start positions are still shown.
	if (result->channels == PREVIEW_CHANNELS && result->imageData.size() >= sourceRow * result->height)
	{
		// Rows are copied one at a time because the two pictures differ in row length: for a map
		// 128 tiles wide, 384 bytes go to the start of each 1536-byte row, and the rest stays
		// black.
		for (uint32_t y = 0; y < copyHeight; ++y)
			memcpy(image.bmp_w() + static_cast<size_t>(y) * PREVIEW_SIZE * PREVIEW_CHANNELS,
			       result->imageData.data() + y * sourceRow, static_cast<size_t>(copyWidth) * PREVIEW_CHANNELS);
	}

	ScreenStartPosition positions[SCREEN_PREVIEW_SLOTS];
	noStartPositions(positions);
	for (const auto &[mapPlayer, tile] : result->playerStartPositions)
	{
		// The positions are indexed by the map's own player number, not by the lobby slot that
		// holds it. A number outside the array is skipped and the other starts are kept.
		const int slot = mapPlayer == -1 ? static_cast<int>(scavengerSlotIndex()) : mapPlayer;
		if (slot < 0 || slot >= PREVIEW_SLOTS)
		{
			debug(LOG_ERROR, "Bad player");
			continue;
		}
		positions[slot] = ScreenStartPosition{tile.x, tile.y};
	}
	showPreview(std::move(image), result->width, result->height, positions);
	// Zero means "not hidden", so a clock that still reads 0 is stored as 1.
	if (hideInterface)
		hideTime = std::max<uint32_t>(realTime, 1); // game time stands still on the title screens
}
