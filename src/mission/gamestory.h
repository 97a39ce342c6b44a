// The game history log's settings; the log itself comes with the mission subsystem.
#pragma once

struct RESEARCH;
struct STRUCTURE;

class GameStoryLogger
{
public:
	static GameStoryLogger &instance();
	void setOutputModes(bool toCmdInterface, bool toLogFile);
	void setOutputKey(int key) { outputKey = key; }
	void setOutputNaming(int naming) { outputNaming = naming; }
	void setFrameLoggingInterval(unsigned seconds) { frameIntervalMs = seconds * 1000u; }
	void logStartGame() {}
	void logGameFrame() {}
	void reset() {}
	void logResearchCompleted(const RESEARCH *research, const STRUCTURE *facility, int player);
	void logDebugModeChange(bool enabled);

	bool writesToCmdInterface() const { return toCmd; }
	bool writesToLogFile() const { return toLog; }
	int getOutputKey() const { return outputKey; }
	int getOutputNaming() const { return outputNaming; }
	unsigned getFrameLoggingIntervalMs() const { return frameIntervalMs; }

private:
	bool toCmd = false;
	bool toLog = false;
	int outputKey = 0;
	int outputNaming = 0;
	unsigned frameIntervalMs = 0;
};
