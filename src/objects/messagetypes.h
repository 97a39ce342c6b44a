// The records of a player's intelligence messages and of the proximity displays that show them on the map.
#pragma once

#include <cstdint>

struct BASE_OBJECT;
struct VIEW_DATA;

enum MESSAGE_TYPE : uint32_t
{
	MSG_RESEARCH = 0,
	MSG_CAMPAIGN = 1,
	MSG_MISSION = 2,
	MSG_PROXIMITY = 3,
	MSG_TYPES = 4,
};

enum MSG_DATA_TYPE : uint32_t
{
	MSG_DATA_DEFAULT = 0,
	MSG_DATA_BEACON = 1,
};

enum PROX_DISP_TYPE : uint32_t
{
	PROX_DISP_DATA = 1,
	PROX_DISP_OBJECT = 2,
};

struct MESSAGE
{
	MESSAGE_TYPE type = MSG_RESEARCH;
	uint32_t id = 0;
	VIEW_DATA *pViewData = nullptr;
	BASE_OBJECT *psObj = nullptr;
	bool read = false;
	uint32_t player = 0;
	MSG_DATA_TYPE dataType = MSG_DATA_DEFAULT;
};

struct PROXIMITY_DISPLAY
{
	PROX_DISP_TYPE type = PROX_DISP_DATA;
	uint32_t frameNumber = 0;
	uint32_t screenX = 0, screenY = 0, screenRadius = 0;
	uint32_t player = 0;
	bool flag = false;
	MESSAGE *psMessage = nullptr;
	uint32_t blipTime = 0, blipFrame = 0;
	uint32_t buttonID = 0;
};
