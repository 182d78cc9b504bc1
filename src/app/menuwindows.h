#pragma once
// Plugs the program's windows into the main window's commands.

class TMainForm;

void plugWindows(TMainForm& form);
