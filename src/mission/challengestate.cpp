// The challenge being set up or played.
#include "src/mission/challengestate.h"

#include "lib/framework/debug.h"
#include "lib/framework/vxconfig.h"
#include "lib/framework/vxstring.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/objects/missionlists.h"

#include <nlohmann/json.hpp>

namespace
{
// Keeps the active flag, file and name of a challenge, and writes its result to the score file.
// The three values are set independently: clearing the flag hides the name but erases neither
// string. Recording uses the file name as its key and does not look at the flag.
bool challengeIsActive = false;
std::string challengeFile;
std::string challengeName;
} // namespace

const char *currentChallengeName()
{
	// The pointer refers to the stored string, so setting a new name can invalidate it.
	return challengeIsActive ? challengeName.c_str() : nullptr;
}

void setChallengeName(const std::string &name)
{
	challengeName = name;
}

bool challengeActive()
{
	return challengeIsActive;
}

void setChallengeActive(bool active)
{
	challengeIsActive = active;
}

const std::string &challengeFileName()
{
	return challengeFile;
}

void setChallengeFileName(const std::string &fileName)
{
	challengeFile = fileName;
}

void updateChallenge(bool gameWon)
{
	// Whole seconds of game time since the mission began; 59999 ms count as 59.
	const uint32_t elapsed = (gameTime - uint32_t(mission.startTime)) / 1000;
	VxConfig scores(VxString::fromUtf8(kScoresFile), VxConfig::OpenReadWrite);
	const std::string &fullName = challengeFileName();
	if (fullName.empty())
	{
		ASSERT(fullName.length() > 0, "Empty challengeFileName");
		return;
	}
	const size_t slash = fullName.find('/');
	// "challenges/foo.json" becomes "foo.json" here and the key "foo" once the extension is cut
	// below.
	std::string key = slash == std::string::npos ? fullName : fullName.substr(slash + 1);
	if (key.empty())
	{
		debug(LOG_ERROR, "Bad path to challenge file (%s)", key.c_str());
		return;
	}
	if (key.size() >= 5 && key.compare(key.size() - 5, 5, ".json") == 0)
		key.resize(key.size() - 5);
	// A group opened for writing starts empty, so the stored result is read from the document first.
	const nlohmann::json stored = scores.json(VxString::fromUtf8(key), nlohmann::json::object());
	const bool storedVictory = stored.is_object() && stored.contains("victory") && stored["victory"].is_boolean() &&
	                           stored["victory"].get<bool>();
	const int64_t storedSeconds =
	    stored.is_object() && stored.contains("seconds") && stored["seconds"].is_number() ? stored["seconds"].get<int64_t>()
	                                                                                       : 0;
	// Over a stored victory only a faster victory counts: 250 seconds beat 300, an equal time does
	// not. Over a stored defeat any victory counts, or a defeat that lasted longer. With nothing
	// stored the time is 0, so a defeat after one second is recorded.
	const bool record = storedVictory ? gameWon && int64_t(elapsed) < storedSeconds
	                                  : gameWon || int64_t(elapsed) > storedSeconds;
	if (!record)
	{
		// The challenge's member is there afterwards, empty when nothing was ever recorded.
		if (!scores.contains(VxString::fromUtf8(key)))
		{
			scores.beginGroup(VxString::fromUtf8(key));
			scores.endGroup();
		}
		return;
	}
	scores.beginGroup(VxString::fromUtf8(key));
	scores.setValue("seconds", elapsed);
	scores.setValue("victory", gameWon);
	scores.setValue("player", std::string(selectedPlayer < NetPlay.players.size() ? NetPlay.players[selectedPlayer].name
	                                                                             : ""));
	scores.endGroup();
}
