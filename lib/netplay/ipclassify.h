// Classifies the text of a numeric IP address as private, link-local, loopback or other.
#pragma once

#include <cstdint>
#include <optional>

enum class IPAddressClass : uint32_t
{
	Private = 0,
	LinkLocal = 1,
	Loopback = 2,
	Other = 3,
};

// Nothing for a null text or one that is no numeric IPv4 or IPv6 address.
std::optional<IPAddressClass> classifyIPAddress(const char *address);
