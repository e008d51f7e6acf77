// SteamFlimbsInstall: registers the level and package file types for the user.
#include "registrar/FileTypeRegistrar.h"

#include <cstring>
#include <iostream>

namespace {

const char* const kUsage = "usage: SteamFlimbsInstall [-h | --help]\n"
                           "Registers the level and package file types for the user; takes no arguments.\n";

} // namespace

int main(int argc, char** argv)
{
    // Help is recognised only as the sole argument and goes to standard output, since it was asked
    // for.
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    // Anything else is refused before the registration touches a file, with the usage on standard
    // error.
    if (argc > 1) {
        std::cerr << "SteamFlimbsInstall: unknown argument " << argv[1] << "\n" << kUsage;
        return 2;
    }
    return RegisterFileTypes(RegistrarSettingsFromEnvironment(), std::cerr);
}
