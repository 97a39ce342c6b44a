// The game browser title screen: the browser inside a title form wrapper on a screen of its own.
#include "src/titleui/gamebrowsertitleui.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/ivis_opengl/screen.h"
#include "src/titleui/widgets/gamebrowserform.h"

std::shared_ptr<LobbyBrowser> VxGameBrowserTitleUI::browser() const
{
	return std::dynamic_pointer_cast<LobbyBrowser>(hostedForm);
}

std::string VxGameBrowserTitleUI::caption() const
{
	return _("GAMES");
}

std::shared_ptr<WIDGET> VxGameBrowserTitleUI::makeHostedForm()
{
	std::weak_ptr<VxHostedFormTitleUI> weakSelf = shared_from_this();
	return LobbyBrowser::make([weakSelf] {
		auto strongSelf = weakSelf.lock();
		ASSERT_OR_RETURN(, strongSelf != nullptr, "No parent");
		switchTitleUI(strongSelf->parentScreen());
	});
}

void VxGameBrowserTitleUI::forgetMapPreview()
{
	screen_ClearMapPreviewPlayers();
}

void VxGameBrowserTitleUI::restarted()
{
	refreshLobbyBrowser(hostedForm);
}
