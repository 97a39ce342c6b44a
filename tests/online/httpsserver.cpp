/*
 * Makes a short-lived certificate authority with the openssl program and serves HTTPS on the
 * loopback interface with the server certificate it signed. A test creates the authority, has the
 * request layer trust it, and starts servers from its certificate and key files. A server's accept
 * thread starts one thread per connection, which reads a single request, passes it to the handler
 * and writes the reply. These threads share the list of client sockets under a mutex, and the
 * stopping flag ends their waits.
 */
#include "httpsserver.h"

#include "lib/online/urlrequest.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
bool run(const std::string &command)
{
	return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The authority a test trusts reaches the request layer through its own seam, never through a variable the game
// reads. Programs a test starts learn of it from this variable: a session of a test binary trusts it as it starts
// (below), and the game's own program sees it as its default bundle in a mount namespace of its own.
constexpr const char *kTrustedAuthorityVariable = "VX_TEST_TRUSTED_AUTHORITY";
// Empty while this process has trusted no authority itself. The destructor compares against it, so
// destroying an older authority leaves the trust in a newer one alone.
std::string trustedCaFile;

// Initialised for its effect, before the tests run. The file belongs to the parent process, so
// trustedCaFile stays empty.
const bool trustedFromParent = []
{
	if (const char *caFile = std::getenv(kTrustedAuthorityVariable); caFile && *caFile)
		urlRequestTrustTestAuthority(caFile);
	return true;
}();
} // namespace

TestCertificateAuthority::TestCertificateAuthority(const std::string &hostName)
{
	char pattern[] = "/tmp/vx-test-ca-XXXXXX";
	// On failure dir and caPath stay empty, which the destructor checks for.
	if (!mkdtemp(pattern))
		return;
	dir = pattern;
	caPath = dir + "/ca.pem";
	certPath = dir + "/server.pem";
	keyPath = dir + "/server.key";
	const std::string san =
	    (hostName.find_first_not_of("0123456789.") == std::string::npos ? "IP:" : "DNS:") + hostName;
	// The commands depend on files written by earlier ones, so the chain stops at the first
	// failure and made is then false.
	made = run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
	           "/CN=VexmoorTestAuthority -keyout " +
	           dir + "/ca.key -out " + caPath) &&
	       run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + hostName +
	           " -keyout " + keyPath + " -out " + dir + "/server.csr") &&
	       run("printf 'subjectAltName=" + san + "\\n' > " + dir + "/ext.cnf") &&
	       run("openssl x509 -req -in " + dir + "/server.csr -CA " + caPath + " -CAkey " + dir +
	           "/ca.key -CAcreateserial -days 2 -extfile " + dir + "/ext.cnf -out " + certPath);
}

TestCertificateAuthority::~TestCertificateAuthority()
{
	// The check for empty matters because trustedCaFile is empty too when nothing is trusted, and
	// two empty paths would match.
	if (!caPath.empty() && caPath == trustedCaFile)
	{
		urlRequestTrustTestAuthority("");
		unsetenv(kTrustedAuthorityVariable);
		trustedCaFile.clear();
	}
	// With an error code a failed removal does not throw out of the destructor.
	std::error_code ec;
	if (!dir.empty())
		std::filesystem::remove_all(dir, ec);
}

void trustTestAuthority(const TestCertificateAuthority &authority)
{
	trustedCaFile = authority.caFile();
	urlRequestTrustTestAuthority(trustedCaFile);
	setenv(kTrustedAuthorityVariable, trustedCaFile.c_str(), 1);
}

const char *trustedTestAuthorityVariable()
{
	return kTrustedAuthorityVariable;
}

TestHttpsServer::TestHttpsServer(const TestCertificateAuthority &authority, Handler handler)
    : handler(std::move(handler))
{
	SSL_CTX *sslCtx = SSL_CTX_new(TLS_server_method());
	if (!sslCtx || SSL_CTX_use_certificate_file(sslCtx, authority.certFile().c_str(), SSL_FILETYPE_PEM) != 1 ||
	    SSL_CTX_use_PrivateKey_file(sslCtx, authority.keyFile().c_str(), SSL_FILETYPE_PEM) != 1)
	{
		if (sslCtx)
			SSL_CTX_free(sslCtx);
		return;
	}
	ctx = sslCtx;
	listenFd = socket(AF_INET, SOCK_STREAM, 0);
	int one = 1;
	setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	if (bind(listenFd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || listen(listenFd, 16) != 0)
		return;
	// The port was left at 0, so the system chose a free one at bind; it has to be read back for
	// url().
	socklen_t length = sizeof(address);
	getsockname(listenFd, reinterpret_cast<sockaddr *>(&address), &length);
	boundPort = ntohs(address.sin_port);
	listening = true;
	acceptThread = std::thread([this]() { acceptLoop(); });
}

TestHttpsServer::~TestHttpsServer()
{
	// The connection threads use ctx, so they must be joined before it is freed.
	stop();
	if (ctx)
		SSL_CTX_free(static_cast<SSL_CTX *>(ctx));
}

std::string TestHttpsServer::url(const std::string &path) const
{
	return "https://127.0.0.1:" + std::to_string(boundPort) + path;
}

void TestHttpsServer::stop()
{
	// An explicit stop() followed by the destructor does the work once.
	if (stopping.exchange(true))
		return;
	if (listenFd >= 0)
		shutdown(listenFd, SHUT_RDWR);
	// Joined before the socket is closed, so the loop cannot poll a reused descriptor. Afterwards
	// clientThreads no longer grows.
	if (acceptThread.joinable())
		acceptThread.join();
	if (listenFd >= 0)
		close(listenFd);
	{
		// Shutting the sockets down wakes threads blocked in a read. The lock is released before
		// the joins, because serve() takes it on its way out.
		std::lock_guard<std::mutex> lock(clientsMutex);
		for (int fd : clientFds)
			shutdown(fd, SHUT_RDWR);
	}
	for (auto &thread : clientThreads)
		thread.join();
}

void TestHttpsServer::acceptLoop()
{
	while (!stopping)
	{
		pollfd pfd{listenFd, POLLIN, 0};
		// The 100 ms limit lets the loop notice stopping even when nobody connects.
		if (poll(&pfd, 1, 100) <= 0)
			continue;
		int fd = accept(listenFd, nullptr, nullptr);
		if (fd < 0)
			continue;
		std::lock_guard<std::mutex> lock(clientsMutex);
		clientFds.push_back(fd);
		clientThreads.emplace_back([this, fd]() { serve(fd); });
	}
}

void TestHttpsServer::serve(int fd)
{
	// A client that hangs up mid-reply (a body over its limit) must not end the test process: with the
	// signal blocked in this thread, the write fails instead.
	sigset_t pipeSignal;
	sigemptyset(&pipeSignal);
	sigaddset(&pipeSignal, SIGPIPE);
	pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
	SSL *ssl = SSL_new(static_cast<SSL_CTX *>(ctx));
	SSL_set_fd(ssl, fd);
	TestHttpRequest request;
	std::string data;
	bool complete = false;
	if (SSL_accept(ssl) == 1)
	{
		char buffer[4096];
		size_t headerEnd = std::string::npos;
		size_t contentLength = 0;
		while (!complete)
		{
			int n = SSL_read(ssl, buffer, sizeof(buffer));
			if (n <= 0)
				break;
			data.append(buffer, n);
			if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos)
			{
				std::string head = data.substr(0, headerEnd);
				size_t lineEnd = head.find("\r\n");
				std::string first = head.substr(0, lineEnd);
				size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
				request.method = first.substr(0, sp1);
				// For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters
				// from position 4.
				request.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
				size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
				while (pos < head.size())
				{
					size_t end = head.find("\r\n", pos);
					if (end == std::string::npos)
						end = head.size();
					std::string line = head.substr(pos, end - pos);
					size_t colon = line.find(':');
					if (colon != std::string::npos)
					{
						std::string name = line.substr(0, colon);
						for (char &c : name)
							c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
						size_t valueStart = line.find_first_not_of(' ', colon + 1);
						request.headers[name] = valueStart == std::string::npos ? "" : line.substr(valueStart);
					}
					pos = end + 2;
				}
				if (request.headers.count("content-length"))
					contentLength = std::stoul(request.headers["content-length"]);
			}
			// The 4 is the length of the blank line's "\r\n\r\n". Without a content-length header
			// the request is complete once the headers are.
			if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength)
			{
				request.body = data.substr(headerEnd + 4, contentLength);
				complete = true;
			}
		}
	}
	if (complete)
	{
		++requests;
		// Runs on the connection's own thread, so handlers of parallel connections can overlap.
		TestHttpResponse response = handler(request);
		auto waitUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(response.delayMs);
		while ((response.neverAnswer || std::chrono::steady_clock::now() < waitUntil) && !stopping)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		if (!response.neverAnswer && !stopping)
		{
			std::string out = "HTTP/1.1 " + std::to_string(response.status) + " Status\r\n";
			for (const auto &[name, value] : response.headers)
				out += name + ": " + value + "\r\n";
			// A non-zero announcedLength lets a reply claim a length its body does not have.
			size_t length = response.announcedLength ? response.announcedLength : response.body.size();
			out += "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n" + response.body;
			size_t sent = 0;
			// A trickle goes out a tenth of a second's bytes at a time.
			const size_t piece = response.bytesPerSecond > 0 ? std::max<size_t>(size_t(response.bytesPerSecond) / 10, 1)
			                                                 : 65536;
			while (sent < out.size() && !stopping)
			{
				// At 50 bytes per second this sends 5 bytes every 100 ms. Rates below 10 would
				// give pieces of 0, hence the minimum of 1.
				int n = SSL_write(ssl, out.data() + sent, static_cast<int>(std::min<size_t>(out.size() - sent, piece)));
				if (n <= 0)
					break;
				sent += n;
				if (response.bytesPerSecond > 0)
					std::this_thread::sleep_for(std::chrono::milliseconds(100));
			}
			SSL_shutdown(ssl);
		}
	}
	SSL_free(ssl);
	{
		// Removed before the close: afterwards the number may belong to a new connection, and
		// stop() would shut down the wrong one.
		std::lock_guard<std::mutex> lock(clientsMutex);
		std::erase(clientFds, fd);
	}
	close(fd);
}
