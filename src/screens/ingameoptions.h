// The in-game options frame: an options page shown in a centred, closable frame above the running game, which it
// pauses where it can.
#pragma once

#include "src/screens/overlayclickform.h"

#include <functional>
#include <memory>

// A close within 250 ms of opening is ignored unless forced.
class VxInGameOptionsScreen : public VxPausingOverlayScreen
{
public:
	~VxInGameOptionsScreen() override;
	static std::shared_ptr<VxInGameOptionsScreen> make(const std::shared_ptr<WIDGET> &content,
	                                                   const std::function<void()> &onClose);
};

// Closes an open frame first; the new one is registered directly above the parent screen.
void openInGameOptionsOverlay(const std::shared_ptr<W_SCREEN> &parentScreen, const std::shared_ptr<WIDGET> &content,
                              const std::function<void()> &onClose);
// The open frame's screen, or null.
std::shared_ptr<VxInGameOptionsScreen> openInGameOptionsScreen();
