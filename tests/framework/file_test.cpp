/*
 * Exercises the file functions on a real folder, root, which the fixture offers as write directory
 * and as part of the PhysicsFS search path. Files are placed on disk directly or saved through the
 * code under test, then read back as whole files, streams, listings or archive members, with
 * LogCapture holding the messages of refused calls. Later tests change files while they are being
 * opened or read, to show that size bounds and file types are judged on the file actually read.
 * Mount points and log lines carry over within a test, so the order of its steps matters.
 */
#include "lib/framework/file.h"
#include "lib/framework/lexer_input.h"
#include "log_capture.h"
#include "swapped_file.h"
#include "vfs_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

namespace fs = std::filesystem;

using FileTest = VfsTest;

TEST_F(FileTest, LoadFileVariants)
{
	LogCapture log;
	writeFile("dir/a.txt", "hello");
	writeFile("empty.txt", "");

	char *data = nullptr;
	uint32_t size = 0;
	ASSERT_TRUE(loadFile("dir/a.txt", &data, &size));
	// The size leaves out the zero byte that the loader puts after the data, which is what lets
	// the text be compared as a C string.
	EXPECT_EQ(size, 5u);
	EXPECT_STREQ(data, "hello");
	// The buffer belongs to the caller and is released with free.
	free(data);

	ASSERT_TRUE(loadFile("empty.txt", &data, &size));
	EXPECT_EQ(size, 0u);
	// An empty file still gives a buffer, holding just the zero byte.
	EXPECT_EQ(data[0], '\0');
	free(data);

	// Silently even with every part on.
	const bool vxWasOn = debugPartEnabled[LOG_VX];
	// Set directly because the switch function toggles; the old value goes back right after the
	// call.
	debugPartEnabled[LOG_VX] = true;
	EXPECT_FALSE(loadFile2("dir", &data, &size, true, true));
	debugPartEnabled[LOG_VX] = vxWasOn;
	EXPECT_TRUE(log.lines.empty()) << "a folder is refused silently";

	// Caller buffers: the file plus its zero byte must fit.
	char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
	// Five bytes and the zero fill the buffer exactly; saying it has room for 5 makes the same
	// load fail below.
	ASSERT_TRUE(loadFileToBuffer("dir/a.txt", buffer, 6, &size));
	EXPECT_STREQ(buffer, "hello");
	EXPECT_FALSE(loadFileToBuffer("dir/a.txt", buffer, 5, &size));
	EXPECT_TRUE(log.contains("No room for file dir/a.txt, buffer is too small! Got: 5 Need: 6"));

	std::vector<char> chars;
	// The last argument asks for the closing zero byte, which then counts in the vector's size: 6
	// here, and 5 below without it.
	ASSERT_TRUE(loadFileToBufferVector("dir/a.txt", chars, true, true));
	EXPECT_EQ(std::string(chars.data()), "hello");
	EXPECT_EQ(chars.size(), 6u);
	std::vector<uint8_t> bytes;
	ASSERT_TRUE(loadFileToBufferVectorT("dir/a.txt", bytes, true, false));
	EXPECT_EQ(bytes.size(), 5u);
}

// The whole-file loaders refuse a file of 2147483647 bytes or more with their own over-size assertion, whatever
// checks the open makes first (sparse files: no disk is spent on them).
TEST_F(FileTest, OversizedFilesAreRefusedByTheLoadersAssertion)
{
	// 2147483647 is the largest signed 32-bit value and is itself refused. 4 GiB is 2 to the power
	// 32, whose low 32 bits are all zero, so a length cut to 32 bits would pass for an empty file.
	for (const uint64_t size : {uint64_t(2147483647), uint64_t(4) << 30})
	{
		SCOPED_TRACE(size);
		writeFile("big.bin", "");
		fs::resize_file(root / "big.bin", size);
		const std::string assertion = "\"big.bin\" filesize >= std::numeric_limits<PHYSFS_sint32>::max()";
		LogCapture log;
		char *data = nullptr;
		uint32_t length = 0;
		EXPECT_FALSE(loadFile2("big.bin", &data, &length, true, false));
		EXPECT_TRUE(log.contains(assertion));
		// Cleared so that the second loader has to log the assertion itself.
		log.lines.clear();
		std::vector<char> chars;
		EXPECT_FALSE(loadFileToBufferVector("big.bin", chars, false, true));
		EXPECT_TRUE(log.contains(assertion));
	}
}

TEST_F(FileTest, MissingFiles)
{
	LogCapture log;
	char *data = nullptr;
	uint32_t size = 0;
	EXPECT_FALSE(loadFile("nope.txt", &data, &size, false));
	EXPECT_TRUE(log.lines.empty()) << "optional files are reported on the vx part only";
	// The switch toggles, so this relies on vx being off, as the empty log above shows.
	debug_enable_switch("vx");
	EXPECT_FALSE(loadFile("nope.txt", &data, &size, false));
	EXPECT_TRUE(log.contains("optional file nope.txt could not be opened: "));

	log.lines.clear();
	// With the last argument true the file is required, and its absence is an error with an
	// assertion.
	EXPECT_FALSE(loadFile("nope.txt", &data, &size, true));
	EXPECT_TRUE(log.contains("file nope.txt could not be opened: "));
	EXPECT_TRUE(log.contains("Assert in Vexmoor"));
	std::vector<char> chars{'a'};
	EXPECT_FALSE(loadFileToBufferVector("nope.txt", chars, false, true));
	// A file that cannot be read gives the all-zero digest, not the digest of empty input.
	EXPECT_EQ(sha256OfFile("nope.txt"), Sha256{});
}

TEST_F(FileTest, SaveFile)
{
	LogCapture log;
	const std::string text = "saved bytes";
	ASSERT_TRUE(saveFile("out.bin", text.data(), static_cast<uint32_t>(text.size())));
	char *data = nullptr;
	uint32_t size = 0;
	ASSERT_TRUE(loadFile("out.bin", &data, &size));
	EXPECT_EQ(std::string(data, size), text);
	free(data);

	ASSERT_TRUE(saveFile("abc.txt", "abc", 3));
	// The digest is taken from the saved file, so it checks what reached the disk.
	EXPECT_EQ(sha256OfFile("abc.txt").toString(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

	// A folder that does not exist in the write directory.
	EXPECT_FALSE(saveFile("no/such/dir.txt", "x", 1));
	EXPECT_TRUE(log.contains("no/such/dir.txt could not be opened: "));
	EXPECT_TRUE(log.contains("Couldn't save file no/such/dir.txt"));

	// Written but not visible in the search path: still a success, with a note.
	PHYSFS_unmount(root.c_str());
	log.lines.clear();
	// PhysicsFS keeps its write directory apart from the search path, so after the unmount the
	// file can still be written but no longer looked up.
	EXPECT_TRUE(saveFile("hidden.txt", "x", 1));
	EXPECT_TRUE(log.contains("PHYSFS_getRealDir(hidden.txt) returns NULL"));
	EXPECT_TRUE(fs::exists(root / "hidden.txt"));
}

TEST_F(FileTest, Enumeration)
{
	writeFile("top/one.txt", "1");
	writeFile("top/sub/two.txt", "2");
	writeFile("top/sub/deeper/three.txt", "3");
	writeFile("top/other/x", "x");

	// Gathers names relative to "top". Returning true from the callback asks for the next file.
	auto collect = [](bool recurse, std::vector<std::string> &out)
	{
		return VX_PHYSFS_enumerateFilesEx(
		    "top",
		    [&](const char *name)
		    {
			    out.emplace_back(name);
			    return true;
		    },
		    recurse);
	};
	std::vector<std::string> flat, deep;
	EXPECT_TRUE(collect(false, flat));
	EXPECT_EQ(flat, std::vector<std::string>{"one.txt"});
	EXPECT_TRUE(collect(true, deep));
	// The order of a listing is not fixed, so names are sorted before they are compared.
	std::sort(deep.begin(), deep.end());
	EXPECT_EQ(deep, (std::vector<std::string>{"one.txt", "other/x", "sub/deeper/three.txt", "sub/two.txt"}));
	// A callback that returns false stops the listing, and the call then gives false as well.
	EXPECT_FALSE(VX_PHYSFS_enumerateFilesEx(
	    "top", [](const char *) { return false; }, true));

	std::vector<std::string> folders, entries;
	EXPECT_TRUE(VX_PHYSFS_enumerateFolders("top",
	                                       [&](const char *name)
	                                       {
		                                       folders.emplace_back(name);
		                                       return true;
	                                       }));
	std::sort(folders.begin(), folders.end());
	EXPECT_EQ(folders, (std::vector<std::string>{"other", "sub"}));
	// Despite its name this lists every direct entry, folders included: one.txt, other and sub
	// make the three.
	EXPECT_TRUE(VX_PHYSFS_enumerateFiles("top",
	                                     [&](const char *name)
	                                     {
		                                     entries.emplace_back(name);
		                                     return true;
	                                     }));
	EXPECT_EQ(entries.size(), 3u);
}

TEST_F(FileTest, CleanupOldFiles)
{
	struct Case
	{
		// How many matching files may stay. Of five, a limit of 2 deletes the three oldest and a
		// limit of 5 none, while -1 deletes just the oldest.
		int limit;
		std::vector<std::string> deleted;
	};
	const Case cases[] = {
	    {2, {"logs/f0.log", "logs/f1.log", "logs/f2.log"}},
	    {-1, {"logs/f0.log"}},
	    {5, {}},
	};
	for (const Case &c : cases)
	{
		// Written newest first, so listing order and age differ.
		for (int i = 4; i >= 0; --i)
		{
			const std::string name = "logs/f" + std::to_string(i) + ".log";
			writeFile(name, "x");
			// Times are 100 seconds apart, so whole-second file times still put f0 first as the
			// oldest and f4 last.
			utimbuf times{1000000 + i * 100, 1000000 + i * 100};
			utime((root / name).c_str(), &times);
		}
		// A different extension must neither be deleted nor counted: with it the folder holds six
		// files, yet the limit of 5 deletes none.
		writeFile("logs/keep.txt", "x");
		std::vector<std::string> deleted;
		const int result = VX_PHYSFS_cleanupOldFilesInFolder("logs", ".log", c.limit,
		                                                     [&](const char *path)
		                                                     {
			                                                     // Only records the path, so the files stay on disk
			                                                     // until the folder is removed below. The recorded
			                                                     // order must be oldest first.
			                                                     deleted.emplace_back(path);
			                                                     return true;
		                                                     });
		EXPECT_EQ(result, static_cast<int>(c.deleted.size())) << c.limit;
		EXPECT_EQ(deleted, c.deleted) << c.limit;
		fs::remove_all(root / "logs");
	}

	LogCapture log;
	// A missing extension or callback gives -1, which cannot be mistaken for 0 files deleted.
	EXPECT_EQ(VX_PHYSFS_cleanupOldFilesInFolder("logs", nullptr, 1, [](const char *) { return true; }), -1);
	EXPECT_EQ(VX_PHYSFS_cleanupOldFilesInFolder("logs", ".log", 1, nullptr), -1);
	EXPECT_TRUE(log.contains("No deleteFileFunction"));
}

TEST(FileNames, EndsWith)
{
	// The extension alone is not a match; at least one character must stand before it.
	EXPECT_FALSE(fileNameEndsWith(".gam", ".gam"));
	EXPECT_TRUE(fileNameEndsWith("a.gam", ".gam"));
	EXPECT_FALSE(fileNameEndsWith("a.gamx", ".gam"));
}

TEST_F(FileTest, LexerInputSources)
{
	const char text[] = "abc";
	LexerInput memory{};
	memory.type = LEXINPUT_BUFFER;
	memory.input.buffer = text;
	// One past the last character, so the text's terminating zero is not delivered as input.
	memory.end = text + 3;
	char buf[16];
	std::vector<int> counts;
	for (int i = 0; i < 4; ++i)
	{
		// A memory source hands out one character per call however large the buffer is, then 0 for
		// the end of input.
		counts.push_back(lexer_input(&memory, buf, sizeof(buf)));
	}
	EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 0}));

	writeFile("lex.txt", "hello lexer");
	LexerInput file{};
	file.type = LEXINPUT_PHYSFS;
	file.input.physfsfile = vxOpenReadStream("lex.txt");
	ASSERT_NE(file.input.physfsfile, nullptr);
	// A file source fills the space it is given: 5 of the 11 bytes, then the remaining 6, then 0.
	EXPECT_EQ(lexer_input(&file, buf, 5), 5);
	EXPECT_EQ(lexer_input(&file, buf, sizeof(buf)), 6);
	EXPECT_EQ(lexer_input(&file, buf, sizeof(buf)), 0);
	// The lexer does not close the stream, so the test does.
	file.input.physfsfile->destroy(file.input.physfsfile);

	LogCapture log;
	LexerInput bad{};
	bad.type = static_cast<LexerInputType>(7);
	// An unknown source type is logged and answered as end of input, so a lexer would stop.
	EXPECT_EQ(lexer_input(&bad, buf, sizeof(buf)), 0);
	EXPECT_TRUE(log.contains("Invalid input type used for lexer (numeric value: 7)"));
}

TEST_F(FileTest, ReadsFromZipArchive)
{
	writeFile("zipsrc/pack/inside.txt", "zipped");
	const std::string zipPath = (root / "pack.zip").string();
	// Changing into the folder first makes the names in the archive start at "pack". The quotes
	// keep a path with spaces in one piece.
	const std::string command = "cd '" + (root / "zipsrc").string() + "' && zip -qr '" + zipPath + "' pack";
	ASSERT_EQ(std::system(command.c_str()), 0);
	ASSERT_NE(PHYSFS_mount(zipPath.c_str(), "mnt", 1), 0);
	char *data = nullptr;
	uint32_t size = 0;
	ASSERT_TRUE(loadFile("mnt/pack/inside.txt", &data, &size));
	EXPECT_EQ(std::string(data, size), "zipped");
	free(data);
	std::vector<std::string> files;
	EXPECT_TRUE(VX_PHYSFS_enumerateFilesEx(
	    "mnt",
	    [&](const char *name)
	    {
		    files.emplace_back(name);
		    return true;
	    },
	    true));
	// Names are relative to the mount point, and the folder "pack" gets no entry of its own.
	EXPECT_EQ(files, std::vector<std::string>{"pack/inside.txt"});
}

// The search path is rebuilt at every game start and mod change and mounts the same archives again: a mount of an
// archive already mounted must not keep the descriptor it opened for it.
TEST_F(FileTest, MountingAnArchiveAgainKeepsNoSecondDescriptor)
{
	writeFile("zipsrc/inside.txt", "zipped");
	const std::string zipPath = (root / "again.zip").string();
	const std::string command = "cd '" + (root / "zipsrc").string() + "' && zip -q '" + zipPath + "' inside.txt";
	ASSERT_EQ(std::system(command.c_str()), 0);
	// Counts the entries of /proc/self/fd. The iterator's own descriptor is in every count, so
	// differences between counts stay exact.
	const auto openDescriptors = []
	{ return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()); };
	ASSERT_EQ(vxMountRealFolderOrArchive(zipPath, "mnt", true), VxMountReal::MountedArchive);
	const auto once = openDescriptors();
	for (int i = 0; i < 3; ++i)
	{
		EXPECT_EQ(vxMountRealFolderOrArchive(zipPath, "mnt", true), VxMountReal::MountedArchive);
	}
	EXPECT_EQ(openDescriptors(), once);
	ASSERT_NE(PHYSFS_unmount(zipPath.c_str()), 0);
	// A single unmount must close the archive and hide its files, so the repeated mounts may not
	// have stacked up.
	EXPECT_EQ(openDescriptors(), once - 1);
	EXPECT_FALSE(PHYSFS_exists("mnt/inside.txt"));
}

TEST(ResourceDirectory, IsAFolderHoldingData)
{
	const auto dir = vxMacAppBundleGetResourceDirectoryPath();
	ASSERT_TRUE(dir.has_value());
	EXPECT_TRUE(fs::is_directory(fs::path(dir->toUtf8()) / "data")) << dir->toUtf8();
}

// The rest of a stream, which is closed; false on a read error.
bool readStream(PHYSFS_Io *stream, std::vector<char> &bytes)
{
	bytes.clear();
	char buffer[256];
	PHYSFS_sint64 got;
	// PhysicsFS reads give 0 at the end and a negative value on error. Both end the loop, and the
	// last value tells them apart after the stream is destroyed, so bytes may hold a partial file
	// when the result is false.
	while ((got = stream->read(stream, buffer, sizeof(buffer))) > 0)
	{
		bytes.insert(bytes.end(), buffer, buffer + got);
	}
	stream->destroy(stream);
	return got == 0;
}

// A file swapped for another between the loaders' look at it and their read, over and over, for whole-file loads
// and streams alike: a named pipe swapped in is refused, never waited on, and a file grown past the bound is refused, never read whole; whatever is read is one
// of the two files whole.
TEST_F(FileTest, WholeFileLoadsJudgeTheFileTheyRead)
{
	constexpr uint64_t bound = 1000;
	const std::string small = "{\"small\": true}";
	// Opening a pipe to read normally waits for a writer, so a loader that did so would hang. The
	// other two files sit on either side of the bound: 1001 bytes must be refused and 1000
	// accepted.
	const struct
	{
		const char *name;
		std::function<void(const fs::path &)> makeOther;
		std::string otherText; // what a read of the other file gives; empty when it must be refused
	} cases[] = {
	    {"a named pipe", [](const fs::path &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, ""},
	    {"a file past the bound", [](const fs::path &p) { std::ofstream(p) << std::string(bound + 1, ' '); }, ""},
	    {"a file within it", [](const fs::path &p) { std::ofstream(p) << std::string(bound, ' '); },
	     std::string(bound, ' ')},
	};
	const struct
	{
		const char *name;
		std::function<bool(const char *, std::vector<char> &)> read;
	} readers[] = {
	    {"a whole-file load",
	     [&](const char *file, std::vector<char> &bytes)
	     { return loadFileToBufferVector(file, bytes, false, false, bound); }},
	    {"a stream",
	     [&](const char *file, std::vector<char> &bytes)
	     {
		     PHYSFS_Io *stream = vxOpenReadStream(file, bound);
		     return stream != nullptr && readStream(stream, bytes);
	     }},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		const fs::path name = root / "swapped.json", other = root / "other";
		// Both names still hold the files of the previous case, and mkfifo fails on a name that
		// exists.
		fs::remove(name);
		fs::remove(other);
		writeFile("swapped.json", small);
		c.makeOther(other);
		for (const auto &reader : readers)
		{
			SCOPED_TRACE(reader.name);
			std::atomic<int> readSmall{0}, readOther{0}, wrong{0};
			const SwapRace race = raceSwaps(name, other, 3000, std::chrono::seconds(20),
			                                [&]
			                                {
				                                std::vector<char> bytes;
				                                if (reader.read("swapped.json", bytes))
				                                {
					                                // Sorts each successful read into small, other or
					                                // wrong, where wrong means a mixture or a partial
					                                // file. Refused reads are not counted.
					                                const std::string text(bytes.begin(), bytes.end());
					                                (text == small ? readSmall : text == c.otherText ? readOther : wrong)++;
				                                }
			                                });
			EXPECT_TRUE(race.finished) << "a read waited on the pipe after " << race.reads << " reads";
			EXPECT_EQ(wrong, 0);
			// At least one small file must come through, or a loader that refused everything would
			// pass.
			EXPECT_GT(readSmall, 0);
			// An accepted other file must have been read at least once, which shows that swaps
			// were really seen. For a refused one otherText is empty, so even a successful read of
			// nothing lands in readOther and fails here.
			EXPECT_EQ(readOther > 0, !c.otherText.empty());
		}
	}
}

// A stream reads no byte past its bound, however the file grew after it was opened; a file of an archive is read
// through the archive.
TEST_F(FileTest, StreamsReadNoMoreThanTheirBound)
{
	writeFile("growing.bin", std::string(10, 'a'));
	// The 10 bytes are well within the bound, so the open succeeds and only the later reads can
	// notice the growth.
	PHYSFS_Io *stream = vxOpenReadStream("growing.bin", 1000);
	ASSERT_NE(stream, nullptr);
	// The temporary stream closes at the end of the statement, so the file has its 2010 bytes
	// before the first read.
	std::ofstream(root / "growing.bin", std::ios::app) << std::string(2000, 'b');
	LogCapture log;
	std::vector<char> bytes;
	// Growing past the bound is a read error, not a quiet cut at 1000 bytes. The message below
	// gives one byte more than the bound, not the full size.
	EXPECT_FALSE(readStream(stream, bytes));
	EXPECT_TRUE(log.contains("growing.bin is too large to read (1001 bytes; at most 1000)"));

	writeFile("zipsrc/inside.txt", "zipped");
	const std::string zipPath = (root / "pack.zip").string();
	const std::string command = "cd '" + (root / "zipsrc").string() + "' && zip -q '" + zipPath + "' inside.txt";
	ASSERT_EQ(std::system(command.c_str()), 0);
	ASSERT_NE(PHYSFS_mount(zipPath.c_str(), "mnt", 1), 0);
	// The stored file has 6 bytes, so a bound of 5 refuses it at the open, while a bound of 6 fits
	// exactly.
	EXPECT_EQ(vxOpenReadStream("mnt/inside.txt", 5), nullptr) << "over the bound";
	EXPECT_TRUE(log.contains("mnt/inside.txt is too large to read (6 bytes; at most 5)"));
	stream = vxOpenReadStream("mnt/inside.txt", 6);
	ASSERT_NE(stream, nullptr);
	ASSERT_TRUE(readStream(stream, bytes));
	EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "zipped");
}

// A file of a folder mounted below the root of the search path is found in that folder.
TEST_F(FileTest, WholeFileLoadsFindFilesOfFoldersMountedBelowTheRoot)
{
	writeFile("top.txt", "top");
	// A folder beside root, not inside it, so its files can be reached only through the second
	// mount.
	const fs::path below = root.string() + "-below";
	fs::create_directories(below / "sub");
	std::ofstream(below / "sub/inner.txt") << "inner";
	ASSERT_NE(PHYSFS_mount(below.c_str(), "mounted/here", 1), 0);
	std::vector<char> bytes;
	ASSERT_TRUE(loadFileToBufferVector("mounted/here/sub/inner.txt", bytes, true, false));
	EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "inner");
	// A leading slash still means the root of the search path, not of the disk.
	ASSERT_TRUE(loadFileToBufferVector("/top.txt", bytes, true, false));
	EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "top");
	// This folder lies outside root, so the test unmounts and removes it itself.
	PHYSFS_unmount(below.c_str());
	fs::remove_all(below);
}
