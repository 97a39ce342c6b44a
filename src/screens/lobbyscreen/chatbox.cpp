// The lobby chat box: lines of the room, the typed line and the listener that shows console lines.
#include "src/screens/lobbyscreen/chatbox.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/editbox.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/scrollablelist.h"
#include "src/comms/console.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/lobbyscreen/roommessages.h"

#include <ctime>

namespace
{
std::string localClock(int64_t seconds)
{
	const std::time_t when = static_cast<std::time_t>(seconds);
	std::tm local{};
	char stamp[16] = {};
	if (localtime_r(&when, &local))
		std::strftime(stamp, sizeof(stamp), "%H:%M", &local);
	return stamp;
}

void displayEditBoxFrame(WIDGET *widget, int xOffset, int yOffset)
{
	auto *edit = static_cast<W_EDITBOX *>(widget);
	PIELIGHT colour = pal_Colours[15];
	if (!edit->isEditing())
		colour.a = static_cast<uint8_t>(colour.a >> 1);
	const int x0 = xOffset + edit->x(), y0 = yOffset + edit->y();
	pie_DrawBoxOutline(x0, y0, x0 + edit->width(), y0 + edit->height(), colour, colour);
}
} // namespace

ChatBoxWidget::~ChatBoxWidget()
{
	removeConsoleMessageListener(consoleMessageListener);
}

void ChatBoxWidget::initialize()
{
	id = MULTIOP_CHATBOX;
	messages = ScrollableListWidget::make();
	messages->setStickToBottom(true);
	messages->setItemSpacing(1);
	attach(messages);
	std::weak_ptr<WIDGET> weakSelf = shared_from_this();
	consoleMessageListener = std::make_shared<std::function<void(const ConsoleMessage &)>>(
	    [weakSelf](const ConsoleMessage &message)
	    {
		    auto self = std::dynamic_pointer_cast<ChatBoxWidget>(weakSelf.lock());
		    if (!self)
			    return;
		    const RoomMessage record = buildMessage(message.player, message.text);
		    roomMessageHistory().push_back(record);
		    self->displayMessage(record);
	    });
	VX_NOT_BUILT_YET("chat box quick chat, chat options, line menu and player name buttons");
	editBox = std::make_shared<W_EDITBOX>();
	editBox->id = MULTIOP_CHATEDIT;
	editBox->displayFunction = displayEditBoxFrame;
	std::weak_ptr<WIDGET> weakBox = shared_from_this();
	editBox->setOnReturnHandler(
	    [weakBox](W_EDITBOX &)
	    {
		    auto self = std::dynamic_pointer_cast<ChatBoxWidget>(weakBox.lock());
		    ASSERT(self != nullptr, "No parent form");
		    if (self)
			    self->sendTypedLine();
	    });
	attach(editBox);
	addConsoleMessageListener(consoleMessageListener);
	setChatMode(mode);
}

void ChatBoxWidget::sendTypedLine()
{
	std::string text = editBox->getString();
	if (text.empty())
		return;
	if (mode == LobbyChatMode::HostMessagesOnly && text.compare(0, 8, "/hostmsg") != 0)
		text = "/hostmsg " + text;
	sendRoomPlayerMessage(text.c_str(), mode != LobbyChatMode::FreeChat);
	editBox->setString("");
}

void ChatBoxWidget::setChatMode(LobbyChatMode newMode)
{
	mode = newMode;
	if (!editBox)
		return;
	if (mode == LobbyChatMode::FreeChat)
	{
		editBox->setPlaceholder("");
		editBox->setPlaceholderTextColor(std::nullopt);
		editBox->setTip("");
	}
	else
	{
		editBox->setPlaceholder(_("Press the Tab key to open Quick Chat."));
		editBox->setPlaceholderTextColor(pal_Colours[17]);
		editBox->setTip(_("The host has disabled free chat. Please use Quick Chat or /hostmsg commands."));
	}
	editBox->setState(0);
}

void ChatBoxWidget::displayMessage(const RoomMessage &message)
{
	auto paragraph = std::make_shared<Paragraph>();
	paragraph->setGeometry(0, 0, std::max(1, messages->width() - messages->getScrollbarWidth()), 0);
	if (message.kind == RoomMessageKind::Player)
	{
		ASSERT(message.sender != nullptr, "Null message sender?");
		paragraph->setFont(font_small);
		paragraph->setFontColor(pal_RGBA(192, 192, 192, 255));
		paragraph->addText(localClock(message.time));
		const unsigned slot = message.sender ? message.sender->index() : 0;
		const bool spectator = message.sender && message.sender->player().isSpectator && slot != NetPlay.hostPlayer;
		paragraph->setFont(font_regular);
		paragraph->setFontColor(pal_Colours[spectator ? 17 : 1]);
		const std::string name = message.sender ? getPlayerName(slot) : "";
		paragraph->addText(" " + name + ":");
		paragraph->addText(" " + message.text);
	}
	else
	{
		paragraph->setFontColor(pal_Colours[message.kind == RoomMessageKind::System ? 34 : 9]);
		paragraph->addText(message.text);
	}
	// The list places its items by their height, which the paragraph knows once it is laid out.
	paragraph->updateLayout();
	messages->addItem(paragraph);
	++shownLines;
}

void ChatBoxWidget::initializeMessages(bool keepOldChat)
{
	if (!keepOldChat)
	{
		roomMessageHistory().clear();
		return;
	}
	for (const RoomMessage &message : roomMessageHistory())
		displayMessage(message);
}

void ChatBoxWidget::takeFocus()
{
	if (editBox && !editBox->isEditing())
	{
		W_CONTEXT context{};
		context.mx = editBox->absolutePosX() + 1;
		context.my = editBox->absolutePosY() + 1;
		editBox->simulateClick(&context, true);
	}
}

void ChatBoxWidget::geometryChanged()
{
	const int w = width(), h = height();
	if (messages)
		messages->setGeometry(1, 1, std::max(1, w - 2), std::max(1, h - 31));
	if (editBox)
		editBox->setGeometry(6, h - 25, std::max(1, w - 17), 20);
}

void ChatBoxWidget::display(int xOffset, int yOffset)
{
	IntFormAnimated::display(xOffset, yOffset);
	const int x0 = xOffset + x(), y0 = yOffset + y(), w = width(), h = height();
	pie_FillRectColour(x0 + 1, y0 + h - 30, x0 + w - 1, y0 + h - 1, pal_RGBA(0, 0, 100, 80));
	pie_FillBoxOpaque(x0 + 1, y0 + h - 30, x0 + w - 1, y0 + h - 30, pal_Colours[62]);
}
