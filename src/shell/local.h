// Shared by the shell's files only.
#pragma once
#include "shell/shell.h"

// 1 only while the first window is destroyed to make way for the final one: its destruction
// must not end the show. Written by the window code, read by the window procedure.
extern int recreatingWindow;

// The capability checks on the first context and the entry points they load.
void initExtensions();
