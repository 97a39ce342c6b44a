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

VxOptionsTitleUI::VxOptionsTitleUI(std::shared_ptr<VxTitleUI> parent) : screen(W_SCREEN::make()), parent(std::move(parent))
{
}

VxOptionsTitleUI::~VxOptionsTitleUI() = default;

std::shared_ptr<OptionsBrowserForm> VxOptionsTitleUI::browser() const
{
	return std::dynamic_pointer_cast<OptionsBrowserForm>(hostedForm);
}

void VxOptionsTitleUI::start()
{
	const int w = widgScreenWidth(), h = widgScreenHeight();
	if (started)
	{
		screenSizeDidChange(unsigned(w), unsigned(h), unsigned(w), unsigned(h));
		return;
	}
	started = true;
	addBackdrop(screen);
	std::weak_ptr<VxOptionsTitleUI> weakSelf = shared_from_this();
	W_BUTINIT init;
	init.id = FRONTEND_QUIT;
	init.width = 30;
	init.height = 29;
	init.pTip = _("Return");
	auto back = std::make_shared<VxMultiButton>(&init);
	back->imNormal = 63;
	back->imDown = 86;
	back->imHighlight = 86;
	back->tc = MAX_PLAYERS;
	back->addOnClickHandler([weakSelf](W_BUTTON &) {
		widgDeferTask([weakSelf] {
			auto strongSelf = weakSelf.lock();
			if (strongSelf == nullptr)
			{
				ASSERT(false, "No parent");
				return;
			}
			switchTitleUI(strongSelf->parent);
		});
	});
	auto margin = std::make_shared<BackButtonMargin>(back);
	margin->attach(back);
	auto browserForm = createOptionsBrowser(false, margin);
	hostedForm = browserForm;
	auto wrapper = TitleFormWrapper::make([] { return std::string(_("OPTIONS")); }, browserForm);
	screen->psForm->attach(wrapper);
	wrapper->setCalcLayout([](WIDGET *widget) { widget->setGeometry(0, 0, widgScreenWidth(), widgScreenHeight()); });
}

TITLECODE VxOptionsTitleUI::run()
{
	auto self = shared_from_this();
	widgRunScreen(screen);
	widgDisplayScreen(screen);
	if (escapeKeyPressed())
		switchTitleUI(parent);
	return TITLECODE_RUNNING;
}

void VxOptionsTitleUI::screenSizeDidChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight)
{
	screen->screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
}
