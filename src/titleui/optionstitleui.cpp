// The options title screen: the options browser inside a title form wrapper on a screen of its own.
#include "src/titleui/optionstitleui.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/widget/screen.h"
#include "src/multiplay/multibutton.h"
#include "src/objects/baseobject.h"
#include "src/titleui/frontendwidgets.h"
#include "src/titleui/options/optionsforms.h"
#include "src/titleui/widgets/titleformwrapper.h"

namespace
{
// The back button inside its margins (top 8, right 10, bottom 8, left 10).
class BackButtonMargin : public WIDGET
{
public:
	explicit BackButtonMargin(const std::shared_ptr<WIDGET> &button) : WIDGET(WIDG_UNSPECIFIED), button(button)
	{
	}
	void geometryChanged() override { button->setGeometry(VxRect{10, 8, std::max(width() - 10, 11), std::max(height() - 8, 9)}); }
	int32_t idealWidth() override { return 30 + 20; }
	int32_t idealHeight() override { return 29 + 16; }

private:
	std::shared_ptr<WIDGET> button;
};
}

VxHostedFormTitleUI::VxHostedFormTitleUI(std::shared_ptr<VxTitleUI> parent)
    : screen(W_SCREEN::make()), parent(std::move(parent))
{
}

VxHostedFormTitleUI::~VxHostedFormTitleUI() = default;

void VxHostedFormTitleUI::start()
{
	const int w = widgScreenWidth(), h = widgScreenHeight();
	if (started)
	{
		screenSizeDidChange(unsigned(w), unsigned(h), unsigned(w), unsigned(h));
		restarted();
		return;
	}
	started = true;
	addBackdrop(screen);
	hostedForm = makeHostedForm();
	// The caption is asked for at each layout, so it follows a change of language.
	std::weak_ptr<VxHostedFormTitleUI> weakSelf = shared_from_this();
	attachFullScreenTitleForm(
	    screen,
	    [weakSelf]
	    {
		    auto self = weakSelf.lock();
		    return self ? self->caption() : std::string();
	    },
	    hostedForm);
}

TITLECODE VxHostedFormTitleUI::run()
{
	auto self = shared_from_this();
	forgetMapPreview();
	widgRunScreen(screen);
	widgDisplayScreen(screen);
	if (escapeKeyPressed())
		switchTitleUI(parent);
	return TITLECODE_CONTINUE;
}

void VxHostedFormTitleUI::screenSizeDidChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight)
{
	screen->screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
}

std::shared_ptr<OptionsBrowserForm> VxOptionsTitleUI::browser() const
{
	return std::dynamic_pointer_cast<OptionsBrowserForm>(hostedForm);
}

std::string VxOptionsTitleUI::caption() const
{
	return _("OPTIONS");
}

std::shared_ptr<WIDGET> VxOptionsTitleUI::makeHostedForm()
{
	std::weak_ptr<VxHostedFormTitleUI> weakSelf = shared_from_this();
	auto back = makeReturnMultiButton(P_("menu", "Return"), FRONTEND_QUIT);
	back->addOnClickHandler([weakSelf](W_BUTTON &) {
		widgDeferTask([weakSelf] {
			auto strongSelf = weakSelf.lock();
			if (strongSelf == nullptr)
			{
				ASSERT(false, "No parent");
				return;
			}
			switchTitleUI(strongSelf->parentScreen());
		});
	});
	auto margin = std::make_shared<BackButtonMargin>(back);
	margin->attach(back);
	return createOptionsBrowser(false, margin);
}
