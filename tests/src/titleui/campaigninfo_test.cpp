// The campaign number and the name read from the campaign list.
#include <gtest/gtest.h>

#include "src/hci/interfaceflags.h"
#include "src/multiplay/multiplay.h"
#include "src/titleui/campaigninfo.h"
#include "tests/framework/log_capture.h"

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
