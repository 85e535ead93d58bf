// The cursor pictures "DATA/CURSOR.QVU": parsed as the shell reads them, then each picture's
// pixels read to their end.
#include <cstdint>
#include <fstream>
#include <iterator>

#include "fuzz/fuzz_support.h"
#include "platform/cursor_pictures.h"

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    std::vector<Bytes> seeds;
    // A missing or empty file only costs this seed; the handmade one below is there without any
    // data folder.
    if (!DataFolder().empty()) {
        std::ifstream in(DataFolder() / "DATA" / kCursorFileName, std::ios::binary);
        Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!file.empty()) {
            seeds.push_back(std::move(file));
        }
    }
    CursorPicture small;
    small.resource = 129;
    small.width = 2;
    small.height = 3;
    // Six pixels because 2 x 3 = 6: the pixel count has to match the width and height given above.
    small.pixels.assign(6, 0xFF102030u);
    seeds.push_back(WriteCursorFile({small}));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<CursorPicture> pictures;
    uint32_t sum = 0;
    if (ParseCursorFile(data, size, pictures)) {
        // Each pixel is folded into the sum, so a picture whose pixels do not reach as far as
        // claimed is noticed while reading.
        for (const CursorPicture& p : pictures) {
            sum += uint32_t(p.resource + p.hotX + p.hotY);
            for (uint32_t px : p.pixels) {
                sum ^= px;
            }
        }
    }
    qv_fuzz::Keep(sum);
    return 0;
}
