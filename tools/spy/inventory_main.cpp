// pendrel-spy-inventory: the process inventory exactly as the supervisor builds it.
//
//   pendrel-spy-inventory <executable> [<executable> ...]
//
// Each executable is a search name as the supervisor registers it: a server's full path to
// "CondorDedicated.exe". Letter case does not matter; the folder does.

#include "spy/InventorySpy.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: pendrel-spy-inventory <executable> [<executable> ...]\n";
        return 2;
    }
    std::vector<QString> searchNames;
    for (int index = 1; index < argc; ++index) {
        searchNames.push_back(QString::fromLocal8Bit(argv[index]));
    }
    const std::unique_ptr<platform::WindowSystem> windows = platform::createSystemWindowSystem();
    tools::InventorySpy spy(*windows);
    return spy.print(searchNames, std::cout) == 0 ? 0 : 1;
}
