// The graphics page: shadows, effects and vertical sync.
#include "src/titleui/options/optionsforms.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/hci/hcisettings.h"
#include "src/titleui/widgets/optionsdropdown.h"

namespace
{
int toSwapMode(int stored)
{
	if (stored == -1 || stored == 0 || stored == 1)
		return stored;
	debug(LOG_WARNING, "Invalid vsync value (%d); defaulting to vsync ON", stored);
	return 1;
}

std::shared_ptr<WIDGET> boolDropdown(bool (*get)(), void (*set)(bool))
{
	return OptionsDropdown<bool>::make([get] { return offOnChoices(get()); },
	                                   [set](const bool &value) {
		                                   set(value);
		                                   return true;
	                                   },
	                                   false, 5);
}
}

std::shared_ptr<OptionsForm> makeGraphicsOptionsForm()
{
	auto form = OptionsForm::make();
	// Terrain appearance, shadow maps, lighting, textures, backend and antialiasing come with their renderer calls.
	VX_NOT_BUILT_YET("graphics options: terrain, shadow maps, lighting, textures, backend, antialiasing");
	addOptionsSection(*form, "Shadows");
	addOption(*form, OptionInfo("gfx.drawShadows", "Draw Shadows", ""), boolDropdown(getDrawShadows, setDrawShadows));
	addOptionsSection(*form, "Effects");
	addOption(*form, OptionInfo("gfx.fog", "Fog", ""),
	          OptionsDropdown<bool>::make([] { return offOnChoices(pie_IsFogEnabled()); },
	                                      [](const bool &) {
		                                      const bool enabled = pie_IsFogEnabled();
		                                      if (enabled)
			                                      pie_SetFogActive(false);
		                                      pie_EnableFog(!enabled);
		                                      return true;
	                                      },
	                                      false, 5));
	addOption(*form, OptionInfo("gfx.screenShake", "Screen Shake", ""),
	          boolDropdown(getScreenShakeEnabled, setScreenShakeEnabled));
	addOptionsSection(*form, "Advanced");
	addOption(*form, OptionInfo("gfx.vsync", "Vertical Sync", ""),
	          OptionsDropdown<int>::make(
	              [] {
		              OptionChoices<int> result;
		              result.choices.push_back({_("Off"), "", 0});
		              result.choices.push_back({_("On"), "", 1});
		              result.choices.push_back({_("Adaptive"), "", -1});
		              const int current = toSwapMode(vex_getVsync());
		              for (size_t i = 0; i < result.choices.size(); ++i)
			              if (result.choices[i].value == current)
				              result.currentIdx = i;
		              return result;
	              },
	              [](const int &value) {
		              if (!gfx_api::context::isInitialized())
			              return false;
		              if (!gfx_api::context::get().setSwapInterval(gfx_api::context::swap_interval_mode(value), [] {}))
		              {
			              debug(LOG_INFO, "Vsync mode not supported by system: %d", value);
			              return false;
		              }
		              vex_setVsync(value);
		              return true;
	              },
	              false, 5));
	return form;
}
