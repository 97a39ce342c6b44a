// A structure's sync line: kept as a record, it sums and reads exactly as the formatted line it stands for, which is
// what peers of the same version compare.
#include "lib/netplay/syncdebug.h"
#include "src/stats/research.h"
#include "src/stats/template.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
// Logs a structure's sync line twice, once formatted through syncLogLine and once by
// _syncDebugStructure, and checks that both forms give the same checksum and the same text. A
// table of cases supplies the structures, and a case spends two ticks, one for either form. The
// verbose log goes to a temporary folder and is read back at the end, where the lines stand in
// pairs: case i at 2i and 2i + 1. PhysFS and its write folder are set up before the first line is
// logged.
constexpr const char *kFormat = "%c structure%d = p%d;pos(%d,%d,%d),status%d,type%d,%c%.0d,bld%d,body%d";

TEST(StructureSyncLog, TheRecordSumsAndReadsAsTheFormattedLine)
{
	// The process number in the name keeps test runs going on at the same time out of each other's
	// folder.
	const std::filesystem::path dir =
	    std::filesystem::temp_directory_path() / ("vx-structsync-" + std::to_string(::getpid()));
	std::filesystem::create_directories(dir);
	ASSERT_NE(PHYSFS_init(nullptr), 0);
	ASSERT_NE(PHYSFS_setWriteDir(dir.c_str()), 0);
	resetSyncDebug();

	STRUCTURE_STATS factory, research, plain;
	factory.type = REF_FACTORY;
	research.type = REF_RESEARCH;
	plain.type = REF_WALL;
	DROID_TEMPLATE design, firstDesign;
	design.multiPlayerID = 4021;
	firstDesign.multiPlayerID = 0; // "%.0d" writes nothing for it
	RESEARCH topic;
	topic.ref = 0x70003;
	const struct
	{
		STRUCTURE_STATS *stats;
		DROID_TEMPLATE *subject;
		RESEARCH *topic;
		char mark, letter;
		int number;
		Vector3i pos;
		// The 4000000000 below does not fit a signed int: the formatted line casts it to
		// -294967296, and the record has to read the same.
		uint32_t built, body;
	} cases[] = {
	    {nullptr, nullptr, nullptr, '<', ' ', 0, {64, 192, 0}, 0, 0},
	    {&plain, nullptr, nullptr, '>', ' ', 0, {-128, 8191, -40}, 17, 4000000000u},
	    {&factory, &design, nullptr, '<', 'p', 4021, {1000, 2000, 300}, 500, 1500},
	    {&factory, &firstDesign, nullptr, '>', 'p', 0, {1000, 2000, 300}, 500, 1500},
	    {&research, nullptr, &topic, '<', 'r', 0x70003, {5, 6, 7}, 1, 2},
	};
	uint32_t time = 100;
	NET_setDebuggingModeVerboseOutputAllSyncLogs(1000000);
	for (const auto &c : cases)
	{
		STRUCTURE s(77 + time, 3);
		s.pos = c.pos;
		s.status = STATUS_BUILT;
		s.pStructureType = c.stats;
		s.currentBuildPts = c.built;
		s.body = c.body;
		if (c.subject || c.topic)
		{
			s.pFunctionality = new FUNCTIONALITY;
			s.pFunctionality->factory.psSubject = c.subject;
			// The topic is written after the factory's subject, which is null in the research
			// case, so it stays in place even if the two fields share storage.
			if (c.topic)
			{
				s.pFunctionality->researchFacility.psSubject = c.topic;
			}
		}
		const int kind = c.stats ? int(c.stats->type) : int(REF_GENERIC);
		// The same line twice, formatted and as the record: the checksums of the two ticks agree.
		syncLogLine("structureUpdate", kFormat, c.mark, int(s.id), int(s.player), s.pos.x, s.pos.y, s.pos.z,
		            int(s.status), kind, c.letter, c.number, int(s.currentBuildPts), int(s.body));
		const uint16_t formatted = nextDebugSyncAt(time);
		debugVerboseLogSyncIfNeeded();
		_syncDebugStructure("structureUpdate", &s, c.mark);
		EXPECT_EQ(nextDebugSyncAt(time + 1), formatted) << c.letter << c.number;
		debugVerboseLogSyncIfNeeded();
		// Both ticks of this case are used up. The id is built from time too, so it runs 177, 179,
		// 181 and so on.
		time += 2;
	}
	NET_setDebuggingModeVerboseOutputAllSyncLogs(0);
	std::ifstream in(dir / "logs" / "syncverbose.txt");
	std::vector<std::string> lines;
	for (std::string line; std::getline(in, line);)
	{
		if (line.rfind("[structureUpdate]", 0) == 0)
		{
			lines.push_back(line);
		}
	}
	// A wrong count stops the test here, since the checks below index i + 1 and fixed places up to
	// 7.
	ASSERT_EQ(lines.size(), 2 * std::size(cases));
	for (size_t i = 0; i < lines.size(); i += 2)
	{
		EXPECT_EQ(lines[i + 1], lines[i]);
	}
	EXPECT_EQ(lines[0], "[structureUpdate] < structure177 = p3;pos(64,192,0),status1,type" +
	                        std::to_string(int(REF_GENERIC)) + ", ,bld0,body0");
	EXPECT_NE(lines[5].find(",p4021,bld500,"), std::string::npos) << lines[5];
	EXPECT_NE(lines[7].find(",p,bld500,"), std::string::npos) << lines[7];
	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
}
} // namespace
