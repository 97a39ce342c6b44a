// The game history log: player starts, periodic statistics, research and the end-of-game report, written as
// one-line JSON reports to a log file and/or the host command interface.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Declares the single logger that gathers start records, frames and research during a multiplayer
// game and reports them as JSON. The settings are made first and survive a reset; the log calls
// then follow the game from start to end. The generating methods take key and naming as arguments,
// so a caller can ask for another layout than the configured one.
struct PHYSFS_File;
struct RESEARCH;
struct STRUCTURE;

class GameStoryLogger
{
public:
	// Chooses the order of the player array and whether research entries name a position or a
	// player number.
	enum OutputKey
	{
		PlayerIndex = 0,
		PlayerPosition = 1
	};
	enum OutputNaming
	{
		Default = 0,
		AutohosterClassic = 1
	};

	// Where reports go: the host command interface (first byte) and the log file (second byte).
	struct OutputModes
	{
		bool toCmdInterface = false;
		bool toLogFile = false;
	};
	struct AIPlayerAttributes
	{
		std::string scriptName;
		int8_t difficulty = 0;
	};

	// One slot's statistics at one moment. The defaults matter: slots beyond the playing ones
	// leave hp, summExp, oilRigs and the object counts at 0 or nearly so.
	struct PlayerFrame
	{
		uint32_t droidsLost = 0, structuresLost = 0, kills = 0, structureKills = 0, droidsBuilt = 0,
		         structuresBuilt = 0, droids = 0, structs = 0, researchComplete = 0, power = 0;
		int32_t score = 0;
		uint32_t hp = 0, summExp = 0, oilRigs = 0;
		uint64_t recentPowerLost = 0, recentDroidPowerLost = 0, recentStructurePowerLost = 0, recentPowerWon = 0,
		         recentResearchPotential = 0, recentResearchPerformance = 0;
		std::string usertype;
		std::optional<uint32_t> playerLeftGameTime;
	};
	struct GameFrame
	{
		uint32_t gameTime = 0;
		std::vector<PlayerFrame> players;
	};

	static GameStoryLogger &instance();
	void setOutputModes(OutputModes modes);
	void setOutputKey(int key) { outputKey = key; }
	void setOutputNaming(int naming) { outputNaming = naming; }
	// Takes seconds and stores milliseconds, the unit of gameTime; 0 turns off repeated frames.
	void setFrameLoggingInterval(unsigned seconds) { frameIntervalMs = seconds * 1000u; }

	void reset();
	void logStartGame();
	void logGameFrame();
	void logResearchCompleted(const RESEARCH *research, const STRUCTURE *facility, int player);
	void logDebugModeChange(bool enabled);
	void logGameOver();

	std::string getLogOutputFilename() const;
	GameFrame genCurrentFrame() const;
	// Not const, because the first call fills cachedGame.
	nlohmann::ordered_json genFrameReport(const GameFrame &frame, int key, int naming);
	nlohmann::ordered_json genEndOfGameReport(int key, int naming, bool timeout) const;

	bool writesToCmdInterface() const { return modes.toCmdInterface; }
	bool writesToLogFile() const { return modes.toLogFile; }
	int getOutputKey() const { return outputKey; }
	int getOutputNaming() const { return outputNaming; }
	unsigned getFrameLoggingIntervalMs() const { return frameIntervalMs; }

private:
	struct StartRecord
	{
		std::string name, publicKey;
		int32_t position = 0, colour = 0, team = 0;
		uint8_t faction = 0;
		std::optional<AIPlayerAttributes> ai;
	};
	struct ResearchRecord
	{
		std::string id;
		uint32_t structure = 0;
		int player = 0;
		uint32_t time = 0;
	};

	// Takes the line without its newline, which is added inside.
	void outputLine(std::string line);
	void closeFile();
	nlohmann::ordered_json gameObject() const;
	nlohmann::ordered_json playerArray(const GameFrame &frame, int key, int naming) const;

	OutputModes modes;
	// Owned by the logger. Null means no log is open, whatever the modes say.
	PHYSFS_File *file = nullptr;
	int outputKey = PlayerPosition;
	int outputNaming = Default;
	unsigned frameIntervalMs = 15000;
	uint32_t lastFrameTime = 0;
	// Indexed by slot number, as are the players of each frame.
	std::vector<StartRecord> starts;
	std::vector<GameFrame> frames;
	std::vector<ResearchRecord> research;
	std::vector<std::pair<bool, uint32_t>> debugModeChanges;
	int64_t startTimeUs = 0, endTimeUs = 0;
	// Empty until the first frame report after a reset.
	std::optional<nlohmann::ordered_json> cachedGame;
};
