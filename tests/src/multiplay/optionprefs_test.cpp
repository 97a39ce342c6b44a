// Option preferences: each slot's preferred values are counted over players or all slots, kept in the player's
// ".multiprefs" file, and a broken file or message leaves no preference rather than a wrong one.
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/optionprefs.h"
#include "src/objects/gamemode.h"
#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"

#include <nlohmann/json.hpp>

namespace
{
// Preferences are kept per slot outside the fixture, so each slot is emptied before a test. The
// setters and hasMultiOptPrefValue() take no slot: they work on the one in selectedPlayer, which
// therefore goes back to 0 at both ends.
class OptionPrefs : public VfsTest
{
protected:
	void SetUp() override
	{
		VfsTest::SetUp();
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		{
			resetMultiOptionPrefValues(slot);
		}
		selectedPlayer = 0;
	}
	void TearDown() override
	{
		selectedPlayer = 0;
		VfsTest::TearDown();
	}
};

// Hands recvMultiOptPreferences the message as it arrives from slot 4: type, 16-bit length, then the text with its
// 16-bit length; what it returned.
bool deliverPreferences(const std::string &text)
{
	// The payload is the text plus its own two length bytes, and both lengths go high byte first.
	// For "not json", 8 bytes long, the frame is the type, 0, 10, 0, 8 and then the text.
	const size_t payload = text.size() + 2;
	std::vector<uint8_t> frame = {NET_OPTION_PREFERENCES, uint8_t(payload >> 8), uint8_t(payload & 0xFF),
	                              uint8_t(text.size() >> 8), uint8_t(text.size() & 0xFF)};
	frame.insert(frame.end(), text.begin(), text.end());
	const NETQUEUE queue = NETnetQueue(4);
	NETqueueInsertRaw(queue, frame.data(), frame.size());
	EXPECT_TRUE(NETqueueHasMessage(queue));
	const bool result = recvMultiOptPreferences(queue);
	// Popped even when the message was refused, or the next delivery from slot 4 would find this
	// one still in front.
	NETpopCurrentMessage(queue);
	return result;
}
} // namespace

TEST_F(OptionPrefs, PreferencesAreCountedOverPlayersOrEverySlot)
{
	setMultiOptPrefValue(ALLIANCES_TEAMS, true);
	setMultiOptPrefValue(TECH_3, true);
	EXPECT_TRUE(hasMultiOptPrefValue(ALLIANCES_TEAMS));
	EXPECT_FALSE(hasMultiOptPrefValue(ALLIANCES));
	selectedPlayer = 15; // a spectator
	setMultiOptPrefValue(ALLIANCES_TEAMS, true);
	// With true only players count, which leaves slot 0; with false the spectator in slot 15 is
	// added, giving 2.
	EXPECT_EQ(countMultiOptPrefValue(ALLIANCES_TEAMS, true), 1);
	EXPECT_EQ(countMultiOptPrefValue(ALLIANCES_TEAMS, false), 2);
	EXPECT_EQ(countMultiOptPrefValue(TECH_3, false), 1);

	// Fills the selected slot, still 15, which is why the JSON below is read from there.
	setAllMultiOptPrefValues(true);
	EXPECT_TRUE(hasMultiOptPrefValue(CAMP_WALLS));
	EXPECT_TRUE(hasMultiOptPrefValue(POWER_HIGH));
	EXPECT_TRUE(hasMultiOptPrefValue(ULTIMATE_SCAVENGERS));
	EXPECT_EQ(getMultiOptionPrefValuesJSON(15)["techLevel"], nlohmann::json({1, 2, 3, 4}));
	// Takes out a single value, the 1 in the list, and leaves the slot's other tech levels alone.
	setMultiOptPrefValue(TECH_1, false);
	EXPECT_EQ(getMultiOptionPrefValuesJSON(15)["techLevel"], nlohmann::json({2, 3, 4}));
	resetMultiOptionPrefValues(15);
	EXPECT_EQ(getMultiOptionPrefValuesJSON(15)["bases"], nlohmann::json::array());
}

TEST_F(OptionPrefs, FileKeepsThePreferencesAndABrokenOneKeepsNone)
{
	setMultiOptPrefValue(SCAVENGERS, true);
	setMultiOptPrefValue(POWER_MEDIUM, true);
	ASSERT_TRUE(saveMultiOptionPrefValues("Ann", 0));
	resetMultiOptionPrefValues(0);
	// Saved from slot 0 and loaded into slot 3: the file belongs to the player's name, not to a
	// slot.
	ASSERT_TRUE(loadMultiOptionPrefValues("Ann", 3));
	EXPECT_EQ(getMultiOptionPrefValuesJSON(3)["scavengers"], nlohmann::json({1}));
	EXPECT_EQ(getMultiOptionPrefValuesJSON(3)["power"], nlohmann::json({1}));

	// In turn: JSON that is cut off, a power value out of range, an unknown key, and a string
	// where a list belongs. Loading still returns true for each, so true does not mean that
	// preferences were found; the first round also shows that the power value loaded above is
	// wiped.
	for (const char *content : {"{", R"({"power": [7]})", R"({"colour": [1]})", R"({"power": "1"})"})
	{
		writeFile("multiplay/players/Ann.multiprefs", content);
		LogCapture log;
		EXPECT_TRUE(loadMultiOptionPrefValues("Ann", 3)) << content;
		EXPECT_EQ(getMultiOptionPrefValuesJSON(3)["power"], nlohmann::json::array()) << content;
	}
	// False is what a name gets that cannot serve as a file name here, such as one that climbs out
	// of the folder or an empty one.
	EXPECT_FALSE(loadMultiOptionPrefValues("../Ann", 3));
	EXPECT_FALSE(saveMultiOptionPrefValues("", 3));
}

TEST_F(OptionPrefs, HostStoresASlotsPreferencesFromItsMessage)
{
	NET_InitPlayers();
	const auto deliverText = deliverPreferences;
	EXPECT_TRUE(deliverText(R"({"alliances": [0, 3]})"));
	EXPECT_EQ(getMultiOptionPrefValuesJSON(4)["alliances"], nlohmann::json({0, 3}));
	EXPECT_FALSE(deliverText(R"({"alliances": [9]})"));
	EXPECT_FALSE(deliverText("not json"));
	// Unlike a broken file, a refused message leaves what the slot had before: the 0 and 3 of the
	// first message survive both refusals.
	EXPECT_EQ(getMultiOptionPrefValuesJSON(4)["alliances"], nlohmann::json({0, 3}));
}

// Preferences a player sends ask the host's controller for the room status at the end of the frame: several in one
// frame give one line, showing the last, and a message that is refused asks for none.
TEST_F(OptionPrefs, ReceivedPreferencesGiveOneRoomStatusLineAtTheFramesEnd)
{
	NET_InitPlayers(true, true);
	cmdInterfaceConfigure(CmdInterfaceMode::Stdin, "");
	const bool wasHost = NetPlay.isHost;
	const uint32_t hostBefore = NetPlay.hostPlayer;
	const int gameModeBefore = GetGameMode();
	const uint8_t maxPlayersBefore = game.maxPlayers;
	NetPlay.isHost = true;
	NetPlay.hostPlayer = 0;
	SetGameMode(GS_TITLE_SCREEN);
	// Five slots make slot 4, the sender in deliverPreferences(), the last one of the room, found
	// as players[4] in the status line.
	game.maxPlayers = 5;
	for (uint32_t slot = 0; slot < 5; ++slot)
	{
		NetPlay.players[slot].ai = AI_OPEN;
	}
	NetPlay.players[4].allocated = true;
	// Runs one end of frame and returns what it wrote to stderr. GoogleTest allows one stderr
	// capture at a time, so an earlier capture must be read out before this is called.
	const auto frameEnd = []
	{
		testing::internal::CaptureStderr();
		cmdInterfaceFrameUpdate();
		return testing::internal::GetCapturedStderr();
	};

	testing::internal::CaptureStderr();
	EXPECT_TRUE(deliverPreferences(R"({"alliances": [0]})"));
	EXPECT_TRUE(deliverPreferences(R"({"alliances": [0, 3]})"));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing before the frame ends";
	const std::string out = frameEnd();
	const std::string begin = "__VXROOMSTATUS__", end = "__ENDVXROOMSTATUS__\n";
	// Searching backwards from position 0 can match only at the very start, so this checks that
	// the output begins with the marker; the search from 1 below then looks for a second line.
	ASSERT_EQ(out.rfind(begin, 0), 0u) << out;
	EXPECT_EQ(out.find(begin, 1), std::string::npos) << "one line for the frame";
	// Cuts off both markers, 16 characters in front and 20 behind with the newline: of 136
	// characters, the 100 from position 16 are parsed.
	const auto doc = nlohmann::json::parse(out.substr(begin.size(), out.size() - begin.size() - end.size()));
	EXPECT_EQ(doc["players"][4]["prefs"]["alliances"], nlohmann::json({0, 3}));
	// The request was used up by the line above, so a frame without new preferences writes
	// nothing.
	EXPECT_EQ(frameEnd(), "");
	EXPECT_FALSE(deliverPreferences("not json"));
	EXPECT_EQ(frameEnd(), "");

	cmdInterfaceConfigure(CmdInterfaceMode::Disabled, "");
	game.maxPlayers = maxPlayersBefore;
	SetGameMode(gameModeBefore);
	NetPlay.hostPlayer = hostBefore;
	NetPlay.isHost = wasHost;
	NET_InitPlayers(true, true);
}
