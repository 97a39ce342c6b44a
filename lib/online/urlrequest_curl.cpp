// The request thread: every transfer runs on one libcurl multi handle; retries wait on a list of
// their own; outcomes are logged through main-thread tasks and reported through the callbacks.
#include "lib/framework/debug.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/vxthreads.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <regex>
#include <vector>

namespace
{
// Guards the path returned by testAuthorityFile(): one thread may set it while the request thread
// reads it to build a handle.
std::mutex testAuthorityMutex;
// Hands out a reference to the one function-local string, so a caller must hold testAuthorityMutex
// for as long as it uses that reference.
std::string &testAuthorityFile()
{
	static std::string file;
	return file;
}

// Returns a copy made under the lock, so the caller can go on using the path after another thread
// replaces it.
std::string testAuthority()
{
	const std::lock_guard<std::mutex> lock(testAuthorityMutex);
	return testAuthorityFile();
}
using SteadyClock = std::chrono::steady_clock;

class AsyncRequestImpl : public AsyncRequest
{
public:
	bool cancelled = false; // under the request mutex
};

// Guards pendingQueue, stopRequested and the cancelled flag of each handle. It is null until
// urlRequestInit has run and again after stopUrlRequestThread, and the public functions test for
// that.
VX_MUTEX *requestMutex = nullptr;
// Wakes the request thread when it has nothing to transfer. Its count remembers a post made
// between the thread's unlock and its wait, so that wake-up is not lost.
VX_SEMAPHORE *wakeSemaphore = nullptr;
VX_THREAD *requestThread = nullptr;
bool stopRequested = false;

class URLTransferRequest;
// Requests waiting for an easy handle, both new ones and retries that have come due. Ownership
// passes from here to ThreadState::running in dispatchStep.
std::list<std::unique_ptr<URLTransferRequest>> pendingQueue;

// snprintf cuts the result at 1023 characters, so a message with a very long URL is shortened, not
// overrun. The arguments go through C varargs: pass c_str(), never a std::string.
template <typename... Args> std::string format(const char *fmt, Args... args)
{
	char buffer[1024];
	snprintf(buffer, sizeof(buffer), fmt, args...);
	return buffer;
}

// Keeps the libcurl result next to the HTTP status, because a transfer can fail without a status,
// and copies what it needs so that it can outlive the easy handle.
class CURLHTTPResponseDetails : public HTTPResponseDetails
{
public:
	CURLHTTPResponseDetails(CURLcode code, long status, std::shared_ptr<HTTPResponseHeaders> headers,
	                        std::optional<std::string> ip)
	    : HTTPResponseDetails(status, std::move(headers)), curlResult(code), ip(std::move(ip))
	{
	}
	std::optional<std::string> connectedIP() const override { return ip; }
	std::string errorDescription() const override
	{
		const char *text = curl_easy_strerror(curlResult);
		return text ? text : "";
	}

private:
	CURLcode curlResult;
	std::optional<std::string> ip;
};

// Marks each new socket close-on-exec so that a child program started by the process does not
// inherit it. A failing fcntl is ignored: the answer stays CURL_SOCKOPT_OK and the transfer goes
// ahead.
int socketCallback(void *, curl_socket_t fd, curlsocktype)
{
	int flags = fcntl(fd, F_GETFD);
	if (flags != -1)
		fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
	return CURL_SOCKOPT_OK;
}

// One submitted request while the request thread owns it: the easy handle, made once and reused by every retry,
// and the state every kind of transfer shares.
class URLTransferRequest
{
public:
	explicit URLTransferRequest(std::shared_ptr<AsyncRequestImpl> handle) : handle(std::move(handle)) {}
	// The easy handle must already be off the multi handle here, so code that drops a running
	// request calls curl_multi_remove_handle first. The header list is freed only now because
	// libcurl uses the list itself, not a copy, in every attempt.
	virtual ~URLTransferRequest()
	{
		if (headerList)
			curl_slist_free_all(headerList);
		if (curl)
			curl_easy_cleanup(curl);
	}

	virtual URLRequestMethod method() const = 0;
	virtual const std::string &url() const = 0;
	virtual InternetProtocol protocol() const = 0;
	virtual bool noProxy() const = 0;
	virtual bool noFollowLocation() const = 0;
	virtual uint32_t connectTimeoutMs() const = 0;
	virtual uint32_t transferTimeoutMs() const = 0;
	virtual std::string userAgent() const = 0;
	virtual const std::map<std::string, std::string> &requestHeaders() const = 0;
	// The body, or null when it is empty.
	virtual const char *postFields() const = 0;
	// An upper bound in bytes, used twice: as libcurl's own file size limit and in progress(),
	// which aborts once more than this has arrived.
	virtual int64_t maxDownloadSize() const { return 2147483647; }
	virtual URLRequestRetryPolicy retryPolicy() const = 0;
	virtual CURL *createCURLHandle();
	virtual bool hasWriteMemoryCallback() const = 0;
	// Must return chunk when all the data was taken; libcurl treats any other count as a write
	// error and ends the transfer.
	virtual size_t writeMemoryCallback(const char *data, size_t chunk) = 0;
	virtual void resetDownloadedData() = 0;
	// True asks libcurl to abort the transfer.
	virtual bool reportProgress(curl_off_t /*dltotal*/, curl_off_t /*dlnow*/, curl_off_t /*ultotal*/,
	                            curl_off_t /*ulnow*/)
	{
		return false;
	}
	// Decides what happens at shutdown: a GET is dropped at once, while other methods, which may
	// change something on the server, get time to finish.
	virtual bool waitOnShutdown() const { return method() != GET; }
	// Called once libcurl has ended the transfer and while the easy handle still exists, so an
	// override may query it. The returned behaviour can ask for another attempt.
	virtual URLRequestHandlingBehavior handleRequestDone(CURLcode /*result*/)
	{
		return URLRequestHandlingBehavior::done();
	}
	// Called instead of handleRequestDone when the transfer never ran to an end: set-up failed, or
	// it was cancelled or cut off by shutdown.
	virtual void requestFailedToFinish(URLRequestFailureType /*type*/) {}

	bool isCancelled() const { return handle->cancelled; }
	int progress(curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow);

	CURL *curl = nullptr;
	// Transfer time, in microseconds, at the last reportProgress call; progress() uses it to space
	// those calls out.
	curl_off_t lastProgressUs = 0;
	// Shared with the caller of urlRequestData, who cancels through it. Either side may let go
	// first.
	std::shared_ptr<AsyncRequestImpl> handle;
	// Shared with the response details, so headers stay readable after this request is destroyed.
	std::shared_ptr<HTTPResponseHeadersContainer> headers = std::make_shared<HTTPResponseHeadersContainer>();
	curl_slist *headerList = nullptr;
	uint64_t retryCount = 0;
};

// A transfer run for a request description, whose failures it reports.
class RunningURLTransferRequestBase : public URLTransferRequest
{
public:
	using URLTransferRequest::URLTransferRequest;
	virtual const URLRequestBase &getRequest() const = 0;
	void onFailure(URLRequestFailureType type, const std::shared_ptr<HTTPResponseDetails> &details);

	// Set before onFailure is called, because the log line for a failed transfer prints this code.
	CURLcode lastResult = CURLE_OK;
};

class RunningURLDataRequest : public RunningURLTransferRequestBase
{
public:
	// Copies the whole request, so the caller's object may go away right after submission. A limit
	// of zero or less selects MAXIMUM_IN_MEMORY_DOWNLOAD_SIZE.
	RunningURLDataRequest(const URLDataRequest &request, std::shared_ptr<AsyncRequestImpl> handle)
	    : RunningURLTransferRequestBase(std::move(handle)), request(request),
	      effectiveMaxDownloadSize(request.maxDownloadSizeLimit > 0 ? request.maxDownloadSizeLimit
	                                                                : MAXIMUM_IN_MEMORY_DOWNLOAD_SIZE)
	{
	}

	URLRequestMethod method() const override { return request.method(); }
	const std::string &url() const override { return request.url; }
	InternetProtocol protocol() const override { return request.protocol; }
	bool noProxy() const override { return request.noProxy; }
	bool noFollowLocation() const override { return request.noFollowLocation; }
	uint32_t connectTimeoutMs() const override { return request.connectTimeoutMs; }
	uint32_t transferTimeoutMs() const override { return request.transferTimeoutMs; }
	std::string userAgent() const override { return request.userAgent; }
	const std::map<std::string, std::string> &requestHeaders() const override { return request.requestHeaders(); }
	// Points into this object's own request copy. That matters because CURLOPT_POSTFIELDS does not
	// copy the data, which has to stay in place through every retry.
	const char *postFields() const override
	{
		return request.requestBody().empty() ? nullptr : request.requestBody().c_str();
	}
	int64_t maxDownloadSize() const override { return effectiveMaxDownloadSize; }
	URLRequestRetryPolicy retryPolicy() const override { return request.retryPolicy; }
	bool hasWriteMemoryCallback() const override { return true; }
	size_t writeMemoryCallback(const char *data, size_t chunk) override;
	// Starts a new buffer and leaves the old one alone, since the success callback was given a
	// shared pointer to it and may have kept it.
	void resetDownloadedData() override { body = std::make_shared<MemoryStruct>(); }
	bool reportProgress(curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) override;
	URLRequestHandlingBehavior handleRequestDone(CURLcode result) override;
	void requestFailedToFinish(URLRequestFailureType type) override;
	const URLRequestBase &getRequest() const override { return request; }
	virtual URLRequestHandlingBehavior onSuccess(const HTTPResponseDetails &details);

	URLDataRequest request;
	std::shared_ptr<MemoryStruct> body = std::make_shared<MemoryStruct>();
	int64_t effectiveMaxDownloadSize;
};

// libcurl calls this once per header line, with text that is not null-terminated. It must return
// the full length even for lines it ignores, or the transfer is aborted.
size_t headerCallback(char *buffer, size_t size, size_t count, void *userdata)
{
	size_t length = size * count;
	auto *request = static_cast<URLTransferRequest *>(userdata);
	if (!request || !buffer)
		return length;
	std::string line(buffer, length);
	// Splits at the first colon, so a value such as "10:30:00" keeps its own. The status line, for
	// example "HTTP/1.1 200 OK", has no colon and is skipped.
	size_t colon = line.find(':');
	if (colon == std::string::npos)
		return length;
	std::string name = line.substr(0, colon);
	std::string value = line.substr(colon + 1);
	trimWhitespace(name);
	trimWhitespace(value);
	request->headers->setHeader(name, value);
	return length;
}

size_t writeCallback(char *data, size_t size, size_t count, void *userdata)
{
	return static_cast<URLTransferRequest *>(userdata)->writeMemoryCallback(data, size * count);
}

int progressCallback(void *clientp, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
	return static_cast<URLTransferRequest *>(clientp)->progress(dltotal, dlnow, ultotal, ulnow);
}

// Appends a chunk to the body and keeps a zero byte behind it, which body->size does not count.
// Because that byte takes part of the limit, the largest body is one byte less than
// effectiveMaxDownloadSize.
size_t RunningURLDataRequest::writeMemoryCallback(const char *data, size_t chunk)
{
	if (chunk == 0)
		return 0;
	// With a limit of 100, 60 bytes stored and a chunk of 50, capacity is min(100, 111) = 100 and
	// only 39 bytes are written. Returning 39 for 50 makes libcurl stop the transfer.
	size_t capacity = std::min<size_t>(static_cast<size_t>(effectiveMaxDownloadSize), body->size + chunk + 1);
	if (capacity <= body->size)
		return 0;
	// The result goes to a separate pointer first: when realloc fails the old block is still valid
	// and body must go on owning it.
	char *grown = static_cast<char *>(std::realloc(body->memory, capacity));
	if (!grown)
		return 0;
	body->memory = grown;
	size_t bytesToWrite = std::min(chunk, capacity - body->size - 1);
	ASSERT(bytesToWrite == chunk, "Writing partial data - reached max size");
	std::memcpy(body->memory + body->size, data, bytesToWrite);
	body->size += bytesToWrite;
	body->memory[body->size] = 0;
	return bytesToWrite;
}

// libcurl calls this often, so reportProgress is throttled by transfer time while the size check
// runs on every call. A non-zero return aborts the transfer, which handleRequestDone then reports
// as TRANSFER_FAILED.
int URLTransferRequest::progress(curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
	curl_off_t totalUs = 0;
	if (curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &totalUs) != CURLE_OK)
		totalUs = 0;
	bool abort = false;
	// At least three seconds must pass between reports. From 0, a call at 2.9 s reports nothing,
	// one at 3.1 s does, and the next report comes at 6.1 s or later.
	if (totalUs - lastProgressUs >= 3000000)
	{
		lastProgressUs = totalUs;
		abort = reportProgress(dltotal, dlnow, ultotal, ulnow);
	}
	return dlnow > maxDownloadSize() ? 1 : (abort ? 1 : 0);
}

bool RunningURLDataRequest::reportProgress(curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
{
	if (request.progressCallback)
		request.progressCallback(request.url, dltotal, dlnow);
	return false;
}

// Builds the easy handle on the first attempt and returns the same one for later attempts, options
// included. Null means failure, which dispatchStep reports as INITIALIZE_REQUEST_ERROR. The handle
// stores this as callback data, so the request must not move in memory; the lists therefore hold
// it by unique_ptr.
CURL *URLTransferRequest::createCURLHandle()
{
	if (curl)
		return curl;
	curl = curl_easy_init();
	if (!curl)
		return nullptr;
	curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, to_string(method()));
	curl_easy_setopt(curl, CURLOPT_URL, url().c_str());
	curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, socketCallback);
	if (protocol() == IPv4)
	{
		curl_easy_setopt(curl, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
	}
	else if (protocol() == IPv6)
	{
		// An IPv6-only request fails here if libcurl was built without IPv6, instead of going out
		// over another protocol.
		const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
		if (info && !(info->features & CURL_VERSION_IPV6))
		{
			curl_easy_cleanup(curl);
			// Cleared so that the destructor does not free the handle a second time.
			curl = nullptr;
			return nullptr;
		}
		curl_easy_setopt(curl, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V6);
	}
	// Zero leaves the option unset, so libcurl's own default applies; the same holds for the
	// transfer timeout below.
	if (connectTimeoutMs() != 0)
		curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutMs()));
	if (transferTimeoutMs() != 0)
		curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(transferTimeoutMs()));
	if (noProxy())
	{
		// The asterisk matches every host, which turns off proxies for this handle, including
		// those taken from environment variables.
		CURLcode result = curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
		if (result != CURLE_OK)
			vxPostLogToMainThread(LOG_NET, format("cURL: Failed to set CURLOPT_NOPROXY: %d", static_cast<int>(result)));
	}
	curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
	curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 1L);
	for (const auto &[name, value] : requestHeaders())
		headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
	if (headerList)
		curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
	if (const std::string agent = userAgent(); !agent.empty())
		curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str()); // libcurl keeps its own copy
	if ((method() == POST || method() == PATCH) && postFields())
		curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postFields());
	if (hasWriteMemoryCallback())
	{
		curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeCallback);
		curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
	}
	curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, headerCallback);
	curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
	// Limits which schemes the first URL may use; the redirect option further down sets the limit
	// for later hops.
	curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
	if (noFollowLocation())
	{
		curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
	}
	else
	{
		curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
		curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
	}
	// A request that started encrypted stays encrypted: a redirect never downgrades it to plain http.
	const bool secure = url().size() >= 8 && strncasecmp(url().c_str(), "https://", 8) == 0;
	curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
	curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressCallback);
	curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
	// libcurl calls the progress function only when NOPROGRESS is off, and the download limit in
	// progress() depends on those calls.
	curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
	// Lets libcurl refuse a file whose announced size is too large before its body is read;
	// progress() and the write callback cover responses that announce none.
	if (maxDownloadSize() > 0)
		curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxDownloadSize()));
	// Stops libcurl from using signals for timeouts, which must not happen in a process with
	// several threads.
	curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
	// Together with the next option, gives up when the speed stays below 30 bytes per second for
	// 60 seconds. libcurl reports that as CURLE_OPERATION_TIMEDOUT, so it ends up as
	// OPERATION_TIMEOUT.
	curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
	curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 30L);
	// No TLS option: certificate and host verification stay at libcurl's defaults, except for a test's own
	// authority.
	if (const std::string bundle = testAuthority(); !bundle.empty())
		curl_easy_setopt(curl, CURLOPT_CAINFO, bundle.c_str());
	return curl;
}

// CURLE_OK only means that the exchange completed. A 404 or 500 also goes to onSuccess, so the
// callback has to look at the status itself.
URLRequestHandlingBehavior RunningURLDataRequest::handleRequestDone(CURLcode result)
{
	long status = 0;
	if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
		status = 0;
	std::optional<std::string> ip;
	char *primaryIp = nullptr;
	// The string belongs to the easy handle, so it is copied into ip before the handle is reused
	// or freed.
	if (curl_easy_getinfo(curl, CURLINFO_PRIMARY_IP, &primaryIp) == CURLE_OK && primaryIp)
		ip = primaryIp;
	lastResult = result;
	if (result == CURLE_OK)
	{
		CURLHTTPResponseDetails details(result, status, headers, ip);
		return onSuccess(details);
	}
	URLRequestFailureType type = URLRequestFailureType::TRANSFER_FAILED;
	if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_CONNECT || result == CURLE_SSL_CONNECT_ERROR)
		type = URLRequestFailureType::COULDNT_CONNECT;
	else if (result == CURLE_OPERATION_TIMEDOUT)
		type = URLRequestFailureType::OPERATION_TIMEOUT;
	onFailure(type, std::make_shared<CURLHTTPResponseDetails>(result, status, headers, ip));
	return URLRequestHandlingBehavior::done();
}

URLRequestHandlingBehavior RunningURLDataRequest::onSuccess(const HTTPResponseDetails &details)
{
	if (!request.onSuccess)
		return URLRequestHandlingBehavior::done();
	return request.onSuccess(request.url, details, body);
}

void RunningURLDataRequest::requestFailedToFinish(URLRequestFailureType type)
{
	// A failed transfer has response details to pass on and this path has none, so TRANSFER_FAILED
	// is turned away here.
	if (!debugAssert(type != URLRequestFailureType::TRANSFER_FAILED,
	                 "TRANSFER_FAILED should be handled by handleRequestDone"))
		return;
	onFailure(type, nullptr);
}

// Logs first, then calls the request's own callback on the request thread. details is null when
// the request never finished, so a callback must test it before use.
void RunningURLTransferRequestBase::onFailure(URLRequestFailureType type,
                                              const std::shared_ptr<HTTPResponseDetails> &details)
{
	const URLRequestBase &request = getRequest();
	const char *url = request.url.c_str();
	switch (type)
	{
	case URLRequestFailureType::INITIALIZE_REQUEST_ERROR:
		vxPostLogToMainThread(LOG_NET, format("cURL: Failed to initialize request for (%s)", url));
		break;
	case URLRequestFailureType::OPERATION_TIMEOUT:
		vxPostLogToMainThread(LOG_NET, format("cURL: Request timeout for (%s)", url));
		break;
	case URLRequestFailureType::COULDNT_CONNECT:
		vxPostLogToMainThread(LOG_NET, format("cURL: Couldn't connect for (%s)", url));
		break;
	case URLRequestFailureType::TRANSFER_FAILED:
		if (!details)
		{
			vxPostLogToMainThread(
			    LOG_ERROR, format("cURL: Request for (%s) failed - but no transfer failure details provided!", url));
		}
		else
		{
			vxPostLogToMainThread(LOG_NET,
			                      format("cURL: Request for (%s) failed with error %d, and HTTP response code: %ld",
			                             url, static_cast<int>(lastResult), details->httpStatusCode()));
		}
		break;
	case URLRequestFailureType::CANCELLED:
		vxPostLogToMainThread(LOG_NET, format("cURL: Request for (%s) was cancelled", url));
		break;
	case URLRequestFailureType::CANCELLED_BY_SHUTDOWN:
		vxPostLogToMainThread(LOG_NET, format("cURL: Request for (%s) was cancelled by application shutdown", url));
		break;
	}
	if (request.onFailure)
		request.onFailure(request.url, type, details);
}

// State of the request thread alone.
struct ThreadState
{
	CURLM *multi = nullptr;
	std::list<std::unique_ptr<URLTransferRequest>> running;
	std::list<std::pair<std::unique_ptr<URLTransferRequest>, SteadyClock::time_point>> retrying;
	// The count from the latest curl_multi_perform. It can reach zero while finished requests are
	// still in running, because their results are read afterwards.
	int stillRunning = 0;
};

// Due retries go back to the pending queue; answers the milliseconds until the next one is due.
int32_t retryStep(ThreadState &state)
{
	int64_t smallest = INT32_MAX;
	auto now = SteadyClock::now();
	for (auto it = state.retrying.begin(); it != state.retrying.end();)
	{
		if (it->first->isCancelled())
		{
			it = state.retrying.erase(it);
			continue;
		}
		if (it->second < now)
		{
			pendingQueue.push_back(std::move(it->first));
			it = state.retrying.erase(it);
			continue;
		}
		int64_t remaining = std::chrono::duration_cast<std::chrono::milliseconds>(it->second - now).count();
		smallest = std::min(smallest, std::min<int64_t>(remaining, INT32_MAX));
		++it;
	}
	return static_cast<int32_t>(smallest);
}

// Empties pendingQueue completely, which urlRequestData relies on when it posts the semaphore only
// for the first entry. requestMutex must be held. Each request either enters running or is told
// why it failed.
void dispatchStep(ThreadState &state, bool shutdown)
{
	while (!pendingQueue.empty())
	{
		std::unique_ptr<URLTransferRequest> request = std::move(pendingQueue.front());
		pendingQueue.pop_front();
		if (shutdown && !request->waitOnShutdown())
		{
			request->requestFailedToFinish(URLRequestFailureType::CANCELLED_BY_SHUTDOWN);
			continue;
		}
		CURL *handle = request->createCURLHandle();
		if (!handle)
		{
			request->requestFailedToFinish(URLRequestFailureType::INITIALIZE_REQUEST_ERROR);
			continue;
		}
		// Adding a handle sends nothing yet; the transfer starts with the next curl_multi_perform.
		CURLMcode added = curl_multi_add_handle(state.multi, handle);
		if (added != CURLM_OK)
		{
			vxPostLogToMainThread(LOG_ERROR, format("curl_multi_add_handle failed: %d", static_cast<int>(added)));
			request->requestFailedToFinish(URLRequestFailureType::INITIALIZE_REQUEST_ERROR);
			continue;
		}
		state.running.push_back(std::move(request));
	}
}

void cancelScan(ThreadState &state)
{
	for (auto it = state.running.begin(); it != state.running.end();)
	{
		if ((*it)->isCancelled())
		{
			// The handle leaves the multi handle before erase destroys the request, whose
			// destructor frees it.
			curl_multi_remove_handle(state.multi, (*it)->curl);
			(*it)->requestFailedToFinish(URLRequestFailureType::CANCELLED);
			it = state.running.erase(it);
			continue;
		}
		++it;
	}
}

// Takes ownership and discards the data of the finished attempt, so that the next body does not
// get appended to it. retryCount also grows for retries asked for by a callback.
void scheduleRetry(ThreadState &state, std::unique_ptr<URLTransferRequest> request, int64_t delayMs)
{
	request->resetDownloadedData();
	++request->retryCount;
	state.retrying.emplace_back(std::move(request), SteadyClock::now() + std::chrono::milliseconds(delayMs));
}

// Chooses between the automatic retry policy and the request's own handler. The policy covers
// completed exchanges with a listed HTTP status; a transfer error goes straight to the handler.
// During shutdown neither path schedules a retry.
void finishTransfer(ThreadState &state, std::unique_ptr<URLTransferRequest> request, CURLcode result, bool shutdown)
{
	const URLRequestRetryPolicy policy = request->retryPolicy();
	if (!shutdown && policy.maxRetries > 0 && result == CURLE_OK)
	{
		long status = 0;
		if (curl_easy_getinfo(request->curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
			status = 0;
		// With maxRetries at 3, retries start at counts 0, 1 and 2, giving four attempts in all.
		// After the last one the response goes to handleRequestDone like any other.
		if (policy.retryOnHTTPStatusCodes.count(status) && request->retryCount < policy.maxRetries)
		{
			curl_off_t retryAfter = 0;
			if (curl_easy_getinfo(request->curl, CURLINFO_RETRY_AFTER, &retryAfter) != CURLE_OK)
				retryAfter = 0;
			// Bounds the server's wish to between zero and one hour, in seconds, before it is
			// turned into milliseconds.
			retryAfter = std::clamp<curl_off_t>(retryAfter, 0, 3600);
			int64_t step = static_cast<int64_t>(request->retryCount + 1) * policy.backoffStepMs;
			// The longer of the server's delay and the linear backoff wins, capped by maxDelayMs.
			// For a first retry with Retry-After 2 and a step of 500 that is max(2000, 500) = 2000
			// ms; without the header the third retry waits 1500 ms.
			int64_t delay = std::min(std::max<int64_t>(retryAfter * 1000, step), policy.maxDelayMs);
			scheduleRetry(state, std::move(request), delay);
			return;
		}
	}
	URLRequestHandlingBehavior behaviour = request->handleRequestDone(result);
	if (behaviour.action == URLRequestHandlingBehavior::Retry && !shutdown)
		scheduleRetry(state, std::move(request), behaviour.retryAfterMs);
}

// Moves all transfers forward, waits for activity, then hands out finished ones. Call it without
// requestMutex: it can block, and it runs user callbacks.
void performStep(ThreadState &state, bool shutdown)
{
	CURLMcode code = curl_multi_perform(state.multi, &state.stillRunning);
	// Waits at most one second, so the loop soon returns to look for new requests, cancellations
	// and a stop, none of which interrupt this wait.
	if (code == CURLM_OK)
		code = curl_multi_wait(state.multi, nullptr, 0, 1000, nullptr);
	if (code != CURLM_OK)
	{
		fprintf(stderr, "curl_multi failed, code %d.\n", static_cast<int>(code));
		return;
	}
	int queued = 0;
	while (CURLMsg *message = curl_multi_info_read(state.multi, &queued))
	{
		if (message->msg != CURLMSG_DONE)
			continue;
		// Both values are copied out first, because the message is no longer valid once its handle
		// has been removed from the multi handle.
		CURL *handle = message->easy_handle;
		CURLcode result = message->data.result;
		curl_multi_remove_handle(state.multi, handle);
		auto it = std::find_if(state.running.begin(), state.running.end(),
		                       [handle](const auto &request) { return request->curl == handle; });
		if (it == state.running.end())
		{
			vxPostLogToMainThread(LOG_ERROR, "Failed to find request in running transfers list");
			curl_easy_cleanup(handle);
			continue;
		}
		std::unique_ptr<URLTransferRequest> request = std::move(*it);
		// The request has left the list before its callbacks run, and finishTransfer destroys it
		// unless it schedules a retry.
		state.running.erase(it);
		finishTransfer(state, std::move(request), result, shutdown);
	}
}

// Entered with requestMutex held and releases it. GETs are dropped, other requests get a limited
// time to finish, and whatever remains is reported as CANCELLED_BY_SHUTDOWN.
void shutdownThread(ThreadState &state)
{
	// Retries already due move to pendingQueue, so a due POST still gets its attempt; those not
	// yet due are failed at the end.
	retryStep(state);
	dispatchStep(state, true);
	vxUnlockMutex(requestMutex);
	for (auto it = state.running.begin(); it != state.running.end();)
	{
		if (!(*it)->waitOnShutdown())
		{
			curl_multi_remove_handle(state.multi, (*it)->curl);
			(*it)->requestFailedToFinish(URLRequestFailureType::CANCELLED_BY_SHUTDOWN);
			it = state.running.erase(it);
			continue;
		}
		++it;
	}
	auto started = SteadyClock::now();
	while (!state.running.empty())
	{
		if (SteadyClock::now() - started >= std::chrono::seconds(16))
		{
			fprintf(stdout, "Failed to finish all \"waitOnShutdown\" transfers before timeout: %d\n", 15);
			break;
		}
		performStep(state, true);
	}
	for (auto &request : state.running)
	{
		curl_multi_remove_handle(state.multi, request->curl);
		request->requestFailedToFinish(URLRequestFailureType::CANCELLED_BY_SHUTDOWN);
	}
	// Destroys the requests, and with them their easy handles, before the multi handle goes away.
	state.running.clear();
	curl_multi_cleanup(state.multi);
	state.multi = nullptr;
	for (auto &entry : state.retrying)
		entry.first->requestFailedToFinish(URLRequestFailureType::CANCELLED_BY_SHUTDOWN);
	state.retrying.clear();
}

// Holds requestMutex at the top of every pass and gives it up only to transfer or sleep, so
// stopRequested is always read under the lock. The loop also ends with the lock held, as
// shutdownThread expects.
int urlRequestThreadFunc(void *)
{
	ThreadState state;
	state.multi = curl_multi_init();
	vxLockMutex(requestMutex);
	while (!stopRequested)
	{
		int32_t nextRetryMs = retryStep(state);
		// Running transfers keep the thread awake even when libcurl last reported none: after a failed perform
		// step their results were never read, and waiting on the semaphore would strand them.
		if (!pendingQueue.empty() || state.stillRunning > 0 || !state.running.empty())
		{
			// Dispatching comes before the cancel scan, so a request cancelled while still queued
			// is taken out again before any of it is sent, and reports CANCELLED in the usual way.
			dispatchStep(state, false);
			cancelScan(state);
			vxUnlockMutex(requestMutex);
			performStep(state, false);
			vxLockMutex(requestMutex);
		}
		else
		{
			vxUnlockMutex(requestMutex);
			// Without retries the wait has no end and only a post finishes it; otherwise it lasts
			// until the earliest retry is due.
			vxWaitSemaphoreTimeout(wakeSemaphore, state.retrying.empty() ? -1 : nextRetryMs);
			vxLockMutex(requestMutex);
		}
	}
	shutdownThread(state);
	return 0;
}

// libcurl set-up (TLS backend choice, global init, thread-safety check).
std::vector<std::pair<std::string, int>> listAvailableSSLBackends()
{
	std::vector<std::pair<std::string, int>> backends;
	const curl_ssl_backend **list = nullptr;
	// The id -1 names no backend, so nothing gets selected. The call is made for its list, which
	// ends with a null pointer, and UNKNOWN_BACKEND is the expected answer.
	if (curl_global_sslset(static_cast<curl_sslbackend>(-1), nullptr, &list) == CURLSSLSET_UNKNOWN_BACKEND && list)
	{
		for (size_t i = 0; list[i]; ++i)
			backends.emplace_back(list[i]->name ? list[i]->name : "", static_cast<int>(list[i]->id));
	}
	return backends;
}

// Has to run before curl_global_init, as libcurl fixes its TLS backend there. Prefers Schannel and
// otherwise takes the first backend left after the two listed ids are removed.
void urlSelectSSLBackend()
{
	auto backends = listAvailableSSLBackends();
	if (backends.empty())
		return;
	const int unsafeIds[] = {CURLSSLBACKEND_OPENSSL, CURLSSLBACKEND_GNUTLS};
	backends.erase(std::remove_if(backends.begin(), backends.end(),
	                              [&](const auto &backend) {
		                              return std::find(std::begin(unsafeIds), std::end(unsafeIds), backend.second) !=
		                                     std::end(unsafeIds);
	                              }),
	               backends.end());
	if (backends.empty())
	{
		debug(LOG_INFO, "cURL has no available thread-safe SSL backends to configure");
		for (int id : unsafeIds)
			debug(LOG_INFO, "(Ignored backend: %d (build did not permit thread-safe configuration)", id);
		return;
	}
	auto chosen = std::find_if(backends.begin(), backends.end(),
	                           [](const auto &backend) { return backend.second == CURLSSLBACKEND_SCHANNEL; });
	if (chosen == backends.end())
		chosen = backends.begin();
	// Id 0 is CURLSSLBACKEND_NONE, which leaves nothing to select.
	if (chosen->second == 0)
		return;
	CURLsslset result = curl_global_sslset(static_cast<curl_sslbackend>(chosen->second), nullptr, nullptr);
	if (result == CURLSSLSET_OK)
		debug(LOG_VX, "cURL: selected SSL backend: %d", chosen->second);
	else
		debug(LOG_VX, "cURL: failed to select SSL backend (%d) with error: %d", chosen->second,
		      static_cast<int>(result));
}

// The callers pass only digits, so what can throw is a number too large for unsigned long. It then
// counts as version 0, which the version checks answer with false.
unsigned long toNumber(const std::string &text)
{
	try
	{
		return std::stoul(text);
	}
	catch (const std::exception &e)
	{
		debug(LOG_WARNING, "Failed to convert string to unsigned long because of error: %s", e.what());
		return 0;
	}
}
} // namespace

// Judges by the version string: GnuTLS needs 2.11 and OpenSSL 1.1, so "OpenSSL/1.0.2k" gives false
// and "OpenSSL/1.1.1" true. A null string or an unrecognised library gives true.
bool curlSSLVersionIsThreadSafe(const char *sslVersion)
{
	if (!sslVersion)
		return true;
	std::string version(sslVersion);
	std::smatch cm;
	if (std::regex_match(version, cm, std::regex(R"(^GnuTLS\/([\d]+)\.([\d]+)\.([\d]+).*)")))
	{
		unsigned long major = toNumber(cm[1].str());
		unsigned long minor = toNumber(cm[2].str());
		return major > 2 || (major == 2 && minor >= 11);
	}
	if (std::regex_match(version, cm, std::regex(R"(^(OpenSSL|libressl|BoringSSL)\/([\d]+)\.([\d]+)\.([\d]+).*)")))
	{
		// The whole match plus four groups: the library name and three version numbers.
		ASSERT(cm.size() == 5, "Unexpected # of match results: %zu", cm.size());
		if (cm[1].str() == "OpenSSL")
		{
			unsigned long major = toNumber(cm[2].str());
			unsigned long minor = toNumber(cm[3].str());
			return major >= 2 || (major == 1 && minor >= 1);
		}
		return true;
	}
	return true;
}

bool verify_curl_ssl_thread_safe_setup()
{
	const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
	return curlSSLVersionIsThreadSafe(info ? info->ssl_version : nullptr);
}

// Call this before any request is submitted. A second call while the thread exists clears
// stopRequested and starts no other thread. Problems with libcurl are logged but do not prevent
// the thread from starting.
void urlRequestInit()
{
	urlSelectSSLBackend();
	CURLcode initResult = curl_global_init(CURL_GLOBAL_ALL);
	if (initResult != CURLE_OK)
		debug(LOG_ERROR, "curl_global_init failed: %d", static_cast<int>(initResult));
	if (!verify_curl_ssl_thread_safe_setup())
		debug(LOG_ERROR, "curl initialized, but ssl backend could not be configured to be thread-safe");

	// On the first call there is no mutex yet and also no thread to compete with, so the flag is
	// then set without a lock.
	if (requestMutex)
		vxLockMutex(requestMutex);
	stopRequested = false;
	if (requestMutex)
		vxUnlockMutex(requestMutex);
	if (requestThread)
		return;
	// The mutex and semaphore must exist before the thread starts, since its function uses them at
	// once.
	requestMutex = vxCreateMutex();
	wakeSemaphore = vxCreateSemaphore(0);
	requestThread = vxCreateThread(urlRequestThreadFunc, nullptr, nullptr);
	vxStartThread(requestThread);
}

// Returns at once with a handle for cancelling, or null when the request is refused; the outcome
// arrives later through the callbacks on the request thread.
std::shared_ptr<AsyncRequest> urlRequestData(const URLDataRequest &request)
{
	ASSERT_OR_RETURN(nullptr, !request.url.empty(), "A valid request must specify a URL");
	if (request.maxDownloadSizeLimit > MAXIMUM_IN_MEMORY_DOWNLOAD_SIZE)
	{
		debug(LOG_ERROR, "Requested maxDownloadSizeLimit exceeds maximum in-memory download size limit %zu",
		      static_cast<size_t>(MAXIMUM_IN_MEMORY_DOWNLOAD_SIZE));
		ASSERT(request.maxDownloadSizeLimit <= (curl_off_t)MAXIMUM_IN_MEMORY_DOWNLOAD_SIZE,
		       "Requested maxDownloadSizeLimit exceeds maximum in-memory download size limit");
		return nullptr;
	}
	ASSERT_OR_RETURN(nullptr, requestMutex != nullptr, "urlRequestInit has not run");
	auto handle = std::make_shared<AsyncRequestImpl>();
	auto running = std::make_unique<RunningURLDataRequest>(request, handle);
	vxLockMutex(requestMutex);
	bool wasEmpty = pendingQueue.empty();
	pendingQueue.push_back(std::move(running));
	vxUnlockMutex(requestMutex);
	// One post is enough for a queue that was empty: the thread takes every entry in one pass and
	// does not sleep while any are left.
	if (wasEmpty)
		vxPostSemaphore(wakeSemaphore);
	return handle;
}

// Only sets the flag; the request thread acts on it in a later pass, so callbacks may still run
// after this returns. A null or foreign handle is ignored.
void urlRequestCancel(const std::shared_ptr<AsyncRequest> &request)
{
	auto impl = std::dynamic_pointer_cast<AsyncRequestImpl>(request);
	if (!impl || !requestMutex)
		return;
	vxLockMutex(requestMutex);
	impl->cancelled = true;
	vxUnlockMutex(requestMutex);
}

void stopUrlRequestThread()
{
	if (requestThread)
	{
		vxLockMutex(requestMutex);
		stopRequested = true;
		vxUnlockMutex(requestMutex);
		// The thread may be asleep with no time limit, and this post makes it see stopRequested.
		vxPostSemaphore(wakeSemaphore);
		// Blocks until shutdownThread is done. The mutex and semaphore can be destroyed only after
		// that, because the thread uses them up to then.
		vxJoinThread(requestThread);
		vxDestroyMutex(requestMutex);
		vxDestroySemaphore(wakeSemaphore);
		// Resetting the pointers lets urlRequestInit start again later, and makes urlRequestData
		// and urlRequestCancel refuse work in the meantime.
		requestThread = nullptr;
		requestMutex = nullptr;
		wakeSemaphore = nullptr;
	}
	curl_global_cleanup();
}

void urlRequestOutputDebugInfo()
{
	const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
	debug(LOG_VX, "cURL: %s", curl_version());
	if (!info)
		return;
	debug(LOG_VX, "- SSL: %s", info->ssl_version ? info->ssl_version : "");
	if (info->features & CURL_VERSION_MULTI_SSL)
	{
		std::string names;
		for (const auto &backend : listAvailableSSLBackends())
			names += (names.empty() ? "" : ",") + backend.first;
		debug(LOG_VX, "- Available SSL backends: %s", names.c_str());
	}
	debug(LOG_VX, "- AsynchDNS: %d", (info->features & CURL_VERSION_ASYNCHDNS) ? 1 : 0);
	if (info->ares)
		debug(LOG_VX, "- ares: %s", info->ares);
	if (info->libidn)
		debug(LOG_VX, "- libidn: %s", info->libidn);
}

// Applies to easy handles created after this call. A request that already has its handle keeps its
// settings, even when it is retried.
void urlRequestTrustTestAuthority(const std::string &caFile)
{
	const std::lock_guard<std::mutex> lock(testAuthorityMutex);
	testAuthorityFile() = caFile;
}
