// The controls page.
#include "src/titleui/options/optionsforms.h"

#include "lib/framework/notbuilt.h"

std::shared_ptr<OptionsForm> makeControlsOptionsForm()
{
	auto form = OptionsForm::make();
	VX_NOT_BUILT_YET("controls options page");
	return form;
}
