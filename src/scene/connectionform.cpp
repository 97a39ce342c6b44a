// The connection warnings of the world view: a form of one button per kind of trouble, rebuilt when the set of
// kinds changes, each button blinking its icon beside the list of the players concerned.
#include "src/scene/connectionform.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netstatus.h"
#include "lib/widget/screen.h"
#include "lib/widget/widget.h"
#include "src/hci/interfacescreen.h"
#include "src/objects/baseobject.h"

#include <bit>
#include <set>
#include <string>

namespace
{
// Polls the network layer for connection trouble and keeps one button on screen per kind of
// trouble found. The mask of kinds last built is kept here, and the widgets are torn down and
// remade when the polled mask differs from it. Each button carries its kind and two icon ids
// packed in userData2, which the display function unpacks at draw time. The mask must be reset
// when the interface screen goes, since it stands for widgets living there.
uint32_t shownMask = 0;

// Per connection-status kind (0 dropped, 1 kicked, 2 desync, 3 waiting): its tooltip and the two icons it
// alternates between.
struct WarningKind
{
	const char *tip;
	uint32_t firstImage, secondImage;
};

// N_ marks the tips for translation; the lookup by _() happens when a button is built, in the
// language then set.
const WarningKind kinds[4] = {
    {N_("Player dropped"), 454, 455},
    {N_("Player left"), 460, 461},
    {N_("Out of sync"), 456, 457},
    {N_("Waiting for other players"), 458, 459},
};

// Ten bits per field, so image ids must stay below 1024. Kind 1 packs as 460 | 461 << 10 | 1 <<
// 20.
uint32_t packUserData(uint32_t first, uint32_t second, uint32_t kind)
{
	return (first & 0x3ff) | ((second & 0x3ff) << 10) | ((kind & 0x3ff) << 20);
}
} // namespace

uint32_t connectionWarningMask()
{
	uint32_t mask = 0;
	for (uint32_t i = 0; i < 4; ++i)
		if (NETcheckPlayerConnectionStatus(i, NET_ALL_PLAYERS))
			mask |= 1u << i;
	return mask;
}

void resetConnectionStatusForm()
{
	// With the old mask kept, an unchanged set of warnings would count as already built and the
	// new screen would get no form.
	shownMask = 0;
}

void setupConnectionStatusForm()
{
	const uint32_t mask = connectionWarningMask();
	if (!psWScreen)
		return;
	if (mask != shownMask && shownMask != 0)
	{
		for (uint32_t i = 0; i < 4; ++i)
			widgDelete(psWScreen, IDCONNECTION_FIRST_BUTTON + i);
		widgDelete(psWScreen, IDCONNECTION_FORM);
		// Zero lets the block below build afresh in the same call, as when the mask goes from 1 to
		// 3.
		shownMask = 0;
	}
	if (shownMask == 0 && mask != 0)
	{
		W_FORMINIT form;
		form.formID = 0;
		form.id = IDCONNECTION_FORM;
		form.width = 36;
		// Rows are 24 high with gaps of 3 and none after the last: two warnings give 27 * 2 - 3 =
		// 51.
		form.height = uint16_t(27 * std::popcount(mask) - 3);
		form.calcLayout = [](WIDGET *psWidget)
		{ psWidget->setGeometry(pie_GetRenderWidth() - 52, 80, psWidget->width(), psWidget->height()); };
		// On failure shownMask is still 0, so the next call tries again.
		if (!widgAddForm(psWScreen, &form))
			return;
		int row = 0;
		for (uint32_t i = 0; i < 4; ++i)
		{
			if (!(mask & (1u << i)))
				continue;
			W_BUTINIT button;
			button.formID = IDCONNECTION_FORM;
			button.id = IDCONNECTION_FIRST_BUTTON + i;
			button.x = 0;
			// Rows count the kinds present, not their numbers: kinds 1 and 3 alone sit at y 0 and
			// 27.
			button.y = int16_t(27 * row++);
			button.width = 36;
			button.height = 24;
			button.displayFunction = NetworkDisplayImage;
			button.userData2 = packUserData(kinds[i].firstImage, kinds[i].secondImage, i);
			button.pTip = _(kinds[i].tip);
			// The players' label belongs to its button, so its texture goes when the button does.
			button.initUserDataFunction = []() -> void * { return new VxText(); };
			button.onDelete = [](WIDGET *psWidget)
			{
				delete static_cast<VxText *>(psWidget->userData);
				psWidget->userData = nullptr;
			};
			widgAddButton(psWScreen, &button);
		}
	}
	shownMask = mask;
}

void NetworkDisplayImage(WIDGET *psWidget, int xOffset, int yOffset)
{
	ASSERT(psWidget->type == WIDG_BUTTON, "Not a button");
	const uint32_t data = psWidget->userData2;
	const uint32_t kind = (data >> 20) & 0x3ff;
	const int x = xOffset + psWidget->x(), y = yOffset + psWidget->y();
	if (NETcheckPlayerConnectionStatus(kind, NET_ALL_PLAYERS))
	{
		// The set sorts the positions, so the label does not depend on the order of player
		// indices.
		std::set<int> positions;
		for (uint32_t player = 0; player < MAX_PLAYERS; ++player)
			if (NETcheckPlayerConnectionStatus(kind, player))
				positions.insert(int(NetPlay.players[player].position));
		std::string label;
		for (int p : positions)
			label += p < 10 ? char('0' + p) : 'A';
		if (auto *text = static_cast<VxText *>(psWidget->userData))
		{
			text->setText(VxString::fromUtf8(label), font_regular);
			text->render(float(x - text->width() - 10), float(y + text->height() + 10), pal_Colours[16]);
		}
	}
	// At realTime 300 the quotient is 1 and the first icon shows; at 600 it is 2 and the second
	// shows.
	const uint32_t image = (realTime / 250) % 2 ? (data & 0x3ff) : ((data >> 10) & 0x3ff);
	if (IntImages && image < IntImages->imageDefs.size())
		iV_DrawAtlasImage(IntImages, uint16_t(image), x, y, pie_ScreenOrthoMatrix(), nullptr, 255);
}
