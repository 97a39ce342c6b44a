// A presence client of the tests' own, standing where a real one listens: a Unix socket named "discord-ipc-0" in a
// runtime folder of its own (the kit looks there when XDG_RUNTIME_DIR names that folder). It speaks the kit's framing
// (a little-endian operation code and length, then a JSON text), answers the handshake with a ready message and pings
// with pongs, records every command the kit sends, and sends a join or a join request when the test asks.
#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestPresenceClient
{
public:
	// `holdReady`: the handshake is answered only once releaseReady() is called.
	explicit TestPresenceClient(bool holdReady = false);
	~TestPresenceClient();
	TestPresenceClient(const TestPresenceClient &) = delete;
	TestPresenceClient &operator=(const TestPresenceClient &) = delete;

	bool ok() const { return listenFd >= 0; }
	const std::string &runtimeDir() const { return folder; }
	void releaseReady();

	// Every command frame received, in order (the handshake excluded).
	std::vector<nlohmann::json> commands() const;
	// The activity of every presence update in order; a cleared presence is null.
	std::vector<nlohmann::json> activities() const;
	// The client id of the last handshake ("" before one).
	std::string clientId() const;
	// Waits until the test holds on the received commands; false when the time ran out.
	bool waitFor(const std::function<bool(const std::vector<nlohmann::json> &commands)> &test, int timeoutMs) const;

	bool sendJoin(const std::string &secret);
	bool sendJoinRequest(const std::string &userId, const std::string &username, const std::string &discriminator,
	                     const std::string &avatar);
	// A dispatch of no known event, padded with spaces to a frame body of `bytes`.
	bool sendPaddedDispatch(size_t bytes);

private:
	void run();
	void serve(int fd);
	bool sendFrame(int fd, uint32_t op, const std::string &body);
	bool sendDispatch(const std::string &event, const nlohmann::json &data);

	std::string folder;
	int listenFd = -1;
	int stopPipe[2] = {-1, -1};
	std::atomic<bool> holding;
	mutable std::mutex mutex;
	int connectionFd = -1; // guarded by mutex for sends
	bool readyPending = false;
	std::vector<nlohmann::json> received;
	std::string lastClientId;
	std::thread worker;
};
