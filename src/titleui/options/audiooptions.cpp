// The audio page: volumes, output, the music manager and audio cues; and the button of an action row.
#include "src/titleui/options/audiooptions.h"
#include "src/titleui/options/optionsforms.h"

#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/sequence/sequence.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/sound/cdaudio.h"
#include "lib/sound/track.h"
#include "src/main/mainloop.h"
#include "src/objects/gamemode.h"
#include "src/musicmanager/musicmanager.h"
#include "src/musicmanager/musicmanagertitleui.h"
#include "src/screens/ingameoptions.h"
#include "src/titleui/widgets/optionsdropdown.h"

// The default highlight comes from the palette, and callers may overwrite the public field. A
// colour with alpha 0 turns the hover fill off, because display() then falls through to the dimmed
// normal fill.
OptionsButton::OptionsButton() : highlightBackgroundColor(pal_Colours[31]) {}

// Runs the update function once before returning, so the button already has its text and a
// measured width when the form first asks for its ideal size. An empty function yields nullptr,
// since update() and this first call invoke it without a check.
std::shared_ptr<OptionsButton> OptionsButton::make(std::function<void(OptionsButton &)> updateButtonFunc,
                                                   bool alwaysRefresh)
{
	if (!updateButtonFunc)
	{
		ASSERT(false, "Missing required updateButtonFunc");
		return nullptr;
	}
	auto button = std::make_shared<OptionsButton>();
	button->updateButtonFunc = std::move(updateButtonFunc);
	button->alwaysRefresh = alwaysRefresh;
	button->updateButtonFunc(*button);
	return button;
}

// Measures the text here, at the unshrunk font, so that idealWidth() only has to add the padding
// on both sides. Text set by any other route would leave that width stale.
void OptionsButton::setString(VxString text)
{
	W_BUTTON::setString(text);
	textWidth = iV_MeasureTextWidth(text, textFont);
}

int32_t OptionsButton::idealWidth()
{
	return 2 * horizontalPadding + textWidth;
}

int32_t OptionsButton::idealHeight()
{
	return 2 * verticalPadding + iV_FontLineHeight(textFont);
}

// With alwaysRefresh false, the update function runs only in make() and on a forced update.
void OptionsButton::update(bool force)
{
	if (force || alwaysRefresh)
		updateButtonFunc(*this);
}

void OptionsButton::display(int xOffset, int yOffset)
{
	const int w = width(), h = height();
	const int u = w - 2 * horizontalPadding;
	// Fitted again only when the width or the text changed.
	if (w != lastLayoutWidth || drawnText != text.toStdString())
	{
		// Each refit starts again from textFont, so a button that grows wider is not held to a
		// font chosen for a narrower width.
		drawnFont = textFont;
		fitOptionText(renderedText, text.toStdString(), drawnFont, u);
		drawnText = text.toStdString();
	}
	lastLayoutWidth = w;
	const unsigned s = getState();
	const int X0 = xOffset + x(), Y0 = yOffset + y(), X1 = X0 + w, Y1 = Y0 + h;
	const bool highlighted = (s & WBUT_HOVER) != 0;
	// The frame is a light rectangle one pixel larger than the fill painted over it further down,
	// which leaves only its rim visible.
	if (highlighted)
		pie_FillRectColour(float(X0), float(Y0), float(X1 - 1), float(Y1 - 1), pal_RGBA(255, 255, 255, 225));
	PIELIGHT fill = pal_Colours[62];
	// A pressed or locked button keeps the full fill, even under the mouse. Otherwise hover takes
	// the highlight colour, and a resting button is dimmed to about a third: alpha 255 becomes 255
	// * 171 / 512 = 85.
	if ((s & (WBUT_LOCK | WBUT_CLICKLOCK | WBUT_PRESSED)) == 0)
	{
		if (highlighted && highlightBackgroundColor.a != 0)
			fill = highlightBackgroundColor;
		else
			fill.a = uint8_t(fill.a * 171 / 512);
	}
	pie_FillRectColour(float(X0 + 1), float(Y0 + 1), float(X1 - 2), float(Y1 - 2), fill);
	const PIELIGHT colour = (s & WBUT_DISABLED) != 0 ? halfAlpha(pal_Colours[17]) : pal_Colours[16];
	isTruncated = renderedText.width() > u;
	// Text that is still too wide after fitting gives up room for the ellipsis and a gap of 2
	// pixels. With u = 172 and an ellipsis of 10 pixels, the text is cut at 160.
	const int clip = isTruncated ? u - iV_EllipsisPixelWidth(drawnFont) - 2 : u;
	const int tw = std::min(renderedText.width(), clip);
	const int tx = X0 + (w - tw) / 2;
	const int ty = Y0 + (h - renderedText.lineSize()) / 2 - renderedText.aboveBase();
	renderedText.render(float(tx), float(ty), colour, 0.f, std::max(clip, 1));
	if (isTruncated)
		iV_PaintEllipsis(drawnFont, colour, float(tx + clip + 2), float(ty), 0.f);
}

namespace
{
// The fraction is dropped, not rounded: 0.756 shows as 75.
int volumePercent(float volume)
{
	return int(volume * 100.0f);
}

// The device's HRTF state: -1 while no audio device offers HRTF control.
int deviceHRTFMode()
{
	return int(sound_GetHRTFMode());
}

// The row is usable unless the device reports -1. The text gives the reason and is looked up at
// each call, so it follows the current language.
OptionInfo::AvailabilityResult hrtfAvailabilityCondition(const OptionInfo &)
{
	return {deviceHRTFMode() != -1, _("HRTF is not supported on your device / system / OpenAL library")};
}

// On the title screens the music manager replaces the options screen; in a game it replaces the options overlay,
// so leaving it returns to the game.
void doOpenMusicManager(const std::shared_ptr<W_SCREEN> &screen)
{
	// The early return matters: a running game must not fall through to the call that changes the
	// title screen.
	if (getMainGameStatus() == 1) // a game runs
	{
		openInGameOptionsOverlay(screen, MusicManagerForm::make(true), [] {});
		return;
	}
	openMusicManagerTitleUI();
}
}

std::shared_ptr<OptionsForm> makeAudioOptionsForm()
{
	auto form = OptionsForm::make();
	addOptionsSection(*form, "Volume");
	const struct
	{
		const char *id, *name;
		float (*get)();
		void (*set)(float);
	} volumes[] = {{"audio.voiceVol", "Voice Volume", sound_GetVoiceVolume, sound_SetVoiceVolume},
	               {"audio.fxVol", "FX Volume", sound_GetFxVolume, sound_SetEffectsVolume},
	               {"audio.musicVol", "Music Volume", sound_GetMusicVolume, sound_SetMusicVolume}};
	for (const auto &v : volumes)
	{
		// The function pointers are copied out of the table because the slider's lambdas outlive
		// it; the table is a local that ends with this function.
		auto get = v.get;
		auto set = v.set;
		// The slider works in whole percent and the sound library in fractions, so 75 on the
		// slider is stored as 0.75.
		addOption(*form, OptionInfo(v.id, v.name, ""),
		          OptionsSlider::make(
		              0, 100, 1, [get] { return volumePercent(get()); },
		              [set](int value) { set(float(value) / 100.0f); }, false));
	}
	addOptionsSection(*form, "Output");
	auto hrtf = OptionsDropdown<int>::make(
	    [] {
		    OptionChoices<int> result;
		    const int device = deviceHRTFMode();
		    if (device == -1)
		    {
			    // The single entry carries -1, the same value the availability check tests for.
			    result.choices.push_back({_("Unsupported"), "", -1});
			    return result;
		    }
		    result.choices.push_back({_("Disabled"), "", 0});
		    result.choices.push_back({_("Enabled"), "", 1});
		    // The saved setting decides whether Auto is chosen, while the device tells what is in
		    // effect. With Auto saved and the device at 0, the label reads "Auto (Disabled)".
		    const bool automatic = vex_getHRTFMode() == 2;
		    std::string autoLabel = _("Auto");
		    if (automatic)
			    autoLabel += std::string(" (") + (device == 0 ? _("Disabled") : _("Enabled")) + ")";
		    result.choices.push_back({autoLabel, "", 2});
		    // The index can be taken straight from the mode because the entries stand in the order
		    // of their values 0, 1, 2. A new entry has to keep that order.
		    result.currentIdx = automatic ? 2 : size_t(device);
		    return result;
	    },
	    [](const int &mode) {
		    // The sound library is asked first, and the setting is stored only if it accepts the
		    // mode; false tells the dropdown that the change was refused.
		    if (!sound_SetHRTFMode(HRTFMode(mode)))
		    {
			    return false;
		    }
		    vex_setHRTFMode(mode);
		    return true;
	    },
	    true, 5);
	addOption(*form,
	          OptionInfo("audio.hrtf", "HRTF",
	                     "HRTF can enable enhanced spatialization when used with headphones or some stereo output.")
	              .addAvailabilityCondition(hrtfAvailabilityCondition),
	          hrtf);
	addOption(*form, OptionInfo("interface.video.subtitles", "Subtitles", ""),
	          OptionsDropdown<bool>::make([] { return offOnChoices(seq_getSubtitles()); },
	                                      [](const bool &value) {
		                                      seq_setSubtitles(value);
		                                      return true;
	                                      },
	                                      true, 5));
	addOptionsSection(*form, "Music");
	// The label is translated inside the update function, so a forced update picks up a new
	// language.
	auto manager = OptionsButton::make([](OptionsButton &button) { button.setString(_("Open Music Manager")); }, false);
	// The screen is taken from the button at the time of the click, because the button is not
	// attached to one yet while the page is being built.
	manager->addOnClickHandler([](W_BUTTON &button) { doOpenMusicManager(button.screenPointer()); });
	addOption(*form, OptionInfo("audio.music.manager", "Music Manager", ""), manager);
	addOptionsSection(*form, "Audio Cues");
	addOption(*form, OptionInfo("audio.cues.groupReporting", "Group Reporting", ""),
	          OptionsDropdown<bool>::make([] { return offOnChoices(vex_getAudioCueGroupReporting()); },
	                                      [](const bool &value) {
		                                      vex_setAudioCueGroupReporting(value);
		                                      return true;
	                                      },
	                                      true, 5));
	return form;
}
