// The lobby chat box: the room's lines in a scrolling list and the line the local player types.
#pragma once

#include "src/comms/console.h"
#include "src/hci/intforms.h"

#include "lib/ivis_opengl/cachedtext.h"
#include "lib/ivis_opengl/textdraw.h"

#include <functional>
#include <memory>
#include <string>

class PlayerReference;
class ScrollableListWidget;
class VxQuickChatForm;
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

// The quick chat and options buttons of the chat box.
class ChatBoxButton : public W_BUTTON
{
public:
	~ChatBoxButton() override;
	void display(int xOffset, int yOffset) override;

private:
	VxText textLayout;
};

// The writer's name at the start of a player line, in a box of the player's colour.
class ChatBoxPlayerNameWidget : public WIDGET
{
public:
	explicit ChatBoxPlayerNameWidget(const std::shared_ptr<PlayerReference> &playerRef);
	~ChatBoxPlayerNameWidget() override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	void updateLayout();
	int32_t aboveBaseline() const { return aboveBase; }

private:
	std::shared_ptr<PlayerReference> playerRef;
	iV_fonts font = iV_fonts(0);
	VxString shownName;
	std::unique_ptr<VxCachedText> cachedName;
	int32_t innerPaddingX = 3;
	int32_t outerPaddingX = 3;
	int32_t aboveBase = 0;
};

class ChatBoxWidget : public IntFormAnimated
{
public:
	ChatBoxWidget() : IntFormAnimated(true) {}
	~ChatBoxWidget() override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	// The options button follows whether the lobby's settings are in place.
	void run(W_CONTEXT *psContext) override;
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
	const std::shared_ptr<ScrollableListWidget> &messageList() const { return messages; }
	const std::shared_ptr<ChatBoxButton> &quickChat() const { return quickChatButton; }
	const std::shared_ptr<ChatBoxButton> &options() const { return optionsButton; }
	// The options button is usable while the lobby is active.
	void updateOptionsButtonState();
	const std::shared_ptr<W_SCREEN> &quickChatScreen() const { return quickChatOverlayScreen; }
	const std::shared_ptr<W_SCREEN> &popoverScreen() const { return popoverOverlayScreen; }

	void setQuickChatButtonDisplay();
	void setEditBoxDisplay();
	void openQuickChat();
	void closeQuickChat();
	void displayOptionsOverlay();
	void displayParagraphContextualMenu(const std::string &text, const std::shared_ptr<PlayerReference> &sender);
	std::shared_ptr<WIDGET> createParagraphContextualMenuPopoverForm(std::string text,
	                                                                 std::shared_ptr<PlayerReference> sender);

private:
	// Closes the open popover: unregisters its screen and forgets it.
	std::function<void()> popoverCloseHandler();

	std::shared_ptr<ScrollableListWidget> messages;
	std::shared_ptr<ChatBoxButton> quickChatButton;
	std::shared_ptr<ChatBoxButton> optionsButton;
	std::shared_ptr<W_EDITBOX> editBox;
	ConsoleMessageListener consoleMessageListener;
	std::shared_ptr<W_SCREEN> quickChatOverlayScreen;
	std::shared_ptr<VxQuickChatForm> quickChatForm;
	std::shared_ptr<W_SCREEN> popoverOverlayScreen;
	LobbyChatMode mode = LobbyChatMode::FreeChat;
	size_t shownLines = 0;
};
