/*
 * Obtains a signed JSON document, from the cache if that copy verifies and has not expired,
 * otherwise from a list of URLs tried one after another. initProcessData builds a FetchState and
 * hands it to fetchLatestData, which requests the first URL; handleDownload and handleFailure pass
 * the shortened list back until a document is handed over or the list is empty. Cached documents
 * are processed inside the call of initProcessData, downloaded ones in the request's callback. The
 * cache holds the reply body as received, so it goes through the same signature check when read
 * back.
 */
#include "lib/online/updatefetch.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/signedjson.h"
#include "lib/framework/version.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/vxthreads.h"

#include <date/date.h>
#include <physfs.h>

#include <sstream>
#include <stdexcept>

namespace
{
constexpr uint64_t kMaxCacheInfoBytes = 64 * 1024;

// Everything one update check still needs, copied from request to request. The paths are bare
// pointers, so the path strings must outlive the whole chain of requests.
struct FetchState
{
	std::vector<std::string> urls;
	ProcessDataFunc processDataFunc;
	CachePaths paths;
	std::function<void()> onDone;
	std::string publicKey;
};

// A maxSize of 0 or less means no limit. A negative length, which PhysicsFS uses for an unknown
// size, is refused like the other bad sizes. The stream is destroyed before each throw that
// follows a successful open.
std::string readWholeFile(const char *path, int64_t maxSize, bool requireContent)
{
	PHYSFS_Io *file = vxOpenReadStream(path);
	if (!file)
		throw std::runtime_error("Failed opening file");
	PHYSFS_sint64 length = file->length(file);
	if ((requireContent && length < 1) || length < 0 || (maxSize > 0 && length > maxSize))
	{
		file->destroy(file);
		throw std::runtime_error("Invalid filesize");
	}
	std::string data(static_cast<size_t>(length), '\0');
	const int64_t read = vxReadStream(file, data.data(), static_cast<uint64_t>(length));
	file->destroy(file);
	if (read != length)
		throw std::runtime_error("Read failed");
	return data;
}

// The cache info file names the version that wrote the cache; another version's cache is not used.
bool cacheInfoIsUsable(const char *cacheInfoFilePath)
{
	if (!cacheInfoFilePath)
		return true;
	// A missing info file is a quiet no, while an unreadable or malformed one throws;
	// initProcessData logs that and downloads.
	if (!PHYSFS_exists(cacheInfoFilePath))
		return false;
	// It names a version, nothing more: a larger file is refused (and logged with its name) unread, and kept.
	std::vector<char> bytes;
	if (vxReadWholeFile(cacheInfoFilePath, bytes, kMaxCacheInfoBytes) != VxFileRead::Read || bytes.empty())
		throw std::runtime_error(std::string("Could not read ") + cacheInfoFilePath);
	const std::string text(bytes.begin(), bytes.end());
	nlohmann::json info = nlohmann::json::parse(text);
	if (info.is_null())
		throw std::runtime_error("JSON document is null");
	if (!info.is_object())
		throw std::runtime_error("JSON document is not an object");
	// An absent key makes at() throw, while a value that is no string or names another version
	// just gives false.
	const nlohmann::json &version = info.at("vx_version");
	return version.is_string() && version.get<std::string>() == getReleaseIdentifier();
}

bool writeFile(const char *path, const std::string &data)
{
	PHYSFS_File *file = PHYSFS_openWrite(path);
	if (!file)
		return true; // skipped silently
	PHYSFS_sint64 written = PHYSFS_writeBytes(file, data.data(), data.size());
	PHYSFS_close(file);
	// A short write and the -1 of a failed one both differ from the size, so either is reported.
	return written == static_cast<PHYSFS_sint64>(data.size());
}

void writeCache(const CachePaths &paths, const MemoryStruct &body)
{
	if (paths.cacheFilePath && !writeFile(paths.cacheFilePath, std::string(body.memory, body.size)))
		vxPostLogToMainThread(LOG_ERROR, std::string("Failed to write cache file: ") + paths.cacheFilePath);
	if (paths.cacheInfoFilePath)
	{
		nlohmann::json info = {{"vx_version", getReleaseIdentifier()}};
		// The replace handler substitutes invalid UTF-8 instead of throwing, so odd bytes in the
		// version text do not abort the write.
		if (!writeFile(paths.cacheInfoFilePath, info.dump(2, ' ', true, nlohmann::json::error_handler_t::replace)))
			vxPostLogToMainThread(LOG_ERROR,
			                      std::string("Failed to write cache info file: ") + paths.cacheInfoFilePath);
	}
}

bool cacheFolderExists()
{
	PHYSFS_Stat stat;
	return PHYSFS_stat("cache", &stat) != 0 && stat.filetype == PHYSFS_FILETYPE_DIRECTORY;
}

void fetchLatestData(FetchState state);

// The list in rest holds the URLs still untried, so an empty one means this reply came from the
// last URL. Each early return passes rest on; with an empty list fetchLatestData then logs the
// failure and runs onDone.
URLRequestHandlingBehavior handleDownload(FetchState rest, const std::string &url, const HTTPResponseDetails &details,
                                          const std::shared_ptr<MemoryStruct> &data)
{
	if (details.httpStatusCode() != 200)
	{
		vxPostLogToMainThread(LOG_WARNING,
		                      "Update check returned HTTP status code: " + std::to_string(details.httpStatusCode()));
		fetchLatestData(std::move(rest));
		return URLRequestHandlingBehavior::done();
	}
	std::string text;
	bool signatureValid = false;
	try
	{
		// A throw moves on to the next URL at once. A false result does not: it is kept in the
		// flag, and the text is still parsed and judged below.
		signatureValid = EmbeddedJSONSignature::verifySignedJson(data->memory, data->size, rest.publicKey, text);
	}
	catch (const std::exception &e)
	{
		vxPostLogToMainThread(LOG_INFO, std::string("Failed to verify signature: ") + e.what() + "; " + url);
		fetchLatestData(std::move(rest));
		return URLRequestHandlingBehavior::done();
	}
	nlohmann::json document;
	try
	{
		parseJSONObject(document, text);
	}
	catch (const std::exception &e)
	{
		vxPostLogToMainThread(LOG_INFO, std::string("Failed to parse JSON: ") + e.what() + "; " + url);
		fetchLatestData(std::move(rest));
		return URLRequestHandlingBehavior::done();
	}
	const bool notExpired = isValidExpiry(document);
	// With URLs A and B, an expired reply from A leads to B. The reply from B is handed over
	// whatever its signature and expiry, so processDataFunc must go by the two flags it receives.
	if ((signatureValid && notExpired) || rest.urls.empty())
	{
		if (rest.processDataFunc)
		{
			int result = rest.processDataFunc(document, signatureValid, notExpired);
			if (rest.onDone)
				rest.onDone();
			// Expiry is tested again because time passed during processing. onDone has already
			// run, so it cannot count on the cache being written. A result of 0 only prevents
			// caching; the remaining URLs are not tried.
			if (result != 0 && signatureValid && isValidExpiry(document) && cacheFolderExists())
				writeCache(rest.paths, *data);
		}
		else
		{
			vxPostLogToMainThread(LOG_ERROR, "Missing processDataFunc");
			if (rest.onDone)
				rest.onDone();
		}
		return URLRequestHandlingBehavior::done();
	}
	fetchLatestData(std::move(rest));
	return URLRequestHandlingBehavior::done();
}

void handleFailure(FetchState rest, URLRequestFailureType type, const std::shared_ptr<HTTPResponseDetails> &details)
{
	switch (type)
	{
	case URLRequestFailureType::INITIALIZE_REQUEST_ERROR:
	case URLRequestFailureType::OPERATION_TIMEOUT:
	case URLRequestFailureType::COULDNT_CONNECT:
		vxPostLogToMainThread(LOG_WARNING, std::string("Request failed for update check: ") + to_string(type));
		break;
	case URLRequestFailureType::TRANSFER_FAILED:
		if (details)
			vxPostLogToMainThread(LOG_WARNING,
			                      "Update check request failed with error \"" + details->errorDescription() +
			                          "\", and HTTP response code: " + std::to_string(details->httpStatusCode()));
		else
			vxPostLogToMainThread(LOG_WARNING,
			                      "Update check request failed - but no transfer failure details provided!");
		break;
	// Cancelling stops the whole check: neither a request for the remaining URLs nor onDone
	// follows.
	case URLRequestFailureType::CANCELLED:
		vxPostLogToMainThread(LOG_INFO, "Update check was cancelled");
		return;
	case URLRequestFailureType::CANCELLED_BY_SHUTDOWN:
		vxPostLogToMainThread(LOG_WARNING, "Update check was cancelled by application shutdown");
		return;
	default:
		return;
	}
	fetchLatestData(std::move(rest));
}

void fetchLatestData(FetchState state)
{
	if (state.urls.empty())
	{
		vxPostLogToMainThread(LOG_WARNING, "No more URLs to fetch - failed update check");
		if (state.onDone)
			state.onDone();
		return;
	}
	// The handlers get a copy without the front URL. With A, B and C, the request for A carries B
	// and C, and the one for C an empty list, so the chain comes to an end.
	FetchState rest = state;
	rest.urls.erase(rest.urls.begin());
	URLDataRequest request;
	request.url = state.urls.front();
	request.maxDownloadSizeLimit = kUpdateDocumentSizeLimit;
	request.onSuccess =
	    [rest](const std::string &url, const HTTPResponseDetails &details, const std::shared_ptr<MemoryStruct> &data)
	{ return handleDownload(rest, url, details, data); };
	request.onFailure =
	    [rest](const std::string &, URLRequestFailureType type, const std::shared_ptr<HTTPResponseDetails> &details)
	{ handleFailure(rest, type, details); };
	// Handlers run on the request thread, so the next request is started from the main thread
	// instead. The lambda holds its own copy of the request, since the local one may be gone by
	// then.
	vxPostToMainThread(new VX_MAINTHREADEXECFUNC([request]() { urlRequestData(request); }));
}
} // namespace

const std::string &updateDocumentPublicKey()
{
	static const std::string key = VX_UPDATE_PUBLIC_KEY;
	return key;
}

// Parse errors of every kind leave as std::runtime_error. The output is assigned before the two
// checks at the end, so after a throw it may hold a value that is not an object.
void parseJSONObject(nlohmann::json &output, const std::string &text)
{
	try
	{
		output = nlohmann::json::parse(text);
	}
	catch (const std::exception &e)
	{
		throw std::runtime_error(std::string("JSON document parsing failed: ") + e.what());
	}
	catch (...)
	{
		throw std::runtime_error("Unexpected exception parsing JSON");
	}
	if (output.is_null())
		throw std::runtime_error("JSON document is null");
	if (!output.is_object())
		throw std::runtime_error("JSON document is not an object");
}

namespace
{
// The number of `count` digits at `at`, or -1 when they are not all digits.
int digitsAt(const std::string &text, size_t at, size_t count)
{
	// Text that ends early gives -1 too, so callers can ask for fixed positions without measuring
	// the text first.
	if (at + count > text.size())
		return -1;
	int value = 0;
	for (size_t i = at; i < at + count; ++i)
	{
		if (text[i] < '0' || text[i] > '9')
			return -1;
		// The digits "2031" build up as 2, 20, 203, 2031.
		value = value * 10 + (text[i] - '0');
	}
	return value;
}

// Whether the text is "YYYY-MM-DDTHH:MM:SS" then "Z" or "+HH:MM" / "-HH:MM", with every field in its range: the
// date library is handed nothing else (it read a broken offset as the most negative number of minutes, and negated
// it).
bool isTimeStringInForm(const std::string &text)
{
	const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
	const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
	// The order matters: second is the last field, so once it is known to be non-negative the text
	// has at least 19 characters, and the indexes 4 to 16 that follow are valid. The -1 of an
	// unreadable field fails the lower bounds.
	if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
	    second < 0 || second > 59 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
	    text[16] != ':')
		return false;
	// The ranges above still admit days such as 30 February; ok() rejects them by the calendar,
	// leap years included.
	const date::year_month_day ymd{date::year(year), date::month(unsigned(month)), date::day(unsigned(day))};
	if (!ymd.ok())
		return false;
	// Position 19 follows the seconds. The "Z" form is thus exactly 20 characters long and the
	// offset form exactly 25; testing the length first keeps the indexing in range.
	const size_t at = 19;
	if (at + 1 == text.size() && text[at] == 'Z')
		return true;
	if (at + 6 != text.size() || (text[at] != '+' && text[at] != '-') || text[at + 3] != ':')
		return false;
	const int offsetHours = digitsAt(text, at + 1, 2), offsetMinutes = digitsAt(text, at + 4, 2);
	return offsetHours >= 0 && offsetHours <= 23 && offsetMinutes >= 0 && offsetMinutes <= 59;
}
} // namespace

std::chrono::system_clock::time_point parseTimeString(const std::string &text)
{
	// Only the two forms, every field in range: the parser would otherwise read words such as "nan" as numbers, and
	// a broken offset as one it cannot negate.
	if (!isTimeStringInForm(text))
		throw std::runtime_error("Failed to parse time string");
	date::sys_seconds time;
	std::istringstream in(text);
	in >> date::parse("%FT%TZ", time);
	if (in.fail())
	{
		// The failed first attempt leaves the stream in an error state, which str() alone does not
		// reset. The second format applies the offset: 02:00:00+02:00 becomes 00:00:00 UTC.
		in.clear();
		in.str(text);
		in >> date::parse("%FT%T%Ez", time);
		if (in.fail())
			throw std::runtime_error("Failed to parse time string");
	}
	// The clock counts finer than seconds: a date centuries away would overflow it.
	constexpr auto limit = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::duration::max());
	// With a 64-bit nanosecond clock the limit is 9223372036 seconds, in the year 2262, so a date
	// in 2300 throws here rather than overflowing in the cast below.
	if (time.time_since_epoch() >= limit || time.time_since_epoch() <= -limit)
		throw std::runtime_error("Failed to parse time string");
	return std::chrono::time_point_cast<std::chrono::system_clock::duration>(time);
}

// Missing, non-string and unparsable dates all give false, so a document without a readable expiry
// date is never taken as current. A time equal to now still passes.
bool isValidExpiry(const nlohmann::json &document)
{
	if (!document.is_object())
	{
		vxPostLogToMainThread(LOG_WARNING, "Update data is not an object");
		return false;
	}
	auto validThru = document.find("validThru");
	if (validThru == document.end() || !validThru->is_string())
		return false;
	try
	{
		return parseTimeString(validThru->get<std::string>()) >= std::chrono::system_clock::now();
	}
	catch (const std::exception &)
	{
		return false;
	}
}

void initProcessData(const std::vector<std::string> &urls, ProcessDataFunc processDataFunc, CachePaths paths,
                     std::function<void()> onDone, const std::string &publicKey)
{
	// An empty key is replaced by the built-in one here, so the cached copy and the downloads are
	// checked with the same key.
	FetchState state{urls, std::move(processDataFunc), paths, std::move(onDone),
	                 publicKey.empty() ? updateDocumentPublicKey() : publicKey};
	if (paths.cacheFilePath && PHYSFS_exists(paths.cacheFilePath))
	{
		bool usable = false;
		try
		{
			usable = cacheInfoIsUsable(paths.cacheInfoFilePath);
		}
		catch (const std::exception &e)
		{
			vxPostLogToMainThread(LOG_VX, std::string("Cache info file: ") + e.what());
		}
		if (usable)
		{
			// Each throw in this block is a way out to the download: the catch logs the reason,
			// and control reaches fetchLatestData at the end.
			try
			{
				const std::string bytes = readWholeFile(paths.cacheFilePath, kUpdateDocumentSizeLimit, false);
				std::string text;
				if (!EmbeddedJSONSignature::verifySignedJson(bytes.c_str(), bytes.size(), state.publicKey, text))
					throw std::runtime_error("Invalid file");
				nlohmann::json document;
				parseJSONObject(document, text);
				if (!isValidExpiry(document))
					throw std::runtime_error("Outdated");
				if (!state.processDataFunc)
					throw std::runtime_error("Missing processDataFunc");
				// A result of 0 rejects the cached document and leads to a download, so
				// processDataFunc may be called again within one check.
				if (state.processDataFunc(document, true, true) != 0)
				{
					if (state.onDone)
						state.onDone();
					return;
				}
				throw std::runtime_error("Invalid JSON");
			}
			catch (const std::exception &e)
			{
				vxPostLogToMainThread(LOG_VX, std::string("Cached updates file: ") + e.what());
			}
		}
	}
	fetchLatestData(std::move(state));
}
