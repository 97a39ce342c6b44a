// The model registry reads a model from the data's model folders the first time it is asked for.
#include "lib/ivis_opengl/imd.h"

#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"

#include <gtest/gtest.h>

namespace
{
const char *triangle = "PIE 3\nTYPE 200\nLEVELS 1\nLEVEL 1\nPOINTS 3\n0 0 0\n10 0 0\n0 10 0\nPOLYGONS 1\n0 3 0 1 2\n";

class ModelRegistry : public VfsTest
{
protected:
	void TearDown() override
	{
		modelShutdown();
		VfsTest::TearDown();
	}
};

TEST_F(ModelRegistry, ReadsOnFirstUseInFolderOrderAndKeepsIt)
{
	writeFile("features/tree.pie", triangle);
	writeFile("structs/base.pie", triangle);
	writeFile("features/base.pie", "PIE 3\nTYPE 200\nLEVELS 1\nLEVEL 1\nPOINTS 3\n0 0 0\n99 0 0\n0 9 0\n"
	                               "POLYGONS 1\n0 3 0 1 2\n");
	EXPECT_EQ(modelFind("tree.pie"), nullptr);
	iIMDShape *tree = modelGet("Tree.PIE");
	ASSERT_NE(tree, nullptr);
	EXPECT_EQ(tree->modelName, "tree.pie");
	EXPECT_EQ(modelGet("tree.pie"), tree);
	// The structure folder comes before the feature folder.
	iIMDShape *base = modelGet("base.pie");
	ASSERT_NE(base, nullptr);
	EXPECT_EQ(base->max.x, 10);
}

TEST_F(ModelRegistry, MissingBrokenAndSelfReferringModelsGiveNull)
{
	writeFile("structs/broken.pie", "PIE 3\nTYPE 200\nLEVELS 1\nLEVEL 1\nPOINTS 9\n");
	writeFile("structs/loop.pie", "PIE 3\nTYPE 200\nEVENT 1 loop.pie\nLEVELS 1\nLEVEL 1\nPOINTS 3\n0 0 0\n1 0 0\n"
	                              "0 1 0\nPOLYGONS 1\n0 3 0 1 2\n");
	LogCapture log;
	EXPECT_EQ(modelGet("nothere.pie"), nullptr);
	EXPECT_TRUE(log.contains("Could not find: nothere.pie"));
	EXPECT_EQ(modelGet("broken.pie"), nullptr);
	EXPECT_EQ(modelLoadFailureCount(), 1u);
	iIMDShape *loop = modelGet("loop.pie");
	ASSERT_NE(loop, nullptr);
	EXPECT_EQ(loop->objanimpie[1], nullptr);
	modelShutdown();
	EXPECT_EQ(modelLoadFailureCount(), 0u);
}
} // namespace
