// Feeds arbitrary bytes to the map library's readers; the first byte picks the reader. What game.map and
// ttypes.ttp accept is also written back and read again, and must come back the same.
#include "lib/vxmap/levfile.h"
#include "lib/vxmap/mapdata.h"
#include "lib/vxmap/placement.h"
#include "lib/vxmap/terraintypes.h"
#include "vxmap_null_logger.h"

#include <algorithm>
#include <cstring>

namespace
{

// One read-only file held in memory.
class OneFileIO : public VxMap::IOProvider
{
public:
	// A stream borrows the bytes of the OneFileIO that opened it, so that object must outlive the
	// stream. The position belongs to the stream, so opening again starts at byte 0.
	class Stream : public VxMap::BinaryIOStream
	{
	public:
		explicit Stream(const std::vector<char> &data) : m_data(data) {}
		std::optional<size_t> readBytes(void *buffer, size_t len) override
		{
			// m_pos never exceeds the size, so the subtraction cannot wrap. With 10 bytes,
			// position 8 and len 4, n is 2; at the end a read succeeds with 0 bytes instead of
			// returning nullopt.
			const size_t n = std::min(len, m_data.size() - m_pos);
			if (n > 0)
			{
				memcpy(buffer, m_data.data() + m_pos, n);
			}
			m_pos += n;
			return n;
		}
		std::optional<size_t> writeBytes(const void *, size_t) override { return std::nullopt; }
		bool endOfStream() override { return m_pos >= m_data.size(); }
		bool close() override { return true; }

	private:
		const std::vector<char> &m_data;
		size_t m_pos = 0;
	};

	explicit OneFileIO(std::vector<char> data) : m_data(std::move(data)) {}
	std::unique_ptr<VxMap::BinaryIOStream> openBinaryStream(const std::string &,
	                                                        VxMap::BinaryIOStream::OpenMode mode) override
	{
		if (mode != VxMap::BinaryIOStream::OpenMode::READ)
		{
			return nullptr;
		}
		return std::make_unique<Stream>(m_data);
	}
	VxMap::LoadFullFileResult loadFullFile(const std::string &, std::vector<char> &out, uint32_t maxFileSize,
	                                       bool appendNull) override
	{
		// A maxFileSize of 0 means no limit, and a file of exactly the limit passes. The
		// terminator added below is not counted, so out can end up one byte longer than the limit.
		if (maxFileSize != 0 && m_data.size() > maxFileSize)
		{
			return VxMap::LoadFullFileResult::FAILURE_EXCEEDS_MAXFILESIZE;
		}
		out = m_data;
		if (appendNull)
		{
			out.push_back(0);
		}
		return VxMap::LoadFullFileResult::SUCCESS;
	}
	bool writeFullFile(const std::string &, const char *, uint32_t) override { return false; }
	bool makeDirectory(const std::string &) override { return false; }
	const char *pathSeparator() const override { return "/"; }
	// Any path exists and opens the same bytes, so the names passed in the switch below do not
	// select content.
	bool fileExists(const std::string &) override { return true; }
	// Reports success without calling the callback, so a caller sees an empty folder.
	bool enumerateFiles(const std::string &, const EnumerateCallback &) override { return true; }
	bool enumerateFolders(const std::string &, const EnumerateCallback &) override { return true; }

private:
	std::vector<char> m_data;
};

// Collects what a writer produces, then serves it back for reading.
class MemoryWriteIO : public OneFileIO
{
public:
	// Appends to a vector owned by the MemoryWriteIO, which must therefore outlive the stream.
	class WriteStream : public VxMap::BinaryIOStream
	{
	public:
		explicit WriteStream(std::vector<char> &out) : m_out(out) {}
		std::optional<size_t> readBytes(void *, size_t) override { return std::nullopt; }
		std::optional<size_t> writeBytes(const void *buffer, size_t len) override
		{
			const char *bytes = static_cast<const char *>(buffer);
			m_out.insert(m_out.end(), bytes, bytes + len);
			return len;
		}
		bool endOfStream() override { return true; }
		bool close() override { return true; }

	private:
		std::vector<char> &m_out;
	};

	// The base gets no bytes; what is read back comes from m_written through openBinaryStream.
	MemoryWriteIO() : OneFileIO({}) {}
	std::unique_ptr<VxMap::BinaryIOStream> openBinaryStream(const std::string &path,
	                                                        VxMap::BinaryIOStream::OpenMode mode) override
	{
		if (mode == VxMap::BinaryIOStream::OpenMode::WRITE)
		{
			// Opening for writing discards what an earlier stream wrote, as truncating a file
			// would.
			m_written.clear();
			return std::make_unique<WriteStream>(m_written);
		}
		// The reader takes a copy of the bytes written so far. It is kept in a member because its
		// stream refers to its buffer; opening for reading again replaces it and ends the life of
		// earlier read streams.
		m_reader = std::make_unique<OneFileIO>(m_written);
		return m_reader->openBinaryStream(path, mode);
	}

private:
	std::vector<char> m_written;
	std::unique_ptr<OneFileIO> m_reader;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1)
	{
		return 0;
	}
	const uint8_t selector = data[0];
	// A one-byte input gives an empty file, which is a case the readers must handle too.
	OneFileIO io(std::vector<char>(data + 1, data + size));
	NullLogger logger;
	// The remainder of the first byte picks the reader and the quotient its variant. For example,
	// 23 gives case 5 with variant 2.
	const uint32_t variant = selector / 9; // map type, player count or level format
	const auto mapType = static_cast<VxMap::MapType>(variant % 3);
	switch (selector % 9)
	{
	case 0:
		if (auto map = VxMap::loadMapData("f/game.map", io, &logger))
		{
			MemoryWriteIO out;
			const auto format = static_cast<VxMap::OutputFormat>(variant % 3);
			// A refused write leaves again null and traps below: whatever the reader accepts, the
			// writer must be able to write.
			auto again = VxMap::writeMapData(*map, "f/game.map", out, format, &logger)
			                 ? VxMap::loadMapData("f/game.map", out, &logger)
			                 : nullptr;
			// The old formats keep heights in steps of 2.
			if (format != VxMap::OutputFormat::VER3)
			{
				// Done after writing, so the writer still sees the odd heights. The expected value
				// is rounded down: 301 becomes 300.
				for (auto &tile : map->mMapTiles)
				{
					tile.height = static_cast<uint16_t>(tile.height & ~1u);
				}
			}
			if (!again || again->width != map->width || again->height != map->height ||
			    again->mMapTiles != map->mMapTiles || again->mGateways != map->mGateways)
			{
				// Kills the process, which libFuzzer reports as a crash and keeps the input for.
				__builtin_trap();
			}
		}
		break;
	case 1:
		if (auto types = VxMap::loadTerrainTypes("f/ttypes.ttp", io, &logger))
		{
			MemoryWriteIO out;
			auto again = VxMap::writeTerrainTypes(*types, "f/ttypes.ttp", out, VxMap::OutputFormat::VER3, &logger)
			                 ? VxMap::loadTerrainTypes("f/ttypes.ttp", out, &logger)
			                 : nullptr;
			if (!again || !(*again == *types))
			{
				__builtin_trap();
			}
		}
		break;
	case 2:
		// From here on the results are dropped; these cases only look for crashes and for errors a
		// sanitizer reports.
		VxMap::loadJsonStructureInit("f/struct.json", io, mapType, &logger);
		break;
	case 3:
		VxMap::loadJsonDroidInit("f/droid.json", io, mapType, &logger);
		break;
	case 4:
		VxMap::loadJsonFeatureInit("f/feature.json", io, mapType, &logger);
		break;
	case 5:
		VxMap::loadBJOStructureInit("f/struct.bjo", io, variant, &logger);
		break;
	case 6:
		VxMap::loadBJODroidInit("f/dinit.bjo", io, variant, &logger);
		break;
	case 7:
		VxMap::loadBJOFeatureInit("f/feat.bjo", io, variant, &logger);
		break;
	case 8:
		// The low bit of the variant picks the format: first byte 8 gives variant 0 and the LEV
		// reader, 17 gives variant 1 and the JSON reader.
		if (variant & 1)
		{
			VxMap::loadLevelDetails_JSON("f/level.json", io, &logger);
		}
		else
		{
			VxMap::loadLevelDetails_LEV("f/a.addon.lev", io, &logger);
		}
		break;
	}
	return 0;
}
