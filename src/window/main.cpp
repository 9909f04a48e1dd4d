// Entry point of the window program (GUI subsystem). It reads no command line.
#include <windows.h>

#include "window/main_window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return corvanto::RunWindowProgram({});
}
