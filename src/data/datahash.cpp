// Hashing loaded rule data line by line, so line endings and blank lines do not matter.
#include "datahash.h"

#include "lib/framework/crc.h"
#include "lib/framework/debug.h"
#include "src/objects/objexternal.h"

uint32_t DataHash[DATA_MAXDATA] = {};

void resetDataHash()
{
	for (auto &slot : DataHash)
	{
		slot = vx::crc_init();
	}
	debug(LOG_NET, "== Hash is reset ==");
}

namespace
{
// Feeds every non-empty line of the text, each followed by one line feed, into the running value; counts the bytes
// and lines fed.
uint32_t hashBuffer(uint32_t crc, const char *text, size_t size, size_t &newSize, unsigned &lines)
{
	const char lineFeed = '\n';
	size_t start = 0;
	for (size_t i = 0; i <= size; ++i)
	{
		if (i < size && text[i] != '\n' && text[i] != '\r')
		{
			continue;
		}
		if (i > start)
		{
			crc = vx::crc_update(crc, text + start, i - start);
			crc = vx::crc_update(crc, &lineFeed, 1);
			newSize += i - start + 1;
			++lines;
		}
		start = i + 1;
	}
	return crc;
}
} // namespace

void calcDataHash(const void *buffer, size_t size, unsigned slot)
{
	if (!bMultiPlayer)
	{
		return;
	}
	ASSERT_OR_RETURN(, slot < DATA_MAXDATA, "Invalid data hash slot %u", slot);
	size_t newSize = 0;
	unsigned lines = 0;
	DataHash[slot] = hashBuffer(DataHash[slot], static_cast<const char *>(buffer), size, newSize, lines);
	debug(LOG_NET,
	      "The size of the old buffer (%u bytes - %d stripped), New buffer size of %u bytes, %u non-empty lines.",
	      static_cast<unsigned>(size), static_cast<int>(size) - static_cast<int>(newSize),
	      static_cast<unsigned>(newSize), lines);
	debug(LOG_NET, "DataHash[%2u] = %08x", slot, DataHash[slot]);
}
