// Classifies the text of a numeric IP address as private, link-local, loopback or other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class IPAddressClass : uint32_t
{
	Private = 0,
	LinkLocal = 1,
	Loopback = 2,
	Other = 3,
};

// Nothing for a null text or one that is no numeric IPv4 or IPv6 address.
std::optional<IPAddressClass> classifyIPAddress(const char *address);

// The part of an address that a ban holds: an IPv4 address whole (also written as an IPv4-mapped IPv6 address), an
// IPv6 address by its /64 network, which one host keeps while it changes its own interface part. Empty for a text
// that is no numeric address.
std::string ipBanKey(const std::string &address);
