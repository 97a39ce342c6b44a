// The in-game chat overlay: a chat box at the top of the dimmed screen where a player types a line for everybody or
// the team, sent through the chat layer when Return is pressed.
#pragma once

#include "lib/widget/screen.h"

#include <functional>
#include <memory>

enum class VxChatMode : int32_t
{
	Team = 0,
	All = 1,
};

class VxInGameChatScreen : public W_SCREEN
{
public:
	~VxInGameChatScreen() override;
	static std::shared_ptr<VxInGameChatScreen> make(const std::function<void()> &onClose, VxChatMode mode,
	                                                bool quickChatFocus);

	std::function<void()> onCloseFunc;
};

// Registers a new chat screen directly above the in-game interface; the interface refuses a second one.
std::shared_ptr<VxInGameChatScreen> openInGameChatScreen(const std::function<void()> &onClose, VxChatMode mode,
                                                         bool quickChatFocus);
// Unregisters the open chat screen without calling its close function.
void removeInGameChatScreen();
// The edit box of the open chat screen, or null.
class W_EDITBOX;
std::shared_ptr<W_EDITBOX> inGameChatEditBox();
// Opens the chat options popover of the open chat screen, as its "⚙" button does; the popover's screen, or null.
std::shared_ptr<W_SCREEN> openInGameChatOptions();
