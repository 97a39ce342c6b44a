// The obsolete-items toggle and its interface-wide flag.
#include "src/hci/obsoletetoggle.h"

#include "lib/framework/i18n.h"
#include "lib/widget/multibutton.h"
#include "src/hci/interfacescreen.h"
#include "src/stats/templaterules.h"

namespace
{
// Builds two-choice buttons for panels and gives the obsolete-items one its pictures and tips.
// Both tables are indexed by choice, so row 0 goes with hiding and row 1 with showing. A new
// button takes its choice from includeRedundantDesigns; intSetShowObsolete changes that flag alone
// and leaves buttons already made as they are.
constexpr uint16_t obsoleteImages[2][3] = {{266, 266, 267}, {268, 268, 269}};
const char *const obsoleteTips[2] = {N_("Hiding Obsolete Tech"), N_("Showing Obsolete Tech")};
} // namespace

std::shared_ptr<MultipleChoiceButton> makePanelToggle(WIDGET &parent, int x, bool choice,
                                                      const uint16_t (&images)[2][3], const char *const (&tips)[2])
{
	auto toggle = std::make_shared<MultipleChoiceButton>();
	parent.attach(toggle);
	toggle->style |= WBUT_ACCEPT_SECONDARY;
	for (unsigned c = 0; c < 2; ++c)
	{
		toggle->setImages(c, W_BUTTON::Images{AtlasImage{IntImages, images[c][0]}, AtlasImage{IntImages, images[c][1]},
		                                      AtlasImage{IntImages, images[c][2]}, AtlasImage{}});
		// N_ only marks the tips for translation, so the text is looked up here, in the language
		// in use when the toggle is made.
		toggle->setTip(c, _(tips[c]));
	}
	toggle->setChoice(choice ? 1 : 0);
	toggle->setGeometry(x, 4, toggle->width(), toggle->height());
	return toggle;
}

void makeObsoleteButton(WIDGET &parent)
{
	auto toggle = makePanelObsoleteToggle(parent);
	toggle->id = IDINT_OBSOLETE_BUTTON;
}

std::shared_ptr<MultipleChoiceButton> makePanelObsoleteToggle(WIDGET &parent)
{
	return makePanelToggle(parent, int(intImageWidth(261)) + 8, includeRedundantDesigns, obsoleteImages, obsoleteTips);
}

void intSetShowObsolete(bool show)
{
	includeRedundantDesigns = show;
}

bool intGetShowObsolete()
{
	return includeRedundantDesigns;
}
