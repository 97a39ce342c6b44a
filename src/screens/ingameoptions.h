// The in-game options frame: an options page shown in a centred, closable frame above the running game, which it
// pauses where it can.
#pragma once

#include "lib/widget/screen.h"

#include <chrono>
#include <functional>
#include <memory>

class VxInGameOptionsScreen : public W_SCREEN
{
public:
	~VxInGameOptionsScreen() override;
	static std::shared_ptr<VxInGameOptionsScreen> make(const std::shared_ptr<WIDGET> &content,
	                                                   const std::function<void()> &onClose);
	// Unless forced, a close within 250 ms of opening is ignored.
	void closeScreen(bool force);
	void pauseGameIfNeeded();
	void unpauseGameIfNeeded();

	std::function<void()> onCloseFunc;
	std::chrono::steady_clock::time_point lastOpenedTime;
	bool stoppedGameTime = false;
	bool setPauseStates = false;
};

// Closes an open frame first; the new one is registered directly above the parent screen.
void openInGameOptionsOverlay(const std::shared_ptr<W_SCREEN> &parentScreen, const std::shared_ptr<WIDGET> &content,
                              const std::function<void()> &onClose);
// The open frame's screen, or null.
std::shared_ptr<VxInGameOptionsScreen> openInGameOptionsScreen();
