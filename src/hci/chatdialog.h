// Opening the in-game chat from the chat key functions, one chat screen at a time.
#pragma once

// Mode 1 chats to the team, 2 to everybody.
void chatDialog(int mode, bool startWithQuickChatFocused);
bool isChatUp();
// The interface shuts down: the chat screen goes without its close function and the flag is cleared.
void chatDialogShutDown();
