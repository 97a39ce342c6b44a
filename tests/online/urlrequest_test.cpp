// The HTTP request layer against HTTPS servers started here on 127.0.0.1 (their authority is made
// at test time and trusted; certificate and host checks stay on).
#include "lib/online/publicaddress.h"
#include "lib/online/urlrequest.h"
#include "onlinesuite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

// What one request reported, as a test reads it. `failure` starts at a real enumerator, so it
// means something only when `success` is false and `calls` is above 0. `status` stays 0 when a
// failure arrives without details.
struct Outcome
{
	bool success = false;
	long status = 0;
	std::string body;
	std::string contentType;
	std::optional<std::string> ip;
	URLRequestFailureType failure = URLRequestFailureType::INITIALIZE_REQUEST_ERROR;
	bool failureHadDetails = false;
	int calls = 0;
};

// Collects every callback of one request.
class Collector
{
public:
	// Replaces both callbacks of `request` with ones that hold `this`, so the collector has to
	// outlive the request. A test that wants its own handler in front wraps `onSuccess` after this
	// call.
	void attach(URLDataRequest &request)
	{
		request.onSuccess =
		    [this](const std::string &, const HTTPResponseDetails &details, const std::shared_ptr<MemoryStruct> &data)
		{
			// The callbacks and the waiting test may be on different threads, so the whole outcome
			// is filled in under the lock before the waiter is woken.
			std::lock_guard<std::mutex> lock(mutex);
			outcome.success = true;
			outcome.status = details.httpStatusCode();
			// Copied by length, not as a C string, so a zero byte in the body would not cut it
			// short.
			outcome.body.assign(data->memory, data->size);
			details.responseHeaders()->getHeader("CONTENT-TYPE", outcome.contentType);
			outcome.ip = details.connectedIP();
			// Counted rather than flagged: a test can then tell one callback from two, as the
			// checks for `calls` equal to 1 do.
			++outcome.calls;
			done.notify_all();
			return URLRequestHandlingBehavior::done();
		};
		request.onFailure =
		    [this](const std::string &, URLRequestFailureType type, const std::shared_ptr<HTTPResponseDetails> &details)
		{
			std::lock_guard<std::mutex> lock(mutex);
			outcome.failure = type;
			// Details are absent for some failures, for example a cancelled transfer, so the
			// pointer is tested before the status is read.
			outcome.failureHadDetails = details != nullptr;
			if (details)
				outcome.status = details->httpStatusCode();
			++outcome.calls;
			done.notify_all();
		};
	}
	// Returns false on timeout. The predicate is checked before sleeping, so a callback that came
	// earlier is not missed and `wait(0)` simply asks whether the request has already ended.
	bool wait(int ms = 15000)
	{
		std::unique_lock<std::mutex> lock(mutex);
		return done.wait_for(lock, std::chrono::milliseconds(ms), [this]() { return outcome.calls > 0; });
	}
	Outcome result()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return outcome;
	}

private:
	std::mutex mutex;
	std::condition_variable done;
	Outcome outcome;
};

class UrlRequest : public OnlineSuite
{
protected:
	// Runs one request to its end and returns its outcome. `request` is taken by value, so the
	// caller's description keeps its own callbacks. The collector is local and the callbacks point
	// to it, so `waitMs` has to exceed the request's longest run, retries and delays included.
	Outcome fetch(URLDataRequest request, int waitMs = 15000)
	{
		Collector collector;
		collector.attach(request);
		auto handle = urlRequestData(request);
		EXPECT_TRUE(handle);
		EXPECT_TRUE(collector.wait(waitMs)) << request.url;
		return collector.result();
	}
};

// Leaves the status at the default of `TestHttpResponse`, which the exchange test below sees as
// 200; handlers that need another one overwrite it on the returned value.
TestHttpResponse ok(std::string body, std::string type = "text/plain")
{
	TestHttpResponse response;
	response.body = std::move(body);
	response.headers.push_back({"Content-Type", std::move(type)});
	return response;
}
} // namespace

TEST(UrlRequestDescription, HeadersNamesLimitsAndNames)
{
	URLDataRequest request;
	EXPECT_TRUE(request.setRequestHeader("Accept", "a"));
	EXPECT_TRUE(request.setRequestHeader("accept", "b"));
	EXPECT_TRUE(request.setRequestHeader("Accept", "c"));
	// Three calls leave two entries: request header names are compared with case, so "accept"
	// stands beside "Accept", while the second "Accept" overwrites "a" with "c".
	EXPECT_EQ(request.requestHeaders().size(), 2u);
	EXPECT_EQ(request.requestHeaders().at("Accept"), "c");
	EXPECT_FALSE(request.setRequestHeader("", "x"));
	EXPECT_FALSE(request.setRequestHeader("Bad:Name", "x"));
	// A line break in a value would end the header and start one of the sender's choosing.
	const std::vector<std::string> broken = {"t\r\nX-Injected: 1", "t\nX", "t\rX", std::string("t\0X", 3), "t\x7f"};
	// The value with a zero byte is built with an explicit length of 3; from a plain literal it
	// would end at the zero, become "t" and be accepted. Tab is the control character that is let
	// through, as the "X-Tabbed" case shows.
	for (const std::string &value : broken)
		EXPECT_FALSE(request.setRequestHeader("Authorization", value)) << value;
	// A refused header leaves the map as it was, with neither an empty nor a shortened entry.
	EXPECT_EQ(request.requestHeaders().size(), 2u);
	EXPECT_TRUE(request.setRequestHeader("X-Tabbed", "a\tb"));
	EXPECT_EQ(request.requestHeaders().size(), 3u);

	request.setRequestHeader("Content-Type", "text/plain");
	// Setting a JSON body also sets the content type, replacing the "text/plain" chosen just
	// before. A caller that wants another type would have to set it after the body.
	request.setPost("{}");
	EXPECT_EQ(request.method(), POST);
	EXPECT_EQ(request.requestHeaders().at("Content-Type"), "application/json");
	// Changes the method only: the body given to `setPost` stays and would go with the DELETE.
	request.setDelete();
	EXPECT_EQ(request.method(), DELETE);
	EXPECT_EQ(request.requestBody(), "{}");

	// Values outside the enumerations are cast in on purpose. The protocol overload answers with
	// an empty string and the two others with a null pointer, so their callers must check before
	// printing the result.
	EXPECT_STREQ(to_string(static_cast<InternetProtocol>(7)), "");
	EXPECT_EQ(to_string(static_cast<URLRequestFailureType>(7)), nullptr);
	EXPECT_EQ(to_string(static_cast<URLRequestMethod>(9)), nullptr);
	EXPECT_STREQ(to_string(URLRequestFailureType::CANCELLED_BY_SHUTDOWN), "CANCELLED_BY_SHUTDOWN");

	HTTPResponseHeadersContainer headers;
	// Unlike request headers, response headers ignore case: the second spelling replaces the
	// first, and a third spelling finds it.
	headers.setHeader("Content-Type", "text/html");
	headers.setHeader("content-type", "application/json");
	std::string value;
	EXPECT_TRUE(headers.getHeader("CONTENT-TYPE", value));
	EXPECT_EQ(value, "application/json");
	EXPECT_FALSE(headers.hasHeader("Content-Length"));
	// A failed lookup must not touch the output argument. `Collector` relies on this when a reply
	// has no content type.
	value = "kept";
	EXPECT_FALSE(headers.getHeader("Content-Length", value));
	EXPECT_EQ(value, "kept");
}

TEST(UrlRequestDescription, LinksEncodingTrimmingAndTlsVersionChecks)
{
	struct
	{
		const char *url;
		bool allowed;
	} links[] = {{"HTTPS://example.invalid/", true}, {"http://", true},      {"ftp://example.invalid/", false},
	             {"httpx://example.invalid", false}, {"file:///etc", false}, {"", false}};
	for (const auto &link : links)
		EXPECT_EQ(isAllowedBrowserURL(link.url), link.allowed) << link.url;
	EXPECT_FALSE(openURLInBrowser("mailto:someone@example.invalid"));
	EXPECT_FALSE(openURLInBrowser(nullptr));
	EXPECT_FALSE(openFolderInFileBrowser(nullptr));

	// Letters, digits and `-._~` stay as they are; a space becomes `%20`, not `+`, and a slash is
	// encoded too, so the function suits a single component and not a whole URL.
	EXPECT_EQ(urlEncode("a b/c-d._~Z9"), "a%20b%2Fc-d._~Z9");
	EXPECT_EQ(urlEncode(""), "");

	std::string text = " \t value with  inner \r\n";
	trimWhitespace(text);
	EXPECT_EQ(text, "value with  inner");
	// Text made of whitespace alone has no first kept character to trim towards; it must come out
	// empty.
	text = " \t\n";
	trimWhitespace(text);
	EXPECT_EQ(text, "");

	// The limits lie between OpenSSL 1.0.2 and 1.1.1 and between GnuTLS 2.10.5 and 2.11.0. Other
	// libraries pass whatever their number, as "libressl/2.0.0" does, and so does a null version.
	struct
	{
		const char *version;
		bool safe;
	} versions[] = {{"OpenSSL/3.0.13", true}, {"OpenSSL/1.1.1", true},  {"OpenSSL/1.0.2", false},
	                {"OpenSSL/0.9.8", false}, {"GnuTLS/2.11.0", true},  {"GnuTLS/3.8.1", true},
	                {"GnuTLS/2.10.5", false}, {"libressl/2.0.0", true}, {"mbedTLS/2.28.0", true},
	                {nullptr, true}};
	// The last row's version is null, which must not be streamed as a C string, hence the
	// substitute text.
	for (const auto &version : versions)
		EXPECT_EQ(curlSSLVersionIsThreadSafe(version.version), version.safe)
		    << (version.version ? version.version : "(none)");
}

TEST_F(UrlRequest, RefusedDescriptionsGiveNoHandle)
{
	// A fresh description has no URL, and that alone is enough for a refusal.
	URLDataRequest request;
	EXPECT_FALSE(urlRequestData(request));
	request.url = "https://127.0.0.1:1/";
	// The limit is inclusive here: one byte above the maximum is refused, the maximum itself is
	// accepted.
	request.maxDownloadSizeLimit = MAXIMUM_IN_MEMORY_DOWNLOAD_SIZE + 1;
	EXPECT_FALSE(urlRequestData(request));
	request.maxDownloadSizeLimit = MAXIMUM_IN_MEMORY_DOWNLOAD_SIZE;
	auto handle = urlRequestData(request);
	EXPECT_TRUE(handle);
	// The accepted request only had to yield a handle; it is cancelled so that it does not go on
	// into the next test.
	urlRequestCancel(handle);
}

// `onSuccess` means that an HTTP exchange was completed, not that the server agreed: a 404 arrives
// there with its body, and callers have to look at the status themselves.
TEST_F(UrlRequest, ExchangesOfAnyStatusReachSuccessWithHeadersBodyAndAddress)
{
	TestHttpRequest seen;
	std::mutex seenMutex;
	TestHttpsServer server(*authority,
	                       [&](const TestHttpRequest &request)
	                       {
		                       // The handler writes `seen` while serving and the test reads it
		                       // later, so both sides take `seenMutex`.
		                       std::lock_guard<std::mutex> lock(seenMutex);
		                       seen = request;
		                       if (request.path == "/missing")
		                       {
			                       TestHttpResponse response = ok("no such page", "text/html");
			                       response.status = 404;
			                       return response;
		                       }
		                       // The request body is placed unquoted into the reply, so `{"a":1}`
		                       // comes back as `{"echo":{"a":1}}`, which shows that the body made
		                       // the trip in both directions.
		                       return ok("{\"echo\":" + request.body + "}", "application/json");
	                       });
	ASSERT_TRUE(authority->ok() && server.ok());

	URLDataRequest request;
	request.url = server.url("/api?x=1");
	request.userAgent = "VexmoorTest/1";
	request.setRequestHeader("X-Probe", "yes");
	request.setPatch("{\"a\":1}");
	Outcome outcome = fetch(request);
	EXPECT_TRUE(outcome.success);
	EXPECT_EQ(outcome.status, 200);
	EXPECT_EQ(outcome.body, "{\"echo\":{\"a\":1}}");
	EXPECT_EQ(outcome.contentType, "application/json");
	EXPECT_EQ(outcome.ip.value_or(""), "127.0.0.1");
	{
		std::lock_guard<std::mutex> lock(seenMutex);
		EXPECT_EQ(seen.method, "PATCH");
		EXPECT_EQ(seen.path, "/api?x=1");
		// The test server keeps header names in lower case: "X-Probe" was sent and is looked up as
		// "x-probe".
		EXPECT_EQ(seen.headers["user-agent"], "VexmoorTest/1");
		EXPECT_EQ(seen.headers["x-probe"], "yes");
		EXPECT_EQ(seen.headers["content-type"], "application/json");
	}

	URLDataRequest missing;
	missing.url = server.url("/missing");
	outcome = fetch(missing);
	EXPECT_TRUE(outcome.success);
	EXPECT_EQ(outcome.status, 404);
	EXPECT_EQ(outcome.body, "no such page");
	EXPECT_EQ(outcome.calls, 1);
}

TEST_F(UrlRequest, CertificatesOfAnotherNameOrAnUnknownAuthorityAreRefused)
{
	TestCertificateAuthority otherName("lobby.example.invalid");
	TestHttpsServer wrongName(otherName, [](const TestHttpRequest &) { return ok("secret"); });
	// Made by an authority the layer does not trust (only `authority` is trusted).
	TestCertificateAuthority unknown;
	TestHttpsServer untrusted(unknown, [](const TestHttpRequest &) { return ok("secret"); });
	ASSERT_TRUE(wrongName.ok() && untrusted.ok());
	for (const TestHttpsServer *server : {&wrongName, &untrusted})
	{
		URLDataRequest request;
		request.url = server->url("/");
		Outcome outcome = fetch(request);
		EXPECT_FALSE(outcome.success) << request.url;
		// The TLS handshake is refused (libcurl reports it as a failed TLS connection).
		EXPECT_EQ(outcome.failure, URLRequestFailureType::COULDNT_CONNECT);
		EXPECT_TRUE(outcome.failureHadDetails);
		// The handshake fails before any HTTP text is sent, so neither server ever counts a
		// request.
		EXPECT_EQ(server->requestCount(), 0);
	}
	// A bundle the player's environment names is no reason to trust a server: verification stays at libcurl's
	// defaults.
	setenv("SSL_CERT_FILE", unknown.caFile().c_str(), 1);
	URLDataRequest request;
	request.url = untrusted.url("/");
	EXPECT_FALSE(fetch(request).success);
	// The environment belongs to the whole process; left set, the variable would reach the tests
	// that run after this one.
	unsetenv("SSL_CERT_FILE");
	EXPECT_EQ(untrusted.requestCount(), 0);
}

TEST_F(UrlRequest, RetriesFollowRetryAfterTheBackoffStepAndTheMaximum)
{
	// With a step of 300 ms and a maximum of 1500 ms, "1" waits the server's 1000 ms instead of
	// the step, no header waits the 300 ms step, and "99999" seconds is cut to 1500 ms. Without
	// that cut the third case would outlast the 15 seconds `fetch` waits.
	struct
	{
		const char *retryAfter;
		int minMs, maxMs;
	} cases[] = {{"1", 1000, 1800}, {nullptr, 300, 900}, {"99999", 1500, 2300}};
	for (const auto &c : cases)
	{
		TestHttpsServer server(*authority,
		                       [&](const TestHttpRequest &)
		                       {
			                       TestHttpResponse response = ok("slow down");
			                       response.status = 429;
			                       if (c.retryAfter)
				                       response.headers.push_back({"Retry-After", c.retryAfter});
			                       return response;
		                       });
		URLDataRequest request;
		request.url = server.url("/busy");
		request.retryPolicy.backoffStepMs = 300;
		request.retryPolicy.maxDelayMs = 1500;
		request.retryPolicy.maxRetries = 1;
		request.retryPolicy.retryOnHTTPStatusCodes = {429};
		auto started = Clock::now();
		Outcome outcome = fetch(request);
		auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
		EXPECT_TRUE(outcome.success);
		// Once the single retry is used up, the last 429 is delivered as a normal exchange: two
		// requests on the server, one callback here.
		EXPECT_EQ(outcome.status, 429);
		EXPECT_EQ(outcome.calls, 1);
		EXPECT_EQ(server.requestCount(), 2);
		EXPECT_GE(elapsed, c.minMs) << (c.retryAfter ? c.retryAfter : "no Retry-After");
		// The lower bound is strict because it proves the delay; the upper one gets 2000 ms more
		// for handshakes and a busy machine, so the first case may take up to 3800 ms.
		EXPECT_LE(elapsed, c.maxMs + 2000) << (c.retryAfter ? c.retryAfter : "no Retry-After");
	}
}

TEST_F(UrlRequest, ASuccessHandlerAskingForRetryGetsTheNextAttemptAndACancelledRetryVanishes)
{
	TestHttpsServer server(*authority, [](const TestHttpRequest &) { return ok("again"); });
	Collector collector;
	URLDataRequest request;
	request.url = server.url("/");
	collector.attach(request);
	std::atomic<int> successes{0};
	// The collector's handler is kept and wrapped. The first success asks for a retry without
	// telling the collector, so `wait` returns only after the second attempt.
	auto inner = request.onSuccess;
	request.onSuccess =
	    [&](const std::string &url, const HTTPResponseDetails &details, const std::shared_ptr<MemoryStruct> &data)
	{
		if (++successes == 1)
			return URLRequestHandlingBehavior::retry(100);
		return inner(url, details, data);
	};
	urlRequestData(request);
	ASSERT_TRUE(collector.wait());
	EXPECT_EQ(successes, 2);
	EXPECT_EQ(server.requestCount(), 2);

	// Cancelled while it waits for its retry: nothing more is called.
	std::atomic<int> calls{0};
	URLDataRequest waiting;
	waiting.url = server.url("/");
	waiting.onSuccess = [&](const std::string &, const HTTPResponseDetails &, const std::shared_ptr<MemoryStruct> &)
	{
		++calls;
		return URLRequestHandlingBehavior::retry(1500);
	};
	waiting.onFailure = [&](const std::string &, URLRequestFailureType, const std::shared_ptr<HTTPResponseDetails> &)
	{ ++calls; };
	auto handle = urlRequestData(waiting);
	// Waits up to 5 seconds (500 times 10 ms) for the first reply, so that the cancel meets a
	// request that is between attempts.
	for (int i = 0; i < 500 && calls == 0; ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	urlRequestCancel(handle);
	// Longer than the 1500 ms retry delay, so a retry that survived the cancel would have shown up
	// by now.
	std::this_thread::sleep_for(std::chrono::milliseconds(2500));
	// The one call is the first success. `onFailure` counts into the same number, so a cancel
	// between attempts is silent, unlike the cancel of a running transfer, which reports
	// `CANCELLED`. The server total is two requests from the first half plus this one.
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(server.requestCount(), 3);
}

TEST_F(UrlRequest, BodiesAboveTheLimitRedirectLoopsAndOtherSchemesFail)
{
	const std::string big(1000, 'x');
	// A plain listener that an encrypted request's redirect points at: it must never be connected to.
	const int plain = socket(AF_INET, SOCK_STREAM, 0);
	// The port is left at 0 so the system picks a free one; `getsockname` reads it back, in
	// network byte order, for the redirect's URL.
	sockaddr_in plainAddr = {};
	plainAddr.sin_family = AF_INET;
	plainAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t plainLength = sizeof(plainAddr);
	ASSERT_EQ(bind(plain, reinterpret_cast<sockaddr *>(&plainAddr), sizeof(plainAddr)), 0);
	ASSERT_EQ(listen(plain, 4), 0);
	getsockname(plain, reinterpret_cast<sockaddr *>(&plainAddr), &plainLength);
	const std::string plainUrl = "http://127.0.0.1:" + std::to_string(ntohs(plainAddr.sin_port)) + "/body";
	TestHttpsServer server(*authority,
	                       [&](const TestHttpRequest &request)
	                       {
		                       TestHttpResponse response = ok(big);
		                       if (request.path == "/loop")
		                       {
			                       response.status = 302;
			                       response.headers.push_back({"Location", "/loop"});
		                       }
		                       else if (request.path == "/tohttp")
		                       {
			                       response.status = 302;
			                       response.headers.push_back({"Location", plainUrl});
		                       }
		                       else if (request.path == "/toftp")
		                       {
			                       response.status = 302;
			                       response.headers.push_back({"Location", "ftp://127.0.0.1/file"});
		                       }
		                       else if (request.path == "/announced")
		                       {
			                       response.body = "tiny";
			                       // The header promises 5000 bytes while the body has 4, so this
			                       // case can fail the limit of 1000 only by the announced length.
			                       response.announcedLength = 5000;
		                       }
		                       return response;
	                       });
	// A download has to stay below its limit: 1000 bytes pass with 1001 and fail with 1000.
	struct
	{
		std::string url;
		int64_t limit;
		bool success;
	} cases[] = {
	    {server.url("/body"), 1001, true}, {server.url("/body"), 1000, false}, {server.url("/announced"), 1000, false},
	    {server.url("/loop"), 0, false},   {server.url("/toftp"), 0, false},   {"ftp://127.0.0.1:1/file", 0, false},
	    {server.url("/tohttp"), 0, false},
	};
	for (const auto &c : cases)
	{
		URLDataRequest request;
		request.url = c.url;
		request.maxDownloadSizeLimit = c.limit;
		Outcome outcome = fetch(request);
		EXPECT_EQ(outcome.success, c.success) << c.url << " limit " << c.limit;
		if (c.success)
			EXPECT_EQ(outcome.body, big);
		else
			EXPECT_EQ(outcome.failure, URLRequestFailureType::TRANSFER_FAILED) << c.url;
	}
	// Three requests for the two bodies and the announced one, eleven for the loop (the first and
	// ten redirects), and one for each redirect to another scheme. The direct ftp URL never
	// reaches this server.
	EXPECT_EQ(server.requestCount(), 3 + 11 + 1 + 1); // the loop was followed 10 times before it failed
	// Nobody accepts on this socket, but a connection would wait in its queue and make it
	// readable, so polling with no timeout after the last request is enough.
	pollfd waiting{plain, POLLIN, 0};
	EXPECT_EQ(poll(&waiting, 1, 0), 0) << "an https request was redirected to plain http";
	close(plain);
}

TEST_F(UrlRequest, ARefusedConnectionAndACancelledSilentServerEndAsSuch)
{
	URLDataRequest refused;
	{
		// Started and destroyed just to obtain a port on which nothing listens any more.
		TestHttpsServer closed(*authority, [](const TestHttpRequest &) { return ok(""); });
		refused.url = closed.url("/");
	}
	Outcome outcome = fetch(refused);
	EXPECT_FALSE(outcome.success);
	EXPECT_EQ(outcome.failure, URLRequestFailureType::COULDNT_CONNECT);

	TestHttpsServer silent(*authority,
	                       [](const TestHttpRequest &)
	                       {
		                       TestHttpResponse response;
		                       response.neverAnswer = true;
		                       return response;
	                       });
	Collector collector;
	URLDataRequest request;
	request.url = silent.url("/");
	collector.attach(request);
	auto handle = urlRequestData(request);
	// Cancelling before the server has the request would test a queued one; this waits until it is
	// truly in progress.
	for (int i = 0; i < 500 && silent.requestCount() == 0; ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	auto started = Clock::now();
	urlRequestCancel(handle);
	ASSERT_TRUE(collector.wait(5000));
	// The cancel has to interrupt the transfer itself, since this server would never end it.
	EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(2500));
	outcome = collector.result();
	EXPECT_EQ(outcome.failure, URLRequestFailureType::CANCELLED);
	// No reply was received, so there are no details to hand over.
	EXPECT_FALSE(outcome.failureHadDetails);
}

// A reply that trickles in fast enough for the low-speed check ends at the request's deadline.
TEST_F(UrlRequest, ARequestEndsAtItsDeadlineHoweverSlowlyTheReplyTrickles)
{
	TestHttpsServer trickling(*authority,
	                          [](const TestHttpRequest &)
	                          {
		                          TestHttpResponse response = ok(std::string(4000, 'x'));
		                          // 4000 bytes at 40 a second would take 100 seconds, far beyond
		                          // the 1500 ms deadline, so only the deadline can end this
		                          // request in time.
		                          response.bytesPerSecond = 40;
		                          return response;
	                          });
	URLDataRequest request;
	request.url = trickling.url("/");
	request.transferTimeoutMs = 1500;
	const auto started = Clock::now();
	const Outcome outcome = fetch(request);
	EXPECT_FALSE(outcome.success);
	EXPECT_EQ(outcome.failure, URLRequestFailureType::OPERATION_TIMEOUT);
	EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(5000));
}

TEST_F(UrlRequest, ShutdownCancelsGetsAndLetsOtherMethodsFinish)
{
	TestHttpsServer server(*authority,
	                       [](const TestHttpRequest &request)
	                       {
		                       TestHttpResponse response = ok("stored");
		                       // The method decides, not the path: a GET is never answered,
		                       // anything else after a second, so both are still open when the
		                       // shutdown begins.
		                       if (request.method == "GET")
			                       response.neverAnswer = true;
		                       else
			                       response.delayMs = 1000;
		                       return response;
	                       });
	Collector get, post;
	URLDataRequest getRequest, postRequest;
	getRequest.url = server.url("/get");
	postRequest.url = server.url("/post");
	postRequest.setPost("{}");
	get.attach(getRequest);
	post.attach(postRequest);
	urlRequestData(getRequest);
	urlRequestData(postRequest);
	for (int i = 0; i < 500 && server.requestCount() < 2; ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	stopUrlRequestThread();
	// A wait of 0 does not wait at all: both callbacks must have run before `stopUrlRequestThread`
	// returned.
	ASSERT_TRUE(get.wait(0) && post.wait(0));
	EXPECT_EQ(get.result().failure, URLRequestFailureType::CANCELLED_BY_SHUTDOWN);
	EXPECT_TRUE(post.result().success);
	EXPECT_EQ(post.result().body, "stored");
	urlRequestInit(); // the layer starts again
	URLDataRequest again;
	again.url = server.url("/post");
	// Has to be something other than a GET, which this server leaves unanswered.
	again.setPost("{}");
	EXPECT_TRUE(fetch(again).success);
}

TEST_F(UrlRequest, PublicAddressesComeFromTheConfiguredServicesAndBadRepliesBecomeErrors)
{
	std::string reply;
	int status = 200;
	std::mutex replyMutex;
	TestHttpsServer echo(*authority,
	                     [&](const TestHttpRequest &)
	                     {
		                     std::lock_guard<std::mutex> lock(replyMutex);
		                     TestHttpResponse response = ok(reply, "application/json");
		                     response.status = status;
		                     return response;
	                     });
	// The lookup services are global settings; the IPv4 pair is kept here and put back at the end
	// of the test.
	const std::string savedUrl = getPublicIPv4LookupServiceUrl(), savedKey = getPublicIPv4LookupServiceJSONKey();
	setPublicIPv4LookupService(echo.url("/?format=json"), "");
	EXPECT_EQ(getPublicIPv4LookupServiceUrl(), savedUrl); // an empty key changes nothing
	setPublicIPv4LookupService(echo.url("/?format=json"), "address");
	// IPv6 points at a port nothing listens on.
	std::string closedUrl;
	{
		TestHttpsServer closed(*authority, [](const TestHttpRequest &) { return ok(""); });
		closedUrl = closed.url("/");
	}
	setPublicIPv6LookupService(closedUrl, "ip");

	// `error` is a prefix. A 204 is an error even with a usable body, a number under the key
	// counts as missing because a string is expected, and "null" parses but is no object, unlike
	// "{", which does not parse.
	struct
	{
		int status;
		std::string body;
		std::string address, error;
	} cases[] = {
	    {200, R"({"address":"198.51.100.7"})", "198.51.100.7", ""},
	    {204, R"({"address":"198.51.100.7"})", "", "IPv4: Request returned HTTP status code: 204"},
	    {200, R"({"address":7})", "", "IPv4: JSON object missing expected property: address"},
	    {200, "null", "", "IPv4: JSON response is not an object"},
	    {200, "{", "", "IPv4: Failed to parse JSON response: "},
	};
	for (const auto &c : cases)
	{
		{
			// The reply is set under the lock before the lookup starts, so the server cannot
			// answer with the previous case.
			std::lock_guard<std::mutex> lock(replyMutex);
			reply = c.body;
			status = c.status;
		}
		// A promise takes one value only; a second call of the callback would throw instead of
		// passing unnoticed.
		std::promise<std::tuple<std::string, std::string, std::vector<std::string>>> done;
		GetPublicIPAddress::getPublicIPAddress(
		    [&](const std::string &v4, const std::string &v6, const std::vector<std::string> &errors) {
			    done.set_value({v4, v6, errors});
		    },
		    true, false);
		auto future = done.get_future();
		ASSERT_EQ(future.wait_for(std::chrono::seconds(15)), std::future_status::ready) << c.body;
		auto [v4, v6, errors] = future.get();
		EXPECT_EQ(v4, c.address) << c.body;
		EXPECT_EQ(v6, "");
		if (c.error.empty())
		{
			EXPECT_TRUE(errors.empty()) << c.body;
		}
		else
		{
			ASSERT_EQ(errors.size(), 1u) << c.body;
			// `rfind` with position 0 can match only at the start, so this is a test for the
			// prefix; the parser's own words after it are left open.
			EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
		}
	}

	// Both asked for: the IPv6 service cannot be reached and its error follows the IPv4 one.
	{
		std::lock_guard<std::mutex> lock(replyMutex);
		reply = "[]";
		status = 200;
	}
	std::promise<std::vector<std::string>> both;
	GetPublicIPAddress::getPublicIPAddress([&](const std::string &, const std::string &,
	                                           const std::vector<std::string> &errors) { both.set_value(errors); },
	                                       true, true);
	auto future = both.get_future();
	ASSERT_EQ(future.wait_for(std::chrono::seconds(15)), std::future_status::ready);
	auto errors = future.get();
	// One callback serves both lookups, and an error in one does not keep the other's from being
	// reported.
	ASSERT_EQ(errors.size(), 2u);
	EXPECT_EQ(errors[0], "IPv4: JSON response is not an object");
	EXPECT_EQ(errors[1].rfind("IPv6: Request failed; failure type: ", 0), 0u) << errors[1];

	// Neither asked for: no request and no call.
	int before = echo.requestCount();
	// The callback fails the test if it is ever run, and the unchanged count shows that the
	// service was not contacted.
	GetPublicIPAddress::getPublicIPAddress([](auto &, auto &, auto &) { ADD_FAILURE(); }, false, false);
	EXPECT_EQ(echo.requestCount(), before);
	setPublicIPv4LookupService(savedUrl, savedKey);
}
