#pragma once
// The capacity of a hosted match on this device: the players it waits for and admits,
// 1 in single player. The menu sets it (as Menu::PlayersAmount) before the game scene
// loads; it outlives scenes, and the roster, the join check and the pause read it.
namespace velquor {

int& MatchCapacity();

}  // namespace velquor
