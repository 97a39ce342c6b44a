// The requester laid over the lobby: the map chooser (levels of the level list, filtered by player count and ranked
// by a fuzzy search) and the player-profile chooser (the profile files).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class VxString;
class W_SCREEN;
struct LEVEL_DATASET;

enum : uint32_t
{
	REQUESTER_MODE_PROFILE = 10253,
	REQUESTER_MODE_MAP = 10259,
	REQUESTER_CLOSE = 10649,
	REQUESTER_FORM = 10650,
	REQUESTER_PLAYERS_ANY = 10670,
	REQUESTER_FIRST_ENTRY = 10700,
	REQUESTER_LAST_ENTRY = 11700,
};

extern std::shared_ptr<W_SCREEN> requesterScreen;
extern bool requesterOpen;

// Opens the requester on the files of searchDir ending in fileExtension and, in map mode, on the levels of the
// game's technology level with numPlayers players (0: any), ranked by searchString.
void addMultiRequest(const char *searchDir, const char *fileExtension, unsigned mode, unsigned char numPlayers,
                     const std::string &searchString);
// One frame's click (0 for none): true when the caller has a close (*mode 0), a choice or a hover preview to act on.
bool runMultiRequester(unsigned id, unsigned *mode, VxString *chosen, LEVEL_DATASET **chosenValue,
                       bool *isHoverPreview);
// Closes without a result; on the host the players must ready up again.
void closeRequester();
void requesterScreenSizeChanged(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight);

// How well the search text matches a map name: matching runs score more, exact case more than folded case; 0 for an
// empty search and for strings too long to compare.
uint32_t mapSearchScore(const std::string &name, const std::string &search);
