// The dimming click form the in-game overlays share.
#include "src/screens/overlayclickform.h"

#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"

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
	init.calcLayout = [](WIDGET *psWidget) { psWidget->setGeometry(0, 0, widgScreenWidth(), widgScreenHeight()); };
	return init;
}

void VxOverlayClickForm::clicked(W_CONTEXT *, WIDGET_KEY)
{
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
	clearFocusAndEditing();
	if (!m_onCancelPressed)
	{
		return false;
	}
	m_onCancelPressed();
	return true;
}
