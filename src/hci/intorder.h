// The unit order panel: the column of picture buttons at the left that shows and changes the secondary
// (standing) orders of the selected units, of a commander, or of a factory whose new units inherit them.
#pragma once

#include <cstdint>
#include <vector>

enum SECONDARY_ORDER : int32_t;
struct BASE_OBJECT;
struct DROID;
struct STRUCTURE;

// Builds or rebuilds the panel for a unit, a factory or the current selection (null); false when it offers nothing.
bool intAddOrder(BASE_OBJECT *psObj);
bool intRefreshOrderPanel();
// Drops dead units and a dead factory; closes the panel when nothing is left.
void intCheckOrderPanel();
// Forgets an object that is about to be freed.
void intOrderObjectRemoved(const BASE_OBJECT *psObj);
void intOrderButtonClicked(uint32_t id);
void intCloseOrderPanel();
void intRemoveOrderImmediately();
void intOpenFactoryOrders(STRUCTURE *psFactory);
bool intOrderPanelUp();
// The normal image ids of the buttons of a secondary order's row in the panel; empty for an order without a row.
std::vector<uint16_t> orderButtonImagesForSecondary(SECONDARY_ORDER secondaryOrder);
// The table indices the panel offers now, ascending (for tests and the refresh).
const std::vector<uint32_t> &intOrderPanelEntries();
