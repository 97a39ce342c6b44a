// The defaults and graphics pages and their parts: colour swatches that mirror the owner's colour, the hosting step lists with
// the stored value as an extra choice, and choices on the page reaching the settings and the pending game.
#include "tests/src/titleui/titlefixture.h"

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/netplay/netsettings.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multibutton.h"
#include "src/titleui/options/hostingchoices.h"
#include "src/titleui/options/optionsforms.h"
#include "src/titleui/options/playercolourselector.h"

#include <optional>

namespace
{
std::vector<bool> locked(const PlayerColorOptionsSelector &selector)
{
	std::vector<bool> states;
	for (const auto &swatch : selector.swatches())
		states.push_back((swatch->getState() & WBUT_LOCK) != 0);
	return states;
}

template <typename T> std::vector<std::string> labels(const OptionChoices<T> &choices)
{
	std::vector<std::string> result;
	for (const auto &choice : choices.choices)
		result.push_back(choice.displayName);
	return result;
}
} // namespace

// The locked swatch is always the owner's colour; a refused or repeated pick changes nothing and tells no one.
TEST(PlayerColourSelector, MirrorsTheOwnersColour)
{
	std::optional<unsigned> stored = 9;
	int selects = 0, changes = 0;
	auto selector = PlayerColorOptionsSelector::make([&] { return stored; },
	                                                 [&](std::optional<unsigned> colour) {
		                                                 ++selects;
		                                                 if (!colour)
			                                                 return false;
		                                                 stored = colour;
		                                                 return true;
	                                                 });
	selector->addOnChangeHandler([&](WIDGET &) { ++changes; });
	selector->addColor(std::nullopt);
	for (unsigned c : {0u, 4u, 5u})
		selector->addColor(c);
	EXPECT_EQ(locked(*selector), (std::vector<bool>{false, false, false, false})) << "9 has no swatch";
	selector->handleColorPressed(4u);
	EXPECT_EQ(stored, 4u);
	EXPECT_EQ(locked(*selector), (std::vector<bool>{false, false, true, false}));
	selector->handleColorPressed(4u);
	selector->handleColorPressed(std::nullopt);
	EXPECT_EQ(selects, 2) << "the locked colour is not selected again";
	EXPECT_EQ(changes, 1);
	EXPECT_EQ(locked(*selector), (std::vector<bool>{false, false, true, false})) << "a refused colour";
	stored = std::nullopt;
	selector->update(false);
	EXPECT_EQ(locked(*selector), (std::vector<bool>{true, false, false, false}));
}

// Off, the steps, and a stored value that is no step as the current last choice.
TEST(HostingChoices, StoredValueIsAlwaysShown)
{
	vex_setInactivityMinutesMP(15);
	auto inactivity = makeInactivityTimeoutOptionsDropdownPopulateFunc()();
	ASSERT_EQ(inactivity.choices.size(), 9u);
	EXPECT_EQ(inactivity.currentIdx, 8u);
	EXPECT_EQ(inactivity.choices.back().displayName, "15 minutes");
	vex_setInactivityMinutesMP(0);
	EXPECT_EQ(makeInactivityTimeoutOptionsDropdownPopulateFunc()().currentIdx, 0u);

	vex_setHostAutoLagKickSeconds(90);
	auto lag = makeLagKickOptionsDropdownPopulateFunc()();
	EXPECT_EQ(labels(lag), (std::vector<std::string>{"Off", "60 seconds", "90 seconds", "120 seconds"}));
	EXPECT_EQ(lag.currentIdx, 2u);

	vex_setGameTimeLimitMinutesMP(105);
	auto limit = makeGameTimeLimitOptionsDropdownPopulateFunc()();
	ASSERT_EQ(limit.choices.size(), 12u);
	EXPECT_EQ(limit.choices[limit.currentIdx].displayName, "105 minutes");
	EXPECT_EQ(limit.choices[8].displayName, "2.25 hours");
	EXPECT_EQ(limit.choices[9].displayName, "2.5 hours");
	vex_setGameTimeLimitMinutesMP(0);
}

// A pick on the page stores the setting; the time limit also reaches the pending game, the leave mode does not.
TEST_F(TitleFixture, DefaultsPageAppliesChoices)
{
	auto form = makeDefaultsOptionsForm();
	auto dropdown = [&](const char *id) { return form->valueWidget(id); };
	auto leave = std::dynamic_pointer_cast<OptionsDropdown<PLAYER_LEAVE_MODE>>(dropdown("defaults.hosting.onPlayerLeave"));
	ASSERT_NE(leave, nullptr);
	game.playerLeaveMode = PLAYER_LEAVE_MODE::SPLIT_WITH_TEAM;
	leave->pick(1);
	EXPECT_EQ(vex_getPlayerLeaveModeMP(), 0);
	EXPECT_EQ(game.playerLeaveMode, PLAYER_LEAVE_MODE::SPLIT_WITH_TEAM) << "the pending game keeps its mode";

	auto limit = std::dynamic_pointer_cast<OptionsDropdown<unsigned>>(dropdown("defaults.hosting.gameTimeLimit"));
	ASSERT_NE(limit, nullptr);
	limit->pick(5); // 90 minutes
	EXPECT_EQ(vex_getGameTimeLimitMinutesMP(), 90u);
	EXPECT_EQ(game.gameTimeLimitMinutes, 90u);

	auto ipv6 = std::dynamic_pointer_cast<OptionsDropdown<bool>>(dropdown("defaults.lobby.enableipv6"));
	ASSERT_NE(ipv6, nullptr);
	const bool prefer = NETgetPreferIPv6();
	ipv6->pick(0);
	EXPECT_TRUE(vex_getLobbyDisableIPv6());
	EXPECT_EQ(NETgetPreferIPv6(), prefer) << "turning IPv6 off keeps the stored preference";
	ipv6->pick(1);
	EXPECT_FALSE(vex_getLobbyDisableIPv6());

	auto sp = std::dynamic_pointer_cast<PlayerColorOptionsSelector>(dropdown("defaults.campaign.unitColor"));
	ASSERT_NE(sp, nullptr);
	sp->handleColorPressed(4u);
	EXPECT_EQ(vex_getSPcolor(), 4);
	auto mp = std::dynamic_pointer_cast<PlayerColorOptionsSelector>(dropdown("defaults.multiplayer.unitColor"));
	ASSERT_NE(mp, nullptr);
	mp->handleColorPressed(3u);
	EXPECT_EQ(vex_getMPcolour(), 3);
	mp->handleColorPressed(std::nullopt);
	EXPECT_EQ(vex_getMPcolour(), -1);
	vex_setGameTimeLimitMinutesMP(0);
	game.gameTimeLimitMinutes = 0;
}

// Stored values that are none of the fixed choices: a custom choice (signed for the LOD bias), the antialiasing
// sample count as its own choice, and an invalid vertical sync shown as "On".
TEST_F(TitleFixture, GraphicsPageShowsStoredValues)
{
	vex_setLODDistanceBias(-20);
	vex_setAntialiasing(16);
	vex_setVsync(2);
	auto form = makeGraphicsOptionsForm();
	auto lod = std::dynamic_pointer_cast<OptionsDropdown<int>>(form->valueWidget("gfx.lodDistance"));
	ASSERT_NE(lod, nullptr);
	EXPECT_EQ(labels(lod->choices()), (std::vector<std::string>{"Default", "High", "(Custom: -20)"}));
	EXPECT_EQ(lod->choices().currentIdx, 2u);
	auto aa = std::dynamic_pointer_cast<OptionsDropdown<int>>(form->valueWidget("gfx.antialiasing"));
	ASSERT_NE(aa, nullptr);
	EXPECT_EQ(aa->choices().choices.back().displayName, "16x");
	EXPECT_EQ(aa->choices().currentIdx, aa->choices().choices.size() - 1);
	auto vsync = std::dynamic_pointer_cast<OptionsDropdown<gfx_api::context::swap_interval_mode>>(
	    form->valueWidget("gfx.vsync"));
	ASSERT_NE(vsync, nullptr);
	EXPECT_EQ(vsync->choices().currentIdx, 1u);
	EXPECT_EQ(vex_getVsync(), 2) << "the stored value stays";
	for (const char *id : {"gfx.terrainAppearance", "gfx.terrainShadingQuality", "gfx.drawShadowsTerrain",
	                       "gfx.shadowResolution", "gfx.shadowFiltering", "gfx.pointLights", "gfx.textureSizeLimit",
	                       "gfx.backend"})
		EXPECT_NE(form->valueWidget(id), nullptr) << id;
	vex_setLODDistanceBias(0);
	vex_setAntialiasing(0);
	vex_setVsync(1);
}
