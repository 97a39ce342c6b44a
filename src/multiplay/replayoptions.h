// The game's replay options: everything needed to set a recorded game up again, as the "gameOptions" JSON.
#pragma once

#include "lib/netplay/replay.h"

class VXGameReplayOptionsHandler : public ReplayOptionsHandler
{
public:
	bool saveOptions(nlohmann::json &options) const override;
	bool saveMap(EmbeddedMapData &embeddedMapData) const override;
	bool optionsUpdatePlayerInfo(nlohmann::json &options) const override;
	bool restoreOptions(const nlohmann::json &options, EmbeddedMapData &&embeddedMapData, uint32_t replayFormatMajor,
	                    uint32_t replayFormatMinor) override;
	size_t desiredBufferSize() const override;
	size_t maximumEmbeddedMapBufferSize() const override;
};

struct MULTIPLAYERGAME;
struct MULTIPLAYERINGAME;
// The game settings as JSON (also the settings part of the options message); reading throws on missing keys.
nlohmann::json gameToJson(const MULTIPLAYERGAME &g);
MULTIPLAYERGAME gameFromJson(const nlohmann::json &j);
// Whether the settings are ones a game could have been started with (logged when not).
bool gameInRange(const MULTIPLAYERGAME &g, const MULTIPLAYERINGAME &in);
