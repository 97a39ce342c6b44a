// The campaign number and the name read from the campaign list, and what a campaign list entry must hold.
#include <gtest/gtest.h>

#include "src/hci/interfaceflags.h"
#include "src/multiplay/multiplay.h"
#include "src/mission/campaignfile.h"
#include "src/mission/campaigninfo.h"
#include "tests/framework/log_capture.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

// Without a file system there is no campaign list to name the campaign from: the number is still taken.
TEST(CampaignInfo, ANumberWithoutAFileSystemIsTakenWithoutAName)
{
	ASSERT_FALSE(PHYSFS_isInit()) << "a test before left the file system set up";
	bMultiPlayer = false;
	bInTutorial = false;
	clearCampaignName();
	LogCapture log;
	setCampaignNumber(2);
	EXPECT_EQ(getCampaignNumber(), 2u);
	EXPECT_EQ(getCampaignName(), "");
	// The list is read once per process: after a test that read the bundled list it is not listed again.
	if (!log.contains("Cannot list \"campaigns\": the file system is not set up"))
	{
		EXPECT_FALSE(readCampaignFiles().empty()) << "neither listed nor read before";
	}
	setCampaignNumber(1);
	clearCampaignName();
}

// An entry needs a name and a level, and every key it has must hold a string; the video and captions may be left out.
TEST(CampaignInfo, ACampaignEntryIsReadFromStringsOnly)
{
	const auto entry = nlohmann::json::parse(R"({"name": "Alpha", "level": "CAM_1A", "other": 3})").get<CAMPAIGN_FILE>();
	EXPECT_EQ(entry.name, "Alpha");
	EXPECT_EQ(entry.level, "CAM_1A");
	EXPECT_TRUE(entry.video.empty());
	EXPECT_TRUE(entry.captions.empty());
	for (const char *bad : {R"({"level": "CAM_1A"})", R"({"name": "Alpha"})",
	                        R"({"name": "Alpha", "level": "CAM_1A", "captions": 7})",
	                        R"({"name": "Alpha", "level": "CAM_1A", "video": null})"})
	{
		EXPECT_THROW(nlohmann::json::parse(bad).get<CAMPAIGN_FILE>(), nlohmann::json::exception) << bad;
	}
}
