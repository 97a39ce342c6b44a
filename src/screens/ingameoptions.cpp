// The in-game options frame: the dimming click form, the framed form with its title bar and "✕" button, and the
// pause it holds while it is open.
#include "src/screens/ingameoptions.h"
#include "src/screens/overlayclickform.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxwindow.h"
#include "lib/widget/textfit.h"
#include "src/comms/console.h"
#include "src/hci/intforms.h"
#include "src/input/keybind.h"
#include "src/main/loop.h"
#include "src/hci/missiontimer.h"

namespace
{
// Holds no ownership: lock() yields null once the last owner drops the screen, so a closed frame
// needs no cleanup here. openInGameOptionsOverlay sets it, and openInGameOptionsScreen only reads
// it.
std::weak_ptr<VxInGameOptionsScreen> psOpenInGameOptionsScreen;

class InGameOptionsTitleBarButton : public W_BUTTON
{
public:
	// The full label replaces the tip while the last display() had to shorten it, so the answer
	// depends on the button having been drawn.
	std::string getTip() override { return m_isTruncated ? text.toStdString() : tip; }
	int32_t idealWidth() override { return widgTextWidth(text.toStdString(), fontId) + 10; }
	void display(int xOffset, int yOffset) override
	{
		ASSERT_OR_RETURN(, parent() != nullptr, "Title bar button without parent");
		const int x0 = xOffset + x(), y0 = yOffset + y(), w = width(), h = height();
		PIELIGHT textColour = pal_Colours[17];
		std::optional<PIELIGHT> fill;
		// The order of the tests decides which look wins: disabled beats pressed or locked, which
		// beats hover. A disabled button that is hovered gets half-transparent text and no fill.
		if ((state & WBUT_DISABLED) != 0)
		{
			textColour.a /= 2;
		}
		else if ((state & (WBUT_LOCK | WBUT_CLICKLOCK | WBUT_PRESSED)) != 0)
		{
			fill = pal_Colours[31];
			textColour = pal_Colours[60];
		}
		else if ((state & WBUT_HOVER) != 0)
		{
			fill = pal_RGBA(255, 255, 255, 50);
			textColour = pal_Colours[16];
		}
		if (fill)
		{
			pie_FillRectColour(float(x0), float(y0), float(x0 + w), float(y0 + h), *fill);
		}
		// Fitting starts from the wanted fontId only when the width or text changed, or nothing
		// was laid out yet. Otherwise it starts from the font found last time, so an unchanged
		// button keeps its size from frame to frame.
		const bool refit = !m_font || w != m_lastLayoutWidth || text != VxString::fromUtf8(m_lastText);
		m_font = fitTextFont(m_layoutText, text.toStdString(), refit ? fontId : *m_font, w - 10, false);
		m_lastLayoutWidth = w;
		m_lastText = text.toStdString();
		// Centres the text but never starts it closer than 5 pixels to the left edge. With a width
		// of 60 and a text of 40 it starts at 10; with a text of 58 the centred value would be 1,
		// so 5 is used.
		const int tx = std::max(x0 + 5, x0 + (w - m_layoutText.width()) / 2);
		const int ty = y0 + (h - m_layoutText.lineSize()) / 2 - m_layoutText.aboveBase();
		m_isTruncated = drawTextWithEllipsis(m_layoutText, *m_font, tx, ty, w, textColour);
	}

private:
	VxText m_layoutText;
	std::optional<iV_fonts> m_font;
	std::string m_lastText;
	int32_t m_lastLayoutWidth = 0;
	bool m_isTruncated = false;
};

// Carries the close button and passes its click on to the handler given to make(). The handler is
// stored in the bar, so the button needs nothing but a weak pointer back to it.
class InGameOptionsTitleBar : public WIDGET
{
public:
	static std::shared_ptr<InGameOptionsTitleBar> make(const std::function<void()> &onClose)
	{
		auto bar = std::make_shared<InGameOptionsTitleBar>();
		bar->initialize(onClose);
		return bar;
	}
	void triggerCloseHandler()
	{
		ASSERT_OR_RETURN(, m_onCloseHandler != nullptr, "Missing onCloseHandler");
		m_onCloseHandler();
	}
	int32_t idealHeight() override { return 30; }
	void geometryChanged() override
	{
		// The button hugs the right edge with a 5 pixel gap and takes its width from its label. At
		// the bar's ideal height of 30 it is 20 high; the clamp keeps a bar lower than 10 from
		// producing a negative height.
		const int b = m_closeButton->idealWidth();
		m_closeButton->setGeometry(width() - b - 5, 5, b, std::max(height() - 10, 0));
	}
	void display(int xOffset, int yOffset) override
	{
		const int x0 = xOffset + x(), y1 = yOffset + y() + height() - 1;
		pie_Line(x0, y1, x0 + width(), y1, pal_RGBA(0, 0, 0, 150));
	}

private:
	void initialize(const std::function<void()> &onClose)
	{
		m_onCloseHandler = onClose;
		m_closeButton = std::make_shared<InGameOptionsTitleBarButton>();
		m_closeButton->text = "\u2715";
		m_closeButton->fontId = font_regular;
		m_closeButton->setTip(_("Close"));
		attach(m_closeButton);
		// A strong pointer here would form a cycle, bar to button to handler to bar, and neither
		// would ever be freed. shared_from_this() also needs an existing owner, which is why
		// make() calls this after make_shared rather than from a constructor.
		std::weak_ptr<InGameOptionsTitleBar> weakSelf =
		    std::static_pointer_cast<InGameOptionsTitleBar>(shared_from_this());
		m_closeButton->addOnClickHandler(
		    [weakSelf](W_BUTTON &)
		    {
			    auto bar = weakSelf.lock();
			    ASSERT_OR_RETURN(, bar != nullptr, "No parent?");
			    bar->triggerCloseHandler();
		    });
	}

	std::shared_ptr<InGameOptionsTitleBarButton> m_closeButton;
	std::function<void()> m_onCloseHandler;
};

// Stacks the title bar above the content inside a border of m_padding. Its ideal size is derived
// from the content, and the click form then caps and centres it.
class InGameOptionsBaseForm : public IntFormAnimated
{
public:
	InGameOptionsBaseForm() : IntFormAnimated(true) {}
	static std::shared_ptr<InGameOptionsBaseForm> make(const std::shared_ptr<WIDGET> &content,
	                                                   const std::function<void()> &onClose)
	{
		auto form = std::make_shared<InGameOptionsBaseForm>();
		form->m_titleBar = InGameOptionsTitleBar::make(onClose);
		form->attach(form->m_titleBar);
		form->m_content = content;
		if (content)
		{
			form->attach(content);
		}
		return form;
	}
	void geometryChanged() override
	{
		// Geometry can be set before make() has attached the title bar; there is nothing to lay
		// out until then.
		if (!m_titleBar)
		{
			return;
		}
		const int p = m_padding;
		m_titleBar->setGeometry(p, p, width() - 2 * p, m_titleBar->idealHeight());
		if (m_content)
		{
			const int top = m_titleBar->geometry().y1;
			// The content gets whatever height remains under the title bar, so when the form is
			// capped to a small window the content shrinks and the bar keeps its height.
			m_content->setGeometry(p, top, width() - 2 * p, height() - p - top);
		}
	}
	int32_t idealWidth() override { return (m_content ? m_content->idealWidth() : 0) + 2 * m_padding; }
	int32_t idealHeight() override
	{
		// Content 300 high gives 30 + 300 + 2 = 332. Both ideal sizes must count the same padding
		// that geometryChanged() takes off again.
		return m_titleBar->idealHeight() + (m_content ? m_content->idealHeight() : 0) + 2 * m_padding;
	}

private:
	std::shared_ptr<InGameOptionsTitleBar> m_titleBar;
	std::shared_ptr<WIDGET> m_content;
	int32_t m_padding = 1;
};

class VxInGameOptionsScreen_CLICKFORM : public VxOverlayClickForm
{
public:
	explicit VxInGameOptionsScreen_CLICKFORM(const W_FORMINIT *init) : VxOverlayClickForm(init) {}
	static std::shared_ptr<VxInGameOptionsScreen_CLICKFORM> make(const std::shared_ptr<WIDGET> &content,
	                                                             uint32_t formId)
	{
		const W_FORMINIT init = fullScreenInit(formId);
		auto form = std::make_shared<VxInGameOptionsScreen_CLICKFORM>(&init);
		form->initialize(content);
		return form;
	}
	void run(W_CONTEXT *psContext) override
	{
		W_CLICKFORM::run(psContext);
		// Escape is handled after the child widgets have run. Input is then cleared so that the
		// same key press does not reach whatever reads input later in the frame; a visible form
		// clears it on every run for the same reason.
		if (handleEscape())
		{
			inputResetState();
		}
		if (visible())
		{
			inputResetState();
		}
	}
	void geometryChanged() override { placeBaseForm(); }

	std::shared_ptr<InGameOptionsBaseForm> m_baseForm;
	int32_t m_edgeMargin = 10;

private:
	void initialize(const std::shared_ptr<WIDGET> &content)
	{
		std::weak_ptr<VxInGameOptionsScreen_CLICKFORM> weakSelf =
		    std::static_pointer_cast<VxInGameOptionsScreen_CLICKFORM>(shared_from_this());
		m_baseForm = InGameOptionsBaseForm::make(content,
		                                         [weakSelf]
		                                         {
			                                         // The close is put off instead of running inside the
			                                         // button's own click handling, since it can tear
			                                         // down the form and the button with it. The form is
			                                         // looked up again when the task runs, as it may have
			                                         // gone in the meantime.
			                                         widgDeferTask(
			                                             [weakSelf]
			                                             {
				                                             auto form = weakSelf.lock();
				                                             ASSERT_OR_RETURN(, form != nullptr, "No parent?");
				                                             // Focus and text editing end before the cancel
				                                             // handler runs, while the form's widgets still
				                                             // exist.
				                                             form->clearFocusAndEditing();
				                                             if (form->m_onCancelPressed)
				                                             {
					                                             form->m_onCancelPressed();
				                                             }
			                                             });
		                                         });
		attach(m_baseForm);
		placeBaseForm();
	}
	void placeBaseForm()
	{
		if (!m_baseForm)
		{
			return;
		}
		const int W = width(), H = height();
		// Keeps at least m_edgeMargin free on each side. In a 640 wide window a form wanting 402
		// stays 402 and starts at 119, while one wanting 800 is cut to 620 and starts at 10.
		const int w = std::min(m_baseForm->idealWidth(), W - 2 * m_edgeMargin);
		const int h = std::min(m_baseForm->idealHeight(), H - 2 * m_edgeMargin);
		m_baseForm->setGeometry((W - w) / 2, (H - h) / 2, w, h);
	}
};
} // namespace

VxInGameOptionsScreen::~VxInGameOptionsScreen()
{
	setFocus(nullptr);
}

std::shared_ptr<VxInGameOptionsScreen> VxInGameOptionsScreen::make(const std::shared_ptr<WIDGET> &content,
                                                                   const std::function<void()> &onClose)
{
	auto root = VxInGameOptionsScreen_CLICKFORM::make(content, 0);
	auto screen = std::make_shared<VxInGameOptionsScreen>();
	screen->initialize(root);
	screen->onCloseFunc = onClose;
	screen->minimumOpenTime = std::chrono::milliseconds(250);
	screen->freesMouse = true;
	screen->connectCloseHandlers(*root);
	screen->pauseGameIfNeeded();
	// Taken last, so that the minimum open time counts from the finished screen and not from the
	// start of building it.
	screen->lastOpenedTime = std::chrono::steady_clock::now();
	return screen;
}

void openInGameOptionsOverlay(const std::shared_ptr<W_SCREEN> &parentScreen, const std::shared_ptr<WIDGET> &content,
                              const std::function<void()> &onClose)
{
	// The locked pointer keeps the old screen alive through its own closing. The close is forced
	// because the 250 ms rule could otherwise refuse it, and the reset stops a closed screen that
	// is still owned elsewhere from being reported as open.
	if (auto open = psOpenInGameOptionsScreen.lock())
	{
		open->closeScreen(true);
		psOpenInGameOptionsScreen.reset();
	}
	auto screen = VxInGameOptionsScreen::make(content, onClose);
	if (parentScreen)
	{
		widgRegisterOverlayScreenAbove(screen, parentScreen);
	}
	else
	{
		widgRegisterOverlayScreen(screen, 1);
	}
	psOpenInGameOptionsScreen = screen;
}

std::shared_ptr<VxInGameOptionsScreen> openInGameOptionsScreen()
{
	return psOpenInGameOptionsScreen.lock();
}
