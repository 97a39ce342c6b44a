// The transport's error categories.
#include "lib/netplay/neterrors.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <string>

namespace
{
// Carries errno values.
class GenericSystemErrorCategory final : public std::error_category
{
public:
	const char *name() const noexcept override { return "generic system (locale-safe)"; }
	std::string message(int ev) const override { return std::strerror(ev); }
	std::error_condition default_error_condition(int ev) const noexcept override
	{
		// Maps through the system category, so a code such as ECONNREFUSED compares equal to
		// std::errc::connection_refused.
		return std::system_category().default_error_condition(ev);
	}
};

// Resolver results have their own numbering, apart from errno, and need gai_strerror for their
// text.
class GetaddrinfoErrorCategory final : public std::error_category
{
public:
	const char *name() const noexcept override { return "getaddrinfo"; }
	std::string message(int ev) const override { return gai_strerror(ev); }
};

// Names four zlib results; any other value, including 0, gets the fallback text.
class ZlibErrorCategory final : public std::error_category
{
public:
	const char *name() const noexcept override { return "zlib"; }
	std::string message(int ev) const override
	{
		switch (ev)
		{
		case 2:
			return "Z_NEED_DICT";
		case -2:
			return "Z_STREAM_ERROR";
		case -3:
			return "Z_DATA_ERROR";
		case -4:
			return "Z_MEM_ERROR";
		default:
			return "Unknown zlib error";
		}
	}
};
} // namespace

const std::error_category &network_error_category()
{
	// Error categories compare by address, so all codes must refer to this one instance. It is
	// created on first use and lives until the program ends.
	static const GenericSystemErrorCategory category;
	return category;
}

std::error_code make_network_error_code(int errnoValue)
{
	return {errnoValue, network_error_category()};
}

const std::error_category &getaddrinfo_error_category()
{
	static const GetaddrinfoErrorCategory category;
	return category;
}

std::error_code make_getaddrinfo_error_code(int value)
{
	return {value, getaddrinfo_error_category()};
}

const std::error_category &zlib_error_category()
{
	static const ZlibErrorCategory category;
	return category;
}

// Takes the zlib return value with its sign: -3 reads as Z_DATA_ERROR, while 3 is unknown.
std::error_code make_zlib_error_code(int value)
{
	return {value, zlib_error_category()};
}

// On a little-endian machine 1 becomes 0x01000000; on a big-endian one the value stays as it is.
// vx_ntohl undoes it.
uint32_t vx_htonl(uint32_t value)
{
	return htonl(value);
}

uint32_t vx_ntohl(uint32_t value)
{
	return ntohl(value);
}
