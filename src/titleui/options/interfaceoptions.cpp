// The interface page: the display scale.
#include "src/titleui/options/optionsforms.h"

#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/sdl/displayscale.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/titleui/frontendwidgets.h"
#include "src/titleui/widgets/optionsdropdown.h"

std::shared_ptr<OptionsForm> makeInterfaceOptionsForm(bool inGame, const std::function<void()> &onLanguageChanged)
{
	(void)inGame;
	(void)onLanguageChanged;
	auto form = OptionsForm::make();
	// Language, in-game display, radar and video choices come with their owners' calls.
	VX_NOT_BUILT_YET("interface options: language, in-game display, radar, videos");
	addOptionsSection(*form, "Display");
	addOption(*form, OptionInfo("interface.displayScale", "Display Scale", ""),
	          OptionsDropdown<unsigned>::make(
	              [] {
		              OptionChoices<unsigned> result;
		              const unsigned current = vxGetCurrentDisplayScale();
		              for (unsigned scale : sortedDisplayScales())
		              {
			              if (scale == current)
				              result.currentIdx = result.choices.size();
			              result.choices.push_back({std::to_string(scale) + "%", "", scale});
		              }
		              return result;
	              },
	              [](const unsigned &scale) {
		              const unsigned previous = vex_getDisplayScale();
		              vex_setDisplayScale(scale);
		              if (!vxChangeDisplayScale(scale))
		              {
			              vex_setDisplayScale(previous);
			              return false;
		              }
		              return true;
	              },
	              true, 5));
	return form;
}

std::shared_ptr<OptionsForm> makeDefaultsOptionsForm()
{
	auto form = OptionsForm::make();
	VX_NOT_BUILT_YET("defaults options page");
	return form;
}
