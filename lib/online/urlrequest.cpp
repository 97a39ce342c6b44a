// The request description types, link opening and URL encoding.
#include "lib/online/urlrequest.h"

#include "lib/framework/debug.h"
#include "lib/framework/platformglue.h"
#include "lib/sdl/vxwindow.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

const char *to_string(URLRequestMethod method)
{
	switch (method)
	{
	case GET:
		return "GET";
	case POST:
		return "POST";
	case PATCH:
		return "PATCH";
	case DELETE:
		return "DELETE";
	}
	return nullptr;
}

const char *to_string(InternetProtocol protocol)
{
	switch (protocol)
	{
	case IP_ANY:
		return "IP_ANY";
	case IPv4:
		return "IPv4";
	case IPv6:
		return "IPv6";
	}
	return "";
}

// Callers append the result to a std::string, which is undefined for null, so a new enumerator
// needs its case here.
const char *to_string(URLRequestFailureType type)
{
	switch (type)
	{
	case URLRequestFailureType::INITIALIZE_REQUEST_ERROR:
		return "INITIALIZE_REQUEST_ERROR";
	case URLRequestFailureType::OPERATION_TIMEOUT:
		return "OPERATION_TIMEOUT";
	case URLRequestFailureType::COULDNT_CONNECT:
		return "COULDNT_CONNECT";
	case URLRequestFailureType::TRANSFER_FAILED:
		return "TRANSFER_FAILED";
	case URLRequestFailureType::CANCELLED:
		return "CANCELLED";
	case URLRequestFailureType::CANCELLED_BY_SHUTDOWN:
		return "CANCELLED_BY_SHUTDOWN";
	}
	return nullptr;
}

// One allocated byte lets an empty body end in the promised zero. If malloc fails, memory is null
// with size 0. The destructor calls free, so a buffer that replaces this one must come from the
// malloc family.
MemoryStruct::MemoryStruct() : memory(static_cast<char *>(std::malloc(1)))
{
	if (memory)
		memory[0] = 0;
}

MemoryStruct::~MemoryStruct()
{
	std::free(memory);
}

namespace
{
std::string lowerCased(const std::string &text)
{
	std::string lower(text);
	// The cast matters: tolower is undefined for most negative values, which a plain char can
	// hold.
	for (char &c : lower)
		c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	return lower;
}
} // namespace

// Must agree with CaseInsensitiveEqual: "ETag" and "etag" are equal names and need the same hash,
// or lookups would miss entries.
size_t HTTPResponseHeadersContainer::CaseInsensitiveHash::operator()(const std::string &text) const
{
	return std::hash<std::string>()(lowerCased(text));
}

bool HTTPResponseHeadersContainer::CaseInsensitiveEqual::operator()(const std::string &a, const std::string &b) const
{
	return a.size() == b.size() && lowerCased(a) == lowerCased(b);
}

HTTPResponseHeadersContainer::HTTPResponseHeadersContainer()
{
	headers.max_load_factor(1.0f);
}

bool HTTPResponseHeadersContainer::hasHeader(const std::string &name) const
{
	return headers.count(name) != 0;
}

bool HTTPResponseHeadersContainer::getHeader(const std::string &name, std::string &output) const
{
	auto it = headers.find(name);
	// For an absent header the output keeps its former content.
	if (it == headers.end())
		return false;
	output = it->second;
	return true;
}

void HTTPResponseHeadersContainer::setHeader(const std::string &name, const std::string &value)
{
	// Of repeated headers the last value remains.
	headers[name] = value;
}

bool URLRequestBase::setRequestHeader(const std::string &name, const std::string &value)
{
	ASSERT_OR_RETURN(false, !name.empty(), "Header name must not be empty");
	ASSERT_OR_RETURN(false, name.find_first_of(":") == std::string::npos, "Header name must not contain ':'");
	// Tab is the one control character allowed. Without the cast, UTF-8 bytes from 0x80 up would
	// be negative where char is signed, and would be refused as below 0x20.
	const bool controlFree = std::none_of(value.begin(), value.end(), [](char c)
	                                      { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f; });
	ASSERT_OR_RETURN(false, controlFree, "Header value must not contain control characters");
	headers[name] = value;
	return true;
}

// Replaces a Content-Type set earlier under this spelling; a caller wanting another type must set
// it after this call.
void URLDataRequest::setPost(std::string &&newBody)
{
	requestMethod = POST;
	body = std::move(newBody);
	setRequestHeader("Content-Type", "application/json");
}

void URLDataRequest::setPatch(std::string &&newBody)
{
	requestMethod = PATCH;
	body = std::move(newBody);
	setRequestHeader("Content-Type", "application/json");
}

void URLDataRequest::setDelete()
{
	requestMethod = DELETE;
}

// The text "  ab " gives first 2 and last 4, hence "ab". For blank text first reaches the end, and
// the test last > first stops the second loop at once, leaving an empty string.
void trimWhitespace(std::string &text)
{
	size_t first = 0;
	while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first])))
		++first;
	size_t last = text.size();
	while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
		--last;
	text = text.substr(first, last - first);
}

namespace
{
const char *const allowedLinkPrefixes[] = {"http://", "https://"};
}

bool isAllowedBrowserURL(const char *url)
{
	if (!url)
		return false;
	for (const char *prefix : allowedLinkPrefixes)
	{
		if (strncasecmp(url, prefix, strlen(prefix)) == 0)
			return true;
	}
	return false;
}

bool openURLInBrowser(const char *url)
{
	if (!url || !*url)
		return false;
	if (!isAllowedBrowserURL(url))
	{
		debug(LOG_ERROR, "Rejecting attempt to open link with URL: %s", url);
		return false;
	}
	// A false result falls through to the second opener, so the scheme check has to stand before
	// both.
	if (cocoaOpenURL(url))
		return true;
	return vxOpenURL(url);
}

bool openFolderInFileBrowser(const char *path)
{
	if (!path)
		return false;
	return cocoaOpenFolder(path);
}

// Null is encoded like empty text. An empty result means either empty input or a curl failure,
// which is logged. For example, "a b&c" becomes "a%20b%26c".
std::string urlEncode(const char *text)
{
	CURL *curl = curl_easy_init();
	if (!curl)
	{
		debug(LOG_ERROR, "curl_easy_init failed");
		return {};
	}
	std::string result;
	// Length 0 makes curl measure the text itself. The returned buffer must be released with
	// curl_free, after its content has been copied.
	char *escaped = curl_easy_escape(curl, text ? text : "", 0);
	if (escaped)
	{
		result = escaped;
		curl_free(escaped);
	}
	else
	{
		debug(LOG_ERROR, "curl_easy_escape failed");
	}
	curl_easy_cleanup(curl);
	return result;
}
