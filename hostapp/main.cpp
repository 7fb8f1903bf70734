// kovhost, the reference host of the DVD channel component (see CHostApp for what it does).
#include "CHostApp.h"
#include "CHostOptions.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::string error;
    std::optional<CHostOptions> options = CHostOptions::Parse(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "kovhost: %s\n%s", error.c_str(), CHostOptions::Usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(CHostOptions::Usage().c_str(), stdout);
        return 0;
    }
    return CHostApp(*options).Run();
}
