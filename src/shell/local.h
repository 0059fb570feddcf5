// Shared by the shell's files only.
#pragma once
#include "shell/shell.h"

// 1 only while the first window is destroyed to make way for the final one: its destruction
// must not end the show. Written by the window code, read by the window procedure.
extern int recreatingWindow;

// The capability checks on the first context and the entry points they load.
void initExtensions();

// A whole number written as decimal digits alone that fits in an int: the character after it,
// or null when there is none or it is too large.
const char* parseWholeNumber(const char* text, int* value);
