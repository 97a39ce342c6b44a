// The in-game widget screen, the interface mode and the interface image sheet the panels are sized from.
#pragma once

#include <cstdint>
#include <memory>

class W_SCREEN;
struct IMAGEFILE;

enum INTMODE
{
	INT_NORMAL = 0,
	INT_DESIGN = 7,
	INT_INTELLIGENCE = 8,
	INT_TRANSPORTER = 11,
};

// Null until the in-game interface is set up.
extern std::shared_ptr<W_SCREEN> psWScreen;
extern INTMODE intMode;
// The interface image sheet; null until loaded.
extern IMAGEFILE *IntImages;

// Sizes of an interface image; 0 while no sheet is loaded.
unsigned intImageWidth(uint16_t id);
unsigned intImageHeight(uint16_t id);
