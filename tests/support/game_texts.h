// The texts of the game's boxes, written once for every test that reads them.
// A test that only needs to tell a pass notice from a result asks the box's
// icon (MB_ICONWARNING) instead, so a changed text fails only the tests below.
#pragma once

namespace game_texts {

inline constexpr const wchar_t* kGameName = L"Nekoflip";
inline constexpr const wchar_t* kPassNotice = L"Since you have no more moves, AI goes again.";
inline constexpr const wchar_t* kWin = L"You Win!";
inline constexpr const wchar_t* kDraw = L"Draw!";
inline constexpr const wchar_t* kLose = L"You Lose!";

}  // namespace game_texts
