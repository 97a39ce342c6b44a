// View data: the named records of what a message shows (research reports, briefings, proximity markers), loaded from
// message files into one registry and released per file.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

struct iIMDBaseShape;

enum VIEW_TYPE : uint32_t
{
	VIEW_RES = 0,
	VIEW_RPL = 1,
	VIEW_PROX = 2,
	VIEW_RPLX = 3,
	VIEW_BEACON = 4,
};

struct VIEW_BASE
{
	virtual ~VIEW_BASE() = default;
};

struct VIEW_RESEARCH : VIEW_BASE
{
	iIMDBaseShape *pIMD = nullptr;
	iIMDBaseShape *pIMD2 = nullptr;
	std::string sequenceName;
	std::string audio;
};

struct SEQ_ENTRY
{
	std::string sequenceName;
	uint8_t loop = 0;
	std::vector<std::string> textMsg;
	std::string audio;
};

struct VIEW_REPLAY : VIEW_BASE
{
	std::vector<SEQ_ENTRY> seqList;
};

struct VIEW_PROXIMITY : VIEW_BASE
{
	uint32_t x = 0, y = 0, z = 0;
	uint32_t proxType = 0;
	int32_t audioID = -1;
	int32_t sender = -1;    // beacons: the player who placed it
	uint32_t timeAdded = 0; // beacons: game time when it was placed
};

struct VIEW_DATA
{
	std::string name;
	VIEW_TYPE type = VIEW_RES;
	std::vector<std::string> textMsg;
	std::unique_ptr<VIEW_BASE> pData;
	std::string fileName;
};

// While false, releasing a file keeps its briefing records.
extern bool releaseObjectives;

// The view data of that name, or null.
VIEW_DATA *getViewData(const char *name);
// Every registered name, in registry order.
std::list<std::string> getViewDataKeys();

// Each load returns a handle, a heap text naming the file the view data came from (free with viewDataShutDown and
// then free()), or null on failure.
const char *loadViewData(const char *buffer, uint32_t size);
const char *loadResearchViewData(const char *fileName);
const char *loadProximityViewData(const char *fileName);
const char *loadFlicViewData(const char *fileName);
// Removes the view data loaded from that file, with the messages that show them.
void viewDataShutDown(const char *fileName);
