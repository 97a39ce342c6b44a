// Where a joiner keeps a map the host sent: the host chooses the map's name, so nothing of it leads anywhere else.
#include "src/multiplay/mapfiles.h"

#include "lib/framework/crc.h"

#include <gtest/gtest.h>

#include <string>

TEST(MapFiles, AHostsMapNameStaysOneFileOfTheMapsFolderNamedByItsDigest)
{
	Sha256 hash;
	for (size_t i = 0; i < hash.bytes.size(); ++i)
		hash.bytes[i] = static_cast<uint8_t>(i * 7);
	const std::string digest = hash.toString();
	const std::string sixtyFive(65, 'a');
	const struct
	{
		const char *name;
		std::string stem;
	} cases[] = {
	    {"Ferrydale", "Ferrydale"},
	    {"Sk-Rush_2", "Sk-Rush_2"},
	    {"../../.config/evil", "_______config_evil"},
	    {"..\\..\\autoexec", "______autoexec"},
	    {"/etc/passwd", "_etc_passwd"},
	    {"..", "__"},
	    {".hidden", "_hidden"},
	    {"", ""},
	    {"Fjäll", "Fj__ll"}, // every byte of a character outside ASCII
	    {"a b:c*d?", "a_b_c_d_"},
	    {sixtyFive.c_str(), std::string(64, 'a')},
	    {"Crossroads", "Crossroads"}, // a shipped map's name still names a file of its own
	};
	for (const auto &c : cases)
	{
		const std::string path = mapDownloadPath(c.name, hash);
		EXPECT_EQ(path, "maps/" + c.stem + "-" + digest + ".vx") << c.name;
		EXPECT_EQ(path.find('/', 5), std::string::npos) << c.name;
		EXPECT_EQ(path.find(".."), std::string::npos) << c.name;
	}
	// Two maps of one name are two files.
	Sha256 other = hash;
	other.bytes[0] ^= 1;
	EXPECT_NE(mapDownloadPath("Ferrydale", hash), mapDownloadPath("Ferrydale", other));
}
