#pragma once

// π as the engine's float geometry uses it, shared by the geometry tests.
inline constexpr float kPi = 3.14159265358979f;
