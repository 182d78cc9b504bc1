#pragma once
// The program's start-up sequence, from the application object to the end of the message loop.

#include <functional>

class TMainForm;

// The exit status of a start that ended because the database could be neither opened nor created.
inline constexpr int exit_database_unavailable = 1;

// Runs Vintrelo. `whenShown` (the benchmark's probe) is called once the main window is shown.
int vintreloMain(int argc, char* argv[], const std::function<void(TMainForm&)>& whenShown = {});
