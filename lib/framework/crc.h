// CRC-32 registers and SHA-256 digests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <glm/fwd.hpp>

namespace vx
{
// Reflected CRC-32 (zlib/PNG polynomial) kept as a raw register: no final inversion.
uint32_t crc_init();
uint32_t crc_update(uint32_t crc, const void *data, size_t dataLen);
} // namespace vx

// MSB-first CRC-32 over 16-bit values / integer pairs, high byte first, so the result is byte-order independent.
uint32_t crcSumU16(uint32_t crc, const uint16_t *data, size_t dataLen);
uint32_t crcSumVector2i(uint32_t crc, const glm::ivec2 *data, size_t dataLen);

struct Sha256
{
	static constexpr size_t Bytes = 32;

	bool operator==(const Sha256 &other) const { return bytes == other.bytes; }
	bool operator!=(const Sha256 &other) const { return bytes != other.bytes; }
	bool isZero() const;
	void setZero() { bytes.fill(0); }
	std::string toString() const;
	void fromString(const std::string &s);

	std::array<uint8_t, Bytes> bytes{}; // all zero means "no digest"
};

Sha256 sha256Sum(const void *data, size_t dataLen);
