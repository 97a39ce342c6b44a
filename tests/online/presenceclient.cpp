/*
 * A worker thread accepts one connection at a time on a Unix socket and reads its frames until the
 * peer leaves or a byte appears in the stop pipe. What it reads is stored under the mutex, and the
 * test's thread takes copies of it or polls them until a condition holds. The test's thread can
 * also send on the connection noted at the last handshake, so dispatches return false until a
 * handshake has arrived.
 */
#include "presenceclient.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
constexpr uint32_t kHandshake = 0;
constexpr uint32_t kFrame = 1;
constexpr uint32_t kClose = 2;
constexpr uint32_t kPing = 3;
constexpr uint32_t kPong = 4;

// Reads exactly `size` bytes unless the peer closes or the stop pipe is written.
bool readAll(int fd, int stopFd, char *into, size_t size)
{
	size_t have = 0;
	while (have < size)
	{
		pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
		if (poll(fds, 2, -1) < 0)
			return false;
		// Checked before reading, so a stop request wins even when more data is waiting.
		if (fds[1].revents != 0)
			return false;
		// A stream may deliver less than asked: an 8-byte header can come as 3 bytes and then 5,
		// so reading resumes at the offset reached.
		const ssize_t n = ::read(fd, into + have, size - have);
		if (n <= 0)
			return false;
		have += static_cast<size_t>(n);
	}
	return true;
}
} // namespace

TestPresenceClient::TestPresenceClient(bool holdReady) : holding(holdReady)
{
	// A writable array, because mkdtemp replaces the six X characters in place.
	char pattern[] = "/tmp/vx-presence-XXXXXX";
	if (!mkdtemp(pattern))
		return;
	folder = pattern;
	if (pipe(stopPipe) != 0)
		return;
	const std::string path = folder + "/discord-ipc-0";
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	if (path.size() >= sizeof(address.sun_path))
		return;
	// The extra byte is the terminator, which the size check above left room for; here the path
	// takes 37 characters, so 38 bytes are copied.
	std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
	const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return;
	if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || listen(fd, 4) != 0)
	{
		::close(fd);
		return;
	}
	// Set only once bind and listen have succeeded, which is what ok() reports, and before the
	// worker starts, since run() polls it.
	listenFd = fd;
	worker = std::thread([this] { run(); });
}

TestPresenceClient::~TestPresenceClient()
{
	// Nobody reads this byte, so the pipe stays readable: it first ends a read inside serve() and
	// then the poll in run().
	if (stopPipe[1] >= 0)
		(void)!write(stopPipe[1], "x", 1);
	// The worker polls these descriptors, so it must finish before they are closed.
	if (worker.joinable())
		worker.join();
	for (int fd : {listenFd, stopPipe[0], stopPipe[1]})
		if (fd >= 0)
			::close(fd);
	if (!folder.empty())
	{
		std::error_code ec;
		std::filesystem::remove_all(folder, ec);
	}
}

void TestPresenceClient::run()
{
	for (;;)
	{
		pollfd fds[2] = {{listenFd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
		if (poll(fds, 2, -1) < 0 || fds[1].revents != 0)
			return;
		const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
		if (fd < 0)
			continue;
		serve(fd);
		std::lock_guard<std::mutex> lock(mutex);
		connectionFd = -1;
		::close(fd);
	}
}

void TestPresenceClient::serve(int fd)
{
	for (;;)
	{
		char header[8];
		if (!readAll(fd, stopPipe[0], header, sizeof(header)))
			return;
		uint32_t op = 0, length = 0;
		std::memcpy(&op, header, 4); // this machine is little-endian, as the framing is
		std::memcpy(&length, header + 4, 4);
		// A body of exactly 1048576 bytes is still accepted; one byte more ends the connection
		// before anything is allocated for it.
		if (length > (1u << 20))
			return;
		std::string body(length, '\0');
		if (!readAll(fd, stopPipe[0], body.data(), length))
			return;
		// With exceptions off, malformed text gives a discarded value, which is not an object: a
		// handshake then stores an empty client id, and a frame is still recorded.
		nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
		switch (op)
		{
		case kHandshake:
		{
			std::lock_guard<std::mutex> lock(mutex);
			connectionFd = fd;
			lastClientId = message.is_object() ? message.value("client_id", "") : "";
			readyPending = true;
			break;
		}
		case kFrame:
		{
			std::lock_guard<std::mutex> lock(mutex);
			received.push_back(std::move(message));
			break;
		}
		case kPing:
			sendFrame(fd, kPong, body);
			break;
		case kClose:
			return;
		default:
			break;
		}
		// Runs after any frame that leaves the connection open, but sends only if a handshake is
		// unanswered. The locks taken in the switch are released by now, which matters because
		// releaseReady() locks the same mutex.
		if (!holding)
			releaseReady();
	}
}

void TestPresenceClient::releaseReady()
{
	// Cleared first, so that a release made before the handshake lets the worker answer it on
	// arrival.
	holding = false;
	int fd = -1;
	{
		std::lock_guard<std::mutex> lock(mutex);
		if (!readyPending)
			return;
		// Taken back under the lock, so one handshake gets one ready message whichever thread gets
		// here first.
		readyPending = false;
		fd = connectionFd;
	}
	const nlohmann::json ready = {
	    {"cmd", "DISPATCH"},
	    {"evt", "READY"},
	    {"data", {{"v", 1}, {"user", {{"id", "1001"}, {"username", "host"}, {"discriminator", "7"}, {"avatar", ""}}}}},
	    {"nonce", nullptr}};
	if (fd >= 0)
		sendFrame(fd, kFrame, ready.dump());
}

bool TestPresenceClient::sendFrame(int fd, uint32_t op, const std::string &body)
{
	std::string frame(8, '\0');
	// The length counts the body alone: a body of "{}" gives length 2 and a frame of 10 bytes.
	const uint32_t length = static_cast<uint32_t>(body.size());
	std::memcpy(frame.data(), &op, 4);
	std::memcpy(frame.data() + 4, &length, 4);
	frame += body;
	size_t sent = 0;
	while (sent < frame.size())
	{
		// MSG_NOSIGNAL turns a write to a departed peer into an error instead of a SIGPIPE that
		// would end the test process.
		const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
		if (n <= 0)
			return false;
		sent += static_cast<size_t>(n);
	}
	return true;
}

bool TestPresenceClient::sendDispatch(const std::string &event, const nlohmann::json &data)
{
	int fd = -1;
	{
		std::lock_guard<std::mutex> lock(mutex);
		fd = connectionFd;
	}
	if (fd < 0)
		return false;
	return sendFrame(fd, kFrame, nlohmann::json({{"cmd", "DISPATCH"}, {"evt", event}, {"data", data}}).dump());
}

bool TestPresenceClient::sendJoin(const std::string &secret)
{
	return sendDispatch("ACTIVITY_JOIN", {{"secret", secret}});
}

bool TestPresenceClient::sendJoinRequest(const std::string &userId, const std::string &username,
                                         const std::string &discriminator, const std::string &avatar)
{
	return sendDispatch("ACTIVITY_JOIN_REQUEST",
	                    {{"user", {{"id", userId}, {"username", username}, {"discriminator", discriminator},
	                               {"avatar", avatar}}}});
}

bool TestPresenceClient::sendPaddedDispatch(size_t bytes)
{
	int fd = -1;
	{
		std::lock_guard<std::mutex> lock(mutex);
		fd = connectionFd;
	}
	std::string body = nlohmann::json({{"cmd", "DISPATCH"}, {"evt", "PADDING"}, {"data", nullptr}}).dump();
	// Never shortens the text, which would break the JSON: it is 46 bytes long, so asking for 100
	// adds 54 spaces and asking for 10 adds none.
	body.resize(std::max(bytes, body.size()), ' ');
	return fd >= 0 && sendFrame(fd, kFrame, body);
}

std::vector<nlohmann::json> TestPresenceClient::commands() const
{
	std::lock_guard<std::mutex> lock(mutex);
	return received;
}

std::vector<nlohmann::json> TestPresenceClient::activities() const
{
	std::vector<nlohmann::json> result;
	for (const nlohmann::json &command : commands())
	{
		if (!command.is_object() || command.value("cmd", "") != "SET_ACTIVITY")
			continue;
		const nlohmann::json args = command.value("args", nlohmann::json::object());
		// An update without an activity still adds an entry, so positions in the result match the
		// order of updates.
		result.push_back(args.contains("activity") ? args["activity"] : nlohmann::json());
	}
	return result;
}

std::string TestPresenceClient::clientId() const
{
	std::lock_guard<std::mutex> lock(mutex);
	return lastClientId;
}

bool TestPresenceClient::waitFor(const std::function<bool(const std::vector<nlohmann::json> &)> &test,
                                 int timeoutMs) const
{
	const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	for (;;)
	{
		// The test gets a copy with the mutex released, so it may call this object's other
		// getters. It is tried before the clock is checked, so a timeout of 0 still gives one try.
		if (test(commands()))
			return true;
		if (std::chrono::steady_clock::now() >= until)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
}
