// The single-player cheats and debugging commands the chat reaches by name. Most refuse in a networked game.
#pragma once

void kf_HardAsNails();
void kf_DoubleUp();
void kf_MorePower();
void kf_SuperPower();
// Level 0 (super easy) to 4 (insane).
void cheatSetDifficulty(int level);
void kf_MakeMeHero();
void kf_TeachSelected();
void kf_MakeUnselectable();
void kf_DroidInfo();
void kf_PowerInfo();
void kf_BuildInfo();
void kf_ToggleSamples();
void kf_ToggleOrders();
void kf_ShowNumObjects();
void kf_ForceDesync();
void kf_DamageSelected();
// Builds count copies of the first selected droid in a spiral around it.
void kf_CloneSelected(int count);
void kf_AutoGame();
void kf_ToggleMissionTimer();
void kf_ListDroids();
void kf_ToggleInfinitePower();
void kf_TileInfo();
void kf_ResearchAll();
void kf_Reload();
void kf_KillEnemy();
