// The host's lobby options popover without a window: what the join policy rows offer before the game is listed in
// the lobby, and that a refused policy leaves the host's join options as they were.
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/widget/screen.h"
#include "src/multiplay/multiplay.h"
#include "src/titleui/widgets/lobbyhostoptions.h"
#include "src/titleui/widgets/optionsdropdown.h"

#include <gtest/gtest.h>

namespace
{
class LobbyHostOptions : public ::testing::Test
{
protected:
	void SetUp() override
	{
		widgStartup();
		NET_InitPlayers(true, true);
		ingame.side = InGameSide::HOST_OR_SINGLEPLAYER;
		NetPlay.isHost = true;
		NetPlay.bComms = true;
		keptJoinOptions = NETgetLobbyHostJoinOptions();
		form = LobbyHostOptionsForm::make({}, nullptr);
	}
	void TearDown() override
	{
		form.reset();
		NETsetLobbyHostJoinOptions(keptJoinOptions);
		NetPlay.isHost = false;
		NetPlay.bComms = false;
		NET_InitPlayers(true, true);
		ingame = MULTIPLAYERINGAME();
		widgShutdown();
	}
	VxOptionsDropdownWidget *value(const std::string &optionId) const
	{
		return dynamic_cast<VxOptionsDropdownWidget *>(form->options()->valueWidget(optionId).get());
	}

	std::shared_ptr<LobbyHostOptionsForm> form;
	LobbyHostJoinOptions keptJoinOptions;
};
} // namespace

TEST_F(LobbyHostOptions, JoinPoliciesWaitForTheLobbyListing)
{
	ASSERT_TRUE(NETgetLobbyGameId().empty()) << "nothing is listed in these tests";
	form->options()->refreshOptions(true);
	const struct
	{
		const char *id, *shown;
	} rows[] = {{"mp.hostjoinoptions.botprot", "Disabled"},
	            {"mp.hostjoinoptions.proxyips", "Allow"},
	            {"mp.hostjoinoptions.hostingips", "Allow"},
	            {"mp.hostjoinoptions.lobbyjoinbypass", "Allow All"}};
	for (const auto &r : rows)
	{
		SCOPED_TRACE(r.id);
		ASSERT_NE(value(r.id), nullptr);
		EXPECT_EQ(value(r.id)->shownText(), r.shown);
		EXPECT_TRUE(form->options()->optionRow(r.id)->wrapper()->unavailable());
	}
	const OptionInfo info("mp.hostjoinoptions.proxyips", "", "");
	EXPECT_EQ(gameListedInLobbyCondition(info).unavailabilityReason,
	          "Game must be listed in lobby to support this option.");
	const auto supported = MakeIsLobbyHostJoinOptSupportedCondition(netlobby::HostJoinOptionType::ProxyIPs)(info);
	EXPECT_FALSE(supported.available);
	EXPECT_EQ(supported.unavailabilityReason, "Awaiting lobby information...") << "no hosting handler yet";

	// A policy picked anyway is refused: the host's join options stay as they were.
	const LobbyHostJoinOptions before = NETgetLobbyHostJoinOptions();
	auto *botProtection = dynamic_cast<OptionsDropdown<netlobby::HostJoinOptionValue> *>(value(rows[0].id));
	ASSERT_NE(botProtection, nullptr);
	botProtection->pick(0);
	EXPECT_EQ(NETgetLobbyHostJoinOptions().botProtection, before.botProtection);
	EXPECT_EQ(value(rows[0].id)->shownText(), "Disabled");

	// The rows of the slot and game sections do not depend on the listing.
	EXPECT_FALSE(form->options()->optionRow("mp.locked.teams")->wrapper()->unavailable());
	EXPECT_FALSE(form->options()->optionRow("defaults.hosting.lagKick")->wrapper()->unavailable());
}
