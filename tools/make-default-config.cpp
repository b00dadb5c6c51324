// Writes the default program configuration: the installation copy in DefaultData/ from
// which a missing configuration file is restored.
#include "data/ProgramConfigurationClass.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-default-config FILE\n");
        return 2;
    }
    try {
        TProgramConfiguration().saveToFile(QString::fromLocal8Bit(argv[1]));
    } catch (const EConfigurationFileError& e) {
        std::fprintf(stderr, "make-default-config: %s\n", e.what());
        return 1;
    }
    return 0;
}
