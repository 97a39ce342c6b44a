// The interface's side of the chat screen: the flag that keeps a second one from opening.
#include "src/hci/chatdialog.h"

#include "lib/framework/debug.h"
#include "src/screens/ingamechatscreen.h"

namespace
{
bool chatUp = false;
}

void chatDialog(int mode, bool startWithQuickChatFocused)
{
	if (chatUp)
	{
		debug(LOG_ERROR, "Tried to throw up chat dialog when we already had one up!");
		return;
	}
	chatUp = true;
	openInGameChatScreen([] { chatUp = false; }, mode == 2 ? VxChatMode::All : VxChatMode::Team,
	                     startWithQuickChatFocused);
}

bool isChatUp()
{
	return chatUp;
}

void chatDialogShutDown()
{
	removeInGameChatScreen();
	chatUp = false;
}
