// Unit creation, research status and the other game messages change the world only when the message runs, on
// every peer alike; a message that is cut, names an object that is not there or belongs to another player, or
// carries a value out of range is refused with its log line and changes nothing.
#include "gamequeue_fixture.h"

#include "../stats/ruleset_fixture.h"
#include "objects/droidlife.h"
#include "lib/netplay/netplay.h"
#include "lib/widget/screen.h"
#include "src/hci/interfacescreen.h"
#include "src/multiplay/debugmappings.h"
#include "src/map/mapgrid.h"
#include "src/mission/message.h"
#include "src/mission/viewdata.h"
#include "src/multiplay/designcoder.h"
#include "src/multiplay/dispatcher.h"
#include "src/multiplay/gifts.h"
#include "src/multiplay/kick.h"
#include "src/comms/notifications.h"
#include "lib/netplay/netqueue.h"
#include "src/multiplay/objectlookup.h"
#include "src/multiplay/scriptmessages.h"
#include "src/multiplay/structuremessages.h"
#include "src/multiplay/unitmessages.h"
#include "src/objects/group.h"
#include "src/objects/viewnotify.h"
#include "src/stats/availability.h"
#include "src/stats/research.h"
#include "src/stats/researchresult.h"
#include "src/stats/researchcontrol.h"
#include "src/structure/factory.h"
#include "src/structure/transporter.h"
#include "stats/template.h"
#include "tests/framework/log_capture.h"

#include <nlohmann/json.hpp>

namespace
{
// Puts a small world on top of the local game: a test ruleset, a 32-tile map size, two research
// topics, and a research facility that belongs to player 1. The tests send through the game's own
// functions or encode payloads by hand, check that the world has not moved yet, then call
// runQueued() and look at what changed. Slot 0 is the sending machine; it may act for slots 1 to 3
// as long as they are computer players, so a test that wants a refusal marks a slot as allocated.
class GameMessages : public LocalGame
{
protected:
	void SetUp() override
	{
		LocalGame::SetUp();
		// The messages here come from slots without a connection: the refusals an earlier lobby counted against
		// them go as that lobby's network closes, as after every game.
		NETclose();
		loadTestRuleset();
		droidInit();
		// Just the dimensions are set; a test that needs tiles or the map grid creates them and
		// takes them down itself.
		mapWidth = mapHeight = 32;
		researchReleaseAll();
		ASSERT_TRUE(researchInitVars());
		// Loading the topics does not let a player start them: that takes enableResearch(), so a
		// test can have both a permitted and a refused start.
		ASSERT_TRUE(loadResearch(nlohmann::json::parse(R"({"A": {"name": "A", "researchPoints": 10},
			"B": {"name": "B", "researchPoints": 20}})"),
		                         "research.json"));
		labStats.type = REF_RESEARCH;
		lab = makeStructure(1, &labStats);
		// The facility borrows a member of the fixture, so the pointer has to be taken back before
		// the structure is torn down.
		lab->pFunctionality = &labWork;
		gameTime = 1000; // research requests go out from game time 5
	}
	void TearDown() override
	{
		// Must come before LocalGame::TearDown(), so that nothing done to the structure there can
		// reach labWork, which is not a separate allocation.
		lab->pFunctionality = nullptr;
		researchReleaseAll();
		// These are globals: left at 32, they would tell the next fixture of a map that it did not
		// set up.
		mapWidth = mapHeight = 0;
		// The production tests leave copies of their designs in the players' template lists.
		freeAllTemplates();
		LocalGame::TearDown();
	}
	// Gives the index that messages carry and that playerResearchLists is indexed by. The id must
	// be one that SetUp loaded, as the result is dereferenced unchecked.
	static uint32_t topic(const char *id) { return getResearch(id)->index; }

	STRUCTURE_STATS labStats;
	// The tests read the facility's state straight from here rather than through
	// lab->pFunctionality.
	FUNCTIONALITY labWork;
	STRUCTURE *lab = nullptr;
};

// Takes the type once and uses it for both the encoding and the delivery, so the two cannot
// differ. `fields` is a callable that writes the payload to the MessageWriter in wire order.
template <typename F> void deliverEncoded(uint32_t slot, uint8_t type, F &&fields)
{
	deliver(slot, type, encode(type, fields));
}
} // namespace

TEST_F(GameMessages, UnitIsCreatedWhenItsMessageRunsWithItsDesignAndOrders)
{
	// The body, propulsion and weapon names have to exist in the test ruleset; the checks at the
	// end look the same names up in the finished unit.
	DROID_TEMPLATE design = makeTemplate(R"({"name": "Scout", "type": "WEAPON", "body": "Light",
		"propulsion": "Wheels", "weapons": ["Gun"]})");
	INITIAL_DROID_ORDERS orders;
	orders.secondaryOrder = 0x12;
	// 4242 is the id the caller proposes. It is chosen to be recognisable, so the last check can
	// tell that the unit did not take it.
	ASSERT_TRUE(SendDroid(&design, 640, 704, 1, 4242, &orders));
	EXPECT_TRUE(apsDroidLists[1].empty()); // nothing before the message runs
	runQueued();
	ASSERT_EQ(apsDroidLists[1].size(), 1u);
	const DROID *psDroid = apsDroidLists[1].front();
	EXPECT_EQ(psDroid->pos.x, 640);
	EXPECT_EQ(psDroid->pos.y, 704);
	EXPECT_EQ(psDroid->secondaryOrder, 0x12u);
	EXPECT_STREQ(psDroid->getBodyStats()->id.c_str(), "Light");
	EXPECT_STREQ(psDroid->getWeaponStats(0)->id.c_str(), "Gun");
	EXPECT_NE(psDroid->id, 4242u); // every peer numbers it from the synchronised counter
}

TEST_F(GameMessages, ResearchStartsAndCancelsAtTheFacilityWhenTheMessagesRun)
{
	enableResearch(getResearch("A"), 1);
	sendResearchStatusChange(lab, topic("A"), 1, true);
	// Sending marks the topic as pending in the player's list at once, while the facility itself
	// stays idle until the message runs.
	EXPECT_TRUE(IsResearchStartedPending(&playerResearchLists[1][topic("A")]));
	EXPECT_EQ(labWork.researchFacility.psSubject, nullptr);
	runQueued();
	EXPECT_EQ(labWork.researchFacility.psSubject, getResearch("A"));
	EXPECT_TRUE(IsResearchStarted(&playerResearchLists[1][topic("A")]));
	// The pending mark has to be cleared when the message runs, not left beside the started state.
	EXPECT_EQ(playerResearchLists[1][topic("A")].ResearchStatus & RESBITS_PENDING_ONLY, 0);

	// A topic the player may not start leaves the facility as it was.
	sendResearchStatusChange(lab, topic("B"), 1, true);
	runQueued();
	// Topic A was running when this message ran, and afterwards the facility has no subject at
	// all: the start of B was refused, but A does not go on there.
	EXPECT_EQ(labWork.researchFacility.psSubject, nullptr);
	EXPECT_FALSE(IsResearchStarted(&playerResearchLists[1][topic("B")]));

	enableResearch(getResearch("B"), 1);
	sendResearchStatusChange(lab, topic("B"), 1, true);
	runQueued();
	// The last argument chooses between start (true) and cancel (false). The start has already
	// run, so the cancel meets a topic that is really in progress.
	sendResearchStatusChange(lab, topic("B"), 1, false);
	runQueued();
	EXPECT_EQ(labWork.researchFacility.psSubject, nullptr);
	EXPECT_FALSE(IsResearchStarted(&playerResearchLists[1][topic("B")]));
}

// A start or a cancel that arrives by message changes which facilities are idle, so the research button's flash
// is worked out again from the count taken before the change.
TEST_F(GameMessages, AResearchStatusMessageUpdatesTheResearchButtonFlashFromTheCountBeforeIt)
{
	std::vector<unsigned> flashes;
	// Stands in for the interface's count of idle facilities. It reads labWork at the moment of
	// the call, so its answer shows whether it was asked before or after the change.
	viewNotifications().researchButtonCount = [&] { return labWork.researchFacility.psSubject == nullptr ? 1u : 0u; };
	viewNotifications().researchButtonFlash = [&](unsigned previous) { flashes.push_back(previous); };
	enableResearch(getResearch("A"), 1);
	// Drops whatever enableResearch() may have reported, so that the list holds the calls of the
	// two messages alone.
	flashes.clear();
	sendResearchStatusChange(lab, topic("A"), 1, true);
	runQueued();
	EXPECT_EQ(labWork.researchFacility.psSubject, getResearch("A"));
	sendResearchStatusChange(lab, topic("A"), 1, false);
	runQueued();
	EXPECT_EQ(labWork.researchFacility.psSubject, nullptr);
	// Both hooks capture locals of this test by reference and must be removed before it returns,
	// or a later notification would call into a dead frame.
	viewNotifications().researchButtonCount = nullptr;
	viewNotifications().researchButtonFlash = nullptr;
	// The start finds the facility idle and passes 1; the cancel finds it busy and passes 0. A
	// count taken after each change would give {0, 1} instead.
	EXPECT_EQ(flashes, (std::vector<unsigned>{1, 0})) << "idle before the start, busy before the cancel";
}

TEST_F(GameMessages, HoldAndReleaseOfResearchTravelAsStructureInfo)
{
	// Set directly, without a start message, since the test is about the hold and needs just a
	// facility with work in it.
	labWork.researchFacility.psSubject = getResearch("A");
	// The hold is stamped with the game time, and 0 stands for "not held", so the time has to be
	// non-zero for the two states to differ.
	gameTime = 2000;
	holdResearch(lab, ModeQueue);
	// Counts the requests still on their way: 1 after sending, back to 0 once the message has run.
	EXPECT_EQ(labWork.researchFacility.pendingMessages, 1);
	runQueued();
	EXPECT_EQ(labWork.researchFacility.timeStartHold, 2000u);
	EXPECT_EQ(labWork.researchFacility.pendingMessages, 0);
	EXPECT_EQ(labWork.researchFacility.pendingSubject, nullptr);
	releaseResearch(lab, ModeQueue);
	runQueued();
	EXPECT_EQ(labWork.researchFacility.timeStartHold, 0u);
}

TEST_F(GameMessages, DebugFinishResearchCompletesTheTopicForThePlayer)
{
	// Topic B was never enabled for player 2, so the debug message completes it without the
	// permission an ordinary start needs.
	sendDebugFinishResearch(2, topic("B"));
	runQueued();
	EXPECT_TRUE(IsResearchCompleted(&playerResearchLists[2][topic("B")]));
	EXPECT_FALSE(IsResearchCompleted(&playerResearchLists[1][topic("B")]));
}

TEST_F(GameMessages, VisibilityTechnologyAndAutogameGiftsTakeEffectWhenTheirMessagesRun)
{
	// Technology: the receiver gets what the giver has researched, and nothing else.
	researchResult(topic("A"), 0, false, nullptr);
	// Only the receiver is named; the giver is the sending player, slot 0, which has just been
	// given topic A.
	sendGift(RESEARCH_GIFT, 2);
	EXPECT_FALSE(IsResearchCompleted(&playerResearchLists[2][topic("A")])) << "nothing before the message runs";
	runQueued();
	EXPECT_TRUE(IsResearchCompleted(&playerResearchLists[2][topic("A")]));
	EXPECT_FALSE(IsResearchCompleted(&playerResearchLists[2][topic("B")]));
	EXPECT_FALSE(IsResearchCompleted(&playerResearchLists[1][topic("A")]));

	// Visibility: the receiver sees the tiles and objects the giver has seen.
	psMapTiles = std::make_unique<TERRAIN_TILE[]>(size_t(mapWidth * mapHeight));
	// Bit n of the mask stands for player n: tile 5 has been seen by the giver, tile 6 by player 1
	// alone.
	psMapTiles[5].tileExploredBits = 1u << 0;
	psMapTiles[6].tileExploredBits = 1u << 1;
	DROID *seen = makeDroid(1), *unseen = makeDroid(1);
	seen->visible[0] = UINT8_MAX;
	sendGift(RADAR_GIFT, 2);
	runQueued();
	// Tile 5 goes from binary 001 to 101: the receiver's bit is added and the giver's stays. Tile
	// 6 keeps 010, because the giver never saw it.
	EXPECT_EQ(psMapTiles[5].tileExploredBits, (1u << 0) | (1u << 2));
	EXPECT_EQ(psMapTiles[6].tileExploredBits, 1u << 1);
	EXPECT_EQ(seen->visible[2], UINT8_MAX);
	EXPECT_EQ(unseen->visible[2], 0);
	// The fixture resets the map's dimensions but not its tiles, so they are released here.
	psMapTiles.reset();

	// The autogame request toggles the automatic play of each slot it is sent to, the sender's own included.
	for (bool expected : {true, false})
	{
		// Both requests are queued before either runs. The first pass turns automatic play on for
		// slots 0 and 2 and the second turns it off; slot 1 is sent nothing and must stay off.
		sendGift(AUTOGAME_GIFT, 0);
		sendGift(AUTOGAME_GIFT, 2);
		runQueued();
		EXPECT_EQ(NetPlay.players[0].autoGame, expected);
		EXPECT_EQ(NetPlay.players[2].autoGame, expected);
		EXPECT_FALSE(NetPlay.players[1].autoGame);
	}
}

TEST_F(GameMessages, AKickDuringTheGameTellsTheKickedPlayerWhyAndIsTakenOnlyFromTheHost)
{
	// The host sits in slot 1 and the local player in slot 0, so a kick of slot 0 that comes from
	// slot 1 is the valid one.
	NetPlay.hostPlayer = 1; // this process is a client
	NetPlay.isHost = false;
	NetPlay.isHostAlive = true;
	std::string reason;
	// Twelve lines are two more than the notice shows, so the cut after the tenth can be seen.
	for (int line = 1; line <= 12; ++line)
	{
		reason += "line " + std::to_string(line) + "\n";
	}
	// Builds the raw frame and puts it on the sender's net queue, not its game queue, then runs
	// the handler on it directly.
	const auto kick = [](uint32_t sender, uint32_t player, const std::string &why)
	{
		// As it arrives: the slot, the reason with its 16-bit length and the kick type.
		std::vector<uint8_t> payload;
		const auto varint = [&](uint32_t value)
		{
			uint8_t bytes[5];
			// The encoder fills `bytes` and returns the length while the arguments are being
			// evaluated, so the buffer is complete before insert() copies from it.
			payload.insert(payload.end(), bytes, bytes + NETencodeVarUint32(value, bytes));
		};
		varint(player);
		// High byte first. The twelve-line reason is 9 × 7 + 3 × 8 = 87 characters long, so its
		// length goes out as 0x00 0x57.
		payload.push_back(uint8_t(why.size() >> 8));
		payload.push_back(uint8_t(why.size() & 0xFF));
		payload.insert(payload.end(), why.begin(), why.end());
		varint(uint32_t(ERROR_KICKED));
		const NETQUEUE queue = NETnetQueue(sender);
		// The frame starts with the message type and the payload's size in two bytes, high byte
		// first.
		std::vector<uint8_t> frame = {NET_KICK, uint8_t(payload.size() >> 8), uint8_t(payload.size() & 0xFF)};
		frame.insert(frame.end(), payload.begin(), payload.end());
		NETqueueInsertRaw(queue, frame.data(), frame.size());
		recvKickInGame(queue);
		// The message is still at the front of the queue after the handler; left there, it would
		// be read again by the next kick from the same sender.
		NETpopCurrentMessage(queue);
	};
	LogCapture log;
	debugPartEnabled[LOG_INFO] = true;
	kick(2, 0, "not the host"); // only the host kicks
	kick(1, 1, "the host itself");
	kick(1, 40, "no such slot");
	// None of the three refused kicks may show a notice or mark the host as gone.
	EXPECT_FALSE(isNotificationTagPresent("kickReason"));
	EXPECT_TRUE(NetPlay.isHostAlive);
	EXPECT_TRUE(log.contains("tried to kick 1"));
	EXPECT_TRUE(log.contains("NET_KICK message with invalid player_id: (40)"));

	kick(1, 0, reason);
	EXPECT_TRUE(isNotificationTagPresent("kickReason"));
	EXPECT_TRUE(log.contains("You have been kicked, because line 1\nline 2"));
	EXPECT_TRUE(log.contains("line 10 ")) << "ten lines are shown";
	EXPECT_FALSE(log.contains("line 11"));
	EXPECT_FALSE(NetPlay.isHostAlive) << "nothing more comes from the host";
	// Notifications are not part of this test's own state, so the notice is withdrawn rather than
	// left for a later check of the same tag.
	cancelOrDismissNotificationsWithTag("kickReason");
	NetPlay.isHost = true;
}

TEST_F(GameMessages, DebugUnitRemovalAndFeatureNeedTheirSendersRights)
{
	DROID *own = makeDroid(1);
	// Kept because the removal message destroys the unit, after which `own` may no longer be
	// dereferenced.
	const uint32_t ownId = own->id;
	NetPlay.players[2].allocated = true; // a human elsewhere holds slot 2
	DROID *theirs = makeDroid(2);
	SendDestroyDroid(own);
	SendDestroyDroid(theirs);
	LogCapture log;
	debugPartEnabled[LOG_WARNING] = true;
	runQueued();
	// Slot 1 is a computer player run by this machine, so the removal is allowed; the same request
	// for the human in slot 2 is refused.
	EXPECT_EQ(IdToDroid(ownId, 1), nullptr);
	EXPECT_EQ(IdToDroid(theirs->id, 2), theirs);
	EXPECT_TRUE(log.contains("Remove droid (by 0) for wrong player (2)."));

	asFeatureStats.resize(1);
	// 777 is the id requested for the feature, which makes it possible to look for the object
	// afterwards and find none.
	sendDebugAddFeature(STAT_FEATURE, 256, 256, 777);
	runQueued();
	EXPECT_EQ(getBaseObjFromId(777), nullptr);
	EXPECT_TRUE(log.contains("Add feature (by 0) refused: the sender is not in debug mode."));
	asFeatureStats.clear();
}

TEST_F(GameMessages, AUnitLeavesItsTransporterOnlyWhenTheDisembarkMessageRuns)
{
	mapGridCreate(32, 32);
	DROID *transporter = makeDroid(1, DROID_TRANSPORTER);
	// 16 × 128 = 2048 on each axis, the middle of the 32-tile map, which leaves room around the
	// transporter to set the unit down.
	transporter->pos = {16 * 128, 16 * 128, 0};
	// Being aboard means sharing the transporter's group, so the transporter needs one first. The
	// checks below compare psGroup for this reason.
	grpCreate()->add(transporter);
	DROID *unit = makeDroid(1);
	transporterAddDroid(transporter, unit);
	ASSERT_EQ(unit->psGroup, transporter->psGroup);

	transporterRemoveDroid(transporter, unit, ModeQueue);
	EXPECT_EQ(unit->psGroup, transporter->psGroup) << "nothing before the message runs";
	runQueued();
	EXPECT_NE(unit->psGroup, transporter->psGroup);
	EXPECT_EQ(IdToDroid(unit->id, 1), unit);
	// The unit may be put down on a nearby tile rather than on the transporter's own, so the check
	// allows 20 tiles, or 2560 units, along x.
	EXPECT_LE(std::abs(unit->pos.x - transporter->pos.x), 20 * 128);
	transporterReset();
	mapGridCreate(0, 0);
}

TEST_F(GameMessages, ABeaconMessageLeavesOneBeaconPerSenderForItsReceiver)
{
	// Returns null for a missing message as well as for one that is not a beacon. The result
	// points into the message's own data, so it has to be looked up again after anything that may
	// replace that message.
	const auto beaconAt = [](uint32_t receiver, int32_t sender) -> const VIEW_PROXIMITY *
	{
		const MESSAGE *msg = findBeaconMsg(receiver, sender);
		if (!msg || !msg->pViewData || msg->pViewData->type != VIEW_BEACON)
		{
			return nullptr;
		}
		return dynamic_cast<const VIEW_PROXIMITY *>(msg->pViewData->pData.get());
	};
	// Each beacon is delivered on slot 0's queue, whatever sender the payload names; the receiver
	// is fixed at player 2.
	const auto sendBeacon = [](uint8_t sender, int32_t x, int32_t y)
	{
		deliverEncoded(0, GAME_BEACON,
		               [&](MessageWriter &w)
		               {
			               NETuint8_t(w, sender);
			               NETuint8_t(w, 2);
			               NETint32_t(w, x);
			               NETint32_t(w, y);
			               NETstring(w, std::string("here"));
		               });
	};
	psWScreen = W_SCREEN::make(); // a beacon's marker lives with its interface button
	// Starts from empty lists, so the exact counts further down include nothing from earlier
	// tests.
	resetMessageLists();
	sendBeacon(1, 256, 384);
	EXPECT_EQ(beaconAt(2, 1), nullptr) << "nothing before the message runs";
	runQueued();
	const VIEW_PROXIMITY *first = beaconAt(2, 1);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->x, 256u);
	EXPECT_EQ(first->y, 384u);
	EXPECT_EQ(first->timeAdded, gameTime);
	EXPECT_EQ(findBeaconMsg(2, 1)->pViewData->textMsg.size(), 1u);
	EXPECT_EQ(beaconAt(1, 1), nullptr) << "only the receiver gets it";

	// A second beacon from the same sender moves the first; another sender's stands beside it.
	sendBeacon(1, 512, 640);
	sendBeacon(0, 128, 128);
	runQueued();
	ASSERT_NE(beaconAt(2, 1), nullptr);
	EXPECT_EQ(beaconAt(2, 1)->x, 512u);
	EXPECT_EQ(beaconAt(2, 1)->y, 640u);
	ASSERT_NE(beaconAt(2, 0), nullptr);
	// Three beacons were sent in all, two of them by player 1, and two remain: player 1's at (512,
	// 640) and player 0's at (128, 128).
	EXPECT_EQ(apsMessages[2].size(), 2u);
	EXPECT_EQ(apsProxDisp[2].size(), 2u);

	// Sixty seconds on, both are gone.
	gameTime += 60000;
	// The beacons were added at the present game time less 60000, so their age is exactly the
	// limit, and that already counts as timed out. The call is made twice for two beacons, and the
	// lists are checked after both.
	removeTimedOutBeacons();
	removeTimedOutBeacons();
	EXPECT_TRUE(apsMessages[2].empty());
	// The messages go while the screen still exists, since the beacons' markers are tied to its
	// buttons.
	resetMessageLists();
	psWScreen.reset();
}

TEST_F(GameMessages, BrokenMessagesAreRefusedWithTheirLogLine)
{
	// Belongs to player 1 and serves as an object of the wrong kind: it exists, but is neither a
	// facility nor a transporter.
	DROID *psDroid = makeDroid(1);
	NetPlay.players[3].allocated = true; // a human elsewhere holds slot 3
	const DROID_TEMPLATE design = makeTemplate(R"({"name": "Scout", "type": "WEAPON", "body": "Light",
		"propulsion": "Wheels"})");
	struct Case
	{
		uint8_t type;
		std::vector<uint8_t> payload;
		const char *log;
	};
	// Each payload aims at one check, and the expected text names that check. A case whose other
	// fields were bad too could be refused earlier, with a different line.
	const std::vector<Case> cases = {
	    {GAME_DROID, {1, 2}, "GAME_DROID from 0 is cut"},
	    {GAME_BEACON, {1, 2, 0, 1}, "GAME_BEACON from 0 is cut"},
	    {GAME_DROID,
	     encode(GAME_DROID,
	            [&](MessageWriter &w)
	            {
		            NETuint8_t(w, 3);
		            NETuint32_t(w, 64);
		            NETuint32_t(w, 64);
		            NETuint32_t(w, 0);
		            encodeDesign(w, design);
		            NETbool(w, false);
	            }),
	     "Droid (by 0) for wrong player (3)."},
	    {GAME_DROID,
	     encode(GAME_DROID,
	            [&](MessageWriter &w)
	            {
		            NETuint8_t(w, 1);
		            // 40 tiles come to 5120 units, while the map ends at 32 × 128 = 4096.
		            NETuint32_t(w, 40 * TILE_UNITS); // off the 32-tile map
		            NETuint32_t(w, 64);
		            NETuint32_t(w, 0);
		            encodeDesign(w, design);
		            NETbool(w, false);
	            }),
	     "places a unit off the map"},
	    {GAME_DROID,
	     encode(GAME_DROID,
	            [](MessageWriter &w)
	            {
		            NETuint8_t(w, 1);
		            NETuint32_t(w, 64);
		            NETuint32_t(w, 64);
		            NETuint32_t(w, 0);
		            // Written field by field because encodeDesign() works from a real template,
		            // which cannot name a body the ruleset does not have.
		            NETuint8_t(w, DROID_WEAPON);
		            NETuint32_t(w, 200); // no such body
		            for (int i = 0; i < 6; ++i)
			            NETuint32_t(w, 0);
		            NETuint8_t(w, 0);
		            NETstring(w, std::string("x"));
		            NETuint32_t(w, 0);
		            NETbool(w, false);
	            }),
	     "GAME_DROID from 0 names an unknown design"},
	    {GAME_RESEARCHSTATUS, {1}, "GAME_RESEARCHSTATUS from 0 is cut"},
	    {GAME_RESEARCHSTATUS,
	     encode(GAME_RESEARCHSTATUS,
	            [](MessageWriter &w)
	            {
		            NETuint8_t(w, 1);
		            NETbool(w, true);
		            NETuint32_t(w, 0);
		            // Two topics are loaded, so 0 and 1 are the valid indexes.
		            NETuint32_t(w, 99);
	            }),
	     "GAME_RESEARCHSTATUS: invalid topic 99"},
	    {GAME_RESEARCHSTATUS,
	     encode(GAME_RESEARCHSTATUS,
	            [&](MessageWriter &w)
	            {
		            NETuint8_t(w, 1);
		            NETbool(w, true);
		            NETuint32_t(w, psDroid->id); // a unit, not a facility
		            // A valid topic index, so that the refusal comes from the facility and not
		            // from the topic.
		            NETuint32_t(w, 0);
	            }),
	     "GAME_RESEARCHSTATUS: no research facility"},
	    {GAME_STRUCTUREINFO,
	     encode(GAME_STRUCTUREINFO,
	            [&](MessageWriter &w)
	            {
		            NETuint8_t(w, 2); // the facility belongs to 1
		            NETuint32_t(w, lab->id);
		            NETuint8_t(w, STRUCTUREINFO_HOLDRESEARCH);
	            }),
	     "GAME_STRUCTUREINFO: no structure"},
	    {GAME_STRUCTUREINFO,
	     encode(GAME_STRUCTUREINFO,
	            [&](MessageWriter &w)
	            {
		            NETuint8_t(w, 1);
		            NETuint32_t(w, lab->id);
		            // Player and structure are both right here, which lets the message get as far
		            // as the unknown action.
		            NETuint8_t(w, 9);
	            }),
	     "GAME_STRUCTUREINFO: unknown action 9"},
	    {GAME_STRUCTUREINFO,
	     encode(GAME_STRUCTUREINFO,
	            [&](MessageWriter &w)
	            {
		            NETuint8_t(w, 1);
		            NETuint32_t(w, lab->id);
		            NETuint8_t(w, STRUCTUREINFO_CANCELPRODUCTION);
	            }),
	     "is not a factory"},
	    {GAME_DROIDDISEMBARK,
	     encode(GAME_DROIDDISEMBARK,
	            [&](MessageWriter &w)
	            {
		            NETuint8_t(w, 1);
		            // The unit's id does not matter in this case: the expected line is about the
		            // transporter.
		            NETuint32_t(w, 5);
		            NETuint32_t(w, psDroid->id); // not a transporter
	            }),
	     "GAME_DROIDDISEMBARK: no transporter"},
	    {GAME_LASSAT,
	     encode(GAME_LASSAT,
	            [&](MessageWriter &w)
	            {
		            NETuint8_t(w, 1);
		            NETuint32_t(w, lab->id);
		            NETuint32_t(w, psDroid->id);
		            NETuint8_t(w, 1);
	            }),
	     "GAME_LASSAT: no laser satellite"},
	    {GAME_BEACON,
	     encode(GAME_BEACON,
	            [](MessageWriter &w)
	            {
		            NETuint8_t(w, 1);
		            NETuint8_t(w, 40);
		            NETint32_t(w, 0);
		            NETint32_t(w, 0);
		            NETstring(w, std::string("hi"));
	            }),
	     "GAME_BEACON: invalid receiver 40"},
	    {GAME_DEBUG_FINISH_RESEARCH,
	     encode(GAME_DEBUG_FINISH_RESEARCH,
	            [](MessageWriter &w)
	            {
		            NETuint8_t(w, 3);
		            NETuint32_t(w, 0);
	            }),
	     "Finish research (by 0) for wrong player (3)."},
	    {GAME_SYNC_REQUEST, {7}, "GAME_SYNC_REQUEST from 0 is cut"},
	    {GAME_DEBUG_REMOVE_STRUCTURE,
	     encode(GAME_DEBUG_REMOVE_STRUCTURE, [](MessageWriter &w) { NETuint32_t(w, 31337); }),
	     "GAME_DEBUG_REMOVE_STRUCTURE: no structure 31337"},
	};
	for (const Case &c : cases)
	{
		// A fresh capture for each case, so that a line logged by an earlier one cannot satisfy
		// the check.
		LogCapture log;
		debugPartEnabled[LOG_WARNING] = true;
		deliver(0, c.type, c.payload);
		runQueued();
		EXPECT_TRUE(log.contains(c.log)) << c.log;
	}
	// The one unit is the one made at the start: none of the refused GAME_DROID messages added
	// another.
	EXPECT_EQ(apsDroidLists[1].size(), 1u);
	EXPECT_EQ(findBeaconMsg(2, 1), nullptr);
	EXPECT_EQ(labWork.researchFacility.psSubject, nullptr);
	EXPECT_EQ(labWork.researchFacility.timeStartHold, 0u);
}

TEST_F(GameMessages, ProductionRequestsReachTheFactoryWhenTheyRun)
{
	bMultiPlayer = false; // outside multiplayer the factory does not check the design against research
	STRUCTURE_STATS factoryStats;
	factoryStats.type = REF_FACTORY;
	// A local, so the factory has to let go of it at the end of the test, before it goes out of
	// scope.
	FUNCTIONALITY factoryWork;
	STRUCTURE *factory = makeStructure(1, &factoryStats);
	factory->pFunctionality = &factoryWork;
	DROID_TEMPLATE design = makeTemplate(R"({"name": "Scout", "type": "WEAPON", "body": "Light",
		"propulsion": "Wheels"})");
	// The design travels with this id, which is how the factory's copy is recognised after the
	// message has run.
	design.multiPlayerID = 5150;

	structSetManufacture(factory, &design, ModeQueue);
	// The request is counted as pending at once, but production does not begin until the message
	// runs.
	EXPECT_EQ(factoryWork.factory.pendingMessages, 1);
	EXPECT_EQ(factoryWork.factory.psSubject, nullptr);
	runQueued();
	ASSERT_NE(factoryWork.factory.psSubject, nullptr);
	EXPECT_EQ(factoryWork.factory.psSubject->multiPlayerID, 5150u); // the player's own copy of the design
	EXPECT_EQ(factoryWork.factory.pendingMessages, 0);
	EXPECT_EQ(factoryWork.factory.pendingSubject, nullptr);

	gameTime = 3000;
	holdProduction(factory, ModeQueue);
	runQueued();
	EXPECT_EQ(factoryWork.factory.timeStartHold, 3000u);
	// Cancelled while still on hold, which must empty the factory all the same.
	cancelProduction(factory, ModeQueue, false);
	runQueued();
	EXPECT_EQ(factoryWork.factory.psSubject, nullptr);
	factory->pFunctionality = nullptr;
}

// In a multiplayer game a factory builds only a design the design rules allow, and a player's designs that came in
// messages are bounded however many new design ids a peer sends.
TEST_F(GameMessages, AFactoryBuildsOnlyValidDesignsAndTheirNumberIsBounded)
{
	for (int kind = 0; kind < COMP_NUMCOMPONENTS; ++kind)
	{
		ASSERT_TRUE(allocComponentAvailability(kind, componentCount(COMPONENT_TYPE(kind))));
		// Every component is made available to player 1, so a refusal below comes from the design
		// rules and not from missing research.
		std::fill_n(componentAvailability[1][kind], componentCount(COMPONENT_TYPE(kind)), uint8_t(ITEM_AVAILABLE));
	}
	STRUCTURE_STATS factoryStats;
	factoryStats.type = REF_FACTORY;
	FUNCTIONALITY factoryWork;
	STRUCTURE *factory = makeStructure(1, &factoryStats);
	factory->pFunctionality = &factoryWork;
	const struct
	{
		const char *design;
		bool built;
	} cases[] = {
	    {R"({"name": "Gun", "type": "WEAPON", "body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})", true},
	    {R"({"name": "Bare", "type": "WEAPON", "body": "Light", "propulsion": "Wheels"})", false},
	    {R"({"name": "Two", "type": "WEAPON", "body": "Light", "propulsion": "Wheels", "weapons": ["Gun", "Gun"]})",
	     false},
	};
	uint32_t id = 7000;
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.design);
		DROID_TEMPLATE design = makeTemplate(c.design);
		// A new id for each case, so that a design is not taken for one that arrived earlier.
		design.multiPlayerID = ++id;
		// Empties the factory at once, without a message; otherwise the accepted first design
		// could still be there when the refused ones are checked.
		cancelProduction(factory, ModeImmediate, false);
		structSetManufacture(factory, &design, ModeQueue);
		runQueued();
		EXPECT_EQ(factoryWork.factory.psSubject != nullptr, c.built);
	}

	DROID_TEMPLATE design = makeTemplate(cases[0].design);
	size_t designs = 0;
	for (int i = 0; i < 1100; ++i)
	{
		// The same valid design under 1100 new ids, from 7004 to 8103, so each one asks for a
		// place of its own in the player's list.
		design.multiPlayerID = ++id;
		structSetManufacture(factory, &design, ModeQueue);
	}
	runQueued();
	// The comma expression counts the design and then returns true, which keeps the enumeration
	// going.
	enumerateTemplates(1, [&](DROID_TEMPLATE *) { return ++designs, true; });
	// 1100 messages are more than the bound by themselves, so the result does not depend on what
	// the three cases above left in the list.
	EXPECT_EQ(designs, 1024u);
	cancelProduction(factory, ModeImmediate, false);
	factory->pFunctionality = nullptr;
	freeComponentAvailability();
}
