// Free-text chat lines: who receives them and how the receivers are named, the line cut at 254 bytes, and a sender
// held back by the spam limit.
#include "../multiplay/gamequeue_fixture.h"
#include "tests/framework/log_capture.h"

#include "lib/ivis_opengl/piestate.h"
#include "src/comms/console.h"
#include "src/multiplay/alliances.h"
#include "src/multiplay/chatspam.h"
#include "src/multiplay/ingamechat.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/textmessage.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
class InGameChat : public LocalGame
{
protected:
	void SetUp() override
	{
		LocalGame::SetUp();
		game.maxPlayers = 8;
		const char *names[] = {"Me", "", "Ash", "", "", "Birch", "", "Cedar"};
		for (uint32_t slot = 0; slot < 8; ++slot)
		{
			std::strncpy(NetPlay.players[slot].name, names[slot], sizeof(NetPlay.players[slot].name) - 1);
			NetPlay.players[slot].position = int32_t(7 - slot);
			playerSpamMuteReset(slot);
		}
		std::fill(std::begin(chatChannelOpen), std::end(chatChannelOpen), true);
		debug_enable_switch("console");
		// The cuts checked are the chat's own: with no render surface the console trims no line to the screen.
		renderWidthBefore = pie_GetRenderWidth();
		pie_SetRenderWidth(0);
		initConsoleMessages();
	}
	void TearDown() override
	{
		pie_SetRenderWidth(renderWidthBefore);
		NetPlay.bComms = false;
		LocalGame::TearDown();
	}
	std::vector<std::string> consoleLines() const
	{
		std::vector<std::string> lines;
		for (const auto &line : log.lines)
			if (line.part == LOG_CONSOLE)
				lines.push_back(line.text);
		return lines;
	}
	LogCapture log;
	int renderWidthBefore = 0;
};
} // namespace

TEST_F(InGameChat, ReceiversAreEverybodyTheAlliesOrTheChosenPlayersAndAreNamedSo)
{
	formAlliance(0, 5, false, false, false);
	struct Case
	{
		bool toAllies;
		std::vector<uint32_t> chosen;
		const char *named;
		std::vector<uint32_t> receivers;
	};
	const Case cases[] = {
	    {false, {}, "Global", {0, 1, 2, 3, 4, 5, 6, 7}},
	    {true, {}, "Allies", {0, 5}}, // a player is its own ally
	    {false, {2}, "private to Ash", {2}},
	    {false, {2, 5, 7}, "private to Ash, Birch and Cedar", {2, 5, 7}},
	    {true, {2, 7}, "Allies, Ash and Cedar", {0, 2, 5, 7}},
	};
	for (const Case &c : cases)
	{
		InGameChatMessage message(0, "hello");
		message.toAllies = c.toAllies;
		for (uint32_t slot : c.chosen)
			message.addReceiverByIndex(slot);
		EXPECT_EQ(message.formatReceivers(), c.named);
		EXPECT_EQ(message.getReceivers(), c.receivers) << c.named;
	}
	// Positions count from the lobby's order; a closed channel drops its slot.
	InGameChatMessage byPosition(0, "hello");
	byPosition.addReceiverByPosition(0); // slot 7
	byPosition.addReceiverByPosition(42);
	EXPECT_EQ(byPosition.toPlayers, (std::set<uint32_t>{7}));
	chatChannelOpen[7] = false;
	EXPECT_TRUE(byPosition.getReceivers().empty());
}

TEST_F(InGameChat, ALongLineIsCutTo254BytesAndASpammingSenderIsHeldBack)
{
	const std::string longText(400, 'x');
	InGameChatMessage(0, longText.c_str()).send();
	auto lines = consoleLines();
	ASSERT_EQ(lines.size(), 1u);
	const std::string sent = lines[0].substr(lines[0].find("Me (Global): "));
	EXPECT_EQ(sent.size(), 254u);

	// Over the network the spam limit lets eight messages through and then adds only its notice.
	NetPlay.bComms = true;
	log.lines.clear();
	for (int i = 0; i < 12; ++i)
		InGameChatMessage(0, "again").send();
	size_t delivered = 0, notices = 0;
	for (const auto &line : consoleLines())
	{
		delivered += line.find("Me (Global): again") != std::string::npos ? 1 : 0;
		notices += line.find("You have sent too many messages") != std::string::npos ? 1 : 0;
	}
	EXPECT_GE(delivered, 1u);
	EXPECT_LE(delivered, 8u);
	EXPECT_GE(notices, 1u);
}

TEST_F(InGameChat, TheCutAt254BytesNeverSplitsACharacter)
{
	// "Me (Global): " is 13 bytes, so 241 text bytes fill the line; each case puts one character across the cut.
	struct Case
	{
		std::string character;
		size_t before; // ASCII bytes in front of it
		size_t kept;   // bytes of the whole line that stay
	};
	const std::vector<Case> cases = {
	    {"\xC3\xA9", 240, 253},         // a 2-byte character with its second byte past the cut goes whole
	    {"\xC3\xA9", 239, 254},         // ends exactly at the cut: kept
	    {"\xE2\x82\xAC", 239, 252},     // 3 bytes, one past the cut
	    {"\xE2\x82\xAC", 240, 253},     // 3 bytes, two past the cut
	    {"\xF0\x9F\x98\x80", 238, 251}, // 4 bytes, one past the cut
	    {"\xF0\x9F\x98\x80", 240, 253}, // 4 bytes, three past the cut
	    {"x", 240, 254},                  // ASCII is cut at 254 as before
	};
	for (const Case &c : cases)
	{
		log.lines.clear();
		const std::string text = std::string(c.before, 'a') + c.character + std::string(20, 'b');
		InGameChatMessage(0, text.c_str()).send();
		auto lines = consoleLines();
		ASSERT_EQ(lines.size(), 1u);
		const std::string sent = lines[0].substr(lines[0].find("Me (Global): "));
		EXPECT_EQ(sent.size(), c.kept) << c.before << " " << c.character.size();
		EXPECT_EQ(sent.substr(13), text.substr(0, c.kept - 13));

		// The copy for the network keeps whole characters too.
		const std::string padded = std::string(13, 'p') + text; // puts the character across byte 254 again
		const NetworkTextMessage message(0, padded.c_str());
		EXPECT_EQ(message.text, padded.substr(0, c.kept));
	}
}
