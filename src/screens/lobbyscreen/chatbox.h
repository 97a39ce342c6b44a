// The lobby chat box: the room's lines in a scrolling list and the line the local player types.
#pragma once

#include "src/comms/console.h"
#include "src/hci/intforms.h"

#include <memory>

class ScrollableListWidget;
class W_EDITBOX;
struct RoomMessage;

enum : uint32_t
{
	MULTIOP_CHATBOX = 10278,
	MULTIOP_CHATEDIT = 10279,
};

enum class LobbyChatMode
{
	FreeChat,
	HostMessagesOnly,
};

class ChatBoxWidget : public IntFormAnimated
{
public:
	ChatBoxWidget() : IntFormAnimated(false) {}
	~ChatBoxWidget() override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	virtual void initialize();

	void displayMessage(const RoomMessage &message);
	// Shows the history again (keepOldChat) or empties it.
	void initializeMessages(bool keepOldChat);
	void setChatMode(LobbyChatMode mode);
	LobbyChatMode chatMode() const { return mode; }
	// Puts the keyboard focus into the chat line.
	void takeFocus();
	// Sends the typed line as the Return key does.
	void sendTypedLine();
	size_t messageCount() const { return shownLines; }
	const std::shared_ptr<W_EDITBOX> &edit() const { return editBox; }

private:
	std::shared_ptr<ScrollableListWidget> messages;
	std::shared_ptr<W_EDITBOX> editBox;
	ConsoleMessageListener consoleMessageListener;
	LobbyChatMode mode = LobbyChatMode::FreeChat;
	size_t shownLines = 0;
};
