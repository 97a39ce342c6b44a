// The dimming click form the in-game overlays share.
#include "src/screens/overlayclickform.h"

#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/sdl/vxwindow.h"
#include "src/comms/console.h"
#include "src/input/keybind.h"
#include "src/multiplay/multiplay.h"
#include "src/main/loop.h"
#include "src/hci/missiontimer.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"

// Dims the screen behind an overlay and turns a click or Escape into a callback.
// VxPausingOverlayScreen connects these callbacks to closeScreen, which unregisters the screen,
// undoes the pause and then runs the owner's close function. Two flags remember what
// pauseGameIfNeeded changed, so it has to run before unpauseGameIfNeeded can have any effect.
VxOverlayClickForm::VxOverlayClickForm(const W_FORMINIT *init)
    : W_CLICKFORM(init), m_backgroundColour(pal_RGBA(0, 0, 0, 80))
{
}

W_FORMINIT VxOverlayClickForm::fullScreenInit(uint32_t formId)
{
	W_FORMINIT init;
	init.id = formId;
	init.style = WFORM_CLICKABLE;
	init.width = uint16_t(widgScreenWidth() - 1);
	init.height = uint16_t(widgScreenHeight() - 1);
	// Replaces the initial size with the full screen whenever the layout is calculated.
	init.calcLayout = [](WIDGET *psWidget) { psWidget->setGeometry(0, 0, widgScreenWidth(), widgScreenHeight()); };
	return init;
}

void VxOverlayClickForm::clicked(W_CONTEXT *, WIDGET_KEY)
{
	// Focus goes first, because the handler may close the screen this form belongs to.
	clearFocusAndEditing();
	if (m_onClickedFunc)
	{
		m_onClickedFunc();
	}
}

void VxOverlayClickForm::display(int xOffset, int yOffset)
{
	if (!visible() || m_backgroundColour.a == 0)
	{
		return;
	}
	pie_FillRectColour(float(xOffset + x()), float(yOffset + y()), float(xOffset + x() + width()),
	                   float(yOffset + y() + height()), m_backgroundColour);
}

void VxOverlayClickForm::clearFocusAndEditing()
{
	if (auto screen = screenPointer())
	{
		screen->setFocus(nullptr);
	}
}

bool VxOverlayClickForm::handleEscape()
{
	if (!keyPressed(KEY_ESC))
	{
		return false;
	}
	// Focus is cleared even without a cancel handler; the false result then tells the caller that
	// nothing was closed.
	clearFocusAndEditing();
	if (!m_onCancelPressed)
	{
		return false;
	}
	m_onCancelPressed();
	return true;
}

void VxPausingOverlayScreen::pauseGameIfNeeded()
{
	if (isMultiplayerNetworkGame() || isGameTimeStopped())
	{
		psForm->style |= WIDG_HIDDEN;
		return;
	}
	stopGameTime();
	addConsoleMessage(_("PAUSED"), CONSOLE_JUSTIFY_CENTRE, CONSOLE_SYSTEM, false, static_cast<uint32_t>(-1));
	psForm->style &= ~WIDG_HIDDEN;
	stoppedGameTime = true;
	// Tracked apart from game time: if the game was already paused, those states belong to someone
	// else and are left alone on closing.
	if (!isGamePaused())
	{
		setGamePaused(true);
		setConsolePaused(true);
		setScriptPaused(true);
		setScrollPaused(true);
		setPauseStates = true;
		if (freesMouse)
		{
			vxReleaseMouse();
		}
	}
}

void VxPausingOverlayScreen::unpauseGameIfNeeded()
{
	if (stoppedGameTime)
	{
		// Game time may have been resumed elsewhere meanwhile, so it is restarted only if still
		// stopped; the flag is cleared either way.
		if (!isMultiplayerNetworkGame() && isGameTimeStopped())
		{
			clearActiveConsoleMessages();
			resumeGameTime();
			intRebuildMissionTimers();
		}
		stoppedGameTime = false;
	}
	if (setPauseStates)
	{
		setGamePaused(false);
		setConsolePaused(false);
		setScriptPaused(false);
		setScrollPaused(false);
		setPauseStates = false;
		if (freesMouse && shouldTrapCursor())
		{
			vxGrabMouse();
		}
	}
}

void VxPausingOverlayScreen::closeScreen(bool force)
{
	// With a minimum of 500 ms, an outside click after 300 ms is ignored, while Escape closes at
	// once.
	if (!force && std::chrono::steady_clock::now() - lastOpenedTime < minimumOpenTime)
	{
		return;
	}
	widgUnregisterOverlayScreen(std::static_pointer_cast<W_SCREEN>(shared_from_this()));
	unpauseGameIfNeeded();
	if (onCloseFunc)
	{
		// Emptied before the call: a callback that closes the screen again would otherwise run itself without end,
		// and one that opens it again installs its own callback, which must survive.
		const auto callback = std::move(onCloseFunc);
		onCloseFunc = nullptr;
		callback();
	}
}

void VxPausingOverlayScreen::connectCloseHandlers(VxOverlayClickForm &root)
{
	// The root form belongs to this screen, so its handlers hold only a weak pointer to avoid a
	// cycle.
	std::weak_ptr<VxPausingOverlayScreen> weakScreen =
	    std::static_pointer_cast<VxPausingOverlayScreen>(shared_from_this());
	root.m_onClickedFunc = [weakScreen]
	{
		if (auto s = weakScreen.lock())
		{
			s->closeScreen(false);
		}
	};
	root.m_onCancelPressed = [weakScreen]
	{
		if (auto s = weakScreen.lock())
		{
			s->closeScreen(true);
		}
	};
}
