// The music manager title screen: built anew each time it becomes current, on the front-end screen.
#include "src/musicmanager/musicmanagertitleui.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/widget/screen.h"
#include "src/hci/intforms.h"
#include "src/hci/multibutton.h"
#include "src/musicmanager/musicmanager.h"
#include "src/objects/baseobject.h"
#include "src/titleui/frontendwidgets.h"

namespace
{
// Builds the music manager screen on the shared front-end screen and polls it. start() lays down
// the backdrop, the bottom form, the caption, the back button and the track form, and run() then
// runs and draws the widgets and watches for escape. The button and the escape key both leave by
// switching to the parent screen, which openMusicManagerTitleUI takes from the screen current at
// that moment.
constexpr uint32_t MUSICMANAGER_BACK = 20105;
}

VxMusicManagerTitleUI::VxMusicManagerTitleUI(std::shared_ptr<VxTitleUI> parent) : parent(std::move(parent))
{
}

VxMusicManagerTitleUI::~VxMusicManagerTitleUI() = default;

void VxMusicManagerTitleUI::start()
{
	const auto &screen = frontendScreen();
	auto backdrop = addBackdrop(screen);
	auto botForm = std::make_shared<IntFormAnimated>(true);
	botForm->id = FRONTEND_BOTFORM;
	backdrop->attach(botForm);
	botForm->setCalcLayout([](WIDGET *w) { w->setGeometry(VxRect{30, 10, 620, 470}); });
	// The form must already have its id and be attached for this lookup to find it; the back
	// button below names its parent by the same id.
	auto psBotForm = widgFormGetFromID(screen->psForm, FRONTEND_BOTFORM);
	if (psBotForm == nullptr)
	{
		ASSERT(psBotForm != nullptr, "Unable to find FRONTEND_BOTFORM?");
		return;
	}
	addSideText(screen, FRONTEND_BACKDROP, FRONTEND_SIDETEXT, 24, 10, _("MUSIC MANAGER"));
	// Weak, so that the handler stored in the button does not keep this screen alive.
	std::weak_ptr<VxMusicManagerTitleUI> weakSelf = std::static_pointer_cast<VxMusicManagerTitleUI>(shared_from_this());
	if (auto back = addMultiBut(screen, FRONTEND_BOTFORM, MUSICMANAGER_BACK, 10, 10, 30, 29,
	                            _("Return To Previous Screen"), 63, 86, 86, MAX_PLAYERS))
	{
		back->addOnClickHandler(
			[weakSelf](W_BUTTON &)
			{
				widgDeferTask(
					[weakSelf]
					{
						// Locked when the task runs, not at the click, because the screen may be
						// gone by then.
						auto strongSelf = weakSelf.lock();
						if (strongSelf == nullptr)
						{
							ASSERT(strongSelf != nullptr, "No parent");
							return;
						}
						switchTitleUI(strongSelf->parent);
					});
			});
	}
	musicManagerForm = MusicManagerForm::make(false);
	psBotForm->attach(musicManagerForm);
	musicManagerForm->setCalcLayout(
		[](WIDGET *w)
		{
			const auto psParent = w->parent();
			if (psParent == nullptr)
			{
				ASSERT(psParent != nullptr, "No parent?");
				return;
			}
			w->setGeometry(VxRect{0, 49, psParent->width(), psParent->height() - 1});
		});
}

TITLECODE VxMusicManagerTitleUI::run()
{
	// Keeps this object alive to the end of the call, as switching screens may drop the last other
	// reference to it.
	auto self = shared_from_this();
	widgRunScreen(frontendScreen());
	widgDisplayScreen(frontendScreen());
	if (escapeKeyPressed())
	{
		switchTitleUI(parent);
	}
	return TITLECODE_RUNNING;
}

void openMusicManagerTitleUI()
{
	switchTitleUI(std::make_shared<VxMusicManagerTitleUI>(currentTitleUI));
}
