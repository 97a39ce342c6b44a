// Transporters: what a transporter still takes and what a unit needs of it.
#pragma once

struct DROID;

// Places still free in a transporter.
int calcRemainingCapacity(const DROID *psTransporter);
// Places a unit takes in a transporter.
int transporterSpaceRequired(const DROID *psDroid);
