// Geometry, timing and colours shared by the drawing and the input handling.
#pragma once

#include <windows.h>

namespace layout {

inline constexpr int kBoardOrigin = 25;  // client pixel of square (0, 0)'s top-left corner
inline constexpr int kSquareSize = 50;
inline constexpr int kSquaresPerSide = 8;
inline constexpr int kBoardExtent = kSquareSize * kSquaresPerSide;  // 400

inline constexpr int kBackBufferWidth = 800;
inline constexpr int kBackBufferHeight = 480;

inline constexpr DWORD kFrameInterval = 100;  // ms between frame starts
inline constexpr UINT_PTR kReplyTimerId = 0;
inline constexpr UINT kReplyDelay = 100;  // ms from the human's move to the computer's

inline constexpr COLORREF kBackgroundColor = RGB(0, 128, 0);
inline constexpr COLORREF kMarkColor = RGB(190, 239, 255);
inline constexpr COLORREF kHumanCountColor = RGB(0, 0, 0);
inline constexpr COLORREF kColonColor = RGB(0, 255, 0);
inline constexpr COLORREF kComputerCountColor = RGB(255, 255, 255);

}  // namespace layout
