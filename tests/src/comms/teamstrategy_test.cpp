// Team strategy: stepping the local plan, who receives a plan, what a received plan may change, and the view's rows.
#include "../multiplay/gamequeue_fixture.h"

#include "lib/framework/crypto.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netmessage.h"
#include "lib/netplay/netsecured.h"
#include "lib/widget/table.h"
#include "src/comms/teamstrategyview.h"
#include "src/objects/multiplaydefs.h"
#include "src/multiplay/teamstrategy.h"

#include <physfs.h>
#include <sodium.h>

namespace
{
// Slots 0 (local) and 1 are humans of team 0, slot 2 a computer of team 0, slot 3 a human of team 1.
class TeamStrategy : public LocalGame
{
protected:
	void SetUp() override
	{
		LocalGame::SetUp();
		ASSERT_GE(sodium_init(), 0);
		NETclearAllSessionKeys();
		resetTeamStrategyPlans();
		game.alliance = ALLIANCES_TEAMS;
		for (uint32_t slot = 0; slot < 4; ++slot)
		{
			NetPlay.players[slot].team = slot == 3 ? 1 : 0;
			NETcreateQueue(NETnetQueue(slot));
		}
		NetPlay.players[1].allocated = NetPlay.players[3].allocated = true;
		NetPlay.players[2].ai = 0;
		NetPlay.players[2].difficulty = AIDifficulty::MEDIUM;
	}
	void TearDown() override
	{
		NETclearAllSessionKeys();
		resetTeamStrategyPlans();
		game.alliance = NO_ALLIANCES;
		NetPlay.players[2].ai = AI_CLOSED;
		NetPlay.players[2].difficulty = AIDifficulty::DISABLED;
		LocalGame::TearDown();
	}
	static size_t plansQueuedFor(uint32_t slot)
	{
		size_t n = 0;
		NetQueue *q = NETsendQueue(NETnetQueue(slot));
		while (q && q->haveMessageForNet())
		{
			n += q->getMessageForNet().type() == NET_SECURED_NET_MESSAGE ? 1 : 0;
			q->popMessageForNet();
		}
		return n;
	}
	EcKey zero = EcKey::generate();
	EcKey one = EcKey::generate();
};

TEST_F(TeamStrategy, TheLocalPlanStepsAndGoesOnlyToHumanTeammatesWithKeys)
{
	const StrategyCell cannons{false, 1};
	const StrategyPlan forward[] = {StrategyPlan::Planned, StrategyPlan::Focus, StrategyPlan::Never, StrategyPlan::None};
	for (StrategyPlan expected : forward)
	{
		EXPECT_TRUE(cyclePlanValue(0, cannons, true, false));
		EXPECT_EQ(playerStrategyPlan(0).weaponPlans[1], expected);
	}
	EXPECT_TRUE(cyclePlanValue(0, cannons, false, false));
	EXPECT_EQ(playerStrategyPlan(0).weaponPlans[1], StrategyPlan::Never);
	EXPECT_TRUE(playerStrategyPlan(0).hasPlan);
	EXPECT_FALSE(cyclePlanValue(1, cannons, true, true)) << "a teammate's cell";
	EXPECT_EQ(playerStrategyPlan(1).weaponPlans[1], StrategyPlan::None);

	// Without session keys the human teammate is skipped; with them only it receives the plan.
	sendStrategyPlanUpdate(0);
	EXPECT_EQ(plansQueuedFor(1), 0u);
	NETsetSessionKeys(1, std::make_unique<SessionKeys>(zero, 0, one, 1));
	NETsetSessionKeys(3, std::make_unique<SessionKeys>(zero, 0, one, 3));
	EXPECT_TRUE(cyclePlanValue(0, StrategyCell{true, Cyborgs}, true, true));
	EXPECT_EQ(plansQueuedFor(1), 1u);
	EXPECT_EQ(plansQueuedFor(2), 0u) << "a computer teammate";
	EXPECT_EQ(plansQueuedFor(3), 0u) << "the other team";

	// Without locked teams nobody shares a team.
	game.alliance = NO_ALLIANCES;
	sendStrategyPlanUpdate(0);
	EXPECT_EQ(plansQueuedFor(1), 0u);
}

TEST_F(TeamStrategy, AReceivedPlanIsCheckedAndMergedValueByValue)
{
	// Slot 1's machine seals its plan for slot 0: 20 weapon bytes with an invalid 7 at index 2.
	NETsetSessionKeys(0, std::make_unique<SessionKeys>(one, 1, zero, 0));
	const auto sealFromOne = [&](uint32_t sender, const std::vector<uint8_t> &weapons)
	{
		realSelectedPlayer = 1;
		auto w = NETbeginEncodeSecured(NETnetQueue(0), NET_TEAM_STRATEGY);
		EXPECT_TRUE(w.has_value());
		NETuint32_t(*w, sender);
		NETbytes(*w, weapons);
		NETbytes(*w, std::vector<uint8_t>{2, 9});
		NETend(*w);
		NetQueue *send = NETsendQueue(NETnetQueue(0));
		const NetMessageBytes &raw = send->getMessageForNet().rawData();
		std::vector<uint8_t> bytes(raw.begin(), raw.end());
		send->popMessageForNet();
		realSelectedPlayer = 0;
		return bytes;
	};
	NETsetSessionKeys(1, std::make_unique<SessionKeys>(zero, 0, one, 1));
	const auto arrive = [&](const std::vector<uint8_t> &bytes)
	{
		const NETQUEUE from = NETnetQueue(1);
		NETqueueInsertRaw(from, bytes.data(), bytes.size());
		const bool accepted = recvStrategyPlanUpdate(from);
		NETpopCurrentMessage(from);
		return accepted;
	};
	std::vector<uint8_t> weapons(20, uint8_t(StrategyPlan::Focus));
	weapons[2] = 7;
	EXPECT_TRUE(arrive(sealFromOne(1, weapons)));
	const PlayerStrategyPlan &plan = playerStrategyPlan(1);
	EXPECT_TRUE(plan.hasPlan);
	EXPECT_EQ(plan.weaponPlans[0], StrategyPlan::Focus);
	EXPECT_EQ(plan.weaponPlans[2], StrategyPlan::None) << "an invalid value leaves the entry";
	EXPECT_EQ(plan.weaponPlans[16], StrategyPlan::Focus);
	EXPECT_EQ(plan.unitTypePlans[0], StrategyPlan::Focus);
	EXPECT_EQ(plan.unitTypePlans[1], StrategyPlan::None);

	// A plan that speaks for another machine's slot, or for a slot of the other team, is refused.
	EXPECT_FALSE(arrive(sealFromOne(3, {1})));
	EXPECT_EQ(playerStrategyPlan(3).weaponPlans[0], StrategyPlan::None);
	EXPECT_FALSE(arrive(sealFromOne(12, {1})));
}

TEST_F(TeamStrategy, TheViewHasOneRowPerHumanTeammateAndEnablesThemWithLiveExchange)
{
	ingame.flags = MPFLAGS_NO_CYBORGS;
	auto view = createTeamStrategyView(false);
	ASSERT_NE(view, nullptr);
	auto *table = dynamic_cast<ScrollableTableWidget *>(view->children().front().get());
	ASSERT_NE(table, nullptr);
	ASSERT_EQ(table->numRows(), 2u) << "the local player and the human teammate";
	EXPECT_FALSE(table->getRows()[0]->isDisabled());
	EXPECT_TRUE(table->getRows()[1]->isDisabled());
	auto cyborgs = std::dynamic_pointer_cast<W_BUTTON>(table->getRows()[0]->getWidgetAtColumn(21));
	ASSERT_NE(cyborgs, nullptr);
	EXPECT_NE(cyborgs->getState() & WBUT_DISABLED, 0u);

	// A primary click steps the local cell; a secondary click steps it back.
	auto mg = std::dynamic_pointer_cast<VxTeamStrategyButton>(table->getRows()[0]->getWidgetAtColumn(1));
	ASSERT_NE(mg, nullptr);
	W_CONTEXT context;
	mg->clicked(&context, WKEY_PRIMARY);
	mg->released(&context, WKEY_PRIMARY);
	EXPECT_EQ(mg->currentPlanValue(), StrategyPlan::Planned);
	mg->clicked(&context, WKEY_SECONDARY);
	mg->released(&context, WKEY_SECONDARY);
	EXPECT_EQ(mg->currentPlanValue(), StrategyPlan::None);

	EXPECT_TRUE(teamStrategyViewSetUpdatingPlayers(view, true));
	EXPECT_FALSE(table->getRows()[1]->isDisabled());
	EXPECT_FALSE(teamStrategyViewSetUpdatingPlayers(nullptr, true));

	// Nobody else human on any team: no view.
	NetPlay.players[1].allocated = NetPlay.players[3].allocated = false;
	EXPECT_FALSE(teamStrategyTeamsHaveMultipleHumans(false));
	EXPECT_EQ(createTeamStrategyView(false), nullptr);
	ingame.flags = 0;
}
TEST_F(TeamStrategy, AViewWithoutTeammatesSaysSoInItsBottomLeftCornerBelowTheTable)
{
	const bool ownFileSystem = !PHYSFS_isInit() && PHYSFS_init(nullptr);
	ASSERT_NE(PHYSFS_mount(VX_TEST_DATA_DIR "/base", nullptr, 1), 0) << "the game's fonts";
	iV_TextShutdown();
	ASSERT_TRUE(iV_TextInit(100, 100));
	NetPlay.players[1].team = 1; // slots 1 and 3 are human teammates; the local slot 0 has none
	gameTime = 0;
	auto view = createTeamStrategyView(false);
	ASSERT_NE(view, nullptr);
	auto *table = dynamic_cast<ScrollableTableWidget *>(view->children().front().get());
	ASSERT_NE(table, nullptr);
	EXPECT_EQ(table->numRows(), 1u);
	W_LABEL *label = nullptr;
	for (const auto &child : view->children())
	{
		label = label ? label : dynamic_cast<W_LABEL *>(child.get());
	}
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->getString().toUtf8(), "No teammates.");

	// Each layout places the label at its own size in the corner and gives the table the height above it; once
	// the game has started the second line is gone. A view too low for the label leaves the table no room.
	struct Case
	{
		uint32_t time;
		int viewHeight;
		int lines;
	};
	int lineHeight = 0;
	for (const Case &c : {Case{200, 250, 1}, Case{0, 300, 2}, Case{200, 4, 1}})
	{
		gameTime = c.time;
		view->setGeometry(0, 0, 640, c.viewHeight);
		EXPECT_EQ(label->getString().toUtf8(), "No teammates.");
		const int h = label->requiredHeight();
		ASSERT_GT(h, 4) << "the label is drawn in a loaded font";
		lineHeight = lineHeight ? lineHeight : h;
		EXPECT_EQ(h, c.lines * lineHeight) << c.viewHeight;
		EXPECT_EQ(label->x(), 0);
		EXPECT_EQ(label->y(), c.viewHeight - h);
		EXPECT_EQ(label->width(), label->getMaxLineWidth());
		EXPECT_EQ(label->height(), h);
		EXPECT_EQ(table->width(), 640);
		EXPECT_EQ(table->height(), c.viewHeight - h) << c.viewHeight;
	}
	EXPECT_EQ(view->idealHeight(), table->idealHeight() + label->requiredHeight());
	gameTime = 0;
	NetPlay.players[1].team = 0;
	view.reset();
	iV_TextShutdown();
	PHYSFS_unmount(VX_TEST_DATA_DIR "/base");
	if (ownFileSystem)
	{
		PHYSFS_deinit();
	}
}
} // namespace
