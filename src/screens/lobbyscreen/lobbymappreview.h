// The lobby's map preview: a picture of the chosen map (one pixel per tile, terrain, start-position structures in
// their players' colours, headquarters and oil) shown as the backdrop behind the lobby, with the start positions
// handed to the screen so that it can number them; a placeholder of question marks when no map can be shown.
#pragma once

#include "lib/vxmap/mappreview.h"

#include <cstdint>

struct LEVEL_DATASET;

// The real time (realTime) at which the preview was shown with the lobby's interface hidden; 0 while not hidden. The lobby screen
// reads and clears it.
extern uint32_t hideTime;

// Builds and shows the preview of the level named by game.map and game.hash; hideInterface hides the lobby for a
// moment so that the whole picture can be seen.
void loadMapPreview(bool hideInterface);
// The placeholder: black, reported as 100 x 100 tiles, with random coloured question marks when asked.
void loadEmptyMapPreview(bool fillWithMarks);
VxMap::TilesetColorScheme guessMapTilesetType(const LEVEL_DATASET &level);
// The player slot holding a map start position (the position itself in a campaign-type game).
int RemapPlayerNumber(int position);

// The lobby's player colours for the map library: the colour of the slot holding each start position.
class VxLobbyPreviewPlayerColorProvider : public VxMap::MapPlayerColorProvider
{
public:
	~VxLobbyPreviewPlayerColorProvider() override = default;
	VxMap::MapPreviewColor getPlayerColor(int8_t mapPlayer) override;
};
