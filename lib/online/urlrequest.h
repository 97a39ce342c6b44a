// HTTP(S) requests described as plain values and run on one background thread (libcurl's multi
// interface). Every callback runs on the request thread: work on game or interface state must be
// posted to the main thread. Bodies are kept in memory only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

constexpr int64_t MAXIMUM_IN_MEMORY_DOWNLOAD_SIZE = 536870912; // 512 MiB

enum URLRequestMethod : uint32_t
{
	GET = 0,
	POST = 1,
	PATCH = 2,
	DELETE = 3
};
const char *to_string(URLRequestMethod method); // null for unknown values

enum InternetProtocol : uint32_t
{
	IP_ANY = 0,
	IPv4 = 1,
	IPv6 = 2
};
const char *to_string(InternetProtocol protocol); // "" for unknown values

enum class URLRequestFailureType : uint32_t
{
	INITIALIZE_REQUEST_ERROR = 0,
	OPERATION_TIMEOUT = 1,
	COULDNT_CONNECT = 2,
	TRANSFER_FAILED = 3,
	CANCELLED = 4,
	CANCELLED_BY_SHUTDOWN = 5
};
const char *to_string(URLRequestFailureType type); // null for unknown values

struct MemoryStruct
{
	MemoryStruct();
	~MemoryStruct();
	MemoryStruct(const MemoryStruct &) = delete;
	MemoryStruct &operator=(const MemoryStruct &) = delete;

	char *memory = nullptr; // always followed by a zero byte
	size_t size = 0;        // body bytes, without that zero
};

class HTTPResponseHeaders
{
public:
	virtual ~HTTPResponseHeaders() = default;
	virtual bool hasHeader(const std::string &name) const = 0;
	virtual bool getHeader(const std::string &name, std::string &output) const = 0;
};

// Header names compare equal regardless of ASCII letter case; the first spelling stored is kept.
class HTTPResponseHeadersContainer : public HTTPResponseHeaders
{
public:
	HTTPResponseHeadersContainer();
	bool hasHeader(const std::string &name) const override;
	bool getHeader(const std::string &name, std::string &output) const override;
	void setHeader(const std::string &name, const std::string &value);

private:
	struct CaseInsensitiveHash
	{
		size_t operator()(const std::string &text) const;
	};
	struct CaseInsensitiveEqual
	{
		bool operator()(const std::string &a, const std::string &b) const;
	};
	std::unordered_map<std::string, std::string, CaseInsensitiveHash, CaseInsensitiveEqual> headers;
};

class HTTPResponseDetails
{
public:
	HTTPResponseDetails(long httpStatusCode, std::shared_ptr<HTTPResponseHeaders> headers)
	    : statusCode(httpStatusCode), headers(std::move(headers))
	{
	}
	virtual ~HTTPResponseDetails() = default;
	long httpStatusCode() const { return statusCode; }
	std::shared_ptr<HTTPResponseHeaders> responseHeaders() const { return headers; }
	virtual std::optional<std::string> connectedIP() const = 0;
	virtual std::string errorDescription() const = 0;

protected:
	long statusCode;
	std::shared_ptr<HTTPResponseHeaders> headers;
};

class AsyncRequest
{
public:
	virtual ~AsyncRequest() = default;
};

struct URLRequestRetryPolicy
{
	int64_t backoffStepMs = 0;
	int64_t maxDelayMs = 0;
	uint64_t maxRetries = 0; // 0: no automatic retries
	std::set<int64_t> retryOnHTTPStatusCodes;
};

struct URLRequestHandlingBehavior
{
	enum Action
	{
		Done = 0,
		Retry = 1
	};
	Action action = Done;
	int64_t retryAfterMs = 0; // read only with Retry

	static URLRequestHandlingBehavior done() { return {}; }
	static URLRequestHandlingBehavior retry(int64_t afterMs) { return {Retry, afterMs}; }
};

using UrlProgressCallbackFunc = std::function<void(const std::string &url, int64_t dltotal, int64_t dlnow)>;
using UrlRequestFailure = std::function<void(const std::string &url, URLRequestFailureType type,
                                             const std::shared_ptr<HTTPResponseDetails> &details)>;
using UrlRequestSuccess = std::function<URLRequestHandlingBehavior(
    const std::string &url, const HTTPResponseDetails &details, const std::shared_ptr<MemoryStruct> &data)>;

struct URLRequestBase
{
	std::string url;
	InternetProtocol protocol = IP_ANY;
	bool noProxy = false;
	bool noFollowLocation = false;
	uint32_t connectTimeoutMs = 0; // 0: libcurl's default
	uint32_t transferTimeoutMs = 0; // the whole request's deadline, however slowly the reply trickles in; 0: none
	std::string userAgent;
	UrlProgressCallbackFunc progressCallback;
	UrlRequestFailure onFailure;

	// Refuses (assertion, false) an empty name or one containing ':', and a value with a control character (a line
	// break in a value would end the header and begin another).
	bool setRequestHeader(const std::string &name, const std::string &value);
	const std::map<std::string, std::string> &requestHeaders() const { return headers; }

private:
	std::map<std::string, std::string> headers;
};

struct URLDataRequest : public URLRequestBase
{
	int64_t maxDownloadSizeLimit = 0; // 0 or negative: MAXIMUM_IN_MEMORY_DOWNLOAD_SIZE
	URLRequestRetryPolicy retryPolicy;
	UrlRequestSuccess onSuccess;

	void setPost(std::string &&body);
	void setPatch(std::string &&body);
	void setDelete();
	URLRequestMethod method() const { return requestMethod; }
	const std::string &requestBody() const { return body; }

private:
	URLRequestMethod requestMethod = GET;
	std::string body;
};

// libcurl set-up and the request thread; a second call repeats the set-up and keeps the thread.
void urlRequestInit();
// Empty when refused (empty url, size limit above the maximum): nothing will be called back then.
std::shared_ptr<AsyncRequest> urlRequestData(const URLDataRequest &request);
void urlRequestCancel(const std::shared_ptr<AsyncRequest> &request);
// GET requests end at once, other methods get up to 16 s; then libcurl's global clean-up.
void stopUrlRequestThread();
void urlRequestOutputDebugInfo();
// For tests with a certificate authority of their own: requests trust this bundle file in place of libcurl's default
// one (empty: the default again). The game never calls it, and no setting or environment variable reaches it.
void urlRequestTrustTestAuthority(const std::string &caFile);

void trimWhitespace(std::string &text);

// The TLS library version check run at set-up (exposed for its table of cases).
bool curlSSLVersionIsThreadSafe(const char *sslVersion);
// Whether the TLS library libcurl runs on may be used from several threads without extra locking.
bool verify_curl_ssl_thread_safe_setup();

// Links and URL encoding.
bool openURLInBrowser(const char *url);
bool isAllowedBrowserURL(const char *url);
bool openFolderInFileBrowser(const char *path);
std::string urlEncode(const char *text);
