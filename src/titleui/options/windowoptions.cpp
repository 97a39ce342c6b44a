// The window page: window mode, the fullscreen display mode and minimising on focus loss.
#include "src/titleui/options/optionsforms.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/videobackend.h"
#include "lib/sdl/displayscale.h"
#include "lib/sdl/vxwindow.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/titleui/widgets/optionsdropdown.h"

#include <algorithm>
#include <cstdio>

namespace
{
using ModeEntry = std::optional<FullscreenDisplayMode>;

// A sorted snapshot, without repeats, of the fullscreen modes the platform gathered.
struct ScreenResolutionsModel
{
	// The sort has to come first, because std::unique drops only neighbouring equals. The list is
	// not changed afterwards, so an index into it stays valid as a dropdown value for the life of
	// the model.
	ScreenResolutionsModel()
	{
		modes = vxGetFullscreenDisplayModes();
		std::sort(modes.begin(), modes.end(), compareLess);
		modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
	}

	// Orders by screen, width, height, refresh rate and pixel density, with the empty entry,
	// meaning the desktop mode, before all others. Two empty entries compare as not less, which
	// std::sort and std::lower_bound require. Both must use this same order, or the search in
	// currentModeIndex would miss entries.
	static bool compareLess(const ModeEntry &a, const ModeEntry &b)
	{
		if (!a || !b)
			return !a && b;
		if (a->screen != b->screen)
			return a->screen < b->screen;
		if (a->width != b->width)
			return a->width < b->width;
		if (a->height != b->height)
			return a->height < b->height;
		if (a->refreshRate != b->refreshRate)
			return a->refreshRate < b->refreshRate;
		return a->pixelDensity < b->pixelDensity;
	}

	// Finds the current mode by binary search. A mode missing from the list falls back to the
	// entry just before its place, or to the first. With desktop, 1280 by 720 and 1920 by 1080 on
	// one screen, a current 1600 by 900 has its place at index 2 and so yields 1.
	std::optional<size_t> currentModeIndex() const
	{
		if (modes.empty())
			return std::nullopt;
		const ModeEntry current = vxGetCurrentFullscreenDisplayMode();
		auto it = std::lower_bound(modes.begin(), modes.end(), current, compareLess);
		if (it != modes.end() && *it == current)
			return size_t(it - modes.begin());
		return it == modes.begin() ? 0 : size_t(it - modes.begin()) - 1;
	}

	bool selectAt(size_t index) const
	{
		if (index >= modes.size())
		{
			ASSERT(false, "Invalid mode index passed to ScreenResolutionsModel::selectAt");
			return false;
		}
		// Read before the change, so that the warning can name the mode being left.
		const ModeEntry previous = vxGetCurrentFullscreenDisplayMode();
		if (vxChangeFullscreenDisplayMode(modes[index]))
			return true;
		debug(LOG_WARNING, "Failed to change fullscreen mode from: %s to: %s", modeDescription(previous).c_str(),
		      modeDescription(modes[index]).c_str());
		return false;
	}

	// A refresh rate of 60 is shown as 60.00hz. The density is added only above 1, and %g drops
	// needless zeros: 2 gives " [2x DPI]" and 1.5 gives " [1.5x DPI]".
	static std::string modeDescription(const ModeEntry &mode)
	{
		if (!mode)
			return _("Desktop Full");
		char buffer[128];
		snprintf(buffer, sizeof(buffer), "[%u] %d \xC3\x97 %d @ %.2fhz", mode->screen, mode->width, mode->height,
		         double(mode->refreshRate));
		// Copied out here because the same buffer is written again for the density.
		std::string text = buffer;
		if (mode->pixelDensity > 1.f)
		{
			snprintf(buffer, sizeof(buffer), " [%gx DPI]", double(mode->pixelDensity));
			text += buffer;
		}
		return text;
	}

	std::vector<ModeEntry> modes;
};
}

std::shared_ptr<OptionsForm> makeWindowOptionsForm()
{
	auto form = OptionsForm::make();
	form->setRefreshOptionsOnScreenSizeChange(true);
	// Shared by both functions of the fullscreen dropdown, so the index chosen refers to the very
	// list that was shown. Their captures keep the model alive after this function returns.
	auto model = std::make_shared<ScreenResolutionsModel>();
	addOptionsSection(*form, "Window");
	addOption(*form, OptionInfo("window.mode", "Window Mode", ""),
	          OptionsDropdown<int>::make(
	              [] {
		              OptionChoices<int> result;
		              for (auto [mode, label] : {std::pair{WINDOW_MODE_windowed, _("Windowed")},
		                                         std::pair{WINDOW_MODE_fullscreen, _("Fullscreen")}})
		              {
			              // An unsupported mode gets no entry, so positions in the list can shift:
			              // without windowed mode, fullscreen is entry 0. That is why the value
			              // carried is the mode itself and not its position.
			              if (!vxIsSupportedWindowMode(mode))
				              continue;
			              // Taken before the push, when the size equals the index the new entry is
			              // about to get.
			              if (int(mode) == vex_getFullscreen())
				              result.currentIdx = result.choices.size();
			              result.choices.push_back({label, "", int(mode)});
		              }
		              return result;
	              },
	              [](const int &value) {
		              const auto mode = WINDOW_MODE(value);
		              if (mode == vxGetCurrentWindowMode())
			              return true;
		              // The setting is stored only after the window has really changed, so a
		              // failed switch leaves the configuration as it was.
		              if (!vxChangeWindowMode(mode, false))
		              {
			              debug(LOG_ERROR, "Failed to set fullscreen mode: %s", windowModeName(mode));
			              return false;
		              }
		              vex_setFullscreen(mode);
		              return true;
	              },
	              true, 5));
	addOptionsSection(*form, "Fullscreen");
	addOption(*form, OptionInfo("fullscreen.mode", "Fullscreen Mode", ""),
	          OptionsDropdown<unsigned long>::make(
	              [model] {
		              OptionChoices<unsigned long> result;
		              for (size_t i = 0; i < model->modes.size(); ++i)
			              result.choices.push_back({ScreenResolutionsModel::modeDescription(model->modes[i]), "",
			                                        (unsigned long)i});
		              // An empty mode list has no current index; 0 stands in for it.
		              result.currentIdx = model->currentModeIndex().value_or(0);
		              return result;
	              },
	              [model](const unsigned long &index) { return model->selectAt(size_t(index)); }, true, 15));
	addOptionsSection(*form, "Behaviors");
	addOption(*form,
	          OptionInfo("window.minimizeOnFocusLoss", "Minimize on Focus Loss",
	                     "Whether the window should auto-minimize on focus loss"),
	          OptionsDropdown<int>::make(
	              [] {
		              OptionChoices<int> result;
		              result.choices.push_back({_("Auto"), "", -1});
		              result.choices.push_back({_("Off"), "", 0});
		              result.choices.push_back({_("On (Fullscreen)"), "", 1});
		              const int current = vxGetMinimizeOnFocusLoss();
		              // Matched by value, since values and positions differ: -1 sits at index 0, 0
		              // at index 1 and 1 at index 2.
		              for (size_t i = 0; i < result.choices.size(); ++i)
			              if (result.choices[i].value == current)
				              result.currentIdx = i;
		              return result;
	              },
	              [](const int &value) {
		              // The first call applies the choice to the running window, the second
		              // records it in the configuration.
		              vxSetMinimizeOnFocusLoss(value);
		              vex_setMinimizeOnFocusLoss(value);
		              return true;
	              },
	              true, 5));
	return form;
}
