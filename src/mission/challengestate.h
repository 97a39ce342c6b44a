// The challenge being set up or played: whether one is, its file and its name.
#pragma once

#include <string>

// The best result of each challenge.
inline constexpr const char *kScoresFile = "scores.json";

// The active challenge's name, or null outside challenges.
const char *currentChallengeName();
void setChallengeName(const std::string &name);

bool challengeActive();
void setChallengeActive(bool active);
// The file of the active challenge ("challenges/<name>.json"); empty outside challenges.
const std::string &challengeFileName();
void setChallengeFileName(const std::string &fileName);
// Records the active challenge's result in "scores.json" when it beats the stored one.
void updateChallenge(bool gameWon);
