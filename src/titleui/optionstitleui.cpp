// The options title screen: the options browser inside a title form wrapper on a screen of its own.
#include "src/titleui/optionstitleui.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/widget/screen.h"
#include "lib/widget/wrappers.h"
#include "src/hci/multibutton.h"
#include "src/objects/baseobject.h"
#include "src/titleui/frontendwidgets.h"
#include "src/titleui/options/optionsforms.h"
#include "src/titleui/widgets/titleformwrapper.h"

void runHostedFormScreen(const std::shared_ptr<W_SCREEN> &screen, const std::shared_ptr<VxTitleUI> &parent)
{
	widgRunScreen(screen);
	widgDisplayScreen(screen);
	if (escapeKeyPressed())
		switchTitleUI(parent);
}

VxOptionsTitleUI::VxOptionsTitleUI(std::shared_ptr<VxTitleUI> parent)
    : screen(W_SCREEN::make()), parent(std::move(parent))
{
}

VxOptionsTitleUI::~VxOptionsTitleUI() = default;

void VxOptionsTitleUI::start()
{
	if (started)
	{
		const auto w = unsigned(widgScreenWidth()), h = unsigned(widgScreenHeight());
		screenSizeDidChange(w, h, w, h);
		return;
	}
	started = true;
	addBackdrop(screen);
	std::weak_ptr<VxOptionsTitleUI> weakSelf = std::static_pointer_cast<VxOptionsTitleUI>(shared_from_this());
	auto back = makeReturnMultiButton(P_("menu", "Return"), FRONTEND_QUIT);
	back->addOnClickHandler([weakSelf](W_BUTTON &) {
		widgDeferTask([weakSelf] {
			auto strongSelf = weakSelf.lock();
			if (strongSelf == nullptr)
			{
				ASSERT(strongSelf != nullptr, "No parent");
				return;
			}
			switchTitleUI(strongSelf->parent);
		});
	});
	auto margin = Margin{8, 10, 8, 10}.wrap(back);
	hostedForm = createOptionsBrowser(false, margin);
	// The side text is asked for at each layout, so it follows a change of language.
	attachFullScreenTitleForm(screen, [] { return std::string(_("OPTIONS")); }, hostedForm);
}

TITLECODE VxOptionsTitleUI::run()
{
	// Escape or a deferred back action can make the parent current inside this frame, which drops the last owner
	// of this screen while its own widget screen is still running.
	auto self = shared_from_this();
	runHostedFormScreen(screen, parent);
	return TITLECODE_RUNNING;
}

void VxOptionsTitleUI::screenSizeDidChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight)
{
	screen->screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
}

std::shared_ptr<OptionsBrowserForm> VxOptionsTitleUI::browser() const
{
	return std::dynamic_pointer_cast<OptionsBrowserForm>(hostedForm);
}
