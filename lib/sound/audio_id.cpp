// The fixed table of effect file names: ids 0 to 356 always name the same sound, so data files and game code can
// name a sound by its file and get the same id.
#include "lib/sound/audio_id.h"

#include <cstring>
#include <iterator>

namespace
{
// Maps sound file names to small integer ids and back, using nothing but the position of each name
// in one constant array. audioID_GetIDFromStr searches the array for a name, and
// audioID_GetFileName indexes it directly, so for a name in the table the two undo each other. No
// state changes at run time and no set-up call is needed. Since position is identity, a name
// inserted at index 10 would push "pcv335.ogg" from 14 to 15, the number
// ID_SOUND_STRUCTURE_COMPLETED plays.
const char *const asAudioID[] = {
	"beep1.ogg", "beep2.ogg", "beep3.ogg", "beep4.ogg", "beep5.ogg", "beep6.ogg", "beep7.ogg", "beep8.ogg",
	"beep9.ogg", "gmeshtdn.ogg", "pcv331.ogg", "pcv332.ogg", "pcv333.ogg", "pcv334.ogg", "pcv335.ogg",
	"pcv336.ogg", "pcv337.ogg", "pcv339.ogg", "pcv340.ogg", "pcv341.ogg", "pcv342.ogg", "pcv343.ogg",
	"pcv344.ogg", "pcv345.ogg", "pcv346.ogg", "pcv347.ogg", "pcv348.ogg", "pcv349.ogg", "pcv350.ogg",
	"pcv351.ogg", "pcv352.ogg", "pcv353.ogg", "pcv354.ogg", "pcv355.ogg", "pcv356.ogg", "pcv357.ogg",
	"pcv358.ogg", "pcv359.ogg", "pcv360.ogg", "pcv361.ogg", "pcv362.ogg", "pcv363.ogg", "pcv364.ogg",
	"pcv365.ogg", "pcv366.ogg", "pcv367.ogg", "pcv368.ogg", "pcv369.ogg", "pcv370.ogg", "pcv371.ogg",
	"pcv372.ogg", "pcv373.ogg", "pcv374.ogg", "pcv375.ogg", "pcv376.ogg", "pcv377.ogg", "pcv378.ogg",
	"pcv379.ogg", "pcv380.ogg", "pcv381.ogg", "pcv382.ogg", "pcv383.ogg", "pcv384.ogg", "pcv385.ogg",
	"pcv386.ogg", "pcv387.ogg", "pcv388.ogg", "pcv389.ogg", "pcv390.ogg", "pcv391.ogg", "pcv392.ogg",
	"pcv393.ogg", "pcv394.ogg", "pcv395.ogg", "pcv396.ogg", "pcv397.ogg", "pcv398.ogg", "pcv399.ogg",
	"pcv400.ogg", "pcv401.ogg", "pcv402.ogg", "pcv403.ogg", "pcv404.ogg", "pcv405.ogg", "pcv406.ogg",
	"pcv407.ogg", "pcv408.ogg", "pcv409.ogg", "pcv410.ogg", "pcv411.ogg", "pcv412.ogg", "pcv413.ogg",
	"pcv414.ogg", "pcv415.ogg", "pcv416.ogg", "pcv417.ogg", "pcv418.ogg", "pcv419.ogg", "pcv420.ogg",
	"pcv421.ogg", "pcv422.ogg", "pcv423.ogg", "pcv424.ogg", "pcv425.ogg", "pcv426.ogg", "pcv427.ogg",
	"pcv428.ogg", "pcv429.ogg", "pcv430.ogg", "pcv431.ogg", "pcv432.ogg", "pcv433.ogg", "pcv434.ogg",
	"pcv435.ogg", "pcv436.ogg", "pcv437.ogg", "pcv438.ogg", "pcv439.ogg", "pcv440.ogg", "pcv441.ogg",
	"pcv442.ogg", "pcv443.ogg", "pcv444.ogg", "pcv445.ogg", "lz-clear.ogg", "pcv446.ogg", "pcv447.ogg",
	"pcv448.ogg", "pcv449.ogg", "pcv450.ogg", "pcv451.ogg", "pcv452.ogg", "pcv453.ogg", "pcv454.ogg",
	"pcv455.ogg", "pcv456.ogg", "pcv458.ogg", "pcv459.ogg", "pcv460.ogg", "pcv461.ogg", "pcv462.ogg",
	"pcv463.ogg", "pcv464.ogg", "pcv465.ogg", "pcv466.ogg", "pcv467.ogg", "pcv468.ogg", "pcv469.ogg",
	"pcv470.ogg", "pcv471.ogg", "pcv472.ogg", "pcv473.ogg", "pcv474.ogg", "pcv475.ogg", "pcv476.ogg",
	"pcv477.ogg", "pcv478.ogg", "pcv479.ogg", "pcv480.ogg", "pcv481.ogg", "pcv482.ogg", "power-transferred.ogg",
	"pcv484.ogg", "pcv485.ogg", "pcv486.ogg", "group.ogg", "0.ogg", "1.ogg", "2.ogg", "3.ogg", "4.ogg", "5.ogg",
	"6.ogg", "7.ogg", "8.ogg", "9.ogg", "reprting.ogg", "commnder.ogg", "com021.ogg", "com022.ogg", "com023.ogg",
	"com024.ogg", "com025.ogg", "com026.ogg", "com027.ogg", "com028.ogg", "com029.ogg", "com030.ogg",
	"com031.ogg", "com032.ogg", "com033.ogg", "com034.ogg", "com035.ogg", "com036.ogg", "com037.ogg",
	"com038.ogg", "com039.ogg", "com040.ogg", "com041.ogg", "radclik1.ogg", "radclik2.ogg", "radclik3.ogg",
	"radclik4.ogg", "radclik5.ogg", "radclik6.ogg", "t-aprolz.ogg", "t-arboys.ogg", "t-grnli5.ogg",
	"t-grnli4.ogg", "t-grnli3.ogg", "t-grnli2.ogg", "t-gogogo.ogg", "t-dustof.ogg", "v-eloc1.ogg", "v-onway1.ogg",
	"v-retba1.ogg", "v-locon1.ogg", "v-atkrn1.ogg", "v-abtrn1.ogg", "v-eloc2.ogg", "v-onway2.ogg", "v-retba2.ogg",
	"v-locon2.ogg", "v-atkrn2.ogg", "v-abtrn2.ogg", "v-eloc3.ogg", "v-onway3.ogg", "v-retba3.ogg", "v-locon3.ogg",
	"v-atkrn3.ogg", "v-abtrn3.ogg", "col011a.ogg", "col012a.ogg", "col013a.ogg", "col014a.ogg", "col015a.ogg",
	"col016a.ogg", "col017a.ogg", "col018a.ogg", "col019a.ogg", "col020a.ogg", "rocket.ogg", "rotlsr.ogg",
	"gaussgun.ogg", "lrgcan.ogg", "smlcan.ogg", "medcan.ogg", "flmthrow.ogg", "plslsr.ogg", "bemlsr.ogg",
	"mortar.ogg", "hwtzflgt.ogg", "mgbar1.ogg", "mgbar2.ogg", "mgbar3.ogg", "mgheavy.ogg", "mgtower.ogg",
	"splash.ogg", "asltmg.ogg", "rapdcan.ogg", "hivelcan.ogg", "nxstower.ogg", "weld-1.ogg", "weld-2.ogg",
	"bldstart.ogg", "bldloop.ogg", "build1.ogg", "build2.ogg", "build3.ogg", "build4.ogg", "smlexpl.ogg",
	"lsrexpl.ogg", "lrgexpl.ogg", "atnkexpl.ogg", "richet1.ogg", "richet2.ogg", "richet3.ogg", "squish.ogg",
	"bldfall.ogg", "nxsexpld.ogg", "con-move-off.ogg", "con-move.ogg", "con-shut-down.ogg", "tflight.ogg",
	"thover.ogg", "tland.ogg", "tstart.ogg", "vtolland.ogg", "vtoloff.ogg", "vtol-move.ogg", "tread.ogg",
	"hovmove.ogg", "hovstart.ogg", "hovstop.ogg", "cyber-move.ogg", "oilpump.ogg", "powerhum.ogg", "powerspk.ogg",
	"steam.ogg", "ecmtower.ogg", "freroar.ogg", "help.ogg", "scream.ogg", "scream2.ogg", "scream3.ogg",
	"silence.ogg", "shield-hit.ogg", "lndgzne.ogg", "pcv652.ogg", "pcv653.ogg", "pcv654.ogg", "pcv655.ogg",
	"pcv656.ogg", "nmedeted.ogg", "pcv611.ogg", "pcv612.ogg", "pcv613.ogg", "pcv615.ogg", "pcv616.ogg",
	"pcv618.ogg", "pcv621.ogg", "pcv622.ogg", "pcv623.ogg", "pcv625.ogg", "pcv629.ogg", "pcv631.ogg",
	"pcv632.ogg", "pcv633.ogg", "pcv635.ogg", "pcv636.ogg", "pcv637.ogg", "pcv638.ogg", "pcv639.ogg",
	"pcv640.ogg", "pcv650.ogg", "pcv657.ogg", "defabsrd.ogg", "defnut.ogg", "laugh1.ogg", "laugh2.ogg",
	"laugh3.ogg", "pordcomp.ogg", "resabsrd.ogg", "strutabs.ogg", "strutnut.ogg", "synplnk.ogg", "untabsrd.ogg",
	"untnut.ogg", "cybgrnd.ogg", "hvcybmov.ogg", "emp.ogg", "hevlsr.ogg", "plasflm.ogg", "partgun.ogg",
	"uplink.ogg", "lasstrk.ogg", "beacon.ogg",
};
// Ties the array's length to ID_MAX_SOUND, which both functions use as their bound, so neither can
// read past the end. Adding a name without raising the constant stops the build. Only the count is
// checked: two swapped names still compile, and every id played by number has to be compared with
// the table by hand.
static_assert(std::size(asAudioID) == ID_MAX_SOUND, "one file name per fixed id");
} // namespace

// The whole name must match, extension and letter case included: "beep8.ogg" gives 7, while
// "beep8" and "Beep8.ogg" give NO_SOUND. A null pointer is accepted and also gives NO_SOUND.
int audioID_GetIDFromStr(const char *fileName)
{
	if (fileName == nullptr)
	{
		return NO_SOUND;
	}
	// A linear search from the start: a name outside the table costs 357 comparisons, and if a
	// name were listed twice the lower id would win.
	for (int id = 0; id < ID_MAX_SOUND; ++id)
	{
		if (std::strcmp(asAudioID[id], fileName) == 0)
		{
			return id;
		}
	}
	// This is -1, not the SAMPLE_NOT_FOUND (-3) that audio_GetTrackID answers with, so a caller
	// using both lookups has to test for each value.
	return NO_SOUND;
}

// The result points at a string literal: it stays valid for the whole run and must not be freed.
const char *audioID_GetFileName(int id)
{
	// Both ends are tested because the id is signed: NO_SOUND would otherwise index before the
	// array. 356 gives "beacon.ogg", the last entry, while 357 and above, the range of other
	// registered tracks, give null, so callers must check before using the name.
	return id >= 0 && id < ID_MAX_SOUND ? asAudioID[id] : nullptr;
}
