#pragma once
// What finishing a running upgrade or training costs in diamonds, as the game server charges it:
// the remaining seconds rounded to the nearest whole number (halves to even), integer-divided by
// 180, plus 1. Time already past counts as nothing left (1 diamond).
namespace SpeedupPrice {

int Diamonds(double remainingSeconds);

// Round half to even of a non-negative number of seconds, held within int range.
long long RoundHalfEven(double seconds);

}  // namespace SpeedupPrice
