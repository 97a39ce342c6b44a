// Script API environment and communication: the sun, vision spotters, synchronised requests and beacons.
#pragma once

#include "script/api/scriptinginstance.h"

namespace vxapi
{
bool setSunPosition(const execution_context &context, float x, float y, float z);
// A temporary vision source at a tile; its synchronised id, 0 for a player outside the slots.
unsigned int addSpotter(const execution_context &context, int x, int y, int player, int range, bool radar,
                        unsigned int expiry);
bool removeSpotter(const execution_context &context, unsigned int id);
// Sent to every peer, whose scripts receive it when it runs in a tick.
bool syncRequest(const execution_context &context, int requestId, int x, int y, std::optional<BASE_OBJECT *> psObj,
                 std::optional<BASE_OBJECT *> psObj2);
bool addBeacon(const execution_context &context, int x, int y, int playerFilter, std::optional<std::string> text);
} // namespace vxapi

namespace vxapi
{
// Light colours 1 to 3 (ambient, diffuse, specular) of the world view; alpha 1.
bool setSunIntensity(const execution_context &context, float ambientR, float ambientG, float ambientB, float diffuseR,
                     float diffuseG, float diffuseB, float specularR, float specularG, float specularB);
// Low 8 bits of each; opaque.
void setFogColour(const execution_context &context, int r, int g, int b);
bool setWeather(const execution_context &context, int weatherType);
bool setSky(const execution_context &context, const std::string &texture, float windSpeed, float scale);
// Glides the camera to a world position.
bool cameraSlide(const execution_context &context, float x, float y);
bool cameraZoom(const execution_context &context, float viewDistance, float speed);
// Without a unit tracking stops; with one, it becomes the only selected unit and the camera follows it.
bool cameraTrack(const execution_context &context, std::optional<DROID *> targetDroid);
bool replaceTexture(const execution_context &context, const std::string &oldFile, const std::string &newFile);
bool centreView(const execution_context &context, int x, int y);
// Plays for the selected player's scripts only: at a tile position when x is given, else as an interface sound.
bool playSound(const execution_context &context, const std::string &sound, std::optional<int> x, std::optional<int> y,
               std::optional<int> z);
bool emitSound(const execution_context &context, const std::string &sound, int x, int y);
// A chat line from the calling player to everybody (ALL_PLAYERS), its allies (ALLIES) or one player.
bool chat(const execution_context &context, int playerFilter, const std::string &text);
// A quick-chat message from the calling player to everybody (ALL_PLAYERS), its team (ALLIES) or one player.
bool quickChat(const execution_context &context, int playerFilter, int messageEnum);
// Takes back the beacons the calling player placed for a player, or for each ally.
bool removeBeacon(const execution_context &context, int playerFilter);
bool addGuideTopic(const execution_context &context, const std::string &topicId, std::optional<int> showFlags,
                   std::optional<string_or_string_list> excludedTopicIds);
} // namespace vxapi
