// Player power: all arithmetic is integer fixed point so every peer computes the same values.
#include "stats/power.h"

#include <algorithm>

#include <fmt/format.h>

#include "lib/framework/debug.h"
#include "objects/missionlists.h"
#include "objects/objexternal.h"
#include "objects/objmem.h"
#include "structure/structuredef.h"

// Keeps each player's power as signed 64-bit fixed point, where FP_ONE is one point. On an update,
// updatePlayerPower walks the player's finished power generators, adds the income of the
// extractors linked to them and caps the balance at the storage limit. Structures spend through a
// queue of requests: a request is paid only when the balance covers it and everything queued ahead
// of it, and until then the structure has to ask again. All functions work on the records in
// asPower, and the sync log lines record the exact amounts.
static PlayerPower asPower[MAX_PLAYERS];
static bool powerCalcEnabled = true;

static void resetPlayers()
{
	for (PlayerPower &record : asPower)
	{
		// A fresh record also empties the request queue and restores the default modifier and
		// storage limit, so per-player settings must be applied after a reset.
		record = PlayerPower();
	}
}

bool powerCalculated = false;

void powerInitPlayers()
{
	resetPlayers();
	powerCalcEnabled = true;
}

// Leaves the accounting switch as it is, whereas powerInitPlayers turns it back on.
void powerResetPlayers()
{
	resetPlayers();
}

void powerCalc(bool on)
{
	powerCalcEnabled = on;
}

bool powerCalcIsOn()
{
	return powerCalcEnabled;
}

const PlayerPower &playerPowerRecord(unsigned player)
{
	// A player number past the end reads the last record, so the returned reference always points
	// at a real one.
	return asPower[std::min<unsigned>(player, MAX_PLAYERS - 1)];
}

void setPowerQueue(unsigned player, std::vector<PowerRequest> queue)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player %u", player);
	asPower[player].powerQueue = std::move(queue);
}

void setPowerModifier(int player, int32_t modifier)
{
	asPower[player].powerModifier = modifier;
}

void setPowerStorageMaximum(int player, uint32_t max)
{
	// Whole power is read back as 32-bit signed, and max x 2^32 must not overflow: larger caps mean that most.
	asPower[player].maxStorage = int64_t(std::min<uint32_t>(max, INT32_MAX)) * FP_ONE;
	// Lowering the limit trims the balance at once. Unlike in capPower, the part cut off is not
	// counted as wasted.
	asPower[player].currentPower = std::min(asPower[player].currentPower, asPower[player].maxStorage);
}

// Moves whatever exceeds the limit into the wasted total: with room for 1000 points, a balance of
// 1003 becomes 1000 and wastedPower grows by 3.
static void capPower(PlayerPower &record)
{
	if (record.currentPower > record.maxStorage)
	{
		record.wastedPower += record.currentPower - record.maxStorage;
		record.currentPower = record.maxStorage;
	}
}

void usePower(int player, uint32_t quantity)
{
	ASSERT_OR_RETURN(, player >= 0 && player < MAX_PLAYERS, "Invalid player (%d)", player);
	syncLogLine(__func__, "usePower%d %lld-=%u", player, (long long)asPower[player].currentPower, quantity);
	// Spending stops at zero instead of leaving a debt: using 50 from a balance of 30 leaves 0.
	// Otherwise the fraction survives, so 30.5 less 30 leaves 0.5.
	asPower[player].currentPower = std::max<int64_t>(0, asPower[player].currentPower - int64_t(quantity) * FP_ONE);
}

void addPower(int player, int32_t quantity)
{
	ASSERT_OR_RETURN(, player >= 0 && player < MAX_PLAYERS, "Bad player (%d)", player);
	syncLogLine(__func__, "addPower%d %lld+=%d", player, (long long)asPower[player].currentPower, quantity);
	asPower[player].currentPower += int64_t(quantity) * FP_ONE;
	capPower(asPower[player]);
}

void setPower(unsigned player, int32_t power)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player (%u)", player);
	syncLogLine(__func__, "setPower%d %lld->%d", (int)player, (long long)asPower[player].currentPower, power);
	// Replaces the fraction as well, so a caller restoring both parts must call setPowerFraction
	// afterwards. The storage limit is not applied here; an excess stays until the next capPower.
	asPower[player].currentPower = int64_t(power) * FP_ONE;
	ASSERT(asPower[player].currentPower >= 0, "negative power");
}

int32_t getPower(unsigned player)
{
	ASSERT_OR_RETURN(0, player < MAX_PLAYERS, "Invalid player (%u)", player);
	return int32_t(asPower[player].currentPower / FP_ONE);
}

uint32_t getPowerFraction(unsigned player)
{
	ASSERT_OR_RETURN(0, player < MAX_PLAYERS, "Invalid player (%u)", player);
	return uint32_t(asPower[player].currentPower % FP_ONE);
}

void setPowerFraction(unsigned player, uint32_t fraction)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player (%u)", player);
	// Dividing and multiplying by FP_ONE strips the old fraction before the new one is added:
	// 12.25 with a fraction of 2^31 becomes 12.5.
	asPower[player].currentPower = asPower[player].currentPower / FP_ONE * FP_ONE + int64_t(fraction);
	syncLogLine(__func__, "setPowerFraction%u = %lld", player, (long long)asPower[player].currentPower);
}

int32_t getExtractedPower(unsigned player)
{
	ASSERT_OR_RETURN(0, player < MAX_PLAYERS, "Invalid player (%u)", player);
	return int32_t(asPower[player].extractedPower / FP_ONE);
}

int32_t getWastedPower(unsigned player)
{
	ASSERT_OR_RETURN(0, player < MAX_PLAYERS, "Invalid player (%u)", player);
	return int32_t(asPower[player].wastedPower / FP_ONE);
}

// Sums in fixed point so that callers round only once: two requests of half a point count as one
// whole point, not zero.
static int64_t queuedSum(const PlayerPower &record)
{
	int64_t sum = 0;
	for (const PowerRequest &request : record.powerQueue)
	{
		sum += request.amount;
	}
	return sum;
}

int32_t getQueuedPower(int player)
{
	return int32_t(queuedSum(asPower[player]) / FP_ONE);
}

int32_t getPowerMinusQueued(unsigned player)
{
	if (player >= MAX_PLAYERS)
	{
		return 0;
	}
	// Negative when the queue asks for more than the player has. The division truncates towards
	// zero, so a balance of 10 with 12.5 queued gives -2.
	return int32_t((asPower[player].currentPower - queuedSum(asPower[player])) / FP_ONE);
}

std::string powerIncomeText(unsigned player)
{
	if (player >= MAX_PLAYERS)
	{
		return "-";
	}
	// Shows ten times the change of the last update, with its sign: a gain of half a point reads
	// "+5". The change is measured after capping, so a player with full storage sees "+0".
	return fmt::format("{:+.0f}", double(asPower[player].powerLastUpdate) / double(FP_ONE) * 10.0);
}

static int64_t updateExtractedPower(STRUCTURE *psBuilding)
{
	auto *psExtractor = psBuilding->pFunctionality;
	if (psExtractor == nullptr || psExtractor->resourceExtractor.psPowerGen == nullptr)
	{
		return 0;
	}
	// Multiplying before dividing keeps the precision: the default modifier of 100 gives
	// 429496729, just under a tenth of a point, for each linked extractor.
	int64_t extractedPoints = int64_t(asPower[psBuilding->player].powerModifier) * FP_ONE / 1000;
	ASSERT(extractedPoints >= 0, "extracted negative amount of power");
	syncLogNumbers<"updateExtractedPower%d = %lld">(__func__, (int)psBuilding->player, (long long)extractedPoints);
	return extractedPoints;
}

static void updateCurrentPower(STRUCTURE *psStruct, unsigned player, int ticks)
{
	FUNCTIONALITY *psPowerGen = psStruct->pFunctionality;
	ASSERT_OR_RETURN(, psPowerGen != nullptr, "Null pFunctionality?");
	int64_t extracted = 0;
	// The link is taken by reference so that the slot of a dead extractor can be cleared in the
	// generator itself, and later updates skip it.
	for (auto &link : psPowerGen->powerGenerator.apResExtractors)
	{
		if (link == nullptr)
		{
			continue;
		}
		auto *psDerrick = static_cast<STRUCTURE *>(link);
		if (psDerrick->died != 0)
		{
			_syncDebugStructure(__func__, psDerrick, '-');
			link = nullptr;
			continue;
		}
		extracted += updateExtractedPower(psDerrick);
	}
	const auto &upgrade = psStruct->pStructureType->upgrade[player];
	int32_t multiplier = int32_t(upgrade.power + psStruct->capacity * upgrade.modulePower);
	syncLogNumbers<"updateCurrentPower%d = %lld,%u">(__func__, (int)player, (long long)extracted, (unsigned)multiplier);
	// The percentage is truncated for a single tick and only then multiplied by the ticks, so one
	// call for three ticks earns exactly what three calls for one tick do.
	int64_t income = int64_t(ticks) * (extracted * multiplier / 100);
	PlayerPower &record = asPower[player];
	// Counts the full income before the cap, so the extracted total includes power that is then
	// wasted.
	record.extractedPower += income;
	record.currentPower += income;
	ASSERT(record.currentPower >= 0, "negative power");
	capPower(record);
}

void updatePlayerPower(unsigned player, int ticks)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player %d", (int)player);
	PlayerPower &record = asPower[player];
	int64_t before = record.currentPower;
	syncLogNumbers<"%c economy%u = %lld">("syncDebugEconomy", '<', player, (long long)record.currentPower);
	auto &structures = offWorldKeepLists ? mission.apsStructLists[player] : apsStructLists[player];
	for (STRUCTURE *psStruct : structures)
	{
		if (psStruct->pStructureType != nullptr && psStruct->pStructureType->type == REF_POWER_GEN &&
		    psStruct->status == STATUS_BUILT)
		{
			updateCurrentPower(psStruct, player, ticks);
		}
	}
	syncLogNumbers<"updatePlayerPower%u %lld->%lld">(__func__, player, (long long)before,
	                                                 (long long)record.currentPower);
	record.powerLastUpdate = record.currentPower - before;
	syncLogNumbers<"%c economy%u = %lld">("syncDebugEconomy", '>', player, (long long)record.currentPower);
}

// Returns true once the amount is paid or nothing needs paying. A structure that has to wait keeps
// its place in the queue and refreshes its amount with each call. With a balance of 100 and an
// earlier request for 80, a new request for 30 waits, because 110 is needed, although 30 alone
// would fit.
bool requestPrecisePowerFor(STRUCTURE *psStruct, int64_t amount)
{
	if (amount <= 0 || !powerCalcEnabled)
	{
		// Granted without payment: an earlier waiting entry must not go on blocking the requests behind it.
		if (psStruct != nullptr)
		{
			delPowerRequest(psStruct);
		}
		return true;
	}
	PlayerPower &record = asPower[psStruct->player];
	int64_t before = 0;
	auto it = record.powerQueue.begin();
	// Adds up only the requests ahead of this structure's own entry; those behind it do not delay
	// it.
	for (; it != record.powerQueue.end() && it->id != psStruct->id; ++it)
	{
		before += it->amount;
	}
	if (it == record.powerQueue.end())
	{
		record.powerQueue.push_back({amount, psStruct->id});
		// push_back can move the queue's storage, so the iterator has to be taken again.
		it = record.powerQueue.end() - 1;
	}
	it->amount = amount;
	if (record.currentPower < amount + before)
	{
		syncLogNumbers<"requestPrecisePowerFor%d,%u wait,amount%lld">(__func__, (int)psStruct->player, psStruct->id,
		                                                              (long long)amount);
		return false;
	}
	record.currentPower -= amount;
	delPowerRequest(psStruct);
	syncLogNumbers<"requestPrecisePowerFor%d,%u amount%lld">(__func__, (int)psStruct->player, psStruct->id,
	                                                         (long long)amount);
	return true;
}

bool requestWholePowerFor(STRUCTURE *psStruct, uint32_t amount)
{
	return requestPrecisePowerFor(psStruct, int64_t(amount) * FP_ONE);
}

// Gives the whole points still missing, counting the requests ahead, or -1 when the request can be
// paid or is not queued. With a balance of 100 and requests for 80 and then 30, the second lacks
// 10. A shortage below one point gives 0, which still means waiting.
int32_t checkPrecisePowerRequest(const STRUCTURE *psStruct)
{
	ASSERT_OR_RETURN(-1, (psStruct) != nullptr, "%s should not be nullptr", "psStruct");
	const PlayerPower &record = asPower[psStruct->player];
	int64_t sum = 0;
	for (const PowerRequest &request : record.powerQueue)
	{
		sum += request.amount;
		if (request.id == psStruct->id)
		{
			int64_t missing = sum - record.currentPower;
			return missing <= 0 ? -1 : int32_t(missing / FP_ONE);
		}
	}
	return -1;
}

void delPowerRequest(const STRUCTURE *psStruct)
{
	ASSERT_OR_RETURN(, (psStruct) != nullptr, "%s should not be nullptr", "psStruct");
	auto &queue = asPower[psStruct->player].powerQueue;
	// Matches by structure id; when nothing matches, the queue stays unchanged.
	queue.erase(std::remove_if(queue.begin(), queue.end(),
	                           [&](const PowerRequest &request) { return request.id == psStruct->id; }),
	            queue.end());
}
