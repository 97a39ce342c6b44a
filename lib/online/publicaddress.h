// The machine's public IPv4 and IPv6 addresses as two address-echo services see them, and the
// settings that name those services.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The built-in lookup services, the settings' defaults.
constexpr const char *kDefaultIPv4LookupUrl = "https://ipv4.lookup.vexmoor.invalid/?format=json";
constexpr const char *kDefaultIPv6LookupUrl = "https://ipv6.lookup.vexmoor.invalid/?format=json";

// Both texts must be non-empty, else nothing changes.
void setPublicIPv4LookupService(const std::string &url, const std::string &jsonKey);
void setPublicIPv6LookupService(const std::string &url, const std::string &jsonKey);
const std::string &getPublicIPv4LookupServiceUrl();
const std::string &getPublicIPv4LookupServiceJSONKey();
const std::string &getPublicIPv6LookupServiceUrl();
const std::string &getPublicIPv6LookupServiceJSONKey();

class GetPublicIPAddress
{
public:
	using Callback =
	    std::function<void(const std::string &ipv4, const std::string &ipv6, const std::vector<std::string> &errors)>;
	// One call of `callback` (on the request thread) once every protocol asked for has answered;
	// none when neither is asked for.
	static void getPublicIPAddress(const Callback &callback, bool ipv4, bool ipv6);

	explicit GetPublicIPAddress(Callback callback) : callback(std::move(callback)) {}

private:
	void settle(bool isIPv4, std::optional<std::string> address, std::optional<std::string> error);

	Callback callback;
	std::optional<std::string> ipv4Address, ipv4Error, ipv6Address, ipv6Error;
	std::mutex mutex;
};
