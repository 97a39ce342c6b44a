// Oil derricks feed power generators: links made on completion and released when either side goes.
#include "structure/powergen.h"

#include <vector>

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "objects/objmem.h"
#include "structure/structuredef.h"

namespace
{
// Besides the kind, this checks that pFunctionality is set, so code that has passed it may use the
// kind's functionality data directly.
bool isKind(const STRUCTURE *psStruct, STRUCTURE_TYPE kind)
{
	return psStruct != nullptr && psStruct->pStructureType != nullptr && psStruct->pStructureType->type == kind &&
	       psStruct->pFunctionality != nullptr;
}

STRUCTURE *generatorOf(const STRUCTURE *psExtractor)
{
	// Reads pFunctionality without a check; call it only after isKind has accepted the derrick.
	return static_cast<STRUCTURE *>(psExtractor->pFunctionality->resourceExtractor.psPowerGen);
}
} // namespace

void checkForResExtractors(STRUCTURE *psPowerGen)
{
	ASSERT_OR_RETURN(, isKind(psPowerGen, REF_POWER_GEN), "invalid structure type");
	struct Candidate
	{
		int key;
		STRUCTURE *psDerrick;
	};
	// Holds the best derricks for this generator in ascending key order: unlinked ones (-1) first,
	// then those on generators of the lowest capacity.
	std::vector<Candidate> candidates;
	for (STRUCTURE *psDerrick : apsExtractorLists[psPowerGen->player])
	{
		if (psDerrick->status != STATUS_BUILT || !isKind(psDerrick, REF_RESOURCE_EXTRACTOR))
		{
			continue;
		}
		const STRUCTURE *psGen = generatorOf(psDerrick);
		const int key = psGen != nullptr ? int(psGen->capacity) : -1;
		auto at = candidates.begin();
		// Passing equal keys keeps derricks of the same rank in list order.
		while (at != candidates.end() && at->key <= key)
		{
			++at;
		}
		candidates.insert(at, {key, psDerrick});
		// There are at most four slots to fill, so the worst candidate beyond four is dropped.
		if (candidates.size() > 4)
		{
			candidates.pop_back();
		}
	}
	size_t next = 0;
	for (auto &slot : psPowerGen->pFunctionality->powerGenerator.apResExtractors)
	{
		// Only derricks from a generator of lower capacity are taken over. For capacity 1, keys -1
		// and 0 qualify, but 1 does not, which also leaves alone the derricks this generator
		// already has.
		if (slot != nullptr || next >= candidates.size() || candidates[next].key >= int(psPowerGen->capacity))
		{
			continue;
		}
		STRUCTURE *psDerrick = candidates[next++].psDerrick;
		// The old generator must give up its slot before psPowerGen is overwritten, because that
		// pointer is the only way to find it.
		informPowerGen(psDerrick);
		slot = psDerrick;
		psDerrick->pFunctionality->resourceExtractor.psPowerGen = psPowerGen;
	}
}

void informPowerGen(STRUCTURE *psExtractor)
{
	ASSERT_OR_RETURN(, isKind(psExtractor, REF_RESOURCE_EXTRACTOR), "invalid structure type");
	STRUCTURE *psGen = generatorOf(psExtractor);
	if (psGen == nullptr || psGen->pFunctionality == nullptr)
	{
		return;
	}
	// Clears the generator's side only. The derrick still points at the generator, so the caller
	// must set or clear that pointer next.
	for (auto &slot : psGen->pFunctionality->powerGenerator.apResExtractors)
	{
		if (slot == psExtractor)
		{
			slot = nullptr;
			return;
		}
	}
}

void checkForPowerGen(STRUCTURE *psExtractor)
{
	ASSERT_OR_RETURN(, isKind(psExtractor, REF_RESOURCE_EXTRACTOR), "invalid structure type");
	// A linked derrick stays where it is, even if a better generator has room.
	if (generatorOf(psExtractor) != nullptr)
	{
		return;
	}
	STRUCTURE *psBest = nullptr;
	ObjRef<BASE_OBJECT> *bestSlot = nullptr;
	for (STRUCTURE *psGen : apsStructLists[psExtractor->player])
	{
		// Generators that could not beat the current choice are skipped, so the highest capacity
		// with a free slot wins and the first in the list wins a tie.
		if (!isKind(psGen, REF_POWER_GEN) || psGen->status != STATUS_BUILT ||
		    (psBest != nullptr && psGen->capacity <= psBest->capacity))
		{
			continue;
		}
		for (auto &slot : psGen->pFunctionality->powerGenerator.apResExtractors)
		{
			if (slot == nullptr)
			{
				psBest = psGen;
				bestSlot = &slot;
				break;
			}
		}
	}
	if (psBest != nullptr)
	{
		*bestSlot = psExtractor;
		// Both directions of the link are written together; the release functions rely on them
		// agreeing.
		psExtractor->pFunctionality->resourceExtractor.psPowerGen = psBest;
	}
}

void releasePowerGen(STRUCTURE *psPowerGen)
{
	ASSERT_OR_RETURN(, isKind(psPowerGen, REF_POWER_GEN), "Invalid structure type");
	// All links are undone on both sides first, so that the other generators then see these
	// derricks as unlinked.
	for (auto &slot : psPowerGen->pFunctionality->powerGenerator.apResExtractors)
	{
		if (slot != nullptr)
		{
			auto *psDerrick = static_cast<STRUCTURE *>(slot);
			if (psDerrick->pFunctionality != nullptr)
			{
				psDerrick->pFunctionality->resourceExtractor.psPowerGen = nullptr;
			}
			slot = nullptr;
		}
	}
	for (STRUCTURE *psGen : apsStructLists[psPowerGen->player])
	{
		// The departing generator can still be in the list as built, and would otherwise take its
		// derricks straight back.
		if (psGen != psPowerGen && isKind(psGen, REF_POWER_GEN) && psGen->status == STATUS_BUILT)
		{
			checkForResExtractors(psGen);
		}
	}
}

void releaseResExtractor(STRUCTURE *psExtractor)
{
	ASSERT_OR_RETURN(, isKind(psExtractor, REF_RESOURCE_EXTRACTOR), "Invalid structure type");
	if (generatorOf(psExtractor) != nullptr)
	{
		// Must run before the pointer is cleared below, since it finds the slot through it.
		informPowerGen(psExtractor);
	}
	psExtractor->pFunctionality->resourceExtractor.psPowerGen = nullptr;
	for (STRUCTURE *psDerrick : apsExtractorLists[psExtractor->player])
	{
		// The freed slot goes to derricks still without a generator. The departing one is
		// excluded, as it now looks unlinked and would be linked again.
		if (psDerrick != psExtractor && isKind(psDerrick, REF_RESOURCE_EXTRACTOR) &&
		    psDerrick->status == STATUS_BUILT && generatorOf(psDerrick) == nullptr)
		{
			checkForPowerGen(psDerrick);
		}
	}
}

uint16_t countUnlinkedExtractors()
{
	// Also keeps an out-of-range selectedPlayer from indexing the extractor lists.
	if (selectedPlayer >= unsigned(MAX_PLAYERS))
	{
		return 0;
	}
	uint16_t count = 0;
	for (const STRUCTURE *psDerrick : apsExtractorLists[selectedPlayer])
	{
		if (psDerrick->status == STATUS_BUILT && isKind(psDerrick, REF_RESOURCE_EXTRACTOR) &&
		    generatorOf(psDerrick) == nullptr)
		{
			++count;
		}
	}
	return count;
}
