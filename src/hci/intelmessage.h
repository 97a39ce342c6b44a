// The intelligence display of a new message.
#pragma once

struct MESSAGE;

// Shows the message's view (video or text) at once as a new intelligence report.
void displayNewIntelMessage(MESSAGE *psMessage);
