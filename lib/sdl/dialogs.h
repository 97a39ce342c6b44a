// Message boxes, the clipboard and the text-input owner.
#pragma once

#include "lib/framework/vxstring.h"

#include <string>
#include <vector>

enum vx_dialog_type
{
	VX_DIALOG_ERROR = 0,
	VX_DIALOG_WARNING = 1,
	VX_DIALOG_INFO = 2
};

void vxDisplayDialog(vx_dialog_type type, const char *title, const char *message);
size_t vxDisplayDialogAdvanced(vx_dialog_type type, const char *title, const char *message,
                               std::vector<std::string> &buttons);
bool vxSetClipboardText(const char *text);
VxString get_scrap();

// The edit box that owns text input is compared by identity only.
class W_EDITBOX;
void StartTextInput(const W_EDITBOX *requester, int x, int y, int width, int height);
void StopTextInput(const W_EDITBOX *requester);
bool isInTextInputMode();
bool vxTextInputAutoFocusAllowed();
// Routes the log's dialogs (popup and crash messages) through the platform's message boxes.
void vxInstallLogDialogHooks();
