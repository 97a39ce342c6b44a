// "guidetopics.json": the topics loaded in the game guide and its pop-up setting.
#pragma once

// Writes the file; failures are only logged by the writer.
void writeGuideTopics(const char *fileName);
// Restores the guide from the file; true when there is none, false (logged) when it is broken.
bool loadSaveGuideTopics(const char *fileName);
