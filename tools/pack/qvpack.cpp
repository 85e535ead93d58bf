// qvpack OUT.bin [-b BLOCK] [-s] FILE... : packs the files in order, one entry each; entries are
// compressed unless -s (stored as they are) stands before them. -c switches back to compressing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/pack/pack_writer.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qvpack OUT.bin [-b BLOCK] [-s|-c] FILE...\n");
        return 2;
    }
    uint32_t blockSize = qvpack::CPackWriter::kDefaultBlockSize;
    int first = 2;
    if (argc > 3 && std::strcmp(argv[2], "-b") == 0) {
        blockSize = uint32_t(std::strtoul(argv[3], nullptr, 0));
        first = 4;
    }
    qvpack::CPackWriter writer(blockSize);
    bool stored = false;
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "-s") == 0 || std::strcmp(argv[i], "-c") == 0) {
            stored = argv[i][1] == 's';
            continue;
        }
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "qvpack: cannot read %s\n", argv[i]);
            return 1;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (stored) {
            writer.AddStored(bytes);
        } else {
            writer.AddCompressed(bytes);
        }
    }
    if (!writer.WriteFile(argv[1])) {
        std::fprintf(stderr, "qvpack: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
