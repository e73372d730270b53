/*
 * Parses the arguments and returns RunCtl's result as the exit status; the usage text goes to
 * stderr on bad arguments, to stdout for help.
 */
#include "Ctl.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CtlOptions options;
    if (!ParseCtlArgs(args, options)) {
        std::fputs(CtlUsage, stderr);
        return ExitUsage;
    }
    if (options.Help) {
        std::fputs(CtlUsage, stdout);
        return ExitOk;
    }
    return RunCtl(options, stdout, stderr);
}
