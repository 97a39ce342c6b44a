// The game browser title screen: the browser inside a title form wrapper on a screen of its own.
#include "src/titleui/gamebrowsertitleui.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/widget/screen.h"
#include "src/titleui/frontendwidgets.h"
#include "src/titleui/widgets/gamebrowserform.h"
#include "src/titleui/widgets/titleformwrapper.h"

VxGameBrowserTitleUI::VxGameBrowserTitleUI(std::shared_ptr<VxTitleUI> parent)
    : screen(W_SCREEN::make()), parent(std::move(parent))
{
}

VxGameBrowserTitleUI::~VxGameBrowserTitleUI() = default;

std::shared_ptr<LobbyBrowser> VxGameBrowserTitleUI::browser() const
{
	return std::dynamic_pointer_cast<LobbyBrowser>(hostedForm);
}

void VxGameBrowserTitleUI::start()
{
	const int w = widgScreenWidth(), h = widgScreenHeight();
	if (started)
	{
		screenSizeDidChange(unsigned(w), unsigned(h), unsigned(w), unsigned(h));
		VX_NOT_BUILT_YET("game browser list refresh on return");
		return;
	}
	started = true;
	addBackdrop(screen);
	std::weak_ptr<VxGameBrowserTitleUI> weakSelf = shared_from_this();
	auto browserForm = LobbyBrowser::make([weakSelf] {
		auto strongSelf = weakSelf.lock();
		ASSERT_OR_RETURN(, strongSelf != nullptr, "No parent");
		switchTitleUI(strongSelf->parent);
	});
	hostedForm = browserForm;
	auto wrapper = TitleFormWrapper::make([] { return std::string(_("GAMES")); }, browserForm);
	screen->psForm->attach(wrapper);
	wrapper->setCalcLayout([](WIDGET *widget) { widget->setGeometry(0, 0, widgScreenWidth(), widgScreenHeight()); });
}

TITLECODE VxGameBrowserTitleUI::run()
{
	auto self = shared_from_this();
	widgRunScreen(screen);
	widgDisplayScreen(screen);
	if (escapeKeyPressed())
		switchTitleUI(parent);
	return TITLECODE_RUNNING;
}

void VxGameBrowserTitleUI::screenSizeDidChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth,
                                               unsigned newHeight)
{
	screen->screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
}
