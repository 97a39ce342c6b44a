// The host's slash commands in the lobby chat: anyone may ask for help, the admins or their own identity; room
// admins may move, kick, ban and mute players and change teams, bases, alliances and scavengers.
#pragma once

class HostLobbyOperationsInterface;
struct NetworkTextMessage;

// Runs the command in the line; true when it was a command that was carried out, false when the line is no command
// here (not the host, no leading "/", unknown) or the command was refused or failed.
bool processChatLobbySlashCommands(const NetworkTextMessage &message, HostLobbyOperationsInterface &ops);
