// Screens: one widget tree under a root form, and the calls that add, find and change widgets by id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lib/widget/widget.h"

class W_SCREEN : public std::enable_shared_from_this<W_SCREEN>
{
public:
	// A screen over the form, or over a new invisible root form of the given size.
	static std::shared_ptr<W_SCREEN> make(const std::shared_ptr<W_FORM> &form = nullptr, int width = 640,
	                                      int height = 480);
	void initialize(const std::shared_ptr<W_FORM> &form, int width, int height);

	std::shared_ptr<WIDGET> psForm;
};

W_FORM *widgAddForm(const std::shared_ptr<W_SCREEN> &psScreen, const W_FORMINIT *psInit);
W_BUTTON *widgAddButton(const std::shared_ptr<W_SCREEN> &psScreen, const W_BUTINIT *psInit);
W_LABEL *widgAddLabel(const std::shared_ptr<W_SCREEN> &psScreen, const W_LABINIT *psInit);
W_BARGRAPH *widgAddBarGraph(const std::shared_ptr<W_SCREEN> &psScreen, const W_BARINIT *psInit);
// Attaches a widget made elsewhere to the form the record names; false when its id is taken or there is no such form.
bool widgAddWidget(const std::shared_ptr<W_SCREEN> &psScreen, const W_INIT *psInit,
                   const std::shared_ptr<WIDGET> &widget);

// The first widget with the id, the root form first; null when none has it.
WIDGET *widgGetFromID(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id);
std::shared_ptr<WIDGET> widgFormGetFromID(const std::shared_ptr<WIDGET> &psRoot, uint32_t id);
// Removes the widget now; nothing when no widget has the id.
void widgDelete(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id);
void widgDelete(WIDGET *psWidget);
void widgHide(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id);
void widgReveal(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id);
void widgSetUserData(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, void *userData);
void widgSetUserData2(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, uint32_t userData);
void widgSetTip(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, std::string tip);
unsigned widgGetButtonState(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id);
void widgSetButtonState(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, unsigned state);
std::string widgGetString(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id);
void widgSetString(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, const char *text);
