// The in-game options button: opens and closes the in-game options, drawn as translucent as the player's setting
// asks until the pointer is over it.
#include "src/hci/optionsbutton.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/screen.h"
#include "lib/widget/widget.h"
#include "src/hci/hci.h"
#include "src/hci/ingameop.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/replaycontrols.h"
#include "src/hci/reticule.h"
#include "src/input/keybind.h"

namespace
{
// Keeps a single button on the interface screen in step with a percentage setting. The first
// successful call of intAddInGameOptionsButton builds it with a layout callback and a click
// handler; later calls find it by its id and only show or hide it. Drawing reads the setting anew
// each time, so a new translucency shows at once, while a change to or from zero needs another
// call.
constexpr uint16_t IMAGE_HIGHLIGHT = 38, IMAGE_OPTIONS_UP = 452, IMAGE_OPTIONS_DOWN = 453;

class W_INGAMEOPTIONS_BUTTON : public W_BUTTON
{
public:
	static constexpr int32_t rightMargin = 16, topMargin = 18;

	static std::shared_ptr<W_INGAMEOPTIONS_BUTTON> make()
	{
		W_BUTINIT init;
		init.id = IDINT_OPTIONS_BUTTON;
		init.x = 0;
		init.y = 0;
		init.width = 25;
		init.height = 28;
		// The constructor is private, which std::make_shared could not reach, hence the plain new.
		return std::shared_ptr<W_INGAMEOPTIONS_BUTTON>(new W_INGAMEOPTIONS_BUTTON(&init));
	}

	std::string getTip() override
	{
		return InGameOpUp ? _("Close In-Game Options") : _("Open In-Game Options");
	}

	void display(int xOffset, int yOffset) override
	{
		if (IntImages == nullptr)
			return;
		const bool lit = isHighlighted() || InGameOpUp;
		// Whole-number scaling: a setting of 50 gives 50 * 255 / 100 = 127. The setting has to
		// stay within 0 to 100 for the result to fit the byte.
		const uint8_t alpha = lit ? 255 : uint8_t(unsigned(vex_getOptionsButtonVisibility()) * 255 / 100);
		const PIELIGHT colour = pal_RGBA(255, 255, 255, alpha);
		const float x0 = float(xOffset + x()), y0 = float(yOffset + y());
		const glm::vec2 size{float(width()), float(height())};
		const auto draw = [&](uint16_t id)
		{
			if (id < IntImages->imageDefs.size())
				iV_DrawAtlasImageScaled(IntImages, id, x0, y0, colour, size, pie_ScreenOrthoMatrix());
		};
		if (state & WBUT_DISABLED)
		{
			draw(IMAGE_RETICULE_GREY);
			return;
		}
		draw((state & (WBUT_PRESSED | WBUT_CLICKLOCK)) ? IMAGE_OPTIONS_DOWN : IMAGE_OPTIONS_UP);
		if (lit)
			draw(IMAGE_HIGHLIGHT);
	}

private:
	explicit W_INGAMEOPTIONS_BUTTON(const W_BUTINIT *init) : W_BUTTON(init) {}
};

bool optionsButtonHiddenBySetting()
{
	return vex_getOptionsButtonVisibility() == 0;
}
} // namespace

bool intAddInGameOptionsButton()
{
	const bool hidden = optionsButtonHiddenBySetting();
	if (!psWScreen)
		return false;
	if (WIDGET *existing = widgGetFromID(psWScreen, IDINT_OPTIONS_BUTTON))
	{
		const bool wasHidden = !existing->visible();
		existing->show(!hidden);
		// Only a real flip of the visibility reaches the replay controls; a repeated call with the
		// same setting leaves them alone.
		if (wasHidden != hidden)
			replayControlsFollowScreen();
		return false;
	}
	auto button = W_INGAMEOPTIONS_BUTTON::make();
	if (!button)
	{
		debug(LOG_ERROR, "Failed to create in game options button");
		return false;
	}
	psWScreen->psForm->attach(button);
	setReticuleButtonDimensions(*button, "image_ingameoptions_up.png");
	button->setCalcLayout(
	    [](WIDGET *widget)
	    {
		    auto *self = dynamic_cast<W_INGAMEOPTIONS_BUTTON *>(widget);
		    ASSERT_OR_RETURN(, self != nullptr, "Wrong button type?");
		    // Anchored to the right edge: on a screen 1000 wide a button of 25 lands at 1000 - 25
		    // - 16 = 959.
		    self->setGeometry(widgScreenWidth() - self->width() - W_INGAMEOPTIONS_BUTTON::rightMargin,
		                      W_INGAMEOPTIONS_BUTTON::topMargin, self->width(), self->height());
	    });
	// The handler only queues the work, so the options do not open or close while the click is
	// still being handled.
	button->addOnClickHandler([](W_BUTTON &) { widgDeferTask([] { kf_addInGameOptions(); }); });
	if (hidden)
		button->hide();
	replayControlsFollowScreen();
	return true;
}
