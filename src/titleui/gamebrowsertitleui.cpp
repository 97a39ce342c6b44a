// The game browser title screen: the browser inside a title form wrapper on a screen of its own.
#include "src/titleui/gamebrowsertitleui.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/widget/screen.h"
#include "src/titleui/frontendwidgets.h"
#include "src/titleui/optionstitleui.h"
#include "src/titleui/widgets/gamebrowserform.h"
#include "src/titleui/widgets/titleformwrapper.h"

VxGameBrowserTitleUI::VxGameBrowserTitleUI(std::shared_ptr<VxTitleUI> parent)
    : screen(W_SCREEN::make()), parent(std::move(parent))
{
}

VxGameBrowserTitleUI::~VxGameBrowserTitleUI() = default;

void VxGameBrowserTitleUI::start()
{
	if (started)
	{
		const auto w = unsigned(widgScreenWidth()), h = unsigned(widgScreenHeight());
		screenSizeDidChange(w, h, w, h);
		refreshLobbyBrowser(hostedForm);
		return;
	}
	started = true;
	addBackdrop(screen);
	std::weak_ptr<VxGameBrowserTitleUI> weakSelf = std::static_pointer_cast<VxGameBrowserTitleUI>(shared_from_this());
	hostedForm = LobbyBrowser::make([weakSelf] {
		auto strongSelf = weakSelf.lock();
		ASSERT_OR_RETURN(, strongSelf != nullptr, "No parent");
		switchTitleUI(strongSelf->parent);
	});
	// The side text is asked for at each layout, so it follows a change of language.
	attachFullScreenTitleForm(screen, [] { return std::string(_("GAMES")); }, hostedForm);
}

TITLECODE VxGameBrowserTitleUI::run()
{
	// The back action or Escape can make the parent current inside this frame, which drops the last owner of this
	// screen while its own widget screen is still running.
	auto self = shared_from_this();
	// A lobby's map preview may still be the backdrop: only its start numbers go, the picture stays until the next
	// backdrop is chosen.
	screen_ClearMapPreviewPlayers();
	runHostedFormScreen(screen, parent);
	return TITLECODE_RUNNING;
}

void VxGameBrowserTitleUI::screenSizeDidChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth,
                                               unsigned newHeight)
{
	screen->screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
}

std::shared_ptr<LobbyBrowser> VxGameBrowserTitleUI::browser() const
{
	return std::dynamic_pointer_cast<LobbyBrowser>(hostedForm);
}
