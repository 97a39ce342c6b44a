// CRC-32 (slicing-by-8) and SHA-256 through libsodium.
#include "lib/framework/crc.h"

#include "lib/framework/debug.h"

#include <algorithm>

#include <glm/vec2.hpp>
#include <sodium.h>

namespace
{
using Table = std::array<uint32_t, 256>;

constexpr std::array<Table, 8> makeReflectedTables()
{
	std::array<Table, 8> t{};
	for (uint32_t i = 0; i < 256; ++i)
	{
		uint32_t c = i;
		for (int k = 0; k < 8; ++k)
		{
			c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
		}
		t[0][i] = c;
	}
	for (size_t k = 1; k < 8; ++k)
	{
		for (size_t i = 0; i < 256; ++i)
		{
			t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
		}
	}
	return t;
}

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

constexpr std::array<Table, 8> reflected = makeReflectedTables();
constexpr Table msbFirst = makeMsbTable();

inline uint32_t reflectedByte(uint32_t crc, uint8_t b)
{
	return (crc >> 8) ^ reflected[0][(crc ^ b) & 0xFF];
}

inline uint32_t msbByte(uint32_t crc, uint8_t b)
{
	return (crc << 8) ^ msbFirst[(crc >> 24) ^ b];
}

inline uint32_t readLE32(const uint8_t *p)
{
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t crcSliced(uint32_t crc, const uint8_t *p, size_t dataLen)
{
	for (; dataLen >= 8; dataLen -= 8, p += 8)
	{
		const uint32_t lo = readLE32(p) ^ crc;
		const uint32_t hi = readLE32(p + 4);
		crc = reflected[7][lo & 0xFF] ^ reflected[6][(lo >> 8) & 0xFF] ^ reflected[5][(lo >> 16) & 0xFF] ^
		      reflected[4][lo >> 24] ^ reflected[3][hi & 0xFF] ^ reflected[2][(hi >> 8) & 0xFF] ^
		      reflected[1][(hi >> 16) & 0xFF] ^ reflected[0][hi >> 24];
	}
	while (dataLen-- > 0)
	{
		crc = reflectedByte(crc, *p++);
	}
	return crc;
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
	const uint8_t *p = static_cast<const uint8_t *>(data);
	// Bytes before the first 8-byte boundary one at a time, so the eight-byte steps read aligned words.
	for (; dataLen > 0 && reinterpret_cast<uintptr_t>(p) % 8 != 0; --dataLen)
	{
		crc = reflectedByte(crc, *p++);
	}
	return crcSliced(crc, p, dataLen);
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
