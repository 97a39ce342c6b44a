// Picture buttons: a button frame with a small turning 3D model (a unit, a unit design, a component, a building, a
// research topic, a building type or a plain model) or an interface image in it. The model swings round while the
// pointer rests on the button and back to its resting turn after, driven by real time.
#pragma once

#include "lib/ivis_opengl/imagefile.h"
#include "lib/widget/widget.h"

#include <glm/vec3.hpp>

struct BASE_OBJECT;
struct BASE_STATS;
struct DROID;

enum IMDTYPE
{
	IMDTYPE_NONE = 0,
	IMDTYPE_DROID = 1,
	IMDTYPE_DROIDTEMPLATE = 2,
	IMDTYPE_COMPONENT = 3,
	IMDTYPE_STRUCTURE = 4,
	IMDTYPE_RESEARCH = 5,
	IMDTYPE_STRUCTURESTAT = 6,
	IMDTYPE_FEATURE = 7,
};

// What a picture button draws; a null pointer counts as empty.
struct ImdObject
{
	IMDTYPE type = IMDTYPE_NONE;
	const void *ptr = nullptr;
	bool empty() const { return ptr == nullptr || type == IMDTYPE_NONE; }
};

class IntFancyButton : public W_CLICKFORM
{
public:
	IntFancyButton();

	// Advances the model's turn by this frame's real time.
	void initDisplay();
	void displayIfHighlight(int xOffset, int yOffset);
	// The frame and the model, with the image over it for the kinds other than units; an empty object shows the
	// image alone.
	void displayIMD(AtlasImage image, ImdObject object, int xOffset, int yOffset);
	void displayImage(AtlasImage image, int xOffset, int yOffset);
	void displayBlank(int xOffset, int yOffset, bool withQuestionMark = true);
	// A factory or research facility on hold blinks between the pressed frame and the highlight every 250 ms of
	// real time; one not on hold shows the highlight while the pointer is over it.
	void displayOnHoldOrHighlight(bool onHold, int xOffset, int yOffset);

	glm::ivec3 modelPosition{0, 0, 2000};
	glm::ivec3 modelRotation{-30, 45, 0}; // degrees; the resting turn (y) is 45
	int modelScale = 0;                    // percent, set by every draw
	int rotationRate = 0;                  // degrees per second
	int buttonType = 0;                    // 0 a square button, 1 a button with a small arrow
	uint8_t frameStyle = 0;                // 1: the square frames of the unit-group buttons

private:
	uint16_t frameImage() const;
};

// The picture of a unit or a building, on a button with a small arrow; a dead object is forgotten and the interface
// rebuilt.
class IntObjectButton : public IntFancyButton
{
public:
	IntObjectButton();
	void display(int xOffset, int yOffset) override;

	BASE_OBJECT *psObj = nullptr;

protected:
	void forgetDeadObject();
};

// What a builder, factory, research facility or commander is busy with: the building under construction, the design
// in production, the topic researched (set by the owner in `psTopic`) or the factory a commander is assigned to.
class IntStatusButton : public IntObjectButton
{
public:
	IntStatusButton();
	void display(int xOffset, int yOffset) override;

	const BASE_STATS *psTopic = nullptr;
};

// A stats record's picture: a thing that can be built, designed or researched.
class IntStatsButton : public IntFancyButton
{
public:
	void display(int xOffset, int yOffset) override;

	const BASE_STATS *psStats = nullptr;
};

// A unit's picture button with its rank insignia, as the transporter's panels list its cargo and the units waiting
// to board.
class IntTransportButton : public IntFancyButton
{
public:
	explicit IntTransportButton(const DROID *unit) : psDroid(unit) {}
	void display(int xOffset, int yOffset) override;

	const DROID *psDroid;
};

// What the picture of a stats record shows: a building type, a unit design, a component, a feature's model or a
// research topic (with its icon in `image`); empty for other kinds and for none.
ImdObject statsPictureObject(const BASE_STATS *stats, AtlasImage *image);
// The research topic's picture: the building type or component it displays, else the topic's own model.
ImdObject getResearchObjectImage(const BASE_STATS *topic);
