// Builds the default data set from the sources in data/.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/qvdata/data_set.h"
#include "tools/qvdata/online_init_tables.h"
#include "tools/qvdata/world_sources.h"

namespace {

// The reference service's copy of the strategy tables the online mode plays by.
int WriteOnlineInitTables(const char* sources, const char* output)
{
    qvtool::WorldSources world;
    qvtool::SourceError sourceError;
    // Loading either fills the whole world or gives one error that names its place in the sources.
    if (!qvtool::LoadWorldSources(sources, world, sourceError)) {
        std::fprintf(stderr, "qvdata: %s\n", sourceError.Text().c_str());
        return 1;
    }
    const std::vector<qvtool::OnlineInitPart> parts = qvtool::MakeOnlineInitParts(world);
    std::string error;
    // An empty list of parts is the only failure sign MakeOnlineInitParts gives here, so the
    // message is made up on the spot.
    if (parts.empty()) {
        std::fprintf(stderr, "qvdata: the sources make no world for the online tables\n");
        return 1;
    }
    if (!qvtool::WriteFileBytes(output, qvtool::BuildOnlineInitTablesFile(parts), error)) {
        std::fprintf(stderr, "qvdata: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // This form needs exactly four arguments; with any other count the flag falls through to the
    // ordinary parsing below.
    if (argc == 4 && std::strcmp(argv[1], "--online-init-tables") == 0) {
        return WriteOnlineInitTables(argv[2], argv[3]);
    }
    qvtool::BuildOptions options;
    const char* positional[2] = {nullptr, nullptr};
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        // Taken as an option only when a value follows, and ++i consumes that value so it is not
        // counted as a path.
        if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc) {
            options.fontPath = argv[++i];
        } else if (std::strcmp(argv[i], "--force") == 0) {
            options.force = true;
        } else if (count < 2) {
            positional[count++] = argv[i];
        } else {
            // A third path pushes the count to 3, where it stays, so the test for exactly 2 below
            // fails.
            count = 3;
        }
    }
    if (count != 2) {
        std::fprintf(stderr, "usage: qvdata [--font file.ttf] [--force] <sources> <output>\n"
                             "       qvdata --online-init-tables <sources> <file>\n");
        return 2;
    }
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The link gives the running binary's real path on Linux; where it cannot be read, the name
    // the program was called by stands in.
    options.builderPath = ec ? argv[0] : self.string();

    std::string error;
    switch (qvtool::BuildDataSet(positional[0], positional[1], options, error)) {
    case qvtool::BuildResult::Built:
        std::printf("qvdata: built %s\n", positional[1]);
        return 0;
    case qvtool::BuildResult::UpToDate:
        std::printf("qvdata: %s is up to date\n", positional[1]);
        return 0;
    case qvtool::BuildResult::Failed:
        // Only a failed build leaves the switch, to print its reason and exit with 1; wrong usage
        // exits with 2.
        break;
    }
    std::fprintf(stderr, "qvdata: %s\n", error.c_str());
    return 1;
}
