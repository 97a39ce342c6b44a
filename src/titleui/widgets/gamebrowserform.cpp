// The game browser form.
#include "src/titleui/widgets/gamebrowserform.h"

#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/screen.h"
#include "src/multiplay/hosting.h"
#include "src/multiplay/multibutton.h"
#include "src/titleui/widgets/connecttoform.h"

#include <algorithm>

std::shared_ptr<LobbyBrowser> LobbyBrowser::make(const std::function<void()> &onBack)
{
	auto browser = std::make_shared<LobbyBrowser>();
	browser->initialize(onBack);
	return browser;
}

std::shared_ptr<VxMultiButton> LobbyBrowser::makeBackButton()
{
	return makeReturnMultiButton(_("Return"));
}

void LobbyBrowser::initialize(const std::function<void()> &onBack)
{
	backButton = makeBackButton();
	if (onBack)
		backButton->addOnClickHandler([onBack](W_BUTTON &) { widgDeferTask(onBack); });
	attach(backButton);

	connectToForm = ConnectToForm::make([](const VxString &text, bool asSpectator) {
		if (text.toUtf8().empty())
			return;
		const auto byLobby = joinGameFromConnectionStrOrGameId(text.toUtf8(), asSpectator);
		// A direct join by address is remembered for the next time.
		if (byLobby.has_value() && !*byLobby)
			vex_setServerName(text.toUtf8());
	});
	connectToForm->setGeometry(0, 0, connectToForm->idealWidth(), connectToForm->idealHeight());
	attach(connectToForm);

	VX_NOT_BUILT_YET("game browser list: filters, refresh, games table, status overlay and message of the day");
}

void LobbyBrowser::geometryChanged()
{
	backButton->setGeometry(10, 10, backButton->width(), backButton->height());
	const int x = backButton->x() + backButton->width() + headerItemSpacing;
	const int w = std::min(width() - 10 - headerItemSpacing - x, connectToForm->idealWidth());
	connectToForm->setGeometry(x, 10, std::max(w, 1), connectToForm->idealHeight());
}
