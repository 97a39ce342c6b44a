// The defaults page: campaign colour and difficulty, multiplayer colour and default computer player, the lobby's
// IPv6 use, and the rules of games this player hosts; plus the shared choice lists of the hosting rules.
#include "src/titleui/options/optionsforms.h"

#include "lib/framework/i18n.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/droid/difficulty.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/multiplay.h"
#include "src/titleui/campaignstart.h"
#include "src/titleui/options/hostingchoices.h"
#include "src/titleui/options/playercolourselector.h"
#include "src/titleui/widgets/optionsdropdown.h"

#include <fmt/format.h>

#include <cstdio>

namespace
{
// Takes the two labels untranslated and translates them whenever the list is built. Only the
// pointers are captured, so the strings must outlive the dropdown; the callers pass literals
// marked with N_(). The "off" label comes first and stands for false. The change handler reports
// success whatever the setter does, as the setter returns nothing.
std::shared_ptr<OptionsDropdown<bool>> makeBoolDropdown(const char *off, const char *on, std::function<bool()> get,
                                                        std::function<void(bool)> set, bool refresh)
{
	return OptionsDropdown<bool>::make(
	    [off, on, get] {
		    OptionChoices<bool> result;
		    result.choices = {{gettext(off), "", false}, {gettext(on), "", true}};
		    // The getter runs at each rebuild of the list, so the selection follows a setting
		    // changed elsewhere.
		    selectChoiceWithValue(result, get());
		    return result;
	    },
	    [set](const bool &value) {
		    set(value);
		    return true;
	    },
	    refresh, 5);
}

// The format must contain exactly one conversion for an unsigned value, and so must its
// translations. Text beyond 63 bytes is cut off, because the buffer also holds the terminator.
std::string formatUnsigned(const char *format, unsigned value)
{
	char buffer[64];
	snprintf(buffer, sizeof(buffer), format, value);
	return buffer;
}

// "Off", the fixed steps, and the stored value as an extra last choice when it is none of them.
template <typename T>
OptionChoices<T> stepChoices(const std::vector<T> &steps, T current, const std::function<std::string(T)> &label)
{
	// With steps 60, 90, 120 and a stored 75, the list reads Off, 60, 90, 120, 75 with the last
	// one selected: the extra value is not sorted in. A stored 0 matches "Off" and adds nothing.
	OptionChoices<T> result;
	result.choices.push_back({_("Off"), "", T(0)});
	for (T step : steps)
		result.choices.push_back({label(step), "", step});
	selectChoiceOrAdd(result, current, label(current));
	return result;
}

std::string minutesLabel(unsigned minutes)
{
	return formatUnsigned(_("%u minutes"), minutes);
}
} // namespace

std::function<OptionChoices<unsigned int>()> makeInactivityTimeoutOptionsDropdownPopulateFunc()
{
	// Hands out a function instead of a finished list, so the stored timeout is read anew at each
	// rebuild. The lambda captures nothing and can be kept for as long as a dropdown needs it.
	return [] {
		return stepChoices<unsigned>({4, 5, 6, 7, 8, 9, 10}, vex_getInactivityMinutesMP(), minutesLabel);
	};
}

std::function<OptionChoices<int>()> makeLagKickOptionsDropdownPopulateFunc()
{
	return [] {
		// The setting is a signed int while the label formatter takes unsigned, hence the cast;
		// the choice itself keeps the signed type.
		return stepChoices<int>({60, 90, 120}, vex_getHostAutoLagKickSeconds(),
		                        [](int seconds) { return formatUnsigned(_("%u seconds"), unsigned(seconds)); });
	};
}

std::function<OptionChoices<unsigned int>()> makeGameTimeLimitOptionsDropdownPopulateFunc()
{
	return [] {
		return stepChoices<unsigned>(
		    {30, 45, 60, 75, 90, 105, 120, 135, 150, 165, 180}, vex_getGameTimeLimitMinutesMP(), [](unsigned minutes) {
			    // Below two hours the label stays in minutes, so 105 gives "105 minutes". From 120
			    // on it is in hours: 150 / 60 gives "2.5 hours" and 135 gives "2.25 hours".
			    if (minutes < 120)
				    return minutesLabel(minutes);
			    char buffer[64];
			    // The "#" flag keeps the decimal point on whole numbers, so 120 minutes reads "2.0
			    // hours". The number is formatted first and put in as a string, which leaves
			    // translators a plain %s.
			    snprintf(buffer, sizeof(buffer), _("%s hours"), fmt::format("{:#}", float(minutes) / 60.f).c_str());
			    return std::string(buffer);
		    });
	};
}

std::shared_ptr<OptionsForm> makeDefaultsOptionsForm()
{
	auto form = OptionsForm::make();

	addOptionsSection(*form, "Campaign");
	auto spColour = PlayerColorOptionsSelector::make(
	    []() -> std::optional<unsigned int> {
		    // Only colours 0 and 4 to 7 are accepted for the campaign. Any other stored value,
		    // such as 2, is shown as 0, but the setting itself stays as it is until the player
		    // picks a colour.
		    const unsigned colour = vex_getSPcolor();
		    return colour == 0 || (colour >= 4 && colour <= 7) ? colour : 0u;
	    },
	    [](std::optional<unsigned int> colour) {
		    // An empty choice is refused, since the campaign setting has no value for "no colour";
		    // returning false tells the selector that nothing was changed.
		    if (!colour)
			    return false;
		    vex_setSPcolor(uint8_t(*colour));
		    return true;
	    });
	// This list and the range test in the getter above describe the same set. Change both
	// together, or a colour on offer would be shown as 0 after it was picked.
	for (unsigned colour : {0u, 4u, 5u, 6u, 7u})
		spColour->addColor(colour);
	addOption(*form, OptionInfo("defaults.campaign.unitColor", "Unit Color", ""), spColour);
	addOption(*form, OptionInfo("defaults.campaign.difficultyLevel", "Difficulty Level", ""),
	          OptionsDropdown<DIFFICULTY_LEVEL>::make(
	              [] {
		              OptionChoices<DIFFICULTY_LEVEL> result;
		              // Walks the enum by number with both ends included, so the levels must stay
		              // consecutive and a new one must lie between these two to be listed.
		              for (int level = DL_SUPER_EASY; level <= DL_INSANE; ++level)
			              result.choices.push_back({difficultyLevelDisplayName(DIFFICULTY_LEVEL(level)),
			                                        difficultyLevelDescription(DIFFICULTY_LEVEL(level)),
			                                        DIFFICULTY_LEVEL(level)});
		              selectChoiceWithValue(result, DIFFICULTY_LEVEL(getDifficultyLevel()));
		              return result;
	              },
	              [](const DIFFICULTY_LEVEL &level) {
		              setDifficultyLevel(level);
		              return true;
	              },
	              true, 5));

	addOptionsSection(*form, "Multiplayer");
	auto mpColour = PlayerColorOptionsSelector::make(
	    []() -> std::optional<unsigned int> {
		    // A negative stored value means that no colour is chosen. It becomes an empty optional
		    // here, and the setter below turns an empty optional back into -1.
		    const int colour = vex_getMPcolour();
		    return colour < 0 ? std::nullopt : std::optional<unsigned int>(unsigned(colour));
	    },
	    [](std::optional<unsigned int> colour) {
		    vex_setMPcolour(colour ? int(*colour) : -1);
		    return true;
	    });
	// The empty entry lets the player go back to having no fixed colour; it pairs with the -1 in
	// the setter.
	mpColour->addColor(std::nullopt);
	for (unsigned colour = 0; colour <= 9; ++colour)
		mpColour->addColor(colour);
	addOption(*form, OptionInfo("defaults.multiplayer.unitColor", "Unit Color", ""), mpColour);
	addOption(*form, OptionInfo("defaults.multiplayer.defaultAI", "Default AI", "").setRequiresRestart(true),
	          OptionsDropdown<VxString>::make(
	              [] {
		              OptionChoices<VxString> result;
		              // The player sees the AI's name, but the value compared and stored is its js
		              // string. Two AIs with the same name therefore remain separate choices as
		              // long as their js strings differ.
		              for (const auto &ai : getAIData())
			              result.choices.push_back({ai.name, "", VxString::fromUtf8(ai.js)});
		              selectChoiceWithValue(result, VxString::fromUtf8(resolveDefaultSkirmishAI(false)));
		              return result;
	              },
	              [](const VxString &js) {
		              setDefaultSkirmishAI(js.toUtf8());
		              return true;
	              },
	              true, 5));

	addOptionsSection(*form, "Lobby Options");
	addOption(*form,
	          OptionInfo("defaults.lobby.enableipv6", "Enable IPv6",
	                     "Whether to list and try connecting via IPv6 (if available)."),
	          OptionsDropdown<bool>::make(
	              [] {
		              // Built by hand instead of with makeBoolDropdown(), because each choice
		              // carries its own help text.
		              OptionChoices<bool> result;
		              result.choices = {
		                  {_("Off"),
		                   _("Disable connecting via IPv6, and listing IPv6-only games. Only recommended if your "
		                     "system has issues with IPv6 connectivity."),
		                   false},
		                  {_("On"), _("Enable IPv6. If your system supports it, this is the recommended option."),
		                   true}};
		              // The setting is stored the other way round, as "disable". A stored true
		              // selects "Off", and the handler below negates again before storing. Both
		              // negations have to stay paired.
		              selectChoiceWithValue(result, !vex_getLobbyDisableIPv6());
		              return result;
	              },
	              [](const bool &enable) {
		              vex_setLobbyDisableIPv6(!enable);
		              return true;
	              },
	              false, 5));
	addOption(*form,
	          OptionInfo("defaults.lobby.preferipv6", "Prefer IPv6 over IPv4",
	                     "Prefer connecting via IPv6 over IPv4 when a game is available via both.")
	              .addAvailabilityCondition([](const OptionInfo &) {
		              // Reads the setting that the "Enable IPv6" option writes, so this option
		              // becomes unavailable once IPv6 is turned off and the condition is checked
		              // again.
		              return OptionInfo::AvailabilityResult{!vex_getLobbyDisableIPv6(),
		                                                    _("Only useful if Enable IPv6 is On.")};
	              }),
	          makeBoolDropdown(N_("Off"), N_("On"), NETgetPreferIPv6, NETsetPreferIPv6, true));

	addOptionsSection(*form, "Hosting Options");
	// Works directly on the field of the global NetPlay object; unlike most options here, no
	// configuration setter is called.
	addOption(*form,
	          OptionInfo("defaults.hosting.portMapping", "Port Mapping",
	                     "Use PCP, NAT-PMP, or UPnP to help configure your router / firewall to allow connections "
	                     "while hosting."),
	          makeBoolDropdown(
	              N_("Off"), N_("On"), [] { return NetPlay.isPortMappingEnabled; },
	              [](bool on) { NetPlay.isPortMappingEnabled = on; }, false));
	addOption(*form, OptionInfo("defaults.hosting.chat", "Chat", ""),
	          makeBoolDropdown(N_("Quick Chat Only"), N_("Allow All"), NETgetHostingChatDefault,
	                           NETsetHostingChatDefault, false));
	addOption(*form,
	          OptionInfo("defaults.hosting.inactivityTimeout", "Inactivity Timeout", "")
	              .addAvailabilityCondition(availableWhenNotInGame),
	          OptionsDropdown<unsigned int>::make(
	              makeInactivityTimeoutOptionsDropdownPopulateFunc(),
	              [](const unsigned &minutes) {
		              // The order matters: the setting is stored first and then read back, so the
		              // current game's rules receive the value the configuration holds, not the
		              // raw choice.
		              vex_setInactivityMinutesMP(minutes);
		              game.inactivityMinutes = vex_getInactivityMinutesMP();
		              return true;
	              },
	              false, 5));
	// Has no availability condition, unlike the options around it, so it can also be changed
	// during a game.
	addOption(*form, OptionInfo("defaults.hosting.lagKick", "Lag Kick", ""),
	          OptionsDropdown<int>::make(
	              makeLagKickOptionsDropdownPopulateFunc(),
	              [](const int &seconds) {
		              vex_setHostAutoLagKickSeconds(seconds);
		              return true;
	              },
	              false, 5));
	addOption(*form,
	          OptionInfo("defaults.hosting.spectatorSlots", "Spectator Slots", "")
	              .addAvailabilityCondition(availableWhenNotInGame),
	          OptionsDropdown<unsigned int>::make(
	              [] {
		              OptionChoices<unsigned int> result;
		              result.choices.push_back({_("None"), "", 0u});
		              for (unsigned slots = 1; slots <= 10; ++slots)
			              result.choices.push_back({std::to_string(slots), "", slots});
		              // The list holds only 0 to 10, and a stored number outside that range is not
		              // added as an extra choice, unlike in the lists made by stepChoices().
		              selectChoiceWithValue(result, unsigned(vex_getOpenSpectatorSlotsMP()));
		              return result;
	              },
	              [](const unsigned &slots) {
		              // The narrowing loses nothing, because the values on offer end at 10.
		              vex_setOpenSpectatorSlotsMP(uint16_t(slots));
		              return true;
	              },
	              false, 5));
	addOption(*form,
	          OptionInfo("defaults.hosting.onPlayerLeave", "On Player Leave", "")
	              .addAvailabilityCondition(availableWhenNotInGame),
	          OptionsDropdown<PLAYER_LEAVE_MODE>::make(
	              [] {
		              OptionChoices<PLAYER_LEAVE_MODE> result;
		              result.choices = {{_("Distribute to Team"), "", PLAYER_LEAVE_MODE::SPLIT_WITH_TEAM},
		                                {_("Destroy (Classic)"), "", PLAYER_LEAVE_MODE::DESTROY_RESOURCES_AND_UNITS}};
		              // The setting is kept as a plain number and cast to the enum here and back
		              // to uint8_t in the handler. Renumbering the enum would therefore change the
		              // meaning of settings already saved.
		              selectChoiceWithValue(result, PLAYER_LEAVE_MODE(vex_getPlayerLeaveModeMP()));
		              return result;
	              },
	              [](const PLAYER_LEAVE_MODE &mode) {
		              vex_setPlayerLeaveModeMP(uint8_t(mode));
		              return true;
	              },
	              false, 5));
	addOption(*form,
	          OptionInfo("defaults.hosting.gameTimeLimit", "Game Time Limit", "")
	              .addAvailabilityCondition(availableWhenNotInGame),
	          OptionsDropdown<unsigned int>::make(
	              makeGameTimeLimitOptionsDropdownPopulateFunc(),
	              [](const unsigned &minutes) {
		              // Same pattern as the inactivity timeout: store, then copy the
		              // configuration's value into the game's rules. Without the second step the
		              // game would keep its former limit.
		              vex_setGameTimeLimitMinutesMP(minutes);
		              game.gameTimeLimitMinutes = vex_getGameTimeLimitMinutesMP();
		              return true;
	              },
	              false, 5));
	return form;
}
