// The interface page: language and display scale, the in-game interface switches, the radar, and video playback.
#include "src/titleui/options/optionsforms.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/sdl/displayscale.h"
#include "lib/sequence/sequence.h"
#include "lib/sequence/video.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/screen.h"
#include "src/hci/hcisettings.h"
#include "src/hci/optionsbutton.h"
#include "src/main/configuration.h"
#include "src/objects/gamemode.h"
#include "src/multiplay/aidata.h"
#include "src/scene/sceneswitches.h"
#include "src/titleui/frontendwidgets.h"
#include "src/titleui/widgets/optionsdropdown.h"

#include <map>

namespace
{
// The language code's flag image; codes not in the list of languages may still have one.
const std::map<std::string, const char *> &flagTable()
{
	// Built on the first call and kept for the rest of the run, so iterators into it stay valid.
	// The lookup is by exact code: "de" has an image, but a code such as "de_AT" would find none.
	// Several codes may share one image, as "sv" and "sv_SE" do.
	static const std::map<std::string, const char *> table = {
	    {"", "icon-system.png"},   {"ar_SA", "lang-AR.png"},  {"bg", "flag-BG.png"},    {"ca_ES", "flag-ES.png"},
	    {"cs_CZ", "flag-CZ.png"},  {"da", "flag-DK.png"},     {"de", "flag-DE.png"},    {"el_GR", "flag-GR.png"},
	    {"en", "flag-US.png"},     {"en_GB", "flag-GB.png"},  {"es", "flag-ES.png"},    {"et_EE", "flag-EE.png"},
	    {"eu_ES", "flag-ES.png"},  {"fi", "flag-FI.png"},     {"fr", "flag-FR.png"},    {"fy_NL", "flag-NL.png"},
	    {"ga_IE", "flag-IE.png"},  {"hr", "flag-HR.png"},     {"hu", "flag-HU.png"},    {"id", "flag-ID.png"},
	    {"it", "flag-IT.png"},     {"ko_KR", "flag-KR.png"},  {"la", "flag-VA.png"},    {"lt", "flag-LT.png"},
	    {"lv", "flag-LV.png"},     {"nb_NO", "flag-NO.png"},  {"nn_NO", "flag-NO.png"}, {"nl", "flag-NL.png"},
	    {"pl", "flag-PL.png"},     {"pt_BR", "flag-BR.png"},  {"pt", "flag-PT.png"},    {"ro", "flag-RO.png"},
	    {"ru", "flag-RU.png"},     {"sk", "flag-SK.png"},     {"sl_SI", "flag-SI.png"}, {"sr_RS", "flag-RS.png"},
	    {"sv_SE", "flag-SE.png"},  {"sv", "flag-SE.png"},     {"tr", "flag-TR.png"},    {"uk_UA", "flag-UA.png"},
	    {"uz", "flag-UZ.png"},     {"zh_CN", "flag-CN.png"},  {"zh_TW", "flag-TW.png"}};
	return table;
}

std::shared_ptr<WIDGET> languageDropdown(const std::function<void()> &onLanguageChanged)
{
	// The lambda below keeps its own reference to the image file, so the icons outlast this call.
	// The pointer may be null, and the choices then go without icons.
	std::shared_ptr<IMAGEFILE> flags = getMainGameStatus() != 1 ? getFlagsImages() : nullptr;
	return OptionsDropdown<VxString>::make(
	    [flags] {
		    OptionChoices<VxString> result;
		    // In this state the language in use is the sole choice, so nothing else can be picked.
		    // The early return also skips the selection step at the end.
		    if (getMainGameStatus() == 1)
		    {
			    result.choices.push_back({getLanguageName(), "", VxString::fromUtf8(getLanguageCode())});
			    return result;
		    }
		    for (const auto &[code, name] : getLanguageList())
		    {
			    OptionChoice<VxString> choice{name, "", VxString::fromUtf8(code)};
			    // A language without an entry in the table still gets its choice, just without an
			    // icon.
			    const auto flag = flagTable().find(code);
			    if (flags && flag != flagTable().end())
				    choice.icon = flags->find(flag->second);
			    result.choices.push_back(choice);
		    }
		    selectChoiceWithValue(result, VxString::fromUtf8(getLanguageCode()));
		    return result;
	    },
	    [onLanguageChanged](const VxString &code) {
		    // A refused language ends here with false: the AI data is not read again and the
		    // callback does not run. On success the callback comes last; the options browser uses
		    // it to put its tabs into the new language.
		    if (!setLanguage(code.toUtf8().c_str()))
			    return false;
		    readAIs();
		    if (onLanguageChanged)
			    onLanguageChanged();
		    return true;
	    },
	    false, 5);
}

std::shared_ptr<WIDGET> displayScaleDropdown(const std::weak_ptr<OptionsForm> &weakForm)
{
	return OptionsDropdown<unsigned>::make(
	    [] {
		    OptionChoices<unsigned> result;
		    // The limit follows the window size, so it is asked for each time the list is filled.
		    // With a limit of 150, a scale of 200 is left out.
		    const unsigned maximum = vxGetMaximumDisplayScaleForCurrentWindowSize();
		    for (unsigned scale : sortedDisplayScales())
			    if (scale <= maximum)
				    result.choices.push_back({std::to_string(scale) + "%", "", scale});
		    // The scale in use may lie above the limit or between the steps. It is then added as a
		    // choice of its own, so the dropdown can still show it: a current 110 that is not in
		    // the list appears as "110%".
		    const unsigned current = vex_getDisplayScale();
		    selectChoiceOrAdd(result, current, std::to_string(current) + "%");
		    return result;
	    },
	    [weakForm](const unsigned &scale) {
		    // The setting is stored after the display has accepted the scale. On failure
		    // vex_getDisplayScale() therefore still gives the old value, which the warning reports
		    // as "from".
		    if (!vxChangeDisplayScale(scale))
		    {
			    debug(LOG_WARNING, "Failed to change display scale from: %d to: %d", int(vex_getDisplayScale()),
			          int(scale));
			    return false;
		    }
		    vex_setDisplayScale(scale);
		    // Refreshing the form fills this dropdown again, so it waits until the dropdown's own
		    // handler has returned. The pointer is weak because the form may be gone by then, and
		    // because a strong one would make form and dropdown own each other.
		    widgDeferTask([weakForm] {
			    if (auto form = weakForm.lock())
				    form->refreshOptions(true);
		    });
		    return true;
	    },
	    true, 5);
}

// A dropdown over a fixed list that accepts each pick. T has to be named in the call, since it
// cannot be deduced from lambdas. The choices come through a plain function pointer, so the lambda
// passed for them must not capture anything.
template <typename T>
std::shared_ptr<WIDGET> fixedDropdown(std::vector<OptionChoice<T>> (*choices)(), std::function<T()> get,
                                      std::function<void(T)> set)
{
	return OptionsDropdown<T>::make(
	    [choices, get] {
		    OptionChoices<T> result;
		    // The list is made anew at each fill, which lets its translated texts follow a
		    // language change. No choice is added for an unlisted value, so the list has to cover
		    // what get can return.
		    result.choices = choices();
		    selectChoiceWithValue(result, get());
		    return result;
	    },
	    [set](const T &value) {
		    set(value);
		    return true;
	    },
	    true, 5);
}

std::shared_ptr<WIDGET> offOnDropdown(std::function<bool()> get, std::function<void(bool)> set)
{
	// The leading :: is needed: inside this namespace the plain name finds this two-argument
	// function first, which hides the global one with three arguments.
	return ::offOnDropdown(std::move(get), std::move(set), true);
}
} // namespace

// The in-game flag matters here for the options button alone; the language row is ruled by its own
// availability condition.
std::shared_ptr<OptionsForm> makeInterfaceOptionsForm(bool inGame, const std::function<void()> &onLanguageChanged)
{
	auto form = OptionsForm::make();
	// The display scales on offer depend on the window size, so a resize has to fill the choices
	// again.
	form->setRefreshOptionsOnScreenSizeChange(true);
	std::weak_ptr<OptionsForm> weakForm = form;

	addOptionsSection(*form, "General");
	addOption(*form, OptionInfo("interface.language", "Language", "").addAvailabilityCondition(availableWhenNotInGame),
	          languageDropdown(onLanguageChanged));
	addOption(*form, OptionInfo("interface.displayscale", "Display Scale", ""), displayScaleDropdown(weakForm));

	addOptionsSection(*form, "Game UI");
	addOption(*form, OptionInfo("interface.game.showFPS", "Show FPS", ""),
	          offOnDropdown([] { return showFPSEnabled; }, [](bool on) { showFPSEnabled = on; }));
	addOption(*form, OptionInfo("interface.game.showCounts", "Show Unit Counts", ""),
	          offOnDropdown([] { return showUnitCountEnabled; }, [](bool on) { showUnitCountEnabled = on; }));
	addOption(*form, OptionInfo("interface.game.groupsMenu", "Groups Menu", ""),
	          offOnDropdown(getGroupsMenuEnabled, [](bool on) {
		          // The stored setting is read back through the getter rather than taken from the
		          // argument, so it matches what the game reports after the change.
		          setGroupsMenuEnabled(on);
		          vex_setGroupMenu(getGroupsMenuEnabled());
	          }));
	addOption(*form, OptionInfo("interface.game.optionsButton", "Options Button", ""),
	          OptionsDropdown<unsigned char>::make(
	              [] {
		              OptionChoices<unsigned char> result;
		              // The values are opacities in percent, and the two ends are worded as Off
		              // and On. A stored 30 matches none of them and is shown as "(Custom: 30)".
		              result.choices = {{_("Off"), "", 0}, {_("Opacity: 50%"), "", 50}, {_("On"), "", 100}};
		              const unsigned char current = vex_getOptionsButtonVisibility();
		              selectChoiceOrAdd(result, current, formatToVxString("(Custom: %u)", current).toUtf8());
		              return result;
	              },
	              [inGame](const unsigned char &opacity) {
		              // The new opacity is stored first, so that it is already in place when the
		              // button is added to the running game's interface. From the title screens
		              // storing it is enough.
		              vex_setOptionsButtonVisibility(opacity);
		              if (inGame)
			              intAddInGameOptionsButton();
		              return true;
	              },
	              true, 5));

	addOptionsSection(*form, "Radar");
	addOption(*form, OptionInfo("interface.game.rotateRadar", "Radar Orientation", ""),
	          fixedDropdown<bool>(
	              [] {
		              return std::vector<OptionChoice<bool>>{{_("Fixed"), "", false}, {_("Rotating"), "", true}};
	              },
	              [] { return rotateRadar; }, [](bool rotating) { rotateRadar = rotating; }));
	addOption(*form, OptionInfo("interface.game.radarJump", "Radar Jump", ""),
	          fixedDropdown<bool>(
	              [] {
		              // Here true comes first, the reverse of the orientation list above. The
		              // stored value is what counts, not the position in the list.
		              return std::vector<OptionChoice<bool>>{{_("Instant"), "", true}, {_("Tracked"), "", false}};
	              },
	              [] { return vex_getRadarJump(); }, [](bool instant) { vex_setRadarJump(instant); }));
	addOption(*form, OptionInfo("interface.game.radarZoom", "Radar Zoom", ""),
	          OptionsSlider::make(8, 64, 4, [] { return vex_getRadarZoom(); }, [](int zoom) { vex_setRadarZoom(zoom); },
	                              false));

	addOptionsSection(*form, "Video Playback");
	addOption(*form, OptionInfo("interface.video.videoSize", "Video Size", ""),
	          fixedDropdown<FMV_MODE>(
	              [] {
		              // The setting is cast to FMV_MODE when read, so a stored number outside
		              // these three selects none of the choices.
		              return std::vector<OptionChoice<FMV_MODE>>{
		                  {_("1\u00d7"), "", FMV_1X}, {_("2\u00d7"), "", FMV_2X}, {_("Fullscreen"), "", FMV_FULLSCREEN}};
	              },
	              [] { return FMV_MODE(vex_getFMVmode()); }, [](FMV_MODE mode) { vex_setFMVmode(mode); }));
	addOption(*form, OptionInfo("interface.video.scanlines", "Scanlines", ""),
	          fixedDropdown<SCANLINE_MODE>(
	              [] {
		              // The modes are written as bare numbers, and these are what gets stored.
		              // Changing their order in the list is harmless, but changing a number alters
		              // the meaning of saved settings.
		              return std::vector<OptionChoice<SCANLINE_MODE>>{
		                  {_("Off"), "", 0}, {_("50%"), "", 1}, {_("Black"), "", 2}};
	              },
	              [] { return vex_getScanlineMode(); }, [](SCANLINE_MODE mode) { vex_setScanlineMode(mode); }));
	addOption(*form, OptionInfo("interface.video.subtitles", "Subtitles", ""),
	          offOnDropdown(seq_getSubtitles, seq_setSubtitles));
	return form;
}
