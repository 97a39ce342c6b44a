// Transporters: places, loading and unloading cargo, launching and arriving.
#pragma once

#include <cstdint>

#include "src/droid/orderapplymode.h"

struct DROID;

constexpr int TRANSPORTER_CAPACITY = 10;

void transporterReset();
// Places a unit takes in a transporter.
int transporterSpaceRequired(const DROID *psDroid);
// Places still free in a transporter, 0 to 10.
int calcRemainingCapacity(const DROID *psTransporter);
bool checkTransporterSpace(const DROID *psTransporter, const DROID *psAssigned, bool mayFlash);
bool transporterIsEmpty(const DROID *psTransporter);
bool transporterFlying(const DROID *psTransporter);
void transporterAddDroid(DROID *psTransporter, DROID *psDroidToAdd);
void transporterRemoveDroid(DROID *psTransporter, DROID *psDroid, OrderApplyMode mode);
bool launchTransporter(DROID *psTransporter);
// Each tick of flying out or in; true once the transporter has arrived.
bool updateTransporter(DROID *psTransporter);
// The transporter the interface shows, and whether it waits off world.
DROID *currentTransporter();
bool currentTransporterOffWorld();
void setCurrentTransporter(DROID *psTransporter, bool offWorld);
uint32_t transporterGetLaunchTime();
void transporterSetLaunchTime(uint32_t time);
void transporterMarkFirstLanding();
int transporterBobOffset();
