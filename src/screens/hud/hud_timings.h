#pragma once
// The HUD's timings and slide distances in one place, so that the placement mode, the battle
// start and the way home move the same groups by the same amounts.
namespace hudtiming {

inline constexpr float kSlide = 0.25f;        // counters, labels and the quit button
inline constexpr float kButtonsSlide = 0.2f;  // "Mask/Buttons"
inline constexpr float kOffscreen = 150;      // how far a hidden group sits above (or below) its place
inline constexpr float kButtonsIn = 30;       // "Mask/Buttons" shown, x
inline constexpr float kButtonsOut = -500;    // and put away

inline constexpr int kCountdown = 300;  // seconds of a battle

// The screen shakes in three short turns, then rests straight a little before it may shake again.
inline constexpr double kShakeTurn = 0.03;
inline constexpr double kShakeRest = 0.12;

inline constexpr double kTimerRefresh = 0.1;  // upgrade countdowns of the tower rows and panel
inline constexpr float kLevelupBack = 0.05f;  // the pressed level-up button scales back

// A held PVP row queues its first monster this long after the press, then one more each period.
inline constexpr double kHoldDelay = 0.5;
inline constexpr double kHoldPeriod = 0.1;

}  // namespace hudtiming
