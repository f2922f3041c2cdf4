// The name, geometry, timing and colours shared by the window, the drawing
// and the input handling.
#pragma once

#include <windows.h>

namespace layout {

// The window class, the title and the caption of every box.
inline constexpr wchar_t kGameName[] = L"Nekoflip";

inline constexpr int kBoardOrigin = 25;  // client pixel of square (0, 0)'s top-left corner
inline constexpr int kSquareSize = 50;
inline constexpr int kSquaresPerSide = 8;
inline constexpr int kBoardExtent = kSquareSize * kSquaresPerSide;  // the board's side, in pixels

// A legal-move mark: a circle of kMarkSize pixels, kMarkInset inside its square.
inline constexpr int kMarkInset = 15;
inline constexpr int kMarkSize = 20;

// The score: the human's count, a colon, the computer's count.
inline constexpr RECT kHumanCountRect{490, 25, 545, 75};
inline constexpr RECT kColonRect{545, 25, 555, 75};
inline constexpr RECT kComputerCountRect{555, 25, 610, 75};

inline constexpr int kBackBufferWidth = 800;
inline constexpr int kBackBufferHeight = 480;

inline constexpr DWORD kFrameInterval = 100;  // ms between frame starts
inline constexpr UINT_PTR kReplyTimerId = 0;
// ms from the human's move to the computer's: a frame interval or more, so
// that a frame shows the human's move before the reply turns discs.
inline constexpr UINT kReplyDelay = 100;

inline constexpr COLORREF kBackgroundColor = RGB(0, 128, 0);
inline constexpr COLORREF kMarkColor = RGB(190, 239, 255);
inline constexpr COLORREF kHumanCountColor = RGB(0, 0, 0);
inline constexpr COLORREF kColonColor = RGB(0, 255, 0);
inline constexpr COLORREF kComputerCountColor = RGB(255, 255, 255);

}  // namespace layout
