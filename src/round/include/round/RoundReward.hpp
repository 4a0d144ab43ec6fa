#pragma once
// The money a round pays: the local player's kills divided by 2.3 in single
// precision, rounded to the nearest whole amount (halves to the even neighbour).
namespace velquor {

int RoundReward(int kills);

}  // namespace velquor
