// The obsolete-items toggle and its interface-wide flag.
#include "src/hci/obsoletetoggle.h"

#include "lib/framework/i18n.h"
#include "lib/widget/multibutton.h"
#include "src/hci/interfacescreen.h"
#include "src/stats/templaterules.h"

void makeObsoleteButton(WIDGET &parent)
{
	auto toggle = std::make_shared<MultipleChoiceButton>();
	parent.attach(toggle);
	toggle->id = IDINT_OBSOLETE_BUTTON;
	toggle->style |= WBUT_ACCEPT_SECONDARY;
	toggle->setImages(0, W_BUTTON::Images{AtlasImage{IntImages, 266}, AtlasImage{IntImages, 266},
	                                      AtlasImage{IntImages, 267}, AtlasImage{}});
	toggle->setTip(0, _("Hiding Obsolete Tech"));
	toggle->setImages(1, W_BUTTON::Images{AtlasImage{IntImages, 268}, AtlasImage{IntImages, 268},
	                                      AtlasImage{IntImages, 269}, AtlasImage{}});
	toggle->setTip(1, _("Showing Obsolete Tech"));
	toggle->setChoice(includeRedundantDesigns ? 1 : 0);
	toggle->setGeometry(int(intImageWidth(261)) + 8, 4, toggle->width(), toggle->height());
}

void intSetShowObsolete(bool show)
{
	includeRedundantDesigns = show;
}

bool intGetShowObsolete()
{
	return includeRedundantDesigns;
}
