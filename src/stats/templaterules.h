// What a player may do with a unit template: whether its components are researched, whether a human
// could have designed it, which templates a factory offers, and removing one from production.
#pragma once

#include "src/droid/orderapplymode.h"
#include "src/stats/template.h"

#include <vector>

struct STRUCTURE;

// The design screen's choice to also offer templates with redundant components.
extern bool includeRedundantDesigns;
// The selected player has completed a command centre.
extern bool playerBuiltHQ;

bool researchedTemplate(const DROID_TEMPLATE *psCurr, unsigned player, bool allowRedundant, bool verbose);
bool designableTemplate(const DROID_TEMPLATE *psTempl, unsigned player);
void deleteTemplateFromProduction(DROID_TEMPLATE *psTemplate, unsigned player, OrderApplyMode mode);
std::vector<DROID_TEMPLATE *> factoryTemplateList(STRUCTURE *psFactory);
bool templateIsIndirect(const DROID_TEMPLATE *psTemplate);
void notePlayerBuiltHQ(const STRUCTURE *psStruct);
