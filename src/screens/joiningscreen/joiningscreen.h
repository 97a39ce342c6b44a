// The front door of joining a game: the entry functions that make the joining screen, the success hand-off that
// turns the process into a joined client, and the screen's removal.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/joindescription.h"

#include <memory>
#include <string>
#include <vector>

class W_SCREEN;
class VxJoiningIndeterminateIndicatorWidget;
namespace netlobby
{
struct ConnectionType;
}

// A user-started join by address; true when a joining screen was made.
bool startJoiningAttempt(const char *playerName, const std::vector<JoinConnectionDescription> &connections,
                         bool asSpectator, const ExpectedHostProperties &expected);
// A join that follows a host's redirect: only the first redirect after a user-started join is followed.
bool startJoiningAttemptFromRedirect(const char *playerName, const std::vector<JoinConnectionDescription> &connections,
                                     bool asSpectator, const ExpectedHostProperties &expected);
bool startJoiningAttemptInternal(const char *playerName, const std::vector<JoinConnectionDescription> &connections,
                                 bool asSpectator, const ExpectedHostProperties &expected);
// A join of a game listed by the lobby server; the listing's connection types (when given) choose which IP
// versions the join details are asked for.
bool startLobbyJoiningAttemptInternal(const char *playerName, const std::string &lobbyAddress,
                                      const std::string &gameId, bool asSpectator,
                                      const ExpectedHostProperties &expected,
                                      const std::vector<netlobby::ConnectionType> *connectionTypes = nullptr);
// Removes the joining screen of the current attempt, if one is shown.
void closeJoiningAttemptScreen();
// The screen of the current attempt, or null.
std::shared_ptr<W_SCREEN> currentJoiningScreen();

// False (and why, in the log) while a game or lobby is active or a join is in progress.
bool prepareForJoiningAttemptInternal();
// Removes the joining screen after the widget pass and forgets the attempt.
void shutdownJoiningAttemptInternal(const std::shared_ptr<W_SCREEN> &screen);
// Tells activity tracking that a join failed.
void reportJoinGameFailed();

std::shared_ptr<VxJoiningIndeterminateIndicatorWidget> makeJoiningIndicator(iV_fonts font);

