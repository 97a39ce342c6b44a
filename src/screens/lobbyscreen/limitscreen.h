// The structure limits screen, opened from the lobby's options panel: a slider per limitable building kind, whether
// the map may exceed the limits or they are forced at the start, "Apply Defaults" and "Accept Settings".
#pragma once

#include "src/titleui/frontend.h"

#include <memory>

class VxMultiplayerOptionsTitleUI;
class WIDGET;

enum : uint32_t
{
	IDLIMITS = 22000,
	IDLIMITS_RETURN = 22001,
	IDLIMITS_OK = 22002,
	IDLIMITS_FORCE = 22003,
	IDLIMITS_FORCEOFF = 22004,
	IDLIMITS_ENTRIES_START = 22005,
	IDLIMITS_ENTRIES_END = 22099,
};

class VxMultiLimitTitleUI : public VxTitleUI
{
public:
	explicit VxMultiLimitTitleUI(std::shared_ptr<VxMultiplayerOptionsTitleUI> parent);
	void start() override;
	TITLECODE run() override;

private:
	void returnToLobby();

	std::shared_ptr<VxMultiplayerOptionsTitleUI> parent;
};

// The display function of a limit row: the kind's model, its name and the slider's value.
void displayStructureLimitRow(WIDGET *widget, int xOffset, int yOffset);
