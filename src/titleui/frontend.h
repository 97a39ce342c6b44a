// The title screens: the abstract screen and the current one, the classic title screen with its menus and
// hand-over modes, the message box, and the single-player game state the menus prepare.
#pragma once

#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/main/frontendstate.h"
#include "src/objects/gamesettings.h"
#include "src/titleui/challenge.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include <string>

// Title screens are always owned by std::shared_ptr; the screens hand weak references to themselves to their
// deferred back actions.
class VxTitleUI : public std::enable_shared_from_this<VxTitleUI>
{
public:
	virtual ~VxTitleUI() = default;
	virtual void start() {}
	virtual TITLECODE run() = 0;
	virtual void screenSizeDidChange(unsigned, unsigned, unsigned, unsigned) {}
};

extern std::shared_ptr<VxTitleUI> currentTitleUI;

// The project's web site: its address and its domain name alone.
extern const char *const productSite;
extern const char *const productSiteDomain;

// Widget ids of the menus.
enum : uint32_t
{
	FRONTEND_SINGLEPLAYER = 20100,
	FRONTEND_MULTIPLAYER = 20101,
	FRONTEND_TUTORIAL = 20102,
	FRONTEND_PLAYINTRO = 20103,
	FRONTEND_OPTIONS = 20104,
	FRONTEND_QUIT = 20105,
	FRONTEND_FASTPLAY = 20106,
	FRONTEND_CONTINUE = 20107,
	FRONTEND_HYPERLINK = 20011,
	FRONTEND_UPGRDLINK = 20012,
	FRONTEND_DONATELINK = 20013,
	FRONTEND_CHATLINK = 20014,
	FRONTEND_NEWGAME = 20200,
	FRONTEND_LOADCAM = 20201,
	FRONTEND_LOADSKIRMISH = 20202,
	FRONTEND_REPLAY = 20203,
	FRONTEND_SKIRMISH = 20204,
	FRONTEND_CHALLENGES = 20205,
	FRONTEND_HOST = 20300,
	FRONTEND_JOIN = 20301,
	MSGBOX_CONTINUE = 4597000,
};

// The classic title screen in one mode; the menus are built by start() and run by run().
class VxOldTitleUI : public VxTitleUI
{
public:
	explicit VxOldTitleUI(tMode mode) : mode(mode) {}
	void start() override;
	TITLECODE run() override;
	tMode getMode() const { return mode; }

private:
	tMode mode;
};

// A full-screen message with a Continue button that makes the next screen current.
class VxMsgBoxTitleUI : public VxTitleUI
{
public:
	VxMsgBoxTitleUI(std::string title, std::string text, std::shared_ptr<VxTitleUI> next);
	void start() override;
	TITLECODE run() override;

private:
	std::string title, text;
	std::shared_ptr<VxTitleUI> next;
};

void initSinglePlayerGameState(LEVEL_TYPE type);
// Prepares loading the newest save that findNewestSave found.
void prepareContinueLastSave();
void switchToTitleMode(tMode mode);
// Makes the screen current: the previous screen's widgets go with the backdrop, then the new one starts.
void switchTitleUI(std::shared_ptr<VxTitleUI> screen);
