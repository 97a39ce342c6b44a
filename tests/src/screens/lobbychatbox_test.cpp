// The lobby chat box's buttons and popovers: quick chat opened with Tab and closed again, the options button of a
// networked lobby, and the menu of a chat line that copies it or mutes its writer.
#include "tests/framework/log_capture.h"

#include "lib/netplay/netplayer.h"
#include "lib/widget/editbox.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "src/comms/console.h"
#include "src/multiplay/lobby.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/roommessages.h"
#include "src/screens/lobbyscreen/chatbox.h"

#include <gtest/gtest.h>

namespace
{
class LobbyChatBox : public ::testing::Test
{
protected:
	void SetUp() override
	{
		widgStartup();
		initConsoleMessages();
		roomMessageHistory().clear();
		screen = W_SCREEN::make();
		widgRegisterOverlayScreen(screen, 0);
		selectedPlayer = 0;
	}
	void TearDown() override
	{
		chat.reset();
		NetPlay.bComms = false;
		ingame.localOptionsReceived = false;
		setLobbyActive(false);
		setPlayerMuted(2, false);
		roomMessageHistory().clear();
		widgShutdown();
	}
	void make()
	{
		chat = std::make_shared<ChatBoxWidget>();
		screen->psForm->attach(chat);
		chat->initialize();
		chat->setGeometry(32, 300, 581, 150);
	}
	// One widget pass: deferred tasks and overlay changes take effect.
	void pass() { widgRunScreen(screen); }
	// The labels of the menu the chat box shows for a line.
	std::vector<std::string> menuOf(const RoomMessage &message)
	{
		auto menu = std::dynamic_pointer_cast<ScrollableListWidget>(
		    chat->createParagraphContextualMenuPopoverForm(message.text, message.sender));
		std::vector<std::string> labels;
		for (size_t i = 0; menu && i < menu->numItems(); ++i)
			labels.push_back(menu->item(i)->getString().toStdString());
		return labels;
	}
	static size_t menuItems(const std::shared_ptr<WIDGET> &menu)
	{
		auto list = std::dynamic_pointer_cast<ScrollableListWidget>(menu);
		return list ? list->numItems() : 0;
	}
	std::shared_ptr<W_SCREEN> screen;
	std::shared_ptr<ChatBoxWidget> chat;
	LogCapture log;
};
} // namespace

TEST_F(LobbyChatBox, ASkirmishLobbyHasNoOptionsButtonAndTabOpensQuickChat)
{
	NetPlay.bComms = false;
	make();
	EXPECT_EQ(chat->options(), nullptr);
	ASSERT_NE(chat->quickChat(), nullptr);
	EXPECT_EQ(chat->quickChat()->text, "+");
	EXPECT_EQ(chat->edit()->x() + chat->edit()->width(), chat->width() - 11);
	EXPECT_EQ(chat->edit()->x(), chat->quickChat()->x() + chat->quickChat()->width() + 6);

	// Without free chat the button names quick chat and the line says how to open it.
	chat->setChatMode(LobbyChatMode::HostMessagesOnly);
	EXPECT_EQ(chat->quickChat()->text, "+ Quick Chat");
	chat->setChatMode(LobbyChatMode::FreeChat);

	// Tab asks for quick chat once the pass is over; a click outside closes it again.
	ASSERT_NE(chat->quickChatScreen(), nullptr);
	W_CONTEXT context{};
	chat->edit()->simulateClick(&context, true);
	ASSERT_TRUE(chat->edit()->isEditing());
	chat->openQuickChat();
	pass();
	EXPECT_TRUE(widgIsRegisteredOverlayScreen(chat->quickChatScreen()));
	EXPECT_FALSE(chat->edit()->isEditing());
	chat->closeQuickChat();
	pass();
	EXPECT_FALSE(widgIsRegisteredOverlayScreen(chat->quickChatScreen()));
	EXPECT_TRUE(chat->edit()->isEditing()) << "typing goes on in the chat line";
}

TEST_F(LobbyChatBox, TheOptionsButtonWaitsForTheLobbySettingsAndOpensTheChatOptions)
{
	NetPlay.bComms = true;
	setLobbyActive(false);
	make();
	ASSERT_NE(chat->options(), nullptr);
	EXPECT_NE(chat->options()->getState() & WBUT_DISABLED, 0u);
	setLobbyActive(true);
	pass();
	EXPECT_EQ(chat->options()->getState() & WBUT_DISABLED, 0u);
	EXPECT_EQ(chat->options()->x() + chat->options()->width(), chat->width() - 5);
	EXPECT_EQ(chat->edit()->x() + chat->edit()->width(), chat->width() - 11 - chat->options()->width());

	chat->displayOptionsOverlay();
	ASSERT_NE(chat->popoverScreen(), nullptr);
	pass();
	EXPECT_TRUE(widgIsRegisteredOverlayScreen(chat->popoverScreen()));
}

TEST_F(LobbyChatBox, ALinesMenuCopiesItAndMutesOrUnmutesItsWriter)
{
	NetPlay.bComms = true;
	make();
	NetPlay.players[2].allocated = true;
	const RoomMessage system = RoomMessage::makeSystem("the map changed");
	const RoomMessage own = RoomMessage::makePlayer(0, "hello");
	const RoomMessage other = RoomMessage::makePlayer(2, "hi there");
	const std::string name = NetPlay.players[2].name;
	EXPECT_EQ(menuOf(system), std::vector<std::string>{"Copy Text to Clipboard"});
	EXPECT_EQ(menuOf(own), std::vector<std::string>{"Copy Text to Clipboard"}) << "not one's own line";
	EXPECT_EQ(menuOf(other), (std::vector<std::string>{"Copy Text to Clipboard", "Mute Player: " + name}));
	auto menu = std::dynamic_pointer_cast<ScrollableListWidget>(
	    chat->createParagraphContextualMenuPopoverForm(other.text, other.sender));
	ASSERT_EQ(menuItems(menu), 2u);

	// The mute item mutes the writer; the next menu of the same writer offers to unmute.
	auto muteItem = std::dynamic_pointer_cast<W_BUTTON>(menu->item(1));
	ASSERT_NE(muteItem, nullptr);
	W_CONTEXT context{};
	muteItem->clicked(&context, WKEY_PRIMARY);
	muteItem->released(&context, WKEY_PRIMARY);
	EXPECT_NE(ingame.localChatMute[2], 0);
	EXPECT_EQ(menuOf(other)[1], "Unmute Player: " + name);
	// A writer who left offers nothing but the copy.
	other.sender->detach();
	EXPECT_EQ(menuOf(other).size(), 1u);

	// A click on a line opens its menu on an overlay of its own.
	chat->displayMessage(RoomMessage::makePlayer(2, "again"));
	ASSERT_EQ(chat->messageCount(), 1u);
	auto line = chat->messageList()->item(0);
	line->clicked(&context, WKEY_PRIMARY);
	line->released(&context, WKEY_PRIMARY);
	EXPECT_NE(chat->popoverScreen(), nullptr);
	pass();
	EXPECT_TRUE(widgIsRegisteredOverlayScreen(chat->popoverScreen()));
	NetPlay.players[2].allocated = false;
}

// The console's lines reach the chat box: a system line and an information line (a screenshot taken) are both
// shown as system lines, the information line without an error in the log.
TEST_F(LobbyChatBox, TheConsolesSystemAndInformationLinesShowAsSystemLines)
{
	make();
	addConsoleMessage("a system line", 0, CONSOLE_SYSTEM);
	addConsoleMessage("Saving screenshot shots/a.png ...", 0, CONSOLE_INFO);
	ASSERT_EQ(roomMessageHistory().size(), 2u);
	for (const RoomMessage &message : roomMessageHistory())
	{
		EXPECT_EQ(message.kind, RoomMessageKind::System) << message.text;
		EXPECT_EQ(message.sender, nullptr) << message.text;
	}
	EXPECT_FALSE(log.contains("Invalid message sender"));
}
