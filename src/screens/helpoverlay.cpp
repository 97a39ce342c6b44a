// Help mode's overlay: the help records and triggers over the explained widgets, the pulsing markers, the spotlight
// around the explained widget, the close button, and the help popup with its placement beside the widget.
#include "src/screens/helpoverlay.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/alignment.h"
#include "lib/widget/gridlayout.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/scrollablelist.h"
#include "lib/widget/wrappers.h"
#include "src/hci/interfacescreen.h"
#include "src/input/inputmanager.h"
#include "src/input/keyfunctions.h"
#include "src/input/keymapping.h"
#include "src/screens/overlayclickform.h"

#include <chrono>
#include <cmath>
#include <unordered_map>

// Lays a dimmed full-screen form over the interface and covers each visible widget that has help
// or a tip with a trigger of the same size. Hovering over or clicking a trigger queues a task that
// builds a popup and makes it the form's current one; leaving the trigger or losing focus queues
// its removal. Focus doubles as a pin: while a trigger holds it, its popup stays and hovering over
// others opens none. The form owns records and popup, and triggers point back weakly.
// W_HELP_OVERLAY_SCREEN::make() comes first, then setHelpFromWidgets() fills the records.
class HelpTriggerWidget;

namespace
{
// Image numbers within IntImages. HelpTriggerWidget::display() draws plain rectangles instead when
// that sheet is null.
constexpr uint16_t IMAGE_HELP_MARKER_DOT = 449;
constexpr uint16_t IMAGE_HELP_MARKER_RING = 450;
} // namespace

class W_HELPSCREEN_CLICKFORM : public VxOverlayClickForm
{
public:
	explicit W_HELPSCREEN_CLICKFORM(const W_FORMINIT *init) : VxOverlayClickForm(init)
	{
		// About half opaque, 125 of 255, so the interface stays readable. display() takes an alpha
		// of 0 as no dimming at all.
		m_backgroundColour = pal_RGBA(0, 0, 0, 125);
	}
	static std::shared_ptr<W_HELPSCREEN_CLICKFORM> make(uint32_t formId)
	{
		const W_FORMINIT init = fullScreenInit(formId);
		return std::make_shared<W_HELPSCREEN_CLICKFORM>(&init);
	}
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;

	void setHelpForWidget(const std::shared_ptr<WIDGET> &widget, const WidgetHelp &help);
	bool helperWidgetHasFocusLock();
	void setCurrentHelpWidget(const std::shared_ptr<HelpTriggerWidget> &trigger, const std::shared_ptr<W_FORM> &popup);
	void unsetCurrentHelpWidget(const std::shared_ptr<HelpTriggerWidget> &trigger);

	// One explained widget's help and the trigger over it. The trigger is made once; a later
	// setHelpForWidget() for the same widget replaces only the help.
	struct Record
	{
		WidgetHelp help;
		std::shared_ptr<HelpTriggerWidget> trigger;
	};
	// The keys are owning pointers, so an explained widget lives at least as long as its record.
	std::unordered_map<std::shared_ptr<WIDGET>, Record> m_helpRecords;
	// The trigger whose popup is showing. It is weak so as not to keep the trigger alive, and is
	// set and cleared together with m_currentHelpForm.
	std::weak_ptr<HelpTriggerWidget> m_currentHelpWidget;
	std::shared_ptr<W_FORM> m_currentHelpForm;
};

// Tracks whether the pointer rests on it (m_hoverStart, then m_hoverActivated), presses it
// (m_mouseDown) or has pinned it (m_hasFocus). The event handlers record state and queue the
// showing or closing.
class HelpTriggerWidget : public WIDGET
{
public:
	static std::shared_ptr<HelpTriggerWidget> make(const std::shared_ptr<W_HELPSCREEN_CLICKFORM> &form,
	                                               const std::shared_ptr<WIDGET> &target)
	{
		auto trigger = std::make_shared<HelpTriggerWidget>();
		trigger->m_helpScreenForm = form;
		trigger->m_targetWidget = target;
		// Both weak pointers must be set before this: the position comes from the target and is
		// converted with the form's. It does not use parent(), so it works before the trigger is
		// attached.
		trigger->setGeometryFromScreenRect(trigger->calculateIdealScreenPos());
		return trigger;
	}
	void focusLost() override
	{
		queue([](HelpTriggerWidget &t) { t.closeWidgetHelp(); });
		m_mouseDown = m_pressedWhileOtherFocused = m_hasFocus = false;
	}
	void clicked(W_CONTEXT *, WIDGET_KEY) override
	{
		auto form = m_helpScreenForm.lock();
		ASSERT_OR_RETURN(, form != nullptr, "Parent no longer exists?");
		m_mouseDown = true;
		// With no popup pinned, help opens on the press. Otherwise it waits for the release, which
		// takes the focus first and queues the new popup afterwards.
		if (form->helperWidgetHasFocusLock())
		{
			m_pressedWhileOtherFocused = true;
		}
		else
		{
			queue([](HelpTriggerWidget &t) { t.showWidgetHelp(); });
		}
	}
	void released(W_CONTEXT *, WIDGET_KEY) override
	{
		// Ignores a release whose press did not begin here, or whose pointer left in between,
		// since highlightLost() clears m_mouseDown.
		if (!m_mouseDown)
		{
			return;
		}
		if (auto screen = screenPointer())
		{
			// Taking the focus pins the popup: from then on highlightLost() leaves it open, and
			// focusLost() closes it.
			screen->setFocus(shared_from_this());
			m_hasFocus = true;
		}
		m_mouseDown = false;
		if (m_pressedWhileOtherFocused)
		{
			queue([](HelpTriggerWidget &t) { t.showWidgetHelp(); });
			m_pressedWhileOtherFocused = false;
		}
	}
	void highlight(W_CONTEXT *) override { m_hoverStart = std::chrono::steady_clock::now(); }
	void highlightLost() override
	{
		m_hoverStart.reset();
		m_hoverActivated = m_mouseDown = m_pressedWhileOtherFocused = false;
		if (!m_hasFocus)
		{
			queue([](HelpTriggerWidget &t) { t.closeWidgetHelp(); });
		}
	}
	void run(W_CONTEXT *) override
	{
		// The pointer must rest for 100 ms, so that crossing the screen does not open a popup for
		// each widget on the way. Resetting m_hoverStart afterwards makes this happen once per
		// hover.
		if (!m_hoverStart || std::chrono::steady_clock::now() - *m_hoverStart < std::chrono::milliseconds(100))
		{
			return;
		}
		m_hoverStart.reset();
		m_hoverActivated = true;
		auto screen = screenPointer();
		auto focus = screen ? screen->psFocus.lock() : nullptr;
		// While some other widget holds the focus, hovering gives only the outline that
		// m_hoverActivated turns on. Focus on the screen's root form counts as no focus.
		if (!focus || focus == screen->psForm)
		{
			queue([](HelpTriggerWidget &t) { t.showWidgetHelp(); });
		}
	}
	void display(int xOffset, int yOffset) override;
	void screenSizeDidChange(int, int, int, int) override { setGeometryFromScreenRect(calculateIdealScreenPos()); }
	void setGeometryFromScreenRect(const VxRect &rect) override
	{
		auto form = m_helpScreenForm.lock();
		ASSERT_OR_RETURN(, form != nullptr, "Parent no longer exists?");
		// The rectangle is in screen coordinates but the trigger is a child of the form, so the
		// form's own position is taken off.
		const int fx = form->absolutePosX(), fy = form->absolutePosY();
		setGeometry(VxRect{rect.x0 - fx, rect.y0 - fy, rect.x1 - fx, rect.y1 - fy});
	}
	VxRect calculateIdealScreenPos()
	{
		auto target = m_targetWidget.lock();
		if (!target)
		{
			deleteLater();
			return VxRect{0, 0, 0, 0};
		}
		ASSERT_OR_RETURN((VxRect{0, 0, 0, 0}), m_helpScreenForm.lock() != nullptr, "Parent no longer exists?");
		const int ax = target->absolutePosX(), ay = target->absolutePosY();
		// A target at 200, 40 that is 60 wide and 30 high gives 200, 40, 260, 70.
		return VxRect{ax, ay, ax + target->width(), ay + target->height()};
	}
	void showWidgetHelp();
	void closeWidgetHelp()
	{
		// Without a target the trigger has nothing left to explain and removes itself instead.
		if (!m_targetWidget.lock())
		{
			deleteLater();
			return;
		}
		if (auto form = m_helpScreenForm.lock())
		{
			form->unsetCurrentHelpWidget(std::static_pointer_cast<HelpTriggerWidget>(shared_from_this()));
		}
	}
	std::shared_ptr<WIDGET> target() const { return m_targetWidget.lock(); }

private:
	// Defers the action instead of running it inside the event handler, because showing or closing
	// a popup changes the form's children. The captured pointer keeps the trigger alive until the
	// task has run.
	void queue(void (*action)(HelpTriggerWidget &))
	{
		auto self = std::static_pointer_cast<HelpTriggerWidget>(shared_from_this());
		widgDeferTask([self, action] { action(*self); });
	}

	std::weak_ptr<W_HELPSCREEN_CLICKFORM> m_helpScreenForm;
	std::weak_ptr<WIDGET> m_targetWidget;
	std::optional<std::chrono::steady_clock::time_point> m_hoverStart;
	uint32_t m_lastAnimationUpdate = 0; // real time
	// Phase of the marker's pulse in percent: 0 is a small opaque ring, 100 a large one that has
	// faded out.
	float m_animationPercent = 0.f;
	int32_t m_markerOffsetX = 0;
	int32_t m_markerOffsetY = 0;
	bool m_mouseDown = false;
	bool m_pressedWhileOtherFocused = false;
	bool m_hasFocus = false;
	bool m_hoverActivated = false;
};

namespace
{
class HelpOverlayCloseButton : public W_BUTTON
{
public:
	void display(int xOffset, int yOffset) override
	{
		const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
		const unsigned s = getState();
		const bool down = (s & WBUT_DOWN_MASK) != 0;
		const PIELIGHT topLeft = down ? pal_RGBA(0, 0, 0, 0) : pal_RGBA(255, 255, 255, 80);
		if ((state & WBUT_DISABLED) != 0)
		{
			pie_DrawBorderedBox(x0, y0, x1, y1, 0, topLeft, pal_RGBA(255, 255, 255, 80), pal_RGBA(2, 5, 173, 255));
		}
		else
		{
			pie_DrawBorderedBox(x0, y0, x1, y1, 0, topLeft, pal_Colours[62],
			                    down ? pal_RGBA(2, 5, 173, 255) : pal_RGBA(5, 9, 235, 190));
			if ((state & WBUT_HOVER) != 0)
			{
				pie_DrawBoxOutline(x0 + 2, y0 + 2, x1 - 2, y1 - 2, pal_Colours[63], pal_Colours[63]);
			}
		}
		if (text.isEmpty())
		{
			return;
		}
		m_displayText.setText(text, fontId);
		PIELIGHT colour = pal_Colours[16];
		if ((state & WBUT_DISABLED) != 0)
		{
			// A disabled button shows its text at half the alpha, so 255 becomes 127.
			colour.a = uint8_t(colour.a >> 1);
		}
		m_displayText.render(float(x0 + (width() - m_displayText.width()) / 2),
		                     float(y0 + (height() - m_displayText.lineSize()) / 2 - m_displayText.aboveBase()), colour);
	}

private:
	VxText m_displayText;
};

std::shared_ptr<Paragraph> paragraphOf(const std::string &text, iV_fonts font, PIELIGHT colour, int lineSpacing, int width)
{
	auto paragraph = std::make_shared<Paragraph>();
	paragraph->setFont(font);
	paragraph->setFontColor(colour);
	paragraph->setLineSpacing(lineSpacing);
	paragraph->addText(text);
	// Fixes the width at which the text wraps. For the description, updateLayout() later reads the
	// height back from the paragraph.
	paragraph->setGeometry(0, 0, width, 0);
	return paragraph;
}

std::shared_ptr<W_LABEL> labelOf(const std::string &text, iV_fonts font, PIELIGHT colour)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font;
	label->fontColour = colour;
	label->setString(VxString::fromUtf8(text));
	// Sized to fit its text; a caller that needs a limit narrows it afterwards, as
	// addRelatedKeyMappings() does.
	label->setGeometry(0, 0, label->getMaxLineWidth(), label->requiredHeight());
	return label;
}
} // namespace

// MARK: - Triggers

void HelpTriggerWidget::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width();
	// A hovered or pinned trigger is framed one pixel outside the widget, and its marker is left
	// out so that the widget can be seen whole.
	if (m_hoverActivated || m_hasFocus)
	{
		const PIELIGHT outline = pal_RGBA(255, 255, 255, 125);
		pie_DrawBoxOutline(x0 - 1, y0 - 1, x1 + 1, y0 + height() + 1, outline, outline);
		return;
	}
	// The marker pulses once a second: a ring grows from 10 to 15 pixels around the dot while it fades out.
	if (realTime - m_lastAnimationUpdate >= 50)
	{
		// A full pulse of 100 percent takes 1000 ms, so a step of 50 ms adds 5.
		m_animationPercent += float(realTime - m_lastAnimationUpdate) * 100.f / 1000.f;
		// Subtracting 100 while above 100, in one step: the first step after hours of real time is large.
		if (m_animationPercent > 100.f)
		{
			// 250 becomes 50. An exact multiple such as 200 gives 0 and is set to 100, the value
			// at which repeated subtraction would stop as well.
			m_animationPercent = std::fmod(m_animationPercent, 100.f);
			m_animationPercent = m_animationPercent == 0.f ? 100.f : m_animationPercent;
		}
		m_lastAnimationUpdate = realTime;
	}
	const float p = m_animationPercent;
	// With zero offsets, the 10-pixel dot sits in the widget's upper right corner.
	const int mx = x1 - m_markerOffsetX - 10, my = y0 + m_markerOffsetY;
	const float ringSize = 10.f + 5.f * p / 100.f;
	// Half the growth on each side keeps the ring centred on the dot. At 50 percent the ring is
	// 12.5 pixels wide, starts 1.25 further left and up, and has an alpha of 127.
	const float inset = (ringSize - 10.f) * 0.5f;
	const uint8_t ringAlpha = uint8_t((1.f - p / 100.f) * 255.f);
	if (IntImages != nullptr)
	{
		iV_DrawAtlasImageScaled(IntImages, IMAGE_HELP_MARKER_DOT, float(mx), float(my), pal_RGBA(35, 252, 115, 255),
		                        glm::vec2(10.f, 10.f), pie_ScreenOrthoMatrix());
		iV_DrawAtlasImageScaled(IntImages, IMAGE_HELP_MARKER_RING, float(mx) - inset, float(my) - inset,
		                        pal_RGBA(35, 252, 115, ringAlpha), glm::vec2(ringSize, ringSize),
		                        pie_ScreenOrthoMatrix());
	}
	else
	{
		// The fading square is drawn first, so that the solid dot lies on top of it.
		pie_FillRectColour(float(mx) - inset, float(my) - inset, float(mx) - inset + ringSize,
		                   float(my) - inset + ringSize, pal_RGBA(35, 252, 115, ringAlpha));
		pie_FillRectColour(float(mx), float(my), float(mx + 10), float(my + 10), pal_RGBA(35, 252, 115, 255));
	}
}

void HelpTriggerWidget::showWidgetHelp()
{
	auto target = m_targetWidget.lock();
	if (!target)
	{
		deleteLater();
		return;
	}
	auto form = m_helpScreenForm.lock();
	ASSERT_OR_RETURN(, form != nullptr, "Parent no longer exists?");
	const auto it = form->m_helpRecords.find(target);
	if (it == form->m_helpRecords.end())
	{
		return;
	}
	auto popup = HelpDisplayForm::make(it->second.help);
	// Sized twice because idealHeight() reads the position and height of the lowest child, which
	// depend on the width that the first call sets.
	popup->setGeometry(100, 100, popup->idealWidth(), popup->idealHeight());
	popup->setGeometry(100, 100, popup->idealWidth(), popup->idealHeight());
	std::weak_ptr<HelpTriggerWidget> weakTrigger = std::static_pointer_cast<HelpTriggerWidget>(shared_from_this());
	// Places the popup whenever its layout is calculated. The trigger is captured weakly, so the
	// popup does not keep it alive.
	popup->setCalcLayout(
	    [weakTrigger](WIDGET *psWidget)
	    {
		    auto trigger = weakTrigger.lock();
		    ASSERT_OR_RETURN(, trigger != nullptr, "parent is null");
		    VxRect anchor{trigger->absolutePosX(), trigger->absolutePosY(), trigger->absolutePosX() + trigger->width(),
		                  trigger->absolutePosY() + trigger->height()};
		    if (auto widget = trigger->target())
		    {
			    // Widens the anchor to cover the widget's current place as well, in case it has
			    // moved since the trigger was positioned.
			    anchor.x0 = std::min(anchor.x0, widget->absolutePosX());
			    anchor.y0 = std::min(anchor.y0, widget->absolutePosY());
			    anchor.y1 = std::max(anchor.y1, widget->absolutePosY() + widget->height());
		    }
		    // An unattached popup is not placed. setCurrentHelpWidget() therefore attaches it
		    // before calling callCalcLayout().
		    if (!psWidget->parent())
		    {
			    return;
		    }
		    const int w = psWidget->width(), h = psWidget->height();
		    // Starts at the anchor's left edge and moves left only as far as needed: on a screen
		    // 1280 wide, a popup of 450 anchored at 1000 goes to 830.
		    int px = anchor.x0;
		    if (px + w > widgScreenWidth())
		    {
			    px = widgScreenWidth() - w;
		    }
		    // Above the anchor with a gap of one pixel if it fits, else below, else against the
		    // screen's bottom edge. For an anchor from 300 to 340 on a screen 720 high, a popup of
		    // 200 starts at 99, while one of 600 fits neither way and starts at 120.
		    int py = anchor.y0 - h - 1;
		    if (py < 0)
		    {
			    py = anchor.y1 + 1 + h > widgScreenHeight() ? std::max(widgScreenHeight() - h, 0) : anchor.y1 + 1;
		    }
		    psWidget->setGeometryFromScreenRect(VxRect{px, py, px + w, py + h});
	    });
	form->setCurrentHelpWidget(std::static_pointer_cast<HelpTriggerWidget>(shared_from_this()), popup);
}

// MARK: - The click form

void W_HELPSCREEN_CLICKFORM::setHelpForWidget(const std::shared_ptr<WIDGET> &widget, const WidgetHelp &help)
{
	if (!widget)
	{
		return;
	}
	// A widget already known keeps its trigger, so filling the overlay again does not stack a
	// second one over it.
	if (auto it = m_helpRecords.find(widget); it != m_helpRecords.end())
	{
		it->second.help = help;
		return;
	}
	auto trigger =
	    HelpTriggerWidget::make(std::static_pointer_cast<W_HELPSCREEN_CLICKFORM>(shared_from_this()), widget);
	// Each new trigger goes behind those already there. setHelpFromWidgets() visits front widgets
	// before the ones behind them, so the triggers end up in the same order as the widgets.
	attach(trigger, ChildZPos::Back);
	m_helpRecords.emplace(widget, Record{help, trigger});
}

bool W_HELPSCREEN_CLICKFORM::helperWidgetHasFocusLock()
{
	auto screen = screenPointer();
	auto focus = screen ? screen->psFocus.lock() : nullptr;
	// Focus on this form itself does not count, so the result is true only while another widget,
	// such as a pinned trigger, holds it.
	return focus != nullptr && focus.get() != this;
}

void W_HELPSCREEN_CLICKFORM::setCurrentHelpWidget(const std::shared_ptr<HelpTriggerWidget> &trigger,
                                                  const std::shared_ptr<W_FORM> &popup)
{
	m_currentHelpWidget = trigger;
	// At most one popup is current: the old one is scheduled for deletion before its pointer is
	// overwritten.
	if (m_currentHelpForm)
	{
		m_currentHelpForm->deleteLater();
	}
	m_currentHelpForm = popup;
	attach(popup);
	popup->callCalcLayout();
}

void W_HELPSCREEN_CLICKFORM::unsetCurrentHelpWidget(const std::shared_ptr<HelpTriggerWidget> &trigger)
{
	auto current = m_currentHelpWidget.lock();
	// Closing is queued, so it can run when another trigger's popup is already showing. Such a
	// late request must not remove the newer popup.
	if (current != trigger || (!current && trigger))
	{
		return;
	}
	m_currentHelpWidget.reset();
	if (m_currentHelpForm)
	{
		m_currentHelpForm->deleteLater();
		m_currentHelpForm.reset();
	}
}

void W_HELPSCREEN_CLICKFORM::clicked(W_CONTEXT *, WIDGET_KEY)
{
	// The first click beside a pinned popup only releases the focus, and the trigger's focusLost()
	// then closes the popup. A click with nothing pinned leaves help mode. The screen pointer was
	// found non-null by the check itself.
	if (helperWidgetHasFocusLock())
	{
		screenPointer()->setFocus(nullptr); // unpins the popup; help mode stays
		return;
	}
	if (m_onClickedFunc)
	{
		m_onClickedFunc();
	}
}

void W_HELPSCREEN_CLICKFORM::run(W_CONTEXT *psContext)
{
	W_CLICKFORM::run(psContext);
	// Escape has to be tested before inputResetState(), which clears the input so that what runs
	// later in the frame does not react to the same keys.
	if (keyPressed(KEY_ESC) && m_onCancelPressed)
	{
		m_onCancelPressed();
	}
	inputResetState();
}

void W_HELPSCREEN_CLICKFORM::display(int xOffset, int yOffset)
{
	if (!visible() || m_backgroundColour.a == 0)
	{
		return;
	}
	const int fx0 = xOffset + x(), fy0 = yOffset + y(), fx1 = fx0 + width(), fy1 = fy0 + height();
	const auto fill = [this](int x0, int y0, int x1, int y1)
	{ pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), m_backgroundColour); };
	auto trigger = m_currentHelpWidget.lock();
	// A trigger that is no longer attached gets no spotlight; the whole form is dimmed instead.
	if (trigger && trigger->parent())
	{
		// Dimmed everywhere but the explained widget's on-screen part.
		const int tx0 = trigger->absolutePosX(), ty0 = trigger->absolutePosY();
		// Clips the spotlight to the form. If nothing of it remains, the test below fails and the
		// whole form is dimmed.
		const int hx0 = std::max(fx0, tx0), hy0 = std::max(fy0, ty0);
		const int hx1 = std::min(fx1, tx0 + trigger->width()), hy1 = std::min(fy1, ty0 + trigger->height());
		if (hx0 < hx1 && hy0 < hy1)
		{
			// The four rectangles do not overlap, because a translucent colour filled twice would
			// show darker. For a spotlight 200, 40 to 260, 70 on a 1280 by 720 form, the left and
			// right parts take the full height, and the top and bottom parts only fill columns 200
			// to 260.
			if (hx0 > fx0 && fy1 > fy0)
			{
				fill(fx0, fy0, hx0, fy1);
			}
			if (hy0 > fy0)
			{
				fill(hx0, fy0, hx1, hy0);
			}
			if (fx1 > hx1 && fy1 > fy0)
			{
				fill(hx1, fy0, fx1, fy1);
			}
			if (fy1 > hy1)
			{
				fill(hx0, hy1, hx1, fy1);
			}
			return;
		}
	}
	fill(fx0, fy0, fx1, fy1);
}

// MARK: - The overlay screen

std::shared_ptr<W_HELP_OVERLAY_SCREEN>
W_HELP_OVERLAY_SCREEN::make(const std::function<void(std::shared_ptr<W_HELP_OVERLAY_SCREEN>)> &onClose)
{
	auto root = W_HELPSCREEN_CLICKFORM::make(0);
	auto screen = std::make_shared<W_HELP_OVERLAY_SCREEN>();
	screen->initialize(root);
	screen->onCloseFunc = onClose;
	screen->helpClickForm = root;
	// The screen owns the form, and the form holds the close callback. A strong pointer in that
	// callback would form a cycle and keep both alive.
	std::weak_ptr<W_HELP_OVERLAY_SCREEN> weakScreen = screen;
	const auto close = [weakScreen]
	{
		if (auto s = weakScreen.lock())
		{
			s->closeHelpOverlayScreen();
		}
	};
	root->m_onClickedFunc = close;
	root->m_onCancelPressed = close;
	auto button = std::make_shared<HelpOverlayCloseButton>();
	button->text = _("Close Help Mode");
	button->fontId = font_regular;
	const int textWidth = widgTextWidth(button->text.toStdString(), font_regular);
	button->setCalcLayout(
	    [textWidth](WIDGET *psWidget)
	    {
		    // Centred across the screen with 6 pixels on each side of the text: a text 100 wide
		    // makes a button of 112, which starts at 584 on a screen of 1280.
		    const int x = (widgScreenWidth() - (textWidth + 12)) / 2;
		    psWidget->setGeometry(x, 5, textWidth + 12, widgFontLineHeight(font_regular) + 12);
	    });
	button->addOnClickHandler([close](W_BUTTON &) { close(); });
	root->attach(button);
	return screen;
}

void W_HELP_OVERLAY_SCREEN::closeHelpOverlayScreen()
{
	// Held for the whole function, since unregistering may release the last other reference while
	// onCloseFunc still needs the screen.
	auto self = std::static_pointer_cast<W_HELP_OVERLAY_SCREEN>(shared_from_this());
	widgUnregisterOverlayScreen(self);
	if (onCloseFunc)
	{
		onCloseFunc(self);
	}
}

void W_HELP_OVERLAY_SCREEN::setHelpFromWidgets(const std::shared_ptr<WIDGET> &root)
{
	ASSERT_OR_RETURN(, root != nullptr, "Null widget?");
	const auto &children = root->children();
	// Walks from the last child to the first, and into each child before handling the child
	// itself, because triggers are attached back to front behind one another. A button's trigger
	// thus stays in front of its panel's.
	for (auto it = children.rbegin(); it != children.rend(); ++it)
	{
		const std::shared_ptr<WIDGET> child = *it;
		// A hidden widget is skipped with everything inside it. The root passed in gets no trigger
		// of its own.
		if (!child->visible())
		{
			continue;
		}
		setHelpFromWidgets(child);
		// Explicit help wins over the tip, which is used only when getHelp() gives null.
		if (const WidgetHelp *help = child->getHelp())
		{
			helpClickForm->setHelpForWidget(child, *help);
			continue;
		}
		const std::string tip = child->getTip();
		if (tip.empty())
		{
			continue;
		}
		WidgetHelp fromTip;
		const size_t lineBreak = tip.find('\n');
		// The first line becomes the title and the rest the description: "Build\nOpens the menu"
		// gives "Build" and "Opens the menu". Without a line break, find() gives npos and substr()
		// takes the whole tip.
		fromTip.title = tip.substr(0, lineBreak);
		if (lineBreak != std::string::npos)
		{
			fromTip.description = tip.substr(lineBreak + 1);
		}
		helpClickForm->setHelpForWidget(child, fromTip);
	}
}

size_t helpOverlayMarkerCount(const W_HELP_OVERLAY_SCREEN &overlay)
{
	// Counts the records, one per explained widget, whether or not its marker is being drawn.
	return overlay.helpClickForm ? overlay.helpClickForm->m_helpRecords.size() : 0;
}

// MARK: - The popup

std::string to_string(WidgetHelp::InteractionTriggers trigger)
{
	switch (trigger)
	{
	case WidgetHelp::InteractionTriggers::ClickTap:
		return _("Click/Tap");
	case WidgetHelp::InteractionTriggers::RightClick:
		return _("Right-Click");
	case WidgetHelp::InteractionTriggers::ClickTapAndHold:
		return _("Click/Tap and Hold");
	case WidgetHelp::InteractionTriggers::Misc:
		return _("Other");
	}
	// Reached only for a value outside the enumeration, which gives an empty text.
	return {};
}

std::string to_string(const std::set<WidgetHelp::InteractionTriggers> &triggers)
{
	std::string text;
	// A set iterates in sorted order, so the lines follow the order of the enumerators and not the
	// order in which they were added.
	for (const auto trigger : triggers)
	{
		text += (text.empty() ? "" : "\n") + to_string(trigger);
	}
	return text;
}

namespace
{
// A table of the popup: a heading row, then rows of a left and a right cell.
std::shared_ptr<GridLayout> helpTableWithHeading(const char *heading)
{
	auto grid = std::make_shared<GridLayout>();
	grid->place({0, 2, true}, {0, 1, true}, Margin{5, 0, 5, 0}.wrap(labelOf(heading, font_regular, pal_Colours[17])));
	return grid;
}

// Wraps a right-hand cell so that short text is centred in height beside a taller left-hand cell.
std::shared_ptr<WIDGET> leftAlignedCentred(const std::shared_ptr<WIDGET> &widget)
{
	Alignment centred;
	centred.verticalAlign = Alignment::Center;
	centred.horizontalAlign = Alignment::Left;
	centred.resizeMode = Alignment::Shrink;
	return centred.wrap(widget);
}

std::shared_ptr<ScrollableListWidget> listOf(const std::shared_ptr<GridLayout> &grid)
{
	grid->setGeometry(0, 0, 450, grid->idealHeight());
	auto list = ScrollableListWidget::make();
	list->addItem(grid);
	return list;
}
} // namespace

std::shared_ptr<HelpDisplayForm> HelpDisplayForm::make(const WidgetHelp &help)
{
	auto form = std::make_shared<HelpDisplayForm>();
	form->initialize(help);
	return form;
}

void HelpDisplayForm::initialize(const WidgetHelp &help)
{
	m_titleLabel = std::make_shared<W_LABEL>();
	m_titleLabel->fontID = font_regular_bold;
	m_titleLabel->fontColour = pal_Colours[16];
	m_titleLabel->setString(VxString::fromUtf8(help.title));
	attach(m_titleLabel);
	if (!help.description.empty())
	{
		// 420 is the popup's width of 450 less 15 on each side, the same width that updateLayout()
		// gives it.
		m_descriptionParagraph = paragraphOf(help.description, font_regular, pal_Colours[16], 2, 420);
		attach(m_descriptionParagraph);
	}
	if (!help.interactions.empty())
	{
		auto grid = helpTableWithHeading(_("Interactions:"));
		// Row 0 holds the heading.
		unsigned row = 1;
		for (const auto &[triggers, text] : help.interactions)
		{
			grid->place(
			    {0, 1, true}, {row, 1, true},
			    Margin{5, 5, 5, 5}.wrap(paragraphOf(to_string(triggers), font_regular_bold, pal_Colours[16], 0, 215)));
			grid->place(
			    {1, 1, false}, {row, 1, true},
			    leftAlignedCentred(Margin{5, 5, 5, 5}.wrap(paragraphOf(text, font_regular, pal_Colours[16], 0, 225))));
			++row;
		}
		m_interactionsList = listOf(grid);
		attach(m_interactionsList);
	}
	addRelatedKeyMappings(help);
	// Gives the children their first positions, from which idealHeight() can then work.
	updateLayout();
}

void HelpDisplayForm::addRelatedKeyMappings(const WidgetHelp &help)
{
	if (help.relatedKeyFunctions.empty())
	{
		return;
	}
	auto grid = helpTableWithHeading(_("Related Keymappings:"));
	KeyMappings &mappings = gInputManager().mappings();
	unsigned row = 1;
	for (const std::string &name : help.relatedKeyFunctions)
	{
		const auto primary = mappings.get(name, KeyMappingSlot::PRIMARY);
		const auto secondary = mappings.get(name, KeyMappingSlot::SECONDARY);
		std::string keys;
		// Both slots share one cell, a line each; an unset slot adds nothing.
		for (const auto &mapping : {primary, secondary})
		{
			if (mapping)
			{
				keys += (keys.empty() ? "" : "\n") + mapping->get().toString();
			}
		}
		// The name comes from the primary mapping if there is one, so a function bound only in the
		// secondary slot still gets its row.
		const std::string displayName =
		    primary ? primary->get().info.displayName : (secondary ? secondary->get().info.displayName : std::string());
		if (keys.empty() || displayName.empty())
		{
			continue; // a key function without a mapping gets no row
		}
		auto label = labelOf(displayName, font_regular_bold, pal_Colours[17]);
		// A long name is cut to 225 pixels, so that it does not push into the key column.
		label->setGeometry(0, 0, std::min(label->getMaxLineWidth(), 225), label->requiredHeight());
		grid->place({0, 1, true}, {row, 1, true}, Margin{2, 5, 2, 5}.wrap(label));
		grid->place(
		    {1, 1, false}, {row, 1, true},
		    leftAlignedCentred(Margin{2, 5, 2, 5}.wrap(paragraphOf(keys, font_regular, pal_Colours[17], 0, 225))));
		++row;
	}
	m_keyMappingsList = listOf(grid);
	attach(m_keyMappingsList);
}

int32_t HelpDisplayForm::idealWidth()
{
	// A description or an interactions table needs the full width. Otherwise the title decides,
	// with 15 pixels on each side: a title 120 wide gives 150.
	if (m_descriptionParagraph || m_interactionsList)
	{
		return 450;
	}
	return m_titleLabel ? m_titleLabel->getMaxLineWidth() + 30 : 30;
}

int32_t HelpDisplayForm::idealHeight()
{
	// Tried from the lowest part upwards, the reverse of the order in updateLayout(), so the first
	// one present ends the popup. A description at 50 that is 32 high gives 97, with 15 pixels
	// below it.
	for (const std::shared_ptr<WIDGET> &w :
	     {std::shared_ptr<WIDGET>(m_keyMappingsList), std::shared_ptr<WIDGET>(m_interactionsList),
	      std::shared_ptr<WIDGET>(m_descriptionParagraph)})
	{
		if (w)
		{
			return w->y() + w->height() + 15;
		}
	}
	return m_titleLabel ? m_titleLabel->requiredHeight() + 30 : 15;
}

void HelpDisplayForm::updateLayout()
{
	const int W = width();
	// The title is narrowed to the popup's inner width if it is longer.
	m_titleLabel->setGeometry(15, 15, std::min(W - 30, m_titleLabel->getMaxLineWidth()),
	                          m_titleLabel->requiredHeight());
	int y = m_titleLabel->y() + m_titleLabel->height();
	if (m_descriptionParagraph)
	{
		// Each part starts 15 pixels below the one before: a title 20 high ends at 35, so the
		// description starts at 50.
		m_descriptionParagraph->setGeometry(15, y + 15, W - 30, m_descriptionParagraph->height());
		y = m_descriptionParagraph->y() + m_descriptionParagraph->height();
	}
	// Interactions go above key mappings; idealHeight() relies on this order when it looks for the
	// lowest part.
	for (const auto &table : {m_interactionsList, m_keyMappingsList})
	{
		if (table)
		{
			// Placed twice: the ideal height changes with the width the first placing gives.
			table->setGeometry(15, y + 15, W - 30, table->idealHeight());
			table->setGeometry(15, y + 15, W - 30, table->idealHeight());
			y = table->y() + table->height();
		}
	}
}

void HelpDisplayForm::display(int xOffset, int yOffset)
{
	if ((style & WFORM_INVISIBLE) != 0)
	{
		return;
	}
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_RGBA(5, 9, 235, 190));
	const PIELIGHT edge = pal_RGBA(2, 5, 173, 255);
	pie_DrawBoxOutline(x0 + 1, y0 + 1, x1 + 1, y1 + 1, edge, edge);
}
