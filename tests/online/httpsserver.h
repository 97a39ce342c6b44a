// An HTTPS server of the tests' own on 127.0.0.1, with a certificate authority made at test time by
// the openssl tool; each request is answered by a function the test gives (one connection per request).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TestHttpRequest
{
	std::string method;
	std::string path;                           // with its query
	std::map<std::string, std::string> headers; // names lower-cased
	std::string body;
};

struct TestHttpResponse
{
	int status = 200;
	std::vector<std::pair<std::string, std::string>> headers;
	std::string body;
	int delayMs = 0;          // before the answer is sent
	bool neverAnswer = false; // hold the connection until the server stops
	int bytesPerSecond = 0;   // above 0: the answer trickles out at this rate (until the server stops)
	// Claims this Content-Length instead of the body's (0: the body's own).
	size_t announcedLength = 0;
};

// A root authority and a server certificate for 127.0.0.1 made in a fresh temporary folder.
class TestCertificateAuthority
{
public:
	// `hostName`: the name the server certificate is made out to ("127.0.0.1" as an IP address).
	explicit TestCertificateAuthority(const std::string &hostName = "127.0.0.1");
	~TestCertificateAuthority();
	const std::string &caFile() const { return caPath; }
	const std::string &certFile() const { return certPath; }
	const std::string &keyFile() const { return keyPath; }
	bool ok() const { return made; }

private:
	std::string dir, caPath, certPath, keyPath;
	bool made = false;
};

class TestHttpsServer
{
public:
	using Handler = std::function<TestHttpResponse(const TestHttpRequest &)>;
	TestHttpsServer(const TestCertificateAuthority &authority, Handler handler);
	~TestHttpsServer();
	bool ok() const { return listening; }
	int port() const { return boundPort; }
	std::string url(const std::string &path) const;
	int requestCount() const { return requests.load(); }
	void stop();

private:
	void acceptLoop();
	void serve(int fd);

	Handler handler;
	void *ctx = nullptr; // SSL_CTX
	int listenFd = -1;
	int boundPort = 0;
	bool listening = false;
	std::atomic<bool> stopping{false};
	std::atomic<int> requests{0};
	std::thread acceptThread;
	std::mutex clientsMutex;
	std::vector<std::thread> clientThreads;
	std::vector<int> clientFds;
};

// Makes the request layer trust the authority in place of libcurl's default bundle until the authority ends; programs
// the test starts are told through the variable below.
void trustTestAuthority(const TestCertificateAuthority &authority);
// The environment variable that names the trusted test authority's bundle to programs a test starts.
const char *trustedTestAuthorityVariable();
