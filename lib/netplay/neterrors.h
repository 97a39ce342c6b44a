// Error codes of the transport: errno values, name-resolution failures and zlib results, plus byte-order helpers.
#pragma once

#include <cstdint>
#include <system_error>

#include <tl/expected.hpp>

namespace net
{
// The transport's result: the value or the error that stopped it.
template <typename T>
using result = tl::expected<T, std::error_code>;
} // namespace net

// errno values; messages from strerror, conditions comparable with std::errc.
const std::error_category &network_error_category();
std::error_code make_network_error_code(int errnoValue);
// getaddrinfo results; messages from gai_strerror.
const std::error_category &getaddrinfo_error_category();
std::error_code make_getaddrinfo_error_code(int value);
// zlib results.
const std::error_category &zlib_error_category();
std::error_code make_zlib_error_code(int value);

uint32_t vx_htonl(uint32_t value);
uint32_t vx_ntohl(uint32_t value);
