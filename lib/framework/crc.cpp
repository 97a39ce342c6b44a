// CRC-32 through libdeflate and SHA-256 through libsodium.
#include "lib/framework/crc.h"

#include "lib/framework/debug.h"

#include <algorithm>

#include <glm/vec2.hpp>
#include <libdeflate.h>
#include <sodium.h>

namespace
{
using Table = std::array<uint32_t, 256>;

constexpr Table makeMsbTable()
{
	Table t{};
	for (uint32_t i = 0; i < 256; ++i)
	{
		uint32_t c = i << 24;
		for (int k = 0; k < 8; ++k)
		{
			c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
		}
		t[i] = c;
	}
	return t;
}

constexpr Table msbFirst = makeMsbTable();

inline uint32_t msbByte(uint32_t crc, uint8_t b)
{
	return (crc << 8) ^ msbFirst[(crc >> 24) ^ b];
}
} // namespace

namespace vx
{
uint32_t crc_init()
{
	return 0xFFFFFFFFu;
}

uint32_t crc_update(uint32_t crc, const void *data, size_t dataLen)
{
	// libdeflate answers 0 for a null pointer whatever the register, which would lose a register fed from an
	// empty buffer (the sync log's before its first line).
	if (dataLen == 0)
	{
		return crc;
	}
	// libdeflate's CRC-32 is the same polynomial, reflected, with the register inverted on the way in and out; it
	// folds with carry-less multiplication where the processor has it.
	return ~libdeflate_crc32(~crc, data, dataLen);
}
} // namespace vx

uint32_t crcSumU16(uint32_t crc, const uint16_t *data, size_t dataLen)
{
	for (size_t i = 0; i < dataLen; ++i)
	{
		crc = msbByte(crc, uint8_t(data[i] >> 8));
		crc = msbByte(crc, uint8_t(data[i]));
	}
	return crc;
}

uint32_t crcSumVector2i(uint32_t crc, const glm::ivec2 *data, size_t dataLen)
{
	for (size_t i = 0; i < dataLen; ++i)
	{
		for (int v : {data[i].x, data[i].y})
		{
			const uint32_t u = static_cast<uint32_t>(v);
			for (int shift = 24; shift >= 0; shift -= 8)
			{
				crc = msbByte(crc, uint8_t(u >> shift));
			}
		}
	}
	return crc;
}

bool Sha256::isZero() const
{
	for (uint8_t b : bytes)
	{
		if (b != 0)
		{
			return false;
		}
	}
	return true;
}

std::string Sha256::toString() const
{
	static const char digits[] = "0123456789abcdef";
	std::string out(Bytes * 2, '0');
	for (size_t i = 0; i < Bytes; ++i)
	{
		out[2 * i] = digits[bytes[i] >> 4];
		out[2 * i + 1] = digits[bytes[i] & 0xF];
	}
	return out;
}

void Sha256::fromString(const std::string &s)
{
	setZero();
	const size_t n = std::min<size_t>(s.size(), Bytes * 2);
	for (size_t i = 0; i < n; ++i)
	{
		const char c = s[i];
		uint8_t nibble;
		if (c >= '0' && c <= '9')
		{
			nibble = uint8_t(c - '0');
		}
		else if (c >= 'a' && c <= 'f')
		{
			nibble = uint8_t(c - 'a' + 10);
		}
		else if (c >= 'A' && c <= 'F')
		{
			nibble = uint8_t(c - 'A' + 10);
		}
		else
		{
			return;
		}
		bytes[i / 2] |= (i % 2 == 0) ? uint8_t(nibble << 4) : nibble;
	}
}

Sha256 sha256Sum(const void *data, size_t dataLen)
{
	Sha256 result;
	ASSERT_OR_RETURN(result, data != nullptr, "Called with null data pointer");
	crypto_hash_sha256_state state;
	crypto_hash_sha256_init(&state);
	crypto_hash_sha256_update(&state, static_cast<const unsigned char *>(data), dataLen);
	crypto_hash_sha256_final(&state, result.bytes.data());
	return result;
}
