// Player power: income from derricks, the storage cap, and first-come, first-served requests.
#include "../objects/objects_fixture.h"

#include "stats/power.h"
#include "script/api/apipower.h"
#include "tests/src/script/script_fixture.h"

namespace
{
class Power : public ObjectWorld
{
protected:
	void SetUp() override
	{
		ObjectWorld::SetUp();
		powerInitPlayers();
		generatorStats.type = REF_POWER_GEN;
		derrickStats.type = REF_RESOURCE_EXTRACTOR;
		for (auto &u : generatorStats.upgrade)
		{
			u.power = 100;
		}
		factoryStats.type = REF_FACTORY;
	}

	STRUCTURE *makeGeneratorWithDerricks(unsigned player, int derricks)
	{
		STRUCTURE *gen = makeStructure(player, &generatorStats);
		gen->status = STATUS_BUILT;
		gen->pFunctionality = new FUNCTIONALITY();
		for (int i = 0; i < derricks; ++i)
		{
			STRUCTURE *derrick = makeStructure(player, &derrickStats);
			derrick->status = STATUS_BUILT;
			derrick->pFunctionality = new FUNCTIONALITY();
			derrick->pFunctionality->resourceExtractor.psPowerGen = gen;
			gen->pFunctionality->powerGenerator.apResExtractors[i] = derrick;
		}
		return gen;
	}

	STRUCTURE_STATS generatorStats, derrickStats, factoryStats;
};
} // namespace

TEST_F(Power, IncomeFromLinkedDerricksAndTheCap)
{
	STRUCTURE *gen = makeGeneratorWithDerricks(1, 2);
	updatePlayerPower(1);
	// Each derrick gives 100 * 2^32 / 1000 per tick at modifier 100 and multiplier 100.
	EXPECT_EQ(playerPowerRecord(1).currentPower, 2 * (100 * FP_ONE / 1000));
	for (int i = 0; i < 9; ++i)
	{
		updatePlayerPower(1);
	}
	EXPECT_EQ(getPower(1), 1); // 10 ticks of 0.2 power, rounded toward zero
	EXPECT_EQ(getExtractedPower(1), 1);
	EXPECT_EQ(powerIncomeText(1), "+2");

	setPowerStorageMaximum(1, 1);
	int64_t capped = playerPowerRecord(1).currentPower;
	updatePlayerPower(1);
	EXPECT_EQ(playerPowerRecord(1).currentPower, capped);
	EXPECT_GT(playerPowerRecord(1).wastedPower, 0);

	// A dead derrick's link is dropped.
	auto *derrick = static_cast<STRUCTURE *>(gen->pFunctionality->powerGenerator.apResExtractors[0]);
	derrick->died = 500;
	updatePlayerPower(1);
	EXPECT_EQ(gen->pFunctionality->powerGenerator.apResExtractors[0], nullptr);
	EXPECT_NE(gen->pFunctionality->powerGenerator.apResExtractors[1], nullptr);
}

// A script asking for more extra time than an int of ticks can say gets a full store, not a negative income.
TEST_F(Power, ExtraTimeFromAScriptBeyondAnyGameFillsTheStore)
{
	makeGeneratorWithDerricks(1, 2);
	setPowerStorageMaximum(1, 1000);
	RecordingContext context;
	vxapi::extraPowerTime(context, 2000000000, 1);
	EXPECT_EQ(getPower(1), 1000);
	EXPECT_TRUE(context.reports.empty());
}

TEST_F(Power, RequestsAreServedInOrder)
{
	STRUCTURE *first = makeStructure(2, &factoryStats);
	STRUCTURE *second = makeStructure(2, &factoryStats);
	setPower(2, 60);
	EXPECT_FALSE(requestWholePowerFor(first, 100));
	EXPECT_FALSE(requestWholePowerFor(second, 50)); // cannot overtake the earlier request
	EXPECT_EQ(getPowerMinusQueued(2), -90);
	EXPECT_EQ(checkPrecisePowerRequest(first), 40);
	EXPECT_EQ(checkPrecisePowerRequest(second), 90);
	EXPECT_FALSE(requestWholePowerFor(first, 110)); // new price, same place
	EXPECT_EQ(getQueuedPower(2), 160);
	setPower(2, 120);
	EXPECT_TRUE(requestWholePowerFor(first, 100));
	EXPECT_EQ(getPower(2), 20);
	EXPECT_FALSE(requestWholePowerFor(second, 50));
	addPower(2, 30);
	EXPECT_TRUE(requestWholePowerFor(second, 50));
	EXPECT_EQ(getPower(2), 0);
	EXPECT_EQ(checkPrecisePowerRequest(second), -1);

	powerCalc(false);
	EXPECT_TRUE(requestWholePowerFor(first, 1000));
	EXPECT_EQ(getPower(2), 0);
	powerCalc(true);
}

TEST_F(Power, EarlyGrantsLeaveTheQueue)
{
	// A waiting request granted without payment (price 0, or power calculation off) must not block the next.
	for (bool calcOff : {false, true})
	{
		STRUCTURE *first = makeStructure(2, &factoryStats);
		STRUCTURE *second = makeStructure(2, &factoryStats);
		setPower(2, 60);
		EXPECT_FALSE(requestWholePowerFor(first, 100));
		if (calcOff)
		{
			powerCalc(false);
			EXPECT_TRUE(requestWholePowerFor(first, 100));
			powerCalc(true);
		}
		else
		{
			EXPECT_TRUE(requestWholePowerFor(first, 0));
		}
		EXPECT_EQ(checkPrecisePowerRequest(first), -1);
		EXPECT_EQ(getQueuedPower(2), 0);
		EXPECT_TRUE(requestWholePowerFor(second, 50)) << "power calculation off: " << calcOff;
		EXPECT_EQ(getPower(2), 10);
	}
}

TEST_F(Power, StorageCapAtAndAbove2To31)
{
	for (uint32_t max : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
	{
		setPower(4, 1000);
		setPowerStorageMaximum(4, max);
		EXPECT_EQ(playerPowerRecord(4).maxStorage, int64_t(INT32_MAX) * FP_ONE) << max;
		EXPECT_EQ(getPower(4), 1000) << max; // a huge cap lowers nothing
		addPower(4, 5);
		EXPECT_EQ(getPower(4), 1005) << max;
		EXPECT_EQ(getWastedPower(4), 0) << max;
	}
}

TEST_F(Power, DirectChanges)
{
	setPower(3, 10);
	usePower(3, 25);
	EXPECT_EQ(getPower(3), 0);
	addPower(3, -5);
	EXPECT_EQ(getPower(3), -5); // not clamped at zero
	EXPECT_EQ(getPower(11), 0);
	EXPECT_EQ(powerIncomeText(11), "-");
	EXPECT_EQ(getPowerMinusQueued(11), 0);
}
