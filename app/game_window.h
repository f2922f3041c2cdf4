// The game window: the application object that owns the board and the
// drawing objects, the frame loop, the rendering of one frame, and the turn
// sequencing driven by the mouse, the keyboard and the reply timer.
#pragma once

#include <windows.h>

#include "rules/board_rules.h"

// The single application object. WinMain allocates it all zero; Create fills
// every field; deleting it releases what it owns.
class GameWindow {
  public:
    Board* board;
    HWND hwnd;
    WNDCLASSEXW windowClass;
    HFONT scoreFont;
    HBRUSH backgroundBrush;
    HBRUSH markBrush;

    // Registers the class, creates and shows the window, makes the font and
    // brushes, sets up the board and loads the disc bitmaps. Leaves hwnd null
    // (and stops there) when the class or the window cannot be made.
    GameWindow* Create(HINSTANCE instance);

    // Frees the board, the font and the brushes, then unregisters the class.
    ~GameWindow();
};

extern GameWindow* g_game;
extern HBITMAP g_bmpHuman;     // resource "ICO1"; lives until the process ends
extern HBITMAP g_bmpComputer;  // resource "ICO2"; lives until the process ends
extern HDC g_dcHuman;          // source DCs of one frame; stale between frames
extern HDC g_dcComputer;

// Pumps messages and draws a frame at most every layout::kFrameInterval;
// returns once WM_QUIT has been retrieved.
void RunMainLoop();

// Draws the whole picture into a back buffer, copies it to the window and
// then runs the turn checks, so a box opens over the position it announces.
void RenderFrame(GameWindow& game);

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void CALLBACK TimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

// Announces a result or a forced pass, given this frame's disc counts.
void RunTurnChecks(std::int32_t humanCount, std::int32_t computerCount);
