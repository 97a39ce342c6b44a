// The built-in faction table and the model look-ups drawing code makes through it.
#include "src/multiplay/faction.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/resource.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/netplay/netplayer.h"

#include <array>
#include <utility>
#include <vector>

namespace
{
// Turns a fixed list of model names into one substitution map per faction and answers drawing
// code's questions from those maps. A look-up goes from player to faction to map, and a miss at
// any step falls back to the normal faction or the normal model, so drawing does not depend on a
// substitute being there. The maps change only when the whole table is rebuilt. While a level
// loads, the substitutes of the factions in play are requested for the models already loaded.
struct Row
{
	// The look-up key comes first. Every row has a nexus substitute; collective is null where that
	// faction keeps the normal model.
	const char *model, *nexus, *collective;
};
const Row rows[] = {
    {"blwallc1.pie", "blwallc_nex.pie", "blwallc_col.pie"},
    {"blwallh.pie", "blwallh_nex.pie", "blwallh_col.pie"},
    {"blwallh_t.pie", "blwallh_t_nex.pie", "blwallh_t_col.pie"},
    {"blwallh_l.pie", "blwallh_l_nex.pie", "blwallh_l_col.pie"},
    {"blhq.pie", "blhq_nex.pie", "blhq_col.pie"},
    {"blguard1.pie", "blguard_nex.pie", "blguard_col.pie"},
    {"blguardr.pie", "blguardr_nex.pie", "blguardr_col.pie"},
    {"blresch0.pie", "blresch0_nex.pie", "blresch0_col.pie"},
    {"blresch4.pie", "blresch4_nex.pie", "blresch4_col.pie"},
    {"research_module4.pie", "research_module4_nex.pie", "research_module4_col.pie"},
    {"blbresch.pie", "blbresch_nex.pie", "blbresch_col.pie"},
    {"blbpower.pie", "blbpower_nex.pie", "blbpower_col.pie"},
    {"blbhq.pie", "blbhq_nex.pie", "blbhq_col.pie"},
    {"blbdrdcm.pie", "blbdrdcm_nex.pie", "blbdrdcm_col.pie"},
    {"blpower0.pie", "blpower0_nex.pie", "blpower0_col.pie"},
    {"blpower4.pie", "blpower4_nex.pie", "blpower4_col.pie"},
    {"blpilbox.pie", "blpilbox_nex.pie", "blpilbox_col.pie"},
    {"blfact0.pie", "blfact0_nex.pie", "blfact0_col.pie"},
    {"factory_module1.pie", "factory_module1_nex.pie", "factory_module1_col.pie"},
    {"blfact1.pie", "blfact1_nex.pie", "blfact1_col.pie"},
    {"factory_module2.pie", "factory_module2_nex.pie", "factory_module2_col.pie"},
    {"blfact2.pie", "blfact2_nex.pie", "blfact2_col.pie"},
    {"blbfact.pie", "blbfact_nex.pie", "blbfact_col.pie"},
    {"bldrdcm0.pie", "bldrdcm0_nex.pie", "bldrdcm0_col.pie"},
    {"blcfact1.pie", "blcfact1_nex.pie", "blcfact1_col.pie"},
    {"blbcfact.pie", "blbcfact_nex.pie", "blbcfact_col.pie"},
    {"blcanpil.pie", "blcanpil_nex.pie", "blcanpil_col.pie"},
    {"blhowmnt.pie", "blhowmnt_nex.pie", nullptr},
    {"blguardm.pie", "blguardm_nex.pie", nullptr},
    {"blvfact0.pie", "blvfact0_nex.pie", "blvfact0_col.pie"},
    {"blvfact1.pie", "blvfact1_nex.pie", "blvfact1_col.pie"},
    {"blvfact2.pie", "blvfact2_nex.pie", "blvfact2_col.pie"},
    {"vtolfactory_module1.pie", "vtolfactory_module1_nex.pie", "vtolfactory_module1_col.pie"},
    {"vtolfactory_module2.pie", "vtolfactory_module2_nex.pie", "vtolfactory_module2_col.pie"},
    {"blderik_anim.pie", "blderik_anim_nex.pie", "blderik_anim_col.pie"},
    {"blderik.pie", "blderik_nex.pie", "blderik_col.pie"},
    {"blmrtpit.pie", "blmrtpit_nex.pie", "blmrtpit_col.pie"},
    {"stwpfcan.pie", "stwpfcan_nex.pie", "stwpfcan_col.pie"},
};

std::array<FACTION, NUM_FACTIONS> buildFactionTable()
{
	std::array<FACTION, NUM_FACTIONS> table;
	// These names are stored untranslated; factionDisplayName gives the translated ones. The
	// normal faction's map stays empty, which factionModel uses as its early way out.
	table[FACTION_NORMAL].name = "Normal";
	table[FACTION_NEXUS].name = "VAVUZ";
	table[FACTION_COLLECTIVE].name = "Collective";
	for (const Row &row : rows)
	{
		table[FACTION_NEXUS].modelReplacements[row.model] = row.nexus;
		// A std::string cannot be assigned from a null pointer. Leaving the entry out makes the
		// look-up miss, so blhowmnt.pie is drawn unchanged for this faction.
		if (row.collective)
			table[FACTION_COLLECTIVE].modelReplacements[row.model] = row.collective;
	}
	return table;
}

std::array<FACTION, NUM_FACTIONS> factionTable = buildFactionTable();
} // namespace

void resetFactions()
{
	// Assigns into the same array, so FACTION pointers handed out earlier stay valid, while
	// iterators and references into the old maps do not.
	factionTable = buildFactionTable();
}

const FACTION *factionById(FactionID id)
{
	// The id indexes the array unchecked and must be below NUM_FACTIONS; playerFaction is the
	// look-up that tolerates bad numbers.
	return &factionTable[id];
}

const FACTION *playerFaction(unsigned player)
{
	// A slot or number out of range would read past the tables: it draws as the normal faction.
	if (player >= NetPlay.players.size() || NetPlay.players[player].faction >= NUM_FACTIONS)
		return &factionTable[FACTION_NORMAL];
	return &factionTable[NetPlay.players[player].faction];
}

std::optional<std::string> factionModelReplacement(const FACTION &faction, const std::string &fileName)
{
	// The whole file name has to match exactly, extension and case included: with the nexus
	// faction "blhq.pie" gives "blhq_nex.pie", and "blhq" gives nothing.
	const auto it = faction.modelReplacements.find(fileName);
	if (it == faction.modelReplacements.end())
		return std::nullopt;
	return it->second;
}

std::optional<std::string> factionModelReplacementById(FactionID id, const std::string &fileName)
{
	return factionModelReplacement(factionTable[id], fileName);
}

iIMDShape *factionModel(const FACTION *faction, iIMDShape *level)
{
	// An empty map means the normal faction, which skips the name look-up. A null level comes back
	// as null.
	if (!faction || !level || faction->modelReplacements.empty())
		return level;
	const auto replacement = factionModelReplacement(*faction, modelName(level));
	if (!replacement)
		return level;
	iIMDBaseShape *model = modelGet(*replacement);
	// A substitute that cannot be had leaves the normal model on screen instead of nothing.
	return model ? model->displayModel() : level;
}

std::set<FactionID> factionsInUse(bool ignoreNormal)
{
	std::set<FactionID> used;
	// Goes over every slot, whether or not somebody holds it. Out-of-range faction numbers are
	// dropped, so each id returned can index the table, and the set holds each faction once
	// however many players share it.
	for (const auto &player : NetPlay.players)
		if (player.faction < NUM_FACTIONS && !(ignoreNormal && player.faction == FACTION_NORMAL))
			used.insert(player.faction);
	return used;
}

std::string factionDisplayName(uint8_t faction)
{
	switch (faction)
	{
	case FACTION_NORMAL:
		return _("Normal");
	case FACTION_NEXUS:
		return _("VAVUZ");
	case FACTION_COLLECTIVE:
		return _("Collective");
	default:
		// An unknown number gives an empty string, not the normal faction's name as
		// playerFaction's fallback would suggest.
		return "";
	}
}

void loadFactionModels()
{
	// The normal faction is left out because it has no substitutes to load.
	const std::set<FactionID> factions = factionsInUse(true);
	if (factions.empty())
	{
		return;
	}
	// Noted first: loading a model adds to the registry being walked.
	std::vector<std::pair<std::string, std::string>> substitutes;
	enumerateLoadedModels(
	    [&](const std::string &modelName, iIMDBaseShape &)
	    {
		    // One normal model can add a substitute for each faction in use: with both nexus and
		    // collective players, blhq.pie adds two entries. Here modelName is the lambda's
		    // parameter and hides the function that factionModel calls.
		    for (const FactionID faction : factions)
		    {
			    if (const auto substitute = factionModelReplacementById(faction, modelName))
			    {
				    substitutes.emplace_back(*substitute, modelName);
			    }
		    }
	    });
	for (const auto &[substitute, normal] : substitutes)
	{
		// The call is made for its effect of loading the model; the pointer only serves the check
		// below.
		const iIMDBaseShape *model = modelGet(substitute);
		ASSERT(model != nullptr, "Cannot find the faction PIE model %s (for normal model: %s)", substitute.c_str(),
		       normal.c_str());
	}
	resDoLoadCallback();
}
