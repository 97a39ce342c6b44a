// The host's lobby options popover and its option form.
#include "src/titleui/widgets/lobbyhostoptions.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netlobby/lobbyrecords.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/screen.h"
#include "src/titleui/widgets/optionspopover.h"
#include "src/multiplay/challengesettings.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/titleui/options/hostingchoices.h"
#include "src/titleui/widgets/frontendimagebutton.h"
#include "src/titleui/widgets/optionsdropdown.h"
#include "src/titleui/widgets/optionsform.h"

#include <algorithm>

namespace
{
using netlobby::HostJoinOptionType;

// The lobby game id stands in for a listing flag: while it is empty, the join policies and the
// direct join option below show fallback values and refuse changes.
bool gameListedInLobby()
{
	return !NETgetLobbyGameId().empty();
}

// A spectator seat nobody holds that a spectator could join.
bool isOpenEmptySpectatorSeat(unsigned slot)
{
	// The size test comes first, so a slot past the end of the player list is rejected before
	// NetPlay.players is indexed with it.
	if (slot >= NetPlay.players.size() || !isSpectatorOnlySlot(slot) || slot == 12)
		return false;
	// On a map with scavengers the seat at the scavenger position does not count, even when its
	// other fields look like an open spectator seat.
	const PLAYER &player = NetPlay.players[slot];
	if (game.mapHasScavengers && player.position == static_cast<int32_t>(scavengerSlotIndex()))
		return false;
	return player.isSpectator && player.ai == AI_OPEN && !player.allocated;
}

// Gives the Spectator Join dropdown its current value. Seats already held do not count, so with
// two spectator seats both taken this returns false and the dropdown reads Off.
bool anyOpenSpectatorSeat()
{
	for (unsigned slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		if (isOpenEmptySpectatorSeat(slot))
			return true;
	return false;
}

// Folds the three states into two: an answer that has not arrived yet counts as unsupported, so
// nothing is read or written until the lobby has said yes. The availability condition further down
// keeps the two cases apart to show different messages.
bool joinOptionSupported(HostJoinOptionType type)
{
	const std::optional<bool> supported = NETisLobbyHostJoinOptionSupported(type);
	return supported.value_or(false);
}

// Maps a policy type to its field so that reading and writing share one mapping. It returns a
// reference into the caller's record, which must outlive its use. HostingIPs leaves the switch and
// takes the final return, so the function returns a field for whatever value it is given.
int32_t &joinOptionField(LobbyHostJoinOptions &options, HostJoinOptionType type)
{
	switch (type)
	{
	case HostJoinOptionType::BotProtection:
		return options.botProtection;
	case HostJoinOptionType::ProxyIPs:
		return options.proxyAddresses;
	case HostJoinOptionType::HostingIPs:
		break;
	}
	return options.hostingAddresses;
}

// The policy shown: the host's own while the listing supports it, else "allow" (2).
netlobby::HostJoinOptionValue currentJoinOption(HostJoinOptionType type)
{
	if (!gameListedInLobby() || !joinOptionSupported(type))
		return netlobby::HostJoinOptionValue::Allow;
	LobbyHostJoinOptions options = NETgetLobbyHostJoinOptions();
	// The stored integer is clamped before the cast, so an out-of-range number still becomes one
	// of the three policies: a stored 7 reads as 2, which is Allow, and -1 reads as 0.
	return static_cast<netlobby::HostJoinOptionValue>(std::clamp(joinOptionField(options, type), 0, 2));
}

// Returns false without touching anything when the game is not listed or the lobby does not
// support the type. The conditions are tested again here because the listing can change between
// showing the dropdown and choosing from it.
bool setJoinOption(HostJoinOptionType type, netlobby::HostJoinOptionValue value)
{
	if (!gameListedInLobby() || !joinOptionSupported(type))
		return false;
	// The whole record is fetched, one field is replaced and the record is written back, so the
	// other two policies keep their values.
	LobbyHostJoinOptions options = NETgetLobbyHostJoinOptions();
	joinOptionField(options, type) = static_cast<int32_t>(value);
	NETsetLobbyHostJoinOptions(options);
	return true;
}

// Builds the dropdown for one join policy. The choice list is captured by value because the
// lambdas run long after this function has returned; the current policy is looked up again on
// every populate call.
std::shared_ptr<WIDGET> joinOptionDropdown(HostJoinOptionType type, std::vector<OptionChoice<netlobby::HostJoinOptionValue>> choices)
{
	using Value = netlobby::HostJoinOptionValue;
	return OptionsDropdown<Value>::make(
	    [type, choices]
	    {
		    OptionChoices<Value> result;
		    result.choices = choices;
		    selectChoiceWithValue(result, currentJoinOption(type));
		    return result;
	    },
	    [type](const Value &value) { return setJoinOption(type, value); }, false, 5);
}

// A lock chosen: the host sends the locks when they changed; the choice is taken either way.
bool updateLocks(bool LockedOptions::*flag, bool value)
{
	// Starts from the current locks and changes one of them through the member pointer, so
	// choosing a lock for teams leaves the one for positions as it was.
	LockedOptions record = currentLockedOptions();
	record.*flag = value;
	updateLockedOptionsOnHost(record);
	return true;
}

// One dropdown serves any boolean member of LockedOptions. True means locked, so "Allow Change"
// carries false.
std::shared_ptr<WIDGET> lockDropdown(bool LockedOptions::*flag)
{
	return OptionsDropdown<bool>::make(
	    [flag]
	    {
		    OptionChoices<bool> result;
		    result.choices = {{_("Locked"), "", true}, {_("Allow Change"), "", false}};
		    selectChoiceWithValue(result, currentLockedOptions().*flag);
		    return result;
	    },
	    [flag](const bool &value) { return updateLocks(flag, value); }, false, 5);
}
// A hosting default in minutes that the current game takes over and sends to the players.
std::shared_ptr<WIDGET> sentMinutesDropdown(std::function<OptionChoices<unsigned int>()> populate,
                                            void (*store)(unsigned int), unsigned int (*stored)(),
                                            uint32_t MULTIPLAYERGAME::*field)
{
	return OptionsDropdown<unsigned int>::make(
	    std::move(populate),
	    [store, stored, field](const unsigned &minutes)
	    {
		    // The order matters: the setting is stored first and then read back through its
		    // getter, so the game receives the value the configuration holds rather than the raw
		    // choice. sendOptions comes last because the players must get the updated game record.
		    store(minutes);
		    game.*field = stored();
		    sendOptions();
		    return true;
	    },
	    false, 5);
}
} // namespace

OptionInfo::AvailabilityResult gameListedInLobbyCondition(const OptionInfo &)
{
	return {gameListedInLobby(), _("Game must be listed in lobby to support this option.")};
}

// Returns a condition that asks the lobby again each time it is evaluated, so an option can go
// from waiting to available or unsupported without the form being rebuilt.
OptionInfo::AvailabilityCondition MakeIsLobbyHostJoinOptSupportedCondition(HostJoinOptionType type)
{
	return [type](const OptionInfo &) -> OptionInfo::AvailabilityResult
	{
		// An empty optional means no answer yet and gets the waiting message. The dereference
		// below is valid only because that case has already returned.
		const std::optional<bool> supported = NETisLobbyHostJoinOptionSupported(type);
		if (!supported.has_value())
			return {false, _("Awaiting lobby information...")};
		return {*supported, _("This option is not supported by the current lobby.")};
	};
}

std::shared_ptr<LobbyHostOptionsForm> LobbyHostOptionsForm::make(const std::weak_ptr<VxMultiplayerOptionsTitleUI> &titleUI,
                                                                 const std::function<void()> &onClose)
{
	// The constructor is protected, so make_shared cannot call it on the class itself. This local
	// subclass has an implicit public constructor that can.
	struct Enabler : LobbyHostOptionsForm
	{
	};
	std::shared_ptr<LobbyHostOptionsForm> form = std::make_shared<Enabler>();
	// Children are attached after the shared pointer exists, not in the constructor, where the
	// object is not yet owned by one.
	form->initialize(titleUI, onClose);
	return form;
}

void LobbyHostOptionsForm::initialize(const std::weak_ptr<VxMultiplayerOptionsTitleUI> &titleUI,
                                      const std::function<void()> &onClose)
{
	weakTitleUI = titleUI;
	formTitle = std::make_shared<W_LABEL>();
	formTitle->fontID = font_medium_bold;
	formTitle->fontColour = pal_Colours[16];
	formTitle->setString(_("Host Lobby Options"));
	formTitle->setCanTruncate(true);
	formTitle->setTransparentToMouse(true);
	// The width is measured from the text, so the font and the string have to be set before this
	// line.
	formTitle->setGeometry(outerPaddingX, outerPaddingY, formTitle->getMaxLineWidth(),
	                       iV_FontLineHeight(font_regular_bold));
	attach(formTitle);

	closeButton = VxFrontendImageButton::make(std::nullopt);
	closeButton->setString(_("Close"));
	closeButton->setPadding(7, closeButtonPaddingY);
	// onClose is copied into both lambdas and run as a deferred task, after the click has been
	// handled, since closing may release the form that owns this button. An empty function is
	// accepted and does nothing.
	closeButton->addOnClickHandler([onClose](W_BUTTON &) { widgDeferTask([onClose] { if (onClose) onClose(); }); });
	attach(closeButton);

	optionsForm = makeHostOptionsForm();
	attach(optionsForm);
}

std::shared_ptr<OptionsForm> LobbyHostOptionsForm::makeHostOptionsForm()
{
	auto form = OptionsForm::make();
	// The handlers capture a weak pointer, so the form does not keep the title UI alive. They lock
	// it when a choice is made.
	std::weak_ptr<VxMultiplayerOptionsTitleUI> titleUI = weakTitleUI;

	form->addSection(OptionsSection(N_("Slot Options"), ""), true);
	form->addOptionInternal(
	    OptionInfo("mp.spectatorjoin", N_("Spectator Join"), ""),
	    OptionsDropdown<bool>::make(
	        []
	        {
		        OptionChoices<bool> result;
		        result.choices = {{_("Off"), "", false}, {_("Allow"), "", true}};
		        selectChoiceWithValue(result, anyOpenSpectatorSeat());
		        return result;
	        },
	        [titleUI](const bool &allow)
	        {
		        auto lobby = titleUI.lock();
		        ASSERT_OR_RETURN(false, lobby != nullptr, "No Title UI?");
		        if (allow)
		        {
			        // Opens seats until the call reports that no further one could be opened; the
			        // loop body is empty because the call itself does the work.
			        while (NETopenNewSpectatorSlot())
			        {
			        }
		        }
		        else if (NetPlay.isHost)
		        {
			        // Seats somebody holds stay open: nobody is put out by this.
			        for (unsigned slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
			        {
				        if (!isOpenEmptySpectatorSeat(slot))
					        continue;
				        // The slot is changed before it is broadcast, so the players receive the
				        // closed state. Afterwards the slot no longer passes
				        // isOpenEmptySpectatorSeat, and once no free seat is left the dropdown
				        // reads Off.
				        NetPlay.players[slot].ai = AI_CLOSED;
				        NetPlay.players[slot].isSpectator = false;
				        NETBroadcastSinglePlayerInfo(slot);
			        }
		        }
		        else
			        ASSERT(false, "Host only routine detected for client!");
		        // Both directions end here: the flag marks the player data as changed and the
		        // lobby's player list is brought up to date at once.
		        netPlayersUpdated = true;
		        lobby->updatePlayers();
		        return true;
	        },
	        true, 5));
	form->addOptionInternal(OptionInfo("mp.locked.teams", N_("Teams"), ""), lockDropdown(&LockedOptions::teams));
	form->addOptionInternal(OptionInfo("mp.locked.position", N_("Position"), ""),
	                        lockDropdown(&LockedOptions::position));

	form->addSection(OptionsSection(N_("Game Options"), ""), true);
	// The two minute options, this one and the game time limit, write into the running game's
	// record as well as the configuration, and both carry the condition that no game is in
	// progress.
	form->addOptionInternal(OptionInfo("defaults.hosting.inactivityTimeout", N_("Inactivity Timeout"), "")
	                            .addAvailabilityCondition(availableWhenNotInGame),
	                        sentMinutesDropdown(makeInactivityTimeoutOptionsDropdownPopulateFunc(),
	                                            vex_setInactivityMinutesMP, vex_getInactivityMinutesMP,
	                                            &MULTIPLAYERGAME::inactivityMinutes));
	form->addOptionInternal(OptionInfo("defaults.hosting.lagKick", N_("Lag Kick"), ""),
	                        OptionsDropdown<int>::make(
	                            makeLagKickOptionsDropdownPopulateFunc(),
	                            [](const int &seconds)
	                            {
		                            // Unlike the minute options, this value goes to the
		                            // configuration alone: no field of the game record is changed
		                            // and nothing is sent to the players.
		                            vex_setHostAutoLagKickSeconds(seconds);
		                            return true;
	                            },
	                            false, 5));
	form->addOptionInternal(OptionInfo("defaults.hosting.gameTimeLimit", N_("Game Time Limit"), "")
	                            .addAvailabilityCondition(availableWhenNotInGame),
	                        sentMinutesDropdown(makeGameTimeLimitOptionsDropdownPopulateFunc(),
	                                            vex_setGameTimeLimitMinutesMP, vex_getGameTimeLimitMinutesMP,
	                                            &MULTIPLAYERGAME::gameTimeLimitMinutes));

	using Value = netlobby::HostJoinOptionValue;
	form->addSection(OptionsSection(N_("Lobby Join Options"), ""), true);
	// For the three policies the listing condition is added before the support condition, and the
	// two carry different messages. The setter repeats both tests, so a choice is refused even if
	// the dropdown was still showing.
	form->addOptionInternal(
	    OptionInfo("mp.hostjoinoptions.botprot", N_("Bot Protection"),
	               N_("Whether automated bots or tools can join or gather host connection info (including your IP "
	                  "address). If you are encountering undesirable joins, spammers, or other abuse, you may wish to "
	                  "enable this option."))
	        .addAvailabilityCondition(gameListedInLobbyCondition)
	        .addAvailabilityCondition(MakeIsLobbyHostJoinOptSupportedCondition(HostJoinOptionType::BotProtection)),
	    joinOptionDropdown(HostJoinOptionType::BotProtection,
	                       {{_("Block Known Bots"), _("Block known bots or automated tools."), Value::Block},
	                        {_("Disabled"), "", Value::Allow}}));
	form->addOptionInternal(
	    OptionInfo("mp.hostjoinoptions.proxyips", N_("Proxy / VPN Connections"),
	               N_("Proxies / VPNs hide the true source of connections. May be used by players trying to evade bans "
	                  "or hide their identity."))
	        .addAvailabilityCondition(gameListedInLobbyCondition)
	        .addAvailabilityCondition(MakeIsLobbyHostJoinOptSupportedCondition(HostJoinOptionType::ProxyIPs)),
	    joinOptionDropdown(HostJoinOptionType::ProxyIPs,
	                       {{_("Block All"), _("Block all connections from proxies / VPNs."), Value::Block},
	                        {_("Block Suspicious"),
	                         std::string(_("Block suspicious connections from proxies / VPNs.")) + " " +
	                             _("(Recommended)"),
	                         Value::BlockSuspicious},
	                        {_("Allow"), "", Value::Allow}}));
	form->addOptionInternal(
	    OptionInfo("mp.hostjoinoptions.hostingips", N_("Hosting Provider IPs"),
	               N_("Server hosting providers. May be used by automated tools, port scanners, or players trying to "
	                  "evade bans."))
	        .addAvailabilityCondition(gameListedInLobbyCondition)
	        .addAvailabilityCondition(MakeIsLobbyHostJoinOptSupportedCondition(HostJoinOptionType::HostingIPs)),
	    joinOptionDropdown(HostJoinOptionType::HostingIPs,
	                       {{_("Block All"), _("Block all connections from hosting provider IPs."), Value::Block},
	                        {_("Block Suspicious"), _("Block suspicious connections from hosting provider IPs."),
	                         Value::BlockSuspicious},
	                        {_("Allow"), "", Value::Allow}}));
	// Direct joining is not one of the join policy types, so it has no support condition and
	// depends on the listing alone.
	form->addOptionInternal(
	    OptionInfo("mp.hostjoinoptions.lobbyjoinbypass", N_("Lobby Join Bypass"),
	               N_("Allow clients to bypass lobby join via direct port:ip connection. (May enable trolls to bypass "
	                  "lobby anti-abuse protections.)"))
	        .addAvailabilityCondition(gameListedInLobbyCondition),
	    OptionsDropdown<LobbyHostDirectJoinOption>::make(
	        []
	        {
		        OptionChoices<LobbyHostDirectJoinOption> result;
		        result.choices = {
		            {_("Off"), _("Do not allow direct joins. Require joining through the lobby."),
		             LobbyHostDirectJoinOption::Off},
		            {_("Local"), _("Allow local / LAN IPs to direct join. Require others to join through the lobby."),
		             LobbyHostDirectJoinOption::Local},
		            {_("Allow All"),
		             std::string(_("Allow any IP to direct join. Bypasses lobby anti-abuse protections.")) + " " +
		                 _("(Not Recommended)"),
		             LobbyHostDirectJoinOption::AllowAll}};
		        // Without a listing there is no lobby to go through, so the dropdown shows Allow
		        // All instead of the stored option.
		        selectChoiceWithValue(result, gameListedInLobby() ? NETgetLobbyHostDirectJoinOption()
		                                                          : LobbyHostDirectJoinOption::AllowAll);
		        return result;
	        },
	        [](const LobbyHostDirectJoinOption &option)
	        {
		        if (!gameListedInLobby())
			        return false;
		        NETsetLobbyHostDirectJoinOption(option);
		        return true;
	        },
	        false, 5));
	return form;
}

void LobbyHostOptionsForm::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y();
	displayOptionsPopoverFace(x0, y0, x0 + width(), y0 + height());
}

// Places the close button first, because the room left for the options form depends on the
// button's new height.
void LobbyHostOptionsForm::geometryChanged()
{
	const int w = width(), h = height();
	if (w < 2 || h < 2)
		return;
	const int cw = closeButton->idealWidth(), ch = closeButton->idealHeight();
	// The button is raised by its own vertical padding so that its text, not its edge, starts at
	// the outer padding: with the defaults it sits at 20 - 5 = 15.
	closeButton->setGeometry(w - outerPaddingX - cw, outerPaddingY - closeButtonPaddingY, cw, ch);
	const int top = titleSpacing + outerPaddingY + std::max(formTitle->idealHeight(), closeButton->idealHeight());
	// This mirrors idealHeight. With a title 20 high, a button 30 high and a form of 305, the
	// ideal height is 40 + 15 + 305 + 25 + 15 = 400, and here the room is 400 - 25 - 30 - 40 =
	// 305, so the form fits exactly. A change to one formula needs the same change in the other.
	const int room = h - std::max(closeButton->height() - closeButtonPaddingY, formTitle->height()) - 2 * titleSpacing -
	                 2 * outerPaddingY;
	const int left = outerPaddingX + optionsFormIndent;
	// A form taller than the room is cut to it, and the outer max keeps both sizes from going
	// negative in a very small popover.
	optionsForm->setGeometry(left, top, std::max(0, w - outerPaddingX - left),
	                         std::max(0, std::min(optionsForm->idealHeight(), room)));
}

int32_t LobbyHostOptionsForm::idealWidth()
{
	// The options form decides the width; the title and the close button are not measured.
	return 2 * outerPaddingX + optionsFormIndent + optionsForm->idealWidth();
}

int32_t LobbyHostOptionsForm::idealHeight()
{
	// The button's upper padding overlaps the outer padding, which is why it is taken off its
	// height before the comparison with the title.
	return 2 * outerPaddingY + titleSpacing + optionsForm->idealHeight() +
	       std::max(formTitle->idealHeight(), closeButton->idealHeight() - closeButtonPaddingY) + titleSpacing;
}
