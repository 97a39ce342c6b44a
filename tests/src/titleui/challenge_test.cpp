// The challenge list over the single-player menu: the challenges of the "challenges" folder with their best
// results, closing, starting a challenge through the lobby, and the best results kept in "scores.json".
#include "tests/src/titleui/titlefixture.h"

#include "lib/gamelib/gtime.h"
#include "src/data/levels.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/roommessages.h"
#include "src/objects/missionlists.h"
#include "src/save/saveload.h"
#include "src/screens/lobbyscreen/chatbox.h"
#include "src/titleui/challenge.h"
#include "src/titleui/frontend.h"

#include <SDL3/SDL.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>

namespace
{
class ChallengeFixture : public TitleFixture
{
protected:
	void TearDown() override
	{
		closeChallengeList();
		setChallengeActive(false);
		setChallengeFileName("");
		TitleFixture::TearDown();
	}
	void write(const std::string &path, const std::string &text)
	{
		const auto full = writeDir / path;
		std::filesystem::create_directories(full.parent_path());
		std::ofstream(full) << text;
	}
	void openList()
	{
		switchToTitleMode(SINGLEPLAYER);
		settle();
		clickWidget(FRONTEND_CHALLENGES);
		ASSERT_TRUE(challengeListUp());
		settle();
	}
	W_BUTTON *slot(int n)
	{
		return dynamic_cast<W_BUTTON *>(widgGetFromID(challengeListScreen(), CHALLENGE_FIRST_BUTTON + uint32_t(n)));
	}
	// Caption → tooltip of every filled slot.
	std::map<std::string, std::string> listed()
	{
		std::map<std::string, std::string> shown;
		for (int n = 0; n < CHALLENGE_SLOTS; ++n)
			if (slot(n) && !slot(n)->getString().toStdString().empty())
				shown[slot(n)->getString().toStdString()] = slot(n)->getTip();
		return shown;
	}
	std::string readFileText(const std::string &path)
	{
		std::ifstream in(writeDir / path);
		return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	}
	nlohmann::json scores()
	{
		std::ifstream in(writeDir / "scores.json");
		return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
	}
};
} // namespace

// Only ".json" files are listed; missing keys show their defaults; the best result is in the tooltip; a scores
// file that is not JSON shows no score and the list still opens; Escape closes the list but stays in the menu.
TEST_F(ChallengeFixture, ListShowsChallengesWithTheirBestResults)
{
	write("challenges/ford.json", R"({"challenge": {"name": "At the Ford", "map": "Duel", "difficulty": "Hard",
	                                  "description": "Hold the river."}})");
	write("challenges/nomap.json", R"({"challenge": {"name": "No Map", "difficulty": 3}})");
	write("challenges/old.json.bak", R"({"challenge": {"name": "Backup"}})");
	write("challenges/readme.txt", "not a challenge");
	write("scores.json", R"({"ford": {"player": "Ann", "victory": true, "seconds": 3725}, "nomap": {"seconds": 0}})");
	openList();
	auto shown = listed();
	ASSERT_EQ(shown.size(), 2u);
	EXPECT_EQ(shown["At the Ford"], "Duel, Hard, 01:02:05 by Ann (Victory).\nHold the river.");
	EXPECT_EQ(shown["No Map"], "BAD MAP, 3, no score.\n");
	EXPECT_EQ(widgGetFromID(challengeListScreen(), CHALLENGE_LABEL)->getString(), "Challenge");

	setChallengeActive(true);
	tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	titleFrame();
	EXPECT_FALSE(challengeListUp());
	EXPECT_FALSE(challengeActive());
	EXPECT_EQ(currentMode(), SINGLEPLAYER) << "Escape closes the list, not the menu";

	write("scores.json", "this is not JSON");
	settle();
	clickWidget(FRONTEND_CHALLENGES);
	ASSERT_TRUE(challengeListUp());
	EXPECT_EQ(listed()["At the Ford"], "Duel, Hard, no score.\nHold the river.");
	EXPECT_EQ(readFileText("scores.json"), "this is not JSON") << "listing never writes the results";
}

// Forty files fill the 36 slots; an empty folder shows empty boxes, and a click on one closes the list.
TEST_F(ChallengeFixture, SlotsAreLimitedAndAnEmptySlotCloses)
{
	for (int i = 0; i < 40; ++i)
		write("challenges/c" + std::to_string(i) + ".json",
		      R"({"challenge": {"name": "C)" + std::to_string(i) + R"(", "map": "Duel"}})");
	openList();
	EXPECT_EQ(listed().size(), size_t(CHALLENGE_SLOTS));
	std::filesystem::remove_all(writeDir / "challenges");
	closeChallengeList();

	std::filesystem::create_directories(writeDir / "challenges");
	switchToTitleMode(SINGLEPLAYER);
	openList();
	EXPECT_TRUE(listed().empty());
	setChallengeActive(true);
	clickWidget(CHALLENGE_FIRST_BUTTON + 5, challengeListScreen());
	EXPECT_FALSE(challengeListUp());
	EXPECT_FALSE(challengeActive());
	EXPECT_EQ(currentMode(), SINGLEPLAYER);
}

// A click on a challenge makes it active and opens the lobby with the file to read; the close button only closes.
TEST_F(ChallengeFixture, ChallengeStartsThroughTheLobby)
{
	write("challenges/ford.json", R"({"challenge": {"name": "At the Ford", "map": "Duel"}})");
	const std::string levels = "level Duel players 2 type 14 data \"b\"\n";
	ASSERT_TRUE(levParse(levels.data(), levels.size(), SEARCH_PATH_MULTIPLAY, false, nullptr));
	openList();
	// Without the interface image sheet the close button has no size of its own.
	widgGetFromID(challengeListScreen(), CHALLENGE_CLOSE)->setGeometry(8, 8, 16, 16);
	clickWidget(CHALLENGE_CLOSE, challengeListScreen());
	EXPECT_FALSE(challengeListUp());
	EXPECT_EQ(currentMode(), SINGLEPLAYER);

	settle();
	clickWidget(FRONTEND_CHALLENGES);
	settle();
	EXPECT_EQ(currentChallengeName(), nullptr);
	clickWidget(CHALLENGE_FIRST_BUTTON, challengeListScreen());
	EXPECT_FALSE(challengeListUp());
	EXPECT_TRUE(challengeActive());
	EXPECT_EQ(challengeFileName(), "challenges/ford.json");
	EXPECT_EQ(sRequestResult, "challenges/ford.json");
	ASSERT_NE(currentChallengeName(), nullptr);
	EXPECT_STREQ(currentChallengeName(), "At the Ford");
	EXPECT_NE(std::dynamic_pointer_cast<VxMultiplayerOptionsTitleUI>(currentTitleUI), nullptr);
	EXPECT_EQ(ingame.side, InGameSide::HOST_OR_SINGLEPLAYER);
	// Hosted at once, on the challenge's map: the player only has to check Ready.
	EXPECT_TRUE(NetPlay.isHost);
	EXPECT_TRUE(ingame.localOptionsReceived);
	EXPECT_STREQ(game.map, "Duel");
	levFreeAllDataSets();
}

// A blind challenge, hosted at once, tells the player in its own chat box what the mode hides, once, with the
// challenge's hint and the codename of the player's slot.
TEST_F(ChallengeFixture, ABlindChallengeShowsItsNoticeOnce)
{
	write("challenges/blind.json", R"({"challenge": {"name": "Blind", "map": "Duel", "blindMode": "blind_game"}})");
	const std::string levels = "level Duel players 2 type 14 data \"b\"\n";
	ASSERT_TRUE(levParse(levels.data(), levels.size(), SEARCH_PATH_MULTIPLAY, false, nullptr));
	openList();
	clickWidget(CHALLENGE_FIRST_BUTTON, challengeListScreen());
	ASSERT_NE(std::dynamic_pointer_cast<VxMultiplayerOptionsTitleUI>(currentTitleUI), nullptr);
	ASSERT_TRUE(NetPlay.isHost);
	EXPECT_EQ(game.blindMode, BLIND_GAME);
	EXPECT_NE(widgGetFromID(psWScreen, MULTIOP_CHATBOX), nullptr);
	const auto count = [](const std::string &text)
	{
		int n = 0;
		for (const RoomMessage &message : roomMessageHistory())
			n += message.text.find(text) != std::string::npos ? 1 : 0;
		return n;
	};
	EXPECT_EQ(count("BLIND GAME NOTICE:\n- Player names will not be visible to other players (until the game is "
	                "over)\n- IMPORTANT: The host is a player"),
	          1);
	EXPECT_EQ(count("- You have been assigned the codename: \""), 1);
	EXPECT_EQ(count("Hit the ready box to begin your challenge!"), 1);
	levFreeAllDataSets();
}

// A challenge whose map is not there ends in a message box that leads back, not in a lobby on some other map.
TEST_F(ChallengeFixture, AChallengeWithoutItsMapSaysSo)
{
	write("challenges/lost.json", R"({"challenge": {"name": "Lost", "map": "Nowhere"}})");
	openList();
	clickWidget(CHALLENGE_FIRST_BUTTON, challengeListScreen());
	EXPECT_EQ(std::dynamic_pointer_cast<VxMultiplayerOptionsTitleUI>(currentTitleUI), nullptr);
	auto box = std::dynamic_pointer_cast<VxMsgBoxTitleUI>(currentTitleUI);
	ASSERT_NE(box, nullptr);
}

// A win beats a loss, a faster win a slower one, a longer loss a shorter one; nothing else is recorded.
TEST_F(ChallengeFixture, ResultsKeepTheBest)
{
	const struct
	{
		const char *stored; // the member before the game, or null
		bool won;
		uint32_t elapsedMs;
		int seconds; // after the game; -1 none
		bool victory;
	} cases[] = {
	    {R"({"victory": true, "seconds": 600, "player": "Old"})", true, 700000, 600, true},
	    {R"({"victory": true, "seconds": 600, "player": "Old"})", true, 500000, 500, true},
	    {R"({"victory": true, "seconds": 600, "player": "Old"})", false, 900000, 600, true},
	    {nullptr, false, 800, -1, false},
	    {nullptr, false, 5000, 5, false},
	    {R"({"victory": false, "seconds": 100})", false, 50000, 100, false},
	    {R"({"victory": false, "seconds": 100})", false, 150000, 150, false},
	    {R"({"victory": false, "seconds": 100})", true, 200000, 200, true},
	};
	setPlayerName(selectedPlayer, "Ann");
	setChallengeFileName("challenges/ford.json");
	for (const auto &c : cases)
	{
		nlohmann::json doc = nlohmann::json::object();
		if (c.stored)
			doc["ford"] = nlohmann::json::parse(c.stored);
		write("scores.json", doc.dump());
		mission.startTime = 1000;
		gameTime = 1000 + c.elapsedMs;
		updateChallenge(c.won);
		const auto member = scores().value("ford", nlohmann::json::object());
		SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + (c.won ? " won " : " lost ") +
		             std::to_string(c.elapsedMs));
		EXPECT_EQ(member.value("seconds", -1), c.seconds);
		EXPECT_EQ(member.value("victory", false), c.victory);
		EXPECT_TRUE(scores().contains("ford")) << "the member is there, empty when nothing was recorded";
		if (c.stored && c.seconds != nlohmann::json::parse(c.stored).value("seconds", -1))
		{
			EXPECT_EQ(member.value("player", ""), "Ann");
		}
	}

	// Without a challenge file name, or with nothing after its folder, nothing is recorded.
	for (const char *bad : {"", "challenges/"})
	{
		write("scores.json", "{}");
		setChallengeFileName(bad);
		updateChallenge(true);
		EXPECT_EQ(scores(), nlohmann::json::object()) << bad;
	}
}
