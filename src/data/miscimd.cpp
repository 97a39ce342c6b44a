// Miscellaneous models found by name in the model registry.
#include "miscimd.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/imd.h"
#include "src/control/launchstate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Looks up a fixed table of effect, debris and blip models, plus a grid of numbered delivery-point
// markers, in the model registry and hands the table's models out by index. multiLoadMiscImds
// empties both tables and then fills them through modelGet; before it has run, and after
// releaseMiscImds, the getters return null. The tables only borrow their pointers and free
// nothing, so they have to be emptied before the registry drops its models.
iIMDBaseShape *assemblyPointModels[NUM_FLAG_TYPES][MAX_FACTORY_FLAG_IMDS] = {};

namespace
{
struct MiscModel
{
	iIMDBaseShape *model;
	const char *baseName;
};

// A row's position is the index callers pass, so rows cannot move without changing MI_INDEX:
// midebr1 stands at 38, which is MI_DEBRIS0, and midebr5 at 42, which is MI_DEBRIS4. The last row,
// at MI_TOO_MANY, marks the end and is never looked up.
MiscModel miscModels[MI_TOO_MANY + 1] = {
    {nullptr, "fxsexp"},          {nullptr, "fxlexp"},   {nullptr, "fxdust"},   {nullptr, "fxsmoke"},
    {nullptr, "parthead"},        {nullptr, "partlegs"}, {nullptr, "partarm"},  {nullptr, "partbody"},
    {nullptr, "cybitrkt"},        {nullptr, "cybitlg1"}, {nullptr, "cybitgun"}, {nullptr, "cybitbod"},
    {nullptr, "fxatexp"},         {nullptr, "fxssteam"}, {nullptr, "fxssteam"}, {nullptr, "fxplasma"},
    {nullptr, "fxblip"},          {nullptr, "cyshadow"}, {nullptr, "Mitrnshd"}, {nullptr, "fxblood"},
    {nullptr, "fxssmoke"},        {nullptr, "fxft"},     {nullptr, "fxpower"},  {nullptr, "fxmflare"},
    {nullptr, "mirain"},          {nullptr, "misnow"},   {nullptr, "fxssplsh"}, {nullptr, "fxexpdrt"},
    {nullptr, "fxlightr"},        {nullptr, "fxl3dshk"}, {nullptr, "blipenm"},  {nullptr, "blipres"},
    {nullptr, "blipart"},         {nullptr, "miwrek1"},  {nullptr, "miwrek2"},  {nullptr, "miwrek3"},
    {nullptr, "miwrek4"},         {nullptr, "miwrek5"},  {nullptr, "midebr1"},  {nullptr, "midebr2"},
    {nullptr, "midebr3"},         {nullptr, "midebr4"},  {nullptr, "midebr5"},  {nullptr, "fxflecht"},
    {nullptr, "END_OF_IMD_LIST"},
};
} // namespace

void releaseMiscImds()
{
	for (MiscModel &entry : miscModels)
	{
		entry.model = nullptr;
	}
	for (auto &kind : assemblyPointModels)
	{
		std::fill(std::begin(kind), std::end(kind), nullptr);
	}
}

bool multiLoadMiscImds()
{
	// A load that stops at a missing model leaves every later entry empty, never one of an earlier load.
	releaseMiscImds();
	for (unsigned i = 0; i < MI_TOO_MANY; ++i)
	{
		// Room for the name, the four characters of ".pie" and the terminator, so a base name may
		// have at most ten characters.
		char fileName[15];
		snprintf(fileName, sizeof(fileName), "%s.pie", miscModels[i].baseName);
		miscModels[i].model = modelGet(fileName);
		if (!miscModels[i].model)
		{
			debug(LOG_ERROR, "Can't find misselaneous PIE file : %s", miscModels[i].baseName);
			ASSERT(false, "NULL PIE");
			break;
		}
	}
	const char *formats[NUM_FLAG_TYPES] = {"minum%u.pie", "micnum%u.pie", "mivnum%u.pie", "mirnum%u.pie"};
	for (unsigned slot = 0; slot < MAX_FACTORY_FLAG_IMDS; ++slot)
	{
		for (unsigned kind = 0; kind < NUM_FLAG_TYPES; ++kind)
		{
			// The last kind has one model, mirnum1.pie, shared by all its slots. The others count
			// from 1: slot 0 takes minum1.pie and slot 31 takes minum32.pie.
			const unsigned number = kind == 3 ? 1 : slot + 1;
			if (!initMiscImd(slot, number, formats[kind], kind))
			{
				// The first missing marker ends the load; those after it stay null from the
				// release above.
				return false;
			}
		}
	}
	return true;
}

bool initMiscImd(unsigned slot, unsigned number, const char *fileNameFormat, unsigned kind)
{
	char fileName[100];
	snprintf(fileName, sizeof(fileName), fileNameFormat, number);
	assemblyPointModels[kind][slot] = modelGet(fileName);
	if (!assemblyPointModels[kind][slot])
	{
		debug(LOG_ERROR, "Can't find assembly point graphic %s for factory", fileName);
		return false;
	}
	return true;
}

iIMDBaseShape *getImdFromIndex(unsigned index)
{
	if (index >= MI_TOO_MANY)
	{
		ASSERT(index < MI_TOO_MANY, "Out of range index in getImdFromIndex");
		return nullptr;
	}
	return miscModels[index].model;
}

iIMDBaseShape *getDisplayImdFromIndex(unsigned index)
{
	return getImdFromIndex(index);
}

iIMDBaseShape *getRandomDebrisImd()
{
	// Only what is seen changes: the process's own random numbers, not the game's.
	iIMDBaseShape *DebrisIMD = getImdFromIndex(MI_DEBRIS0 + static_cast<unsigned>(rand()) % 5);
	if (!DebrisIMD && !headlessRequestedFlag()) // a headless run loads no models
	{
		ASSERT(DebrisIMD != nullptr, "getRandomDebrisImd : NULL PIE");
	}
	return DebrisIMD;
}
