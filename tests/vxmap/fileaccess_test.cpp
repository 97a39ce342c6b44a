// Typed stream access, message formatting, path helpers and the default recursive listings.
#include "tests/vxmap/testio.h"

#include <gtest/gtest.h>

using namespace VxMapTest;
using VxMap::BinaryIOStream;

// Runs the project's stream, logging and path code against an in-memory MemoryIO and a
// CaptureLogger, so results are compared byte for byte and string for string. Each test builds its
// own fixture and shares no state with the others. Files are seeded with put or written through a
// stream, then read back through typed reads, the files map or the recursive walks.
TEST(VxMapStream, TypedReadsAtEndOfFile)
{
	MemoryIO io;
	io.put("one", Bytes{'\x7f'});
	auto s = io.openBinaryStream("one", BinaryIOStream::OpenMode::READ);
	// Starts with all bits set, so a high byte left untouched by the short read would show up as
	// 0xFF7F.
	uint16_t v = 0xFFFF;
	EXPECT_FALSE(s->readULE16(&v));
	EXPECT_EQ(v, 0x007F); // partial value stored, high byte zero

	io.put("four", Bytes{1, 2, 3, 4});
	s = io.openBinaryStream("four", BinaryIOStream::OpenMode::READ);
	// A null destination is accepted: the four bytes are still consumed, which the end-of-stream
	// check then confirms.
	EXPECT_TRUE(s->readULE32(nullptr));
	EXPECT_TRUE(s->endOfStream());
}

TEST(VxMapStream, WritersByteOrder)
{
	MemoryIO io;
	{
		// The inner scope destroys the writer before io.files is compared and the same name is
		// reopened for reading.
		auto s = io.openBinaryStream("out", BinaryIOStream::OpenMode::WRITE);
		ASSERT_TRUE(s->writeUBE32(0x11223344));
		ASSERT_TRUE(s->writeULE32(0x11223344));
		ASSERT_TRUE(s->writeSLE16(-2));
		ASSERT_TRUE(s->writeSBE32(-2));
	}
	// Four writes in order: 11 22 33 44 big-endian, 44 33 22 11 little-endian, then -2 as FE FF in
	// 16 bits and as FF FF FF FE in 32.
	const Bytes expected{0x11, 0x22,       0x33,       0x44,       0x44,       0x33,       0x22,
	                     0x11, char(0xFE), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFE)};
	EXPECT_EQ(io.files["out"], expected);

	auto s = io.openBinaryStream("out", BinaryIOStream::OpenMode::READ);
	uint32_t u = 0;
	int16_t i16 = 0;
	int32_t i32 = 0;
	// Reads the big-endian value with the opposite order on purpose, so 11 22 33 44 comes back as
	// 0x44332211.
	EXPECT_TRUE(s->readULE32(&u));
	EXPECT_EQ(u, 0x44332211u);
	EXPECT_TRUE(s->readULE32(&u));
	EXPECT_EQ(u, 0x11223344u);
	EXPECT_TRUE(s->readSLE16(&i16));
	EXPECT_EQ(i16, -2);
	// Again a mismatched order: FF FF FF FE read little-endian puts FE in the top byte.
	EXPECT_TRUE(s->readSLE32(&i32));
	EXPECT_EQ(i32, static_cast<int32_t>(0xFEFFFFFF));
}

TEST(VxMapLog, LongMessagesAreCutAndNullLoggerIsSilent)
{
	CaptureLogger logger;
	std::string longText(3000, 'x');
	VXMAP_LOG(&logger, Warning, "%s", longText.c_str());
	ASSERT_EQ(logger.lines.size(), 1u);
	EXPECT_EQ(logger.lines[0].message.size(), 2047u);
	// GoogleTest places the body of a TEST in a method called TestBody, which is the function name
	// the macro records.
	EXPECT_EQ(logger.lines[0].function, "TestBody");
	VXMAP_LOG(nullptr, Error, "%s", "nothing"); // must not crash
}

TEST(VxMapPaths, JoinAndDirName)
{
	MemoryIO io;
	// A slash is inserted only when both parts are non-empty and the left one does not already end
	// in one.
	const std::pair<std::pair<const char *, const char *>, const char *> joins[] = {
	    {{"a", ""}, "a"}, {{"", ""}, ""}, {{"a/", "b"}, "a/b"}, {{"a", "b"}, "a/b"}, {{"", "b"}, "b"}};
	for (const auto &[args, expected] : joins)
	{
		EXPECT_EQ(io.pathJoin(args.first, args.second), expected) << args.first << " + " << args.second;
	}
	// Trailing slashes do not count as a component: "a/b/c/" gives "a/b", just like "a/b/c". A
	// sole component gives an empty string, even with a leading slash.
	const std::pair<const char *, const char *> dirs[] = {{"maps/a/game.map", "maps/a"},
	                                                      {"maps/a/", "maps"},
	                                                      {"maps//", ""},
	                                                      {"game.map", ""},
	                                                      {"/a", ""},
	                                                      {"a/b/c", "a/b"},
	                                                      {"a/b/c/", "a/b"},
	                                                      {"abc", ""}};
	for (const auto &[path, expected] : dirs)
	{
		EXPECT_EQ(io.pathDirName(path), expected) << path;
	}
}

TEST(VxMapEnumeration, DefaultRecursiveWalks)
{
	MemoryIO io;
	io.put("root/x", "");
	io.put("root/s/y", "");
	io.put("root/s/t/z", "");

	std::vector<std::string> files;
	EXPECT_TRUE(io.enumerateFilesRecursive("root",
	                                       [&](const char *n)
	                                       {
		                                       files.emplace_back(n);
		                                       return true;
	                                       }));
	// Names are relative to the starting folder, and a folder's own files come before those of its
	// subfolders.
	EXPECT_EQ(files, (std::vector<std::string>{"x", "s/y", "s/t/z"}));

	files.clear();
	// Returning false from the callback ends the whole walk, including deeper folders, so s/t/z is
	// never reported. Stopping early still counts as success.
	EXPECT_TRUE(io.enumerateFilesRecursive("root",
	                                       [&](const char *n)
	                                       {
		                                       files.emplace_back(n);
		                                       return files.back() != "s/y";
	                                       }));
	EXPECT_EQ(files, (std::vector<std::string>{"x", "s/y"}));

	std::vector<std::string> folders;
	EXPECT_TRUE(io.enumerateFoldersRecursive("root",
	                                         [&](const char *n)
	                                         {
		                                         folders.emplace_back(n);
		                                         return true;
	                                         }));
	// A parent folder is reported before its children, and the starting folder itself is not
	// listed.
	EXPECT_EQ(folders, (std::vector<std::string>{"s", "s/t"}));
	// A missing callback is reported as failure, unlike an early stop.
	EXPECT_FALSE(io.enumerateFilesRecursive("root", nullptr));
}
