// Unit groups and the game random generator.
#include "objects_fixture.h"

#include "objects/gamerandom.h"

using Groups = ObjectWorld;

// Tests how groups count references, pick their type and delete themselves, and that the game
// random generator is repeatable and logged. Group tests create units outside the player lists, so
// only the object storage and the group refer to them. A group lives as long as its reference
// count is above zero, and a pointer to it must not be used after the last reference goes.
TEST_F(Groups, CreateTakesSmallestFreeId)
{
	DROID_GROUP *g0 = grpCreate();
	DROID_GROUP *g1 = grpCreate();
	DROID_GROUP *g2 = grpCreate();
	DROID_GROUP *g3 = grpCreate();
	EXPECT_EQ(g3->id, 3);
	g2->add(nullptr);
	g2->remove(nullptr); // add and remove of no unit deletes the group
	EXPECT_EQ(grpCount(), 3u);
	EXPECT_EQ(grpCreate()->id, 2);
	EXPECT_EQ(grpCreate()->id, 4);
	(void)g0;
	(void)g1;
}

TEST_F(Groups, CommanderGroupKeepsMembersWhenCommanderLeaves)
{
	DROID *commander = makeDroid(0, DROID_COMMAND, false);
	DROID_GROUP *g = grpCreate();
	g->add(commander);
	EXPECT_EQ(g->type, GT_COMMANDER);
	// A commander holds a reference but is not counted as a member, unlike a transporter, which is
	// counted with its cargo.
	EXPECT_EQ(g->getNumMembers(), 0u);
	DROID *a = makeDroid(0, DROID_WEAPON, false);
	DROID *b = makeDroid(0, DROID_WEAPON, false);
	g->add(a);
	g->add(b);
	EXPECT_EQ(g->getNumMembers(), 2u);
	g->remove(commander);
	EXPECT_EQ(g->type, GT_NORMAL);
	EXPECT_EQ(g->psCommander, nullptr);
	EXPECT_EQ(g->getNumMembers(), 2u);
	EXPECT_EQ(g->refCount, 2);
	EXPECT_EQ(commander->psGroup, nullptr);
}

TEST_F(Groups, TransporterStandsLastAndOwnersMustMatch)
{
	DROID *transporter = makeDroid(0, DROID_TRANSPORTER, false);
	DROID_GROUP *g = grpCreate();
	g->add(transporter);
	for (int i = 0; i < 3; ++i)
	{
		g->add(makeDroid(0, DROID_WEAPON, false));
	}
	EXPECT_EQ(g->type, GT_TRANSPORT);
	EXPECT_EQ(g->getNumMembers(), 4u);
	// The transporter joined first, yet it is kept at the end of the list as cargo is added.
	EXPECT_EQ(g->psList.back(), transporter);

	DROID *foreign = makeDroid(1, DROID_WEAPON, false);
	g->add(foreign);
	EXPECT_EQ(g->getNumMembers(), 4u);
	EXPECT_EQ(foreign->psGroup, nullptr);
}

TEST_F(Groups, JoiningAnotherGroupLeavesTheOldOne)
{
	DROID *unit = makeDroid(0, DROID_WEAPON, false);
	DROID_GROUP *first = grpCreate();
	DROID_GROUP *keep = grpCreate();
	// Adding no unit takes a bare reference, which keeps this group alive without members.
	keep->add(nullptr);
	first->add(unit);
	// The add itself takes the unit out of its old group, so the caller need not remove it first.
	keep->add(unit);
	EXPECT_EQ(unit->psGroup, keep);
	EXPECT_EQ(grpCount(), 1u); // the first group lost its only reference
}

TEST_F(Groups, DestroyingATransporterFreesItsCargo)
{
	DROID *transporter = makeDroid(0, DROID_TRANSPORTER, false);
	DROID_GROUP *g = grpCreate();
	g->add(transporter);
	for (int i = 0; i < 3; ++i)
	{
		g->add(makeDroid(0, DROID_WEAPON, false));
	}
	EXPECT_EQ(droidStorage().liveCount(), 4u);
	DroidContainer::Location loc;
	ASSERT_TRUE(droidStorage().findSlot(transporter, loc));
	// Only the transporter is erased; the three cargo units go with it through their shared group.
	droidStorage().eraseRetire(loc);
	EXPECT_EQ(droidStorage().liveCount(), 0u);
}

TEST(GameRandom, MatchesReferenceSequenceAndReseeds)
{
	gameSRand(5489);
	EXPECT_EQ(gameRandGetSeed(), 5489u);
	// These are the first two outputs of the standard 32-bit Mersenne Twister for seed 5489.
	EXPECT_EQ(gameRandNextUnlogged(), 3499211612u);
	EXPECT_EQ(gameRandNextUnlogged(), 581869302u);
	gameSRand(5489);
	EXPECT_EQ(gameRand(0), 0u); // consumes no word
	EXPECT_EQ(gameRand(1), 0u); // consumes one
	// The second word comes next, which proves that the two calls above used exactly one word
	// between them.
	EXPECT_EQ(gameRandNextUnlogged(), 581869302u);

	MersenneTwister a(42), b(42);
	for (int i = 0; i < 1000; ++i)
	{
		ASSERT_EQ(a.u32(), b.u32());
	}
	gameSRand(7);
	uint32_t v = gameRand(10);
	EXPECT_LT(v, 10u);
}

TEST(GameRandom, DrawsAreLoggedForDesyncAnalysis)
{
	gameSRand(9);
	uint32_t crc = syncLogGetCrc();
	gameRandNextUnlogged();
	EXPECT_EQ(syncLogGetCrc(), crc);
	gameRand(0); // no word, but still a line
	// The log must change even without a draw, so that a call made on one machine only still shows
	// as a difference.
	EXPECT_NE(syncLogGetCrc(), crc);
	crc = syncLogGetCrc();
	gameSRand(9);
	EXPECT_EQ(syncLogGetCrc(), crc); // seeding writes nothing
}
