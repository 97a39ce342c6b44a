// Whether debug key bindings may act: every human player who counts must want them.
#pragma once

#include <vector>

class DebugInputManager
{
public:
	explicit DebugInputManager(unsigned playerSlots);

	bool debugMappingsAllowed() const { return allowed; }
	bool getPlayerWantsDebugMappings(unsigned playerIndex) const;
	// Sets the player's wish and recomputes the permission; the result is kept until the next change.
	void setPlayerWantsDebugMappings(unsigned playerIndex, bool wants);

	bool prioritizeDebugMappings = false;

private:
	bool allowed = false;
	std::vector<bool> playerWantsDebugMappings;
};

// The program's one debug-mapping permission, which the input manager consults.
DebugInputManager &debugInputManager();
