// Message boxes (or log lines when headless), the clipboard and the one text-input owner.
#include "lib/sdl/dialogs.h"

#include "lib/framework/debug.h"
#include "lib/sdl/vxwindow.h"

#include <SDL3/SDL.h>

namespace
{
// Set while a headless dialog is being logged. The log can come back through logDialogHook into
// the same function, and the guard ends that loop after one round.
bool simpleDialogGuard = false;
bool advancedDialogGuard = false;
// Null means text input is off; otherwise it names the box whose StopTextInput call counts.
const W_EDITBOX *textInputRequester = nullptr;

SDL_MessageBoxFlags iconFlags(vx_dialog_type type)
{
	switch (type)
	{
	case VX_DIALOG_ERROR:
		return SDL_MESSAGEBOX_ERROR;
	case VX_DIALOG_WARNING:
		return SDL_MESSAGEBOX_WARNING;
	case VX_DIALOG_INFO:
		return SDL_MESSAGEBOX_INFORMATION;
	}
	return 0;
}

int logDialogHook(DebugDialogType type, const char *title, const char *message, const char *const *buttons,
                  int buttonCount, int, int)
{
	vx_dialog_type t = type == DebugDialogType::Error ? VX_DIALOG_ERROR
	                   : type == DebugDialogType::Warning ? VX_DIALOG_WARNING
	                                                      : VX_DIALOG_INFO;
	// Without buttons the plain box is shown and 1 is reported, the same number a press on a first
	// button gives.
	if (buttonCount <= 0)
	{
		vxDisplayDialog(t, title, message);
		return 1;
	}
	// Copied into a vector because vxDisplayDialogAdvanced takes a changeable one and may add a
	// button to it.
	std::vector<std::string> labels(buttons, buttons + buttonCount);
	return static_cast<int>(vxDisplayDialogAdvanced(t, title, message, labels));
}

bool logIsFullscreen()
{
	return vxIsFullscreen();
}

void logSetWindowed()
{
	vxChangeWindowMode(WINDOW_MODE_windowed);
}

bool logOpenURL(const char *url)
{
	return vxOpenURL(url);
}
}

void vxDisplayDialog(vx_dialog_type type, const char *title, const char *message)
{
	if (!vxGetCurrentGfxBackend())
	{
		if (simpleDialogGuard)
			return;
		simpleDialogGuard = true;
		debug(LOG_INFO, "Suppressed dialog (headless):\n\tTitle: %s\n\tMessage: %s", title, message);
		simpleDialogGuard = false;
		return;
	}
	SDL_ShowSimpleMessageBox(iconFlags(type), title, message, vxGetWindow());
}

// Returns the pressed button counted from 1, or 0 when headless, when SDL fails or when the box
// closes without a choice. An empty list gains an "OK" entry in the caller's vector before the box
// is shown.
size_t vxDisplayDialogAdvanced(vx_dialog_type type, const char *title, const char *message,
                               std::vector<std::string> &buttons)
{
	if (!vxGetCurrentGfxBackend())
	{
		if (!advancedDialogGuard)
		{
			advancedDialogGuard = true;
			debug(LOG_INFO, "Suppressed dialog (headless):\n\tTitle: %s\n\tMessage: %s", title, message);
			advancedDialogGuard = false;
		}
		return 0;
	}
	if (buttons.empty())
		buttons.emplace_back("OK");
	std::vector<SDL_MessageBoxButtonData> data(buttons.size());
	// Return picks the first button and Escape the last: with three labels the ids are 1, 2 and 3,
	// Return gives 1 and Escape 3. A lone button gets both keys. The text pointers refer into
	// buttons, which must not change until the box has closed.
	for (size_t i = 0; i < buttons.size(); ++i)
	{
		data[i].flags = 0;
		if (i == 0)
			data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
		if (i + 1 == buttons.size())
			data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
		data[i].buttonID = static_cast<int>(i + 1);
		data[i].text = buttons[i].c_str();
	}
	SDL_MessageBoxData box{};
	box.flags = iconFlags(type);
	box.window = vxGetWindow();
	box.title = title;
	box.message = message;
	box.numbuttons = static_cast<int>(data.size());
	box.buttons = data.data();
	box.colorScheme = nullptr;
	int chosen = 0;
	if (!SDL_ShowMessageBox(&box, &chosen))
		return 0;
	return chosen > 0 ? static_cast<size_t>(chosen) : 0;
}

bool vxSetClipboardText(const char *text)
{
	if (!SDL_SetClipboardText(text))
	{
		debug(LOG_ERROR, "Could not put clipboard text because : %s", SDL_GetError());
		return false;
	}
	return true;
}

VxString get_scrap()
{
	if (!SDL_HasClipboardText())
		return {};
	char *text = SDL_GetClipboardText();
	if (!text)
	{
		debug(LOG_ERROR, "Could not get clipboard text because : %s", SDL_GetError());
		return {};
	}
	// The text is converted before SDL's buffer is released, and the buffer must go back through
	// SDL_free.
	VxString result = VxString::fromUtf8(text);
	SDL_free(text);
	return result;
}

// The newest requester takes over ownership without restarting SDL's text events; a repeat call
// from the owner just moves the input area.
void StartTextInput(const W_EDITBOX *requester, int x, int y, int width, int height)
{
	SDL_Window *window = vxGetWindow();
	if (!window)
	{
		debug(LOG_WARNING, "StartTextInput called when window is not available");
		return;
	}
	SDL_Rect area{x, y, width, height};
	if (!textInputRequester)
	{
		SDL_SetTextInputArea(window, &area, 0);
		SDL_StartTextInput(window);
		debug(LOG_INPUT, "SDL text events started");
	}
	else if (textInputRequester != requester)
	{
		debug(LOG_INPUT, "StartTextInput called by new input requester before old requester called StopTextInput");
	}
	textInputRequester = requester;
	SDL_SetTextInputArea(window, &area, 0);
}

void StopTextInput(const W_EDITBOX *requester)
{
	if (!textInputRequester)
	{
		debug(LOG_INPUT, "Ignoring StopTextInput call when text input is already disabled");
		return;
	}
	// When box B has taken over from box A, a late stop from A must not switch off the input B is
	// using.
	if (textInputRequester != requester)
	{
		debug(LOG_INPUT, "Ignoring StopTextInput call from resigner that is not the last requester (i.e. caller of "
		                 "StartTextInput)");
		return;
	}
	SDL_Window *window = vxGetWindow();
	// Without a window the owner stays recorded, because SDL was not told to stop.
	if (!window)
	{
		debug(LOG_WARNING, "StartTextInput called when window is not available");
		return;
	}
	SDL_StopTextInput(window);
	textInputRequester = nullptr;
	debug(LOG_INPUT, "SDL text events stopped");
}

bool isInTextInputMode()
{
	SDL_Window *VXwindow = vxGetWindow();
	if (!VXwindow)
	{
		debug(LOG_WARNING, "isInTextInputMode called when window is not available");
		return false;
	}
	bool result = textInputRequester != nullptr;
	ASSERT((SDL_TextInputActive(VXwindow) != false) == result,
	       "How did GetTextEvents state and SDL_IsTextInputActive get out of sync?");
	return result;
}

bool vxTextInputAutoFocusAllowed()
{
	int count = 0;
	SDL_TouchID *touch = SDL_GetTouchDevices(&count);
	SDL_free(touch);
	// False only when a touch device is present and the platform has an on-screen keyboard; a
	// touch screen on a system without one still allows auto focus.
	return !(count > 0 && SDL_HasScreenKeyboardSupport());
}

void vxInstallLogDialogHooks()
{
	DebugPlatformHooks hooks;
	hooks.showDialog = logDialogHook;
	hooks.isFullscreen = logIsFullscreen;
	hooks.setWindowed = logSetWindowed;
	hooks.openURL = logOpenURL;
	debug_setPlatformHooks(hooks);
}
