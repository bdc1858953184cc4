#pragma once
// How the two thrown bullets (the Bshooter's shot and the bubble) turn their row constants into
// motion on the board. The constants give a mass, a gravity scale and a one-shot force in the
// physics engine's own units; these two choices fix what that means in board units, and with
// them the height and reach of both arcs (docs/battle.md has the figures).
namespace WeaponPhysics {

// Board units in one physics unit. Gravity is 9.81 physics units per second squared, so
// 196.2 board units per second squared at gravity scale 1.
inline constexpr float kBoardUnitsPerPhysicsUnit = 20.0f;
// A one-shot force acts for this long: it changes the velocity by force / mass x this.
inline constexpr float kOneShotForceSeconds = 0.03f;

// Gravity in physics units per second squared.
inline constexpr float kPhysicsGravity = 9.81f;

}  // namespace WeaponPhysics
