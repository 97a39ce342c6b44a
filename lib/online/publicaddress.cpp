/*
 * Asks up to two web services for this machine's public address, one request per protocol, and
 * reports both results in a single callback. The service URLs and JSON keys are file-wide
 * settings, copied into a request when it is built, so a later change affects only later lookups.
 * getPublicIPAddress creates one shared state object, whose settle method takes in each reply or
 * failure; the settle that completes the pair runs the callback.
 */
#include "lib/online/publicaddress.h"

#include "lib/online/urlrequest.h"

#include <nlohmann/json.hpp>

namespace
{
std::string ipv4Url = kDefaultIPv4LookupUrl;
std::string ipv4Key = "ip";
std::string ipv6Url = kDefaultIPv6LookupUrl;
std::string ipv6Key = "ip";

using AddressCallback = std::function<void(std::optional<std::string>, std::optional<std::string>)>;

void requestPublicIPAddress(const std::string &url, InternetProtocol protocol, const std::string &jsonKey,
                            const AddressCallback &callback)
{
	URLDataRequest request;
	request.url = url;
	request.protocol = protocol;
	// Going through a proxy would make the service report the proxy's address instead of this
	// machine's.
	request.noProxy = true;
	request.maxDownloadSizeLimit = 1048576;
	// The handlers capture by value because they run after this function has returned. Each path
	// through them calls the callback exactly once, which the shared state relies on to finish.
	request.onSuccess = [callback, jsonKey](const std::string &, const HTTPResponseDetails &details,
	                                        const std::shared_ptr<MemoryStruct> &data) {
		if (details.httpStatusCode() != 200)
		{
			callback(std::nullopt, "Request returned HTTP status code: " + std::to_string(details.httpStatusCode()));
			return URLRequestHandlingBehavior::done();
		}
		nlohmann::json value;
		try
		{
			value = nlohmann::json::parse(data->memory, data->memory + data->size);
		}
		catch (const nlohmann::json::exception &e)
		{
			callback(std::nullopt, std::string("Failed to parse JSON response: ") + e.what());
			return URLRequestHandlingBehavior::done();
		}
		if (!value.is_object())
		{
			callback(std::nullopt, std::string("JSON response is not an object"));
			return URLRequestHandlingBehavior::done();
		}
		auto member = value.find(jsonKey);
		// The type test must come before get below: get on a non-string throws, and this point
		// lies outside the try block.
		if (member == value.end() || !member->is_string())
		{
			callback(std::nullopt, "JSON object missing expected property: " + jsonKey);
			return URLRequestHandlingBehavior::done();
		}
		callback(member->get<std::string>(), std::nullopt);
		return URLRequestHandlingBehavior::done();
	};
	request.onFailure = [callback](const std::string &, URLRequestFailureType type,
	                               const std::shared_ptr<HTTPResponseDetails> &details) {
		std::string error = std::string("Request failed; failure type: ") + to_string(type);
		if (details)
			error += "; status code: " + std::to_string(details->httpStatusCode());
		callback(std::nullopt, error);
	};
	urlRequestData(request);
}
} // namespace

void setPublicIPv4LookupService(const std::string &url, const std::string &jsonKey)
{
	// The key belongs to the reply format of its service, so URL and key change together or not at
	// all.
	if (url.empty() || jsonKey.empty())
		return;
	ipv4Url = url;
	ipv4Key = jsonKey;
}

void setPublicIPv6LookupService(const std::string &url, const std::string &jsonKey)
{
	if (url.empty() || jsonKey.empty())
		return;
	ipv6Url = url;
	ipv6Key = jsonKey;
}

const std::string &getPublicIPv4LookupServiceUrl()
{
	return ipv4Url;
}

const std::string &getPublicIPv4LookupServiceJSONKey()
{
	return ipv4Key;
}

const std::string &getPublicIPv6LookupServiceUrl()
{
	return ipv6Url;
}

const std::string &getPublicIPv6LookupServiceJSONKey()
{
	return ipv6Key;
}

void GetPublicIPAddress::getPublicIPAddress(const Callback &callback, bool ipv4, bool ipv6)
{
	auto state = std::make_shared<GetPublicIPAddress>(callback);
	// An empty address marks a protocol as settled from the start, so the other reply alone
	// completes the pair. Both marks must be set before the first request starts, because a reply
	// can arrive on the request thread while this function is still running.
	if (!ipv4)
		state->ipv4Address = "";
	if (!ipv6)
		state->ipv6Address = "";
	if (ipv4)
		requestPublicIPAddress(ipv4Url, IPv4, ipv4Key, [state](auto address, auto error) {
			state->settle(true, std::move(address), std::move(error));
		});
	if (ipv6)
		requestPublicIPAddress(ipv6Url, IPv6, ipv6Key, [state](auto address, auto error) {
			state->settle(false, std::move(address), std::move(error));
		});
}

void GetPublicIPAddress::settle(bool isIPv4, std::optional<std::string> address, std::optional<std::string> error)
{
	std::lock_guard<std::mutex> lock(mutex);
	auto &mine = isIPv4 ? ipv4Address : ipv6Address;
	auto &myError = isIPv4 ? ipv4Error : ipv6Error;
	// While the other address is unset, still awaited or failed, it cannot match, and the new
	// address is kept.
	const auto &other = isIPv4 ? ipv6Address : ipv4Address;
	if (error)
		myError = std::move(error);
	else if (!address)
		mine = "";
	else if (other && *other == *address)
		mine = ""; // of two equal answers the later one is blanked
	else
		mine = std::move(address);

	// An error settles a protocol just as an address does. With an IPv4 address A and a failed
	// IPv6 request, the callback gets A, an empty text and one entry beginning "IPv6: ".
	const bool settled4 = ipv4Address || ipv4Error;
	const bool settled6 = ipv6Address || ipv6Error;
	if (!settled4 || !settled6)
		return;
	std::vector<std::string> errors;
	if (ipv4Error)
		errors.push_back("IPv4: " + *ipv4Error);
	if (ipv6Error)
		errors.push_back("IPv6: " + *ipv6Error);
	callback(ipv4Address.value_or(""), ipv6Address.value_or(""), errors);
}
