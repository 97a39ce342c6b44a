// Our rich-presence layer: the operations the game's presence code hands its presence, its handlers and its replies
// to. This platform has no rich-presence client to talk to, so the built-in kit reports that none is running: it
// is never ready, calls no handler and drops what it is given. Tests put a kit of their own in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace presencekit
{
struct User
{
	std::string userId;
	std::string username;
	std::string discriminator;
	std::string avatar;
};

// Called only from inside runCallbacks, so on the thread that runs it.
struct Handlers
{
	std::function<void(const User *user)> ready;
	std::function<void(int code, const char *message)> disconnected;
	std::function<void(int code, const char *message)> errored;
	std::function<void(const char *joinSecret)> joinGame;
	std::function<void(const char *spectateSecret)> spectateGame;
	std::function<void(const User *user)> joinRequest;
};

struct Presence
{
	std::string state;
	std::string details;
	int64_t startTimestamp = 0;
	int64_t endTimestamp = 0;
	std::string largeImageKey;
	std::string largeImageText;
	std::string smallImageKey;
	std::string smallImageText;
	std::string partyId;
	int32_t partySize = 0;
	int32_t partyMax = 0;
	std::string matchSecret;
	std::string joinSecret;
	std::string spectateSecret;
	int8_t instance = 0;
	int32_t partyPrivacy = 0;
};

class Kit
{
public:
	virtual ~Kit() = default;
	virtual void initialise(const std::string &applicationId, const Handlers &handlers, int autoRegister,
	                        const char *steamId) = 0;
	virtual void updatePresence(const Presence &presence) = 0;
	virtual void clearPresence() = 0;
	virtual void runCallbacks() = 0;
	// reply 1 allows, 0 refuses
	virtual void respond(const std::string &userId, int reply) = 0;
	virtual void shutdown() = 0;
};

// The kit in use: the built-in one unless another was installed.
Kit &kit();
// Installs a kit (null: the built-in one again).
void setKit(std::unique_ptr<Kit> replacement);
} // namespace presencekit
