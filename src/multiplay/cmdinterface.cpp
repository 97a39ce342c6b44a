// The host command interface's transport: standard input or one local-socket controller, the input thread that
// splits lines and hands each to the command set (which posts one main-thread task per command), and the output
// path (standard error, or a queue that the output thread sends to the socket).
#include "src/multiplay/cmdinterface.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netsettings.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sdl/vxwindow.h"
#include "src/multiplay/multiplay.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace
{
CmdInterfaceMode configuredMode = CmdInterfaceMode::Disabled;
std::string configuredPath;

// The defaults are standard input and standard error. In socket mode both descriptors become the
// one accepted connection.
int inputFd = 0;
bool inputIsSocket = false;
int outputFd = 2;
bool outputNonBlocking = false;
// Shutdown writes to the second end and the threads watch the first. Nobody drains it, so one
// write stays readable and wakes both threads.
int quitPipe[2] = {-1, -1};
VX_THREAD *inputThread = nullptr, *outputThread = nullptr;
// These flags matter when the pipe could not be created: the waits then time out every two seconds
// and the threads look here instead.
std::atomic<bool> inputQuit{false}, outputQuit{false};
std::function<void()> socketCleanup;

// The output queue: the main thread never waits when it hands a line over (the queue has no bound and never
// refuses one); a counting semaphore counts the entries, and the output thread sends them in order.
class CmdOutputQueue
{
public:
	CmdOutputQueue() : count(vxCreateSemaphore(0)) {}
	~CmdOutputQueue() { vxDestroySemaphore(count); }
	CmdOutputQueue(const CmdOutputQueue &) = delete;
	CmdOutputQueue &operator=(const CmdOutputQueue &) = delete;

	void push(std::string text)
	{
		{
			std::lock_guard<std::mutex> lock(mutex);
			entries.push_back(std::move(text));
		}
		// Posted only after the entry is stored, because pop takes the front entry without
		// checking for an empty queue. The lock is already released, so the woken thread need not
		// wait for it.
		vxPostSemaphore(count);
	}
	// A burst is taken without sleeping: the count is tried up to 1024 times before the wait with a time-out.
	bool pop(std::string &out, int32_t waitMs)
	{
		bool taken = false;
		for (int i = 0; i < 1024 && !taken; ++i)
			taken = vxWaitSemaphoreTimeout(count, 0);
		if (!taken && !vxWaitSemaphoreTimeout(count, waitMs))
			return false;
		// Each count taken stands for one stored entry, so the queue cannot be empty here. On a
		// time-out the function has already returned and left out unchanged.
		std::lock_guard<std::mutex> lock(mutex);
		out = std::move(entries.front());
		entries.pop_front();
		return true;
	}

private:
	VX_SEMAPHORE *count;
	std::mutex mutex;
	std::deque<std::string> entries;
};
std::unique_ptr<CmdOutputQueue> outputQueue;

// 4 quit, 2 readable, 3 writable, 1 time-out, 0 failure.
int cmdInterfaceSelect(int readFd, int writeFd, bool watchQuit)
{
	fd_set readSet, writeSet;
	FD_ZERO(&readSet);
	FD_ZERO(&writeSet);
	int highest = -1;
	const int quitFd = watchQuit ? quitPipe[0] : -1;
	// A descriptor of -1 is left out of the sets, so callers pass it for a direction they do not
	// wait on.
	for (int fd : {readFd, quitFd})
	{
		if (fd >= 0)
		{
			FD_SET(fd, &readSet);
			highest = std::max(highest, fd);
		}
	}
	if (writeFd >= 0)
	{
		FD_SET(writeFd, &writeSet);
		highest = std::max(highest, writeFd);
	}
	timeval timeout{2, 0};
	// The two-second limit applies only without a quit pipe to watch. With one, the wait has no
	// time limit, since shutdown can wake it.
	const int result = select(highest + 1, &readSet, &writeSet, nullptr, quitFd >= 0 ? nullptr : &timeout);
	if (result < 0)
		return 0;
	// Quit is tested first, so input that keeps arriving cannot hold up a shutdown.
	if (quitFd >= 0 && FD_ISSET(quitFd, &readSet))
		return 4;
	if (readFd >= 0 && FD_ISSET(readFd, &readSet))
		return 2;
	if (writeFd >= 0 && FD_ISSET(writeFd, &writeSet))
		return 3;
	return 1;
}

void handleCmdInterfaceConnectionClosed()
{
	// Losing the controller ends the program only in a lobby whose joins need its approval. A game
	// already under way carries on.
	if (ingame.inLobby && !ingame.timeEveryoneIsInGame && NETgetAsyncJoinApprovalRequired())
	{
		debug(LOG_INFO, "Shutting down lobby due to closed cmdinterface connection + async join approval required");
		vxQuit(1);
	}
}

int cmdInputThreadFunc(void *)
{
	fseek(stdin, 0, SEEK_END);
	vxPostToMainThread(new VX_MAINTHREADEXECFUNC([] { cmdInterfaceOutputf("VXCMD: stdinReadReady\n"); }));
	CmdLineReader reader;
	for (;;)
	{
		// One read can bring several lines. Those already buffered must be taken before waiting,
		// because select reports only bytes still in the descriptor.
		std::optional<std::string> line = reader.extractLine();
		while (!line)
		{
			const int waited = cmdInterfaceSelect(inputFd, -1, true);
			// A time-out happens only without a quit pipe, so this is where the flag is polled.
			if (waited == 1)
			{
				if (inputQuit)
					return 0;
				continue;
			}
			if (waited == 4)
				return 0;
			if (waited != 2)
			{
				fprintf(stderr, "VXCMD FAILURE: getline failed!\n");
				return 0;
			}
			// A read that completes no line still returns true and leaves line empty, so the loop
			// waits for more bytes.
			if (!reader.getInputLine(inputFd, inputIsSocket, line))
			{
				fprintf(stderr, "VXCMD FAILURE: get input line failed! (did peer close the connection?)\n");
				// Posted to the main thread because the handler reads game state and may quit the
				// program.
				vxPostToMainThread(new VX_MAINTHREADEXECFUNC(handleCmdInterfaceConnectionClosed));
				return 0;
			}
		}
		if (!cmdInterfaceDispatchLine(*line))
			return 0;
	}
}

// Waits (in 2-second steps that do not watch the quit pipe) until the controller can take bytes.
bool waitWritable()
{
	int waited;
	while ((waited = cmdInterfaceSelect(-1, outputFd, false)) == 1)
	{
	}
	// The loop swallows time-outs, so what remains is either writable or a failure.
	return waited == 3;
}

bool sendAll(const std::string &bytes)
{
	size_t sent = 0;
	while (sent < bytes.size())
	{
		// A connection left blocking is only written once it is writable.
		if (!outputNonBlocking && !waitWritable())
			return false;
		ssize_t n;
		do
			n = send(outputFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
		while (n < 0 && errno == EINTR);
		// Nothing was accepted, so sent stays put and the same bytes are tried again. A blocking
		// connection does its waiting at the top of the loop.
		if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
		{
			if (outputNonBlocking && !waitWritable())
				return false;
			continue;
		}
		if (n < 0)
		{
			if (errno == EPIPE)
				fprintf(stderr, "VXCMD NOTICE: Other end closed connection\n");
			else
				fprintf(stderr, "VXCMD FAILURE: Unrecoverable error trying to send data\n");
			return false;
		}
		// send may take only part of the text. If 4096 of 5000 bytes go out, the next round starts
		// at offset 4096 with 904 left.
		sent += size_t(n);
	}
	return true;
}

int cmdOutputThreadFunc(void *)
{
	if (!outputQueue)
	{
		fprintf(stderr, "VXCMD FAILURE: No output queue?\n");
		return 0;
	}
	for (;;)
	{
		std::string entry;
		if (!outputQueue->pop(entry, 2000))
		{
			// Quit is looked for only after two seconds with nothing queued, so lines handed over
			// before a shutdown are sent first as long as the connection works. The price is that
			// joining this thread can take that long.
			if (quitPipe[0] >= 0 ? cmdInterfaceSelect(-1, outputFd, true) == 4 : outputQuit.load())
				return 0;
			continue;
		}
		if (!sendAll(entry))
			return 0;
	}
}

bool cmdInterfaceCreateUnixSocket(const std::string &path)
{
	if (path.empty())
	{
		fprintf(stderr, "VXCMD FAILURE: Requested socket path is empty - cancelling\n");
		return false;
	}
	const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
	if (listener < 0)
	{
		fprintf(stderr, "VXCMD FAILURE: socket() call failed with errno: %d\n", errno);
		return false;
	}
	// Linux has no per-socket SIGPIPE option: every send passes MSG_NOSIGNAL instead.
	sockaddr_un addr = {};
	addr.sun_family = AF_UNIX;
	// The terminating zero must fit as well. A cut path would put the socket somewhere the
	// controller does not look, so it is refused.
	if (path.size() + 1 > sizeof(addr.sun_path))
	{
		const std::string cut = path.substr(0, sizeof(addr.sun_path) - 1);
		fprintf(stderr, "VXCMD FAILURE: Requested socket path %s would be truncated to %s - cancelling\n",
		        path.c_str(), cut.c_str());
		close(listener);
		return false;
	}
	memcpy(addr.sun_path, path.c_str(), path.size() + 1);
	// A socket file left from an earlier run would make bind fail with the address in use.
	unlink(path.c_str());
	if (bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0)
	{
		fprintf(stderr, "VXCMD FAILURE: bind() failed with errno: %d\n", errno);
		close(listener);
		return false;
	}
	if (listen(listener, 1) != 0)
	{
		fprintf(stderr, "VXCMD FAILURE: listen() failed with errno: %d\n", errno);
		close(listener);
		return false;
	}
	int conn;
	// This blocks the thread that called cmdInterfaceThreadInit until a controller connects. A
	// signal merely restarts the wait.
	do
		conn = accept(listener, nullptr, nullptr);
	while (conn < 0 && errno == EINTR);
	if (conn < 0)
	{
		fprintf(stderr, "VXCMD FAILURE: accept() failed with errno: %d\n", errno);
		close(listener);
		return false;
	}
	const int flags = fcntl(conn, F_GETFL, 0);
	// Failure here is not fatal: sendAll then waits for the connection to become writable before
	// each send.
	outputNonBlocking = flags >= 0 && fcntl(conn, F_SETFL, flags | O_NONBLOCK) == 0;
	if (!outputNonBlocking)
		fprintf(stderr, "VXCMD NOTICE: Attempt to set non-blocking flag failed with errno: %d\n", errno);
	inputFd = outputFd = conn;
	inputIsSocket = true;
	// The values are captured by copy because the locals are gone when shutdown runs this. The
	// listener stays open until then, but no second controller is accepted.
	socketCleanup = [conn, listener, path]
	{
		close(conn);
		close(listener);
		unlink(path.c_str());
	};
	return true;
}
} // namespace

// ---- line reading ----

bool CmdLineReader::getInputLine(int fd, bool isSocket, std::optional<std::string> &line)
{
	// Returning true with no line means that the input is still open but no newline has arrived
	// yet.
	line.reset();
	// Only the first held bytes of the buffer are input; the rest is room for the next read of up
	// to 1024 bytes.
	if (buffer.size() < held + 1024)
		buffer.resize(held + 1024, 0);
	ssize_t got;
	if (isSocket)
	{
		do
			got = recv(fd, buffer.data() + held, 1024, 0);
		while (got < 0 && errno == EINTR);
	}
	else
	{
		got = ::read(fd, buffer.data() + held, 1024);
	}
	// The accepted connection is non-blocking: a readiness that vanished before the read is no end of input (taking
	// it for one would drop the controller, and with joins waiting for its approval, quit).
	if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
		return true;
	if (got < 0)
	{
		fprintf(stderr, "Failed to read/recv with errno: %d\n", errno);
		return false;
	}
	// Zero bytes mean the end of the input. A last line without a newline is not handed out.
	if (got == 0)
	{
		debug(LOG_INFO, "read returned 0 / EOF - pipe closed?");
		return false;
	}
	held += size_t(got);
	line = extractLine();
	return true;
}

void CmdLineReader::append(const std::string &bytes)
{
	if (buffer.size() < held + bytes.size())
		buffer.resize(held + bytes.size(), 0);
	memcpy(buffer.data() + held, bytes.data(), bytes.size());
	held += bytes.size();
}

std::optional<std::string> CmdLineReader::extractLine()
{
	// scan marks how far earlier calls found no newline, so a long line arriving in pieces is not
	// searched again from its start. With "ab\ncd" held, the first call returns "ab" and keeps two
	// bytes. The next finds nothing and sets scan to 2, where the following byte will land.
	for (size_t i = scan; i < held; ++i)
	{
		if (buffer[i] == '\n')
		{
			// The newline is dropped but a carriage return before it is kept. An empty line comes
			// back as an empty string, not as no line.
			std::string line(buffer.data(), i);
			buffer.erase(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(i + 1));
			held -= i + 1;
			scan = 0;
			return line;
		}
	}
	scan = held;
	return std::nullopt;
}

// ---- configuration and life ----

void cmdInterfaceConfigure(CmdInterfaceMode mode, const std::string &socketPath)
{
	// Running threads use the current settings, so a change is ignored until they have been shut
	// down.
	if (inputThread || outputThread)
		return;
	configuredMode = mode;
	configuredPath = socketPath;
	if (mode == CmdInterfaceMode::UnixSocket && socketPath.empty())
	{
		char cwd[1024];
		if (getcwd(cwd, sizeof(cwd)))
			fprintf(stderr, "VXCMD INFO: No unix socket path specified - will create vexmoor.cmd.sock in: %s\n", cwd);
		else
			fprintf(stderr, "VXCMD INFO: No unix socket path specified - will create vexmoor.cmd.sock in the working "
			                "directory\n");
		configuredPath = "./vexmoor.cmd.sock";
	}
}

bool cmdInterfaceIsActive()
{
	return configuredMode != CmdInterfaceMode::Disabled;
}

CmdInterfaceMode cmdInterfaceMode()
{
	return configuredMode;
}

const std::string &cmdInterfaceSocketPath()
{
	return configuredPath;
}

void cmdInterfaceThreadInit()
{
	if (!cmdInterfaceIsActive())
		return;
	// The pipe is made once and kept by later calls. If it cannot be made, both ends stay at -1
	// and the threads fall back to polling their flags.
	if (quitPipe[0] < 0 && pipe(quitPipe) != 0)
		quitPipe[0] = quitPipe[1] = -1;
	if (configuredMode == CmdInterfaceMode::Stdin)
	{
		inputFd = 0;
		inputIsSocket = false;
		outputFd = 2;
	}
	else
	{
		// The queue must exist before the output thread starts, since that thread ends at once
		// without one.
		outputQueue = std::make_unique<CmdOutputQueue>();
		if (!cmdInterfaceCreateUnixSocket(configuredPath))
			return;
	}
	if (!inputThread)
	{
		// Cleared before the thread starts, because an earlier shutdown leaves it set.
		inputQuit = false;
		inputThread = vxCreateThread(cmdInputThreadFunc, nullptr, "vxCmdInterfaceInputThread");
	}
	if (configuredMode == CmdInterfaceMode::UnixSocket && !outputThread)
	{
		outputQuit = false;
		outputThread = vxCreateThread(cmdOutputThreadFunc, nullptr, "vxCmdInterfaceOutputThread");
	}
}

void cmdInterfaceThreadShutdown()
{
	if (inputThread || outputThread)
	{
		// The flags are set before the pipe is written, so they already hold when a thread wakes.
		inputQuit = true;
		outputQuit = true;
		if (quitPipe[1] >= 0)
		{
			const uint64_t one = 1;
			if (write(quitPipe[1], &one, sizeof(one)) != static_cast<ssize_t>(sizeof(one)))
				debug(LOG_ERROR, "Failed to write to quitSignal fd??");
		}
		// Both threads must have ended before the cleanup below closes the connection they read
		// and write.
		if (inputThread)
			vxJoinThread(inputThread);
		if (outputThread)
			vxJoinThread(outputThread);
		inputThread = outputThread = nullptr;
	}
	if (socketCleanup)
	{
		socketCleanup();
		socketCleanup = nullptr;
	}
	for (int &fd : quitPipe)
	{
		if (fd >= 0)
			close(fd);
		// Resetting to -1 lets a later cmdInterfaceThreadInit create a fresh pipe.
		fd = -1;
	}
}

// ---- output ----

void cmdInterfaceOutputStr(const std::string &text)
{
	if (configuredMode == CmdInterfaceMode::Disabled || text.empty())
		return;
	if (configuredMode == CmdInterfaceMode::Stdin)
	{
		fputs(text.c_str(), stderr);
		fflush(stderr);
		return;
	}
	if (outputQueue)
		outputQueue->push(text);
}

void cmdInterfaceOutputf(const char *format, ...)
{
	if (configuredMode == CmdInterfaceMode::Disabled)
		return;
	char buffer[2048];
	va_list ap;
	va_start(ap, format);
	const int needed = vsnprintf(buffer, sizeof(buffer), format, ap);
	va_end(ap);
	if (needed < 0)
	{
		fprintf(stderr, "VXCMD ERROR: Failed to output truncated string - check vsnprintf implementation\n");
		return;
	}
	// vsnprintf returns the full length without the terminating zero, so 2047 characters still fit
	// the buffer. At 2048 the text was cut and is formatted again into 2049 bytes.
	if (static_cast<size_t>(needed) < sizeof(buffer))
	{
		cmdInterfaceOutputStr(buffer);
		return;
	}
	std::vector<char> large(static_cast<size_t>(needed) + 1);
	// The first pass used up the argument list, so it must be started again before the second.
	va_start(ap, format);
	const int again = vsnprintf(large.data(), large.size(), format, ap);
	va_end(ap);
	if (again < 0 || again > needed)
	{
		fprintf(stderr, "VXCMD ERROR: Failed to output truncated string\n");
		return;
	}
	cmdInterfaceOutputStr(std::string(large.data(), static_cast<size_t>(again)));
}
