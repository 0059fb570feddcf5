// The platform layer's common part: desktop detection, message boxes, GL entry points.
// Display, dialog and sound have headers of their own beside this one.
#pragma once

// 1 when a desktop can show windows and boxes: DISPLAY or WAYLAND_DISPLAY is set and
// SDL_VIDEODRIVER does not ask for the off-screen driver.
int platformHasDesktop();

enum { MESSAGE_ERROR = 0, MESSAGE_WARNING = 1 };
// Writes "VELD: " and the text as one line on stderr, then shows a box titled "VELD" when a
// desktop is there; a box waits for a click, so tests install messageHook instead of it.
void platformMessageBox(int kind, const char* text);
extern void (*messageHook)(int kind, const char* text);

// A GL entry point of the current context by name, or null.
void* platformGetProcAddress(const char* name);
