// Feeds arbitrary bytes to the map library's readers; the first byte picks the reader.
#include "lib/vxmap/levfile.h"
#include "lib/vxmap/mapdata.h"
#include "lib/vxmap/placement.h"
#include "lib/vxmap/terraintypes.h"

#include <algorithm>
#include <cstring>

namespace
{

// One read-only file held in memory.
class OneFileIO : public VxMap::IOProvider
{
public:
	class Stream : public VxMap::BinaryIOStream
	{
	public:
		explicit Stream(const std::vector<char> &data) : m_data(data) {}
		std::optional<size_t> readBytes(void *buffer, size_t len) override
		{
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
	bool fileExists(const std::string &) override { return true; }
	bool enumerateFiles(const std::string &, const EnumerateCallback &) override { return true; }
	bool enumerateFolders(const std::string &, const EnumerateCallback &) override { return true; }

private:
	std::vector<char> m_data;
};

class NullLogger : public VxMap::LoggingProtocol
{
public:
	void printLog(LogLevel, const char *function, int, const char *message) override
	{
		// Touch the text so a bad format argument is noticed by the sanitizers.
		volatile size_t n = strlen(function) + strlen(message);
		(void)n;
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1)
	{
		return 0;
	}
	const uint8_t selector = data[0];
	OneFileIO io(std::vector<char>(data + 1, data + size));
	NullLogger logger;
	const uint32_t variant = selector / 9; // map type, player count or level format
	const auto mapType = static_cast<VxMap::MapType>(variant % 3);
	switch (selector % 9)
	{
	case 0:
		VxMap::loadMapData("f/game.map", io, &logger);
		break;
	case 1:
		VxMap::loadTerrainTypes("f/ttypes.ttp", io, &logger);
		break;
	case 2:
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
