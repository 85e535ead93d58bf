// Builds the default data set from the sources in data/.
#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qvdata <sources> <output>\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[2], ec);
    if (ec) {
        std::fprintf(stderr, "qvdata: cannot create %s: %s\n", argv[2], ec.message().c_str());
        return 1;
    }
    return 0;
}
