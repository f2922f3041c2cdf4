// The process entry point: start the display and run the program's WinMain.
// Kept alone in its file, so a test that brings its own main() never pulls it in.
#include <windows.h>

#include "core/backend.h"
#include "core/program_instance.h"

#include <string>

int main(int argc, char** argv) {
    // WinMain gets the arguments after the program name, as one line.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            commandLine += ' ';
        }
        commandLine += argv[i];
    }
    // A missing display is not fatal here: CreateWindowExW then fails and the
    // program can say so through MessageBoxW.
    w32layer::backend::Current();
    int result =
        WinMain(w32layer::core::ProgramInstance(), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    if (const auto* backend = w32layer::backend::CurrentIfStarted()) {
        backend->stop();
    }
    return result;
}
