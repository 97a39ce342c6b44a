// The replay controls: pause, resume and fast-forward buttons under a "Replay" label, kept left of the in-game
// options button; their states follow the game clock, checked after every click and every few seconds.
#include "src/hci/replaycontrols.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/widget/screen.h"
#include "lib/widget/widget.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/main/loop.h"

#include <algorithm>

namespace
{
// Builds a panel of three buttons on its own overlay screen and turns their clicks into changes of
// the game clock and the forced tick limit. The pause and resume handlers don't touch the buttons'
// look: a deferred task reads clock and limit back, then sets which buttons are enabled and how
// fast-forward is outlined. The same task is queued at intervals, so changes made elsewhere show
// up too. This pointer is null while there is no overlay, and the functions at the end of the file
// work through it.
std::shared_ptr<W_SCREEN> replayOverlayScreen;

constexpr int32_t optionsButtonRightMargin = 16;

class W_REPLAY_CONTROL_BUTTON : public W_BUTTON
{
public:
	W_REPLAY_CONTROL_BUTTON(const char *iconFile, const std::string &tip)
	{
		// Lets the right mouse button click too; the fast-forward handler reads it as a step
		// backwards.
		style |= WBUT_ACCEPT_SECONDARY;
		setGeometry(0, 0, 26, 26);
		setTip(tip);
		// Without a graphics context the icon stays null and display() leaves it out.
		if (gfx_api::context::isInitialized())
			icon.reset(gfx_api::context::get().loadTextureFromFile(iconFile, gfx_api::texture_type::interface_image));
	}

	void display(int xOffset, int yOffset) override
	{
		const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
		const bool enabled = (state & WBUT_DISABLED) == 0;
		const bool down = (state & WBUT_DOWN_MASK) != 0;
		const PIELIGHT faint = pal_RGBA(255, 255, 255, 100), none = pal_RGBA(0, 0, 0, 0);
		const PIELIGHT dark = pal_RGBA(10, 0, 70, 200);
		if (enabled && !down)
			pie_DrawBorderedBox(x0, y0, x1, y1, 0, faint, pal_Colours[62], pal_RGBA(25, 0, 110, 175));
		else if (enabled)
			pie_DrawBorderedBox(x0, y0, x1, y1, 0, none, pal_Colours[62], dark);
		else if (down)
			pie_DrawBorderedBox(x0, y0, x1, y1, 0, none, faint, dark);
		else
			pie_DrawBorderedBox(x0, y0, x1, y1, 0, faint, faint, dark);
		// Shrinks the button's rectangle by inset on each side: inset 3 on a 26 pixel button gives
		// a 20 pixel outline.
		const auto outline = [&](int inset, PIELIGHT colour)
		{ pie_DrawBoxOutline(x0 + inset, y0 + inset, x1 - inset, y1 - inset, colour, colour); };
		if (enabled && isHighlighted())
			outline(2, pal_Colours[63]);
		const PIELIGHT fastColour = pal_RGBA(218, 207, 255, 200);
		if (fastForwardLevel == 1)
			outline(1, fastColour);
		else if (fastForwardLevel == 2)
		{
			outline(3, fastColour);
			outline(1, fastColour);
		}
		// The 16 pixel icon starts at x1 - 21, which is x0 + 5 at a width of 26, so 5 pixels are
		// left on each side.
		if (icon)
			pie_DrawTextureRotated(*icon, x1 - 21, y0 + 5, pal_Colours[1], glm::vec2(0.f, 0.f), glm::vec2(16.f, 16.f),
			                       0.f);
	}

	// 0, 1 or 2, written by the controller's updateStatus(); it stays 0 on the pause and resume
	// buttons.
	uint32_t fastForwardLevel = 0;

private:
	std::unique_ptr<gfx_api::texture> icon;
};

// Joins the buttons to the game clock. Create it through make(): updateStatus() uses children that
// the constructor does not create.
class ReplayControllerWidget : public W_FORM
{
public:
	enum class ReplayGameStatus
	{
		Running = 0,
		Paused = 1,
	};

	static std::shared_ptr<ReplayControllerWidget> make()
	{
		auto self = std::make_shared<ReplayControllerWidget>();
		self->label = std::make_shared<W_LABEL>();
		self->label->fontID = font_regular_bold;
		self->label->fontColour = pal_Colours[60];
		self->label->setString(_("Replay"));
		self->attach(self->label);
		self->label->setGeometry(5, 5, self->label->getMaxLineWidth(), self->label->requiredHeight());
		self->label->setCalcLayout(
		    [](WIDGET *widget)
		    {
			    std::shared_ptr<WIDGET> parent = widget->parent();
			    ASSERT_OR_RETURN(, parent != nullptr, "No parent");
			    widget->setGeometry(parent->width() - widget->width() - 5, 5, widget->width(), widget->height());
		    });
		const auto addButton = [&self](const char *file, const std::string &tip, WIDGET *leftOf,
		                               std::function<void(ReplayControllerWidget &, W_BUTTON &)> action)
		{
			auto button = std::make_shared<W_REPLAY_CONTROL_BUTTON>(file, tip);
			self->attach(button);
			button->addOnClickHandler(
			    [action](W_BUTTON &clicked)
			    {
				    // The controller is found through the clicked button's parent; a captured
				    // shared pointer to it would make panel and button own each other.
				    auto *controller = dynamic_cast<ReplayControllerWidget *>(clicked.parent().get());
				    ASSERT_OR_RETURN(, controller != nullptr, "No parent");
				    action(*controller, clicked);
			    });
			std::weak_ptr<WIDGET> left = leftOf ? leftOf->shared_from_this() : nullptr;
			std::weak_ptr<WIDGET> above = self->label;
			button->setCalcLayout(
			    [left, above, hasLeft = leftOf != nullptr](WIDGET *widget)
			    {
				    ASSERT_OR_RETURN(, widget->parent() != nullptr, "No parent");
				    auto leftWidget = left.lock();
				    auto aboveWidget = above.lock();
				    // Each button starts 5 pixels after its left neighbour: with widths of 26 the
				    // three stand at x = 5, 36 and 67.
				    const int x = hasLeft && leftWidget ? leftWidget->x() + leftWidget->width() + 5 : 5;
				    const int y = aboveWidget ? aboveWidget->y() + aboveWidget->height() + 5 : 5;
				    widget->setGeometry(x, y, widget->width(), widget->height());
			    });
			return button;
		};
		self->pauseButton = addButton("images/replay/pause.png", _("Pause"), nullptr,
		                              [](ReplayControllerWidget &c, W_BUTTON &)
		                              { c.setReplayGameStatus(ReplayGameStatus::Paused); });
		self->playButton = addButton("images/replay/play.png", _("Resume"), self->pauseButton.get(),
		                             [](ReplayControllerWidget &c, W_BUTTON &)
		                             { c.setReplayGameStatus(ReplayGameStatus::Running); });
		self->fastForwardButton =
		    addButton("images/replay/fast_forward.png", _("Fast-Forward"), self->playButton.get(),
		              [](ReplayControllerWidget &c, W_BUTTON &button)
		              { c.toggleFastForward(button.getOnClickButtonPressed() == WKEY_SECONDARY); });
		// The children's first places decide the controller's size.
		self->label->callCalcLayout();
		// Placed from left to right, because each button's place is computed from the neighbour
		// before it and from the label's bottom edge.
		self->pauseButton->callCalcLayout();
		self->playButton->callCalcLayout();
		self->fastForwardButton->callCalcLayout();
		// Three buttons of 26 and four gaps of 5 make 98; a longer label widens the panel to its
		// own width plus 10.
		const int buttons = self->pauseButton->width() + self->playButton->width() + self->fastForwardButton->width();
		const int w = std::max(self->label->width() + 10, buttons + 20);
		self->setGeometry(0, 0, w, self->pauseButton->y() + self->pauseButton->height() + 5);
		// The label hangs on the panel's right edge and was first placed before the panel had its
		// width, so the children are laid out once more.
		self->geometryChanged();
		self->updateStatus();
		return self;
	}

	void setReplayGameStatus(ReplayGameStatus status)
	{
		// The clock is stopped or resumed only when it is not already in the wanted state, so a
		// repeated request leaves it alone.
		if (status == ReplayGameStatus::Paused)
		{
			if (!isGameTimeStopped())
				stopGameTime();
			setConsolePaused(true);
		}
		else
		{
			setConsolePaused(false);
			if (isGameTimeStopped())
				resumeGameTime();
		}
		queueStatusUpdate();
	}

	void toggleFastForward(bool backwards)
	{
		const uint64_t current = getGameLoopMaxForcedTicks();
		uint64_t next = 0;
		// Forwards the limit goes 0, 1, 3 and back to 0; backwards it goes 0, 3, 1, 0. A limit
		// with another value returns to 0.
		switch (current)
		{
		case 1:
			next = backwards ? 0 : 3;
			break;
		case 3:
			next = backwards ? 1 : 0;
			break;
		case 0:
			next = backwards ? 3 : 1;
			break;
		default:
			next = 0;
			break;
		}
		setGameLoopTickLimits(next, true, true);
		queueStatusUpdate();
	}

	void run(W_CONTEXT *) override
	{
		if (realTime - lastUpdate >= updateInterval)
		{
			queueStatusUpdate();
			// Set at once, so the following frames don't queue more updates before the deferred
			// one has run.
			lastUpdate = realTime;
		}
	}

	void display(int, int) override {}

	void geometryChanged() override
	{
		for (const auto &child : {std::static_pointer_cast<WIDGET>(label), std::static_pointer_cast<WIDGET>(pauseButton),
		                          std::static_pointer_cast<WIDGET>(playButton),
		                          std::static_pointer_cast<WIDGET>(fastForwardButton)})
		{
			if (child)
				child->callCalcLayout();
		}
	}

	void updateStatus()
	{
		const bool stopped = isGameTimeStopped();
		playButton->setState(stopped ? 0u : unsigned(WBUT_DISABLED));
		pauseButton->setState(stopped ? unsigned(WBUT_DISABLED) : 0u);
		const uint64_t fastForward = getGameLoopMaxForcedTicks();
		// Limits 1 and 2 show as level 1 and higher ones as level 2, so the 3 set by
		// toggleFastForward() gets the double outline.
		fastForwardButton->fastForwardLevel = fastForward == 0 ? 0 : fastForward <= 2 ? 1 : 2;
		lastUpdate = realTime;
	}

private:
	void queueStatusUpdate()
	{
		// The task holds a weak pointer, so it does nothing if the panel is gone by then, and does
		// not keep the panel alive.
		std::weak_ptr<ReplayControllerWidget> weak =
		    std::static_pointer_cast<ReplayControllerWidget>(shared_from_this());
		widgDeferTask(
		    [weak]
		    {
			    if (auto self = weak.lock())
				    self->updateStatus();
		    });
	}

	std::shared_ptr<W_LABEL> label;
	std::shared_ptr<W_REPLAY_CONTROL_BUTTON> pauseButton, playButton, fastForwardButton;
	uint32_t lastUpdate = 0;
	uint32_t updateInterval = 3000;
};
} // namespace

bool createReplayControllerOverlay()
{
	ASSERT(psWScreen != nullptr, "psWScreen is not initialized yet?");
	ASSERT_OR_RETURN(false, replayOverlayScreen == nullptr, "Already initialized");
	auto screen = W_SCREEN::make();
	screen->psForm->setGeometry(0, 0, widgScreenWidth(), widgScreenHeight());
	screen->psForm->hide(); // the root neither draws nor takes the mouse; the controller does
	auto controller = ReplayControllerWidget::make();
	screen->psForm->attach(controller);
	controller->setCalcLayout(
	    [](WIDGET *widget)
	    {
		    int offset = 0;
		    if (psWScreen)
		    {
			    // Looked up at every layout, because the button may be missing or hidden; the
			    // panel then moves right, to 10 pixels from the screen's edge. On a screen 1280
			    // wide a panel of 98 stands at x = 1172, or at 1116 beside a visible button 40
			    // wide.
			    WIDGET *optionsButton = widgGetFromID(psWScreen, IDINT_OPTIONS_BUTTON);
			    if (optionsButton && optionsButton->visible())
				    offset = -optionsButton->width() - optionsButtonRightMargin;
		    }
		    const int x = std::max(widgScreenWidth() + offset - widget->width() - 10, 0);
		    widget->setGeometry(x, 0, widget->width(), widget->height());
	    });
	if (psWScreen)
		widgRegisterOverlayScreenAbove(screen, psWScreen);
	else
		widgRegisterOverlayScreen(screen, 0);
	replayOverlayScreen = screen;
	return true;
}

void removeReplayControllerOverlay()
{
	if (replayOverlayScreen)
		widgUnregisterOverlayScreen(replayOverlayScreen);
	replayOverlayScreen.reset();
}

std::shared_ptr<W_SCREEN> replayControllerOverlay()
{
	return replayOverlayScreen;
}

void replayControlsFollowScreen()
{
	if (replayOverlayScreen)
	{
		// Old and new size are the same: the call is made for its layout pass, not for a resize.
		const unsigned w = unsigned(widgScreenWidth()), h = unsigned(widgScreenHeight());
		replayOverlayScreen->screenSizeDidChange(w, h, w, h);
	}
}
