#include "tools/qvdata/online_pictures.h"

#include <algorithm>
#include <cmath>

#include "host/bytes.h"
#include "tools/qvdata/lettering.h"

namespace qvtool {

namespace {

constexpr int kPlateW = 224, kPlateH = 312;
constexpr int kTitleW = 168, kTitleH = 48;
constexpr int kMedalSize = 144;
constexpr int kMadeMedalResource = 509;

struct BankSpec {
    int resourceId;
    int entries;
};
// Banks 0-5 of the online frame buffer, in the reader's order of kinds.
constexpr BankSpec kBankAvatars{391, 63}, kBankBackgrounds{390, 152}, kBankScoreFrames{392, 3}, kBankPlates{393, 9},
    kBankTitles{394, 30}, kBankMedals{395, 4};

uint32_t Argb(int a, uint32_t rgb)
{
    return uint32_t(std::clamp(a, 0, 255)) << 24 | (rgb & 0xFFFFFFu);
}

uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    const auto ch = [&](int shift) {
        const double v = double((a >> shift) & 0xFF) * (1 - t) + double((b >> shift) & 0xFF) * t;
        return uint32_t(std::clamp(int(v + 0.5), 0, 255)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

// A bank archive: header, table 1 (container offsets), table 2 (rectangles, surface 0), then the
// containers; entry k shows picture looks[k].
std::vector<uint8_t> MakeBank(const std::vector<Gt4vImage>& pictures, const std::vector<int>& looks)
{
    const size_t entries = looks.size();
    const size_t table1 = 32, table2 = table1 + 8 * entries;
    std::vector<uint8_t> out(table2 + 12 * entries, 0);
    out[0] = 'L';
    out[1] = 'I';
    out[2] = 'N';
    out[3] = 'K';
    host::WriteLE32(out.data() + 4, uint32_t(entries));
    host::WriteLE32(out.data() + 8, uint32_t(table1));
    host::WriteLE32(out.data() + 12, uint32_t(entries));
    host::WriteLE32(out.data() + 16, uint32_t(table2));
    std::vector<uint32_t> offsets;
    for (const Gt4vImage& picture : pictures) {
        offsets.push_back(uint32_t(out.size()));
        // Containers hold power-of-two sides: the picture sits at the top left, its rectangle says its size.
        Gt4vImage padded(NextPowerOfTwo(picture.width), NextPowerOfTwo(picture.height));
        for (int y = 0; y < picture.height; ++y) {
            std::copy_n(picture.pixels.begin() + ptrdiff_t(y) * picture.width, picture.width,
                        padded.pixels.begin() + ptrdiff_t(y) * padded.width);
        }
        const std::vector<uint8_t> gt4v = MakeGt4v({padded});
        out.insert(out.end(), gt4v.begin(), gt4v.end());
    }
    for (size_t k = 0; k < entries; ++k) {
        const Gt4vImage& picture = pictures[size_t(looks[k])];
        uint8_t* r = out.data() + table2 + 12 * k;
        host::WriteLE32(out.data() + table1 + 8 * k, offsets[size_t(looks[k])]);
        host::WriteLE16(r + 4, uint32_t(picture.width));
        host::WriteLE16(r + 6, uint32_t(picture.height));
        host::WriteLE32(r + 8, 0);
    }
    return out;
}

std::vector<int> Cycle(int entries, int looks)
{
    std::vector<int> out(static_cast<size_t>(entries), 0);
    for (int k = 0; k < entries; ++k) {
        out[size_t(k)] = k % looks;
    }
    return out;
}

// An avatar: a figure in a robe of its colour, with a headdress, on a clear ground.
Gt4vImage DrawAvatar(uint32_t robe, uint32_t trim, int headdress)
{
    Gt4vImage image(kPlateW, kPlateH);
    const double cx = kPlateW / 2.0;
    for (int y = 0; y < kPlateH; ++y) {
        for (int x = 0; x < kPlateW; ++x) {
            const double dx = x - cx;
            // Head.
            const double hy = y - 118.0;
            if (dx * dx + hy * hy < 34.0 * 34.0) {
                image.At(x, y) = Argb(255, Mix(0xE8C8A0, 0x705038, std::max(0.0, dx / 60.0)));
            }
            // Headdress: a tall cap (0), a helmet crest (1) or a broad hat (2).
            if (headdress == 0 && y > 56 && y < 96 && std::fabs(dx) < 20 - (96 - y) * 0.2) {
                image.At(x, y) = Argb(255, trim);
            } else if (headdress == 1 && y > 70 && y < 100 && std::fabs(dx) < 40 - (100 - y) * 0.6) {
                image.At(x, y) = Argb(255, trim);
            } else if (headdress == 2 && y > 84 && y < 96 && std::fabs(dx) < 64) {
                image.At(x, y) = Argb(255, trim);
            }
            // Shoulders and robe.
            if (y > 150 && y < 300) {
                const double half = std::min(96.0, 30.0 + (y - 150) * 0.9);
                if (std::fabs(dx) < half) {
                    const bool collar = std::fabs(std::fabs(dx) - (y - 150) * 0.35) < 5 && y < 230;
                    image.At(x, y) = Argb(255, collar ? trim : Mix(robe, 0x000000, std::fabs(dx) / 200.0));
                }
            }
        }
    }
    return image;
}

// A background: a gradient with a large faded character behind the plate.
Gt4vImage DrawBackground(uint32_t top, uint32_t bottom, const std::u32string& mark, const std::string& fontPath,
                         int pattern)
{
    Gt4vImage image(kPlateW, kPlateH);
    for (int y = 0; y < kPlateH; ++y) {
        for (int x = 0; x < kPlateW; ++x) {
            uint32_t c = Mix(top, bottom, double(y) / kPlateH);
            const bool line = pattern == 0   ? (x + y) % 24 < 2
                              : pattern == 1 ? std::abs(int(12 * std::sin(x / 14.0)) + 24 - y % 48) < 2
                                             : (x % 28 - 14) * (x % 28 - 14) + (y % 28 - 14) * (y % 28 - 14) < 9;
            if (line) {
                c = Mix(c, 0xFFFFFF, 0.18);
            }
            image.At(x, y) = Argb(255, c);
        }
    }
    Gt4vImage letter(kPlateW, kPlateH);
    if (DrawCentredLettering(letter, fontPath, mark, 160, 0xFFFFFF, 0)) {
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            const int a = int(letter.pixels[i] >> 24);
            image.pixels[i] = Argb(255, Mix(image.pixels[i], 0xFFFFFF, a / 255.0 * 0.22));
        }
    }
    return image;
}

// A frame around the plate's edge in the metal of a score band.
Gt4vImage DrawScoreFrame(uint32_t light, uint32_t dark)
{
    Gt4vImage image(kPlateW, kPlateH);
    for (int y = 0; y < kPlateH; ++y) {
        for (int x = 0; x < kPlateW; ++x) {
            const int edge = std::min({x, y, kPlateW - 1 - x, kPlateH - 1 - y});
            if (edge < 8) {
                image.At(x, y) = Argb(255, Mix(light, dark, edge / 8.0));
            }
            const bool corner = (x < 26 || x >= kPlateW - 26) && (y < 26 || y >= kPlateH - 26) && edge < 14;
            if (corner) {
                image.At(x, y) = Argb(255, light);
            }
        }
    }
    return image;
}

// A plate: the band under the texts and a strip over the head, in the plate's colour.
Gt4vImage DrawPlate(uint32_t colour, uint32_t line)
{
    Gt4vImage image(kPlateW, kPlateH);
    for (int y = 0; y < kPlateH; ++y) {
        for (int x = 0; x < kPlateW; ++x) {
            if (y >= 196 || y < 30) {
                const bool rule = y == 196 || y == 198 || y == 29 || y == 27;
                image.At(x, y) = rule ? Argb(255, line) : Argb(200, colour);
            }
        }
    }
    return image;
}

Gt4vImage DrawLettered(int w, int h, uint32_t ground, uint32_t edge, const std::u32string& text, int cell,
                       uint32_t colour, const std::string& fontPath)
{
    Gt4vImage image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int d = std::min({x, y, w - 1 - x, h - 1 - y});
            image.At(x, y) = d < 2 ? Argb(255, edge) : Argb(230, Mix(ground, 0x000000, double(y) / h * 0.5));
        }
    }
    DrawCentredLettering(image, fontPath, text, cell, colour);
    return image;
}

Gt4vImage DrawMedal(uint32_t metal, const std::u32string& text, const std::string& fontPath)
{
    Gt4vImage image(kMedalSize, kMedalSize);
    const double c = kMedalSize / 2.0;
    for (int y = 0; y < kMedalSize; ++y) {
        for (int x = 0; x < kMedalSize; ++x) {
            const double r = std::hypot(x - c, y - c);
            if (r < 66) {
                const double shade = 0.45 * (x + y) / (2.0 * kMedalSize);
                image.At(x, y) = Argb(255, r > 58 ? Mix(metal, 0xFFFFFF, 0.4) : Mix(metal, 0x000000, shade));
            }
        }
    }
    DrawCentredLettering(image, fontPath, text, 40, 0xFFF8E0);
    return image;
}

// The title of each 1000 points of score, lowest first.
const std::u32string kTitles[30] = {
    U"見習い",   U"新兵",     U"伍長",     U"什長",     U"百人長",   U"千人長",   U"校尉",   U"都尉",
    U"偏将",     U"裨将",     U"牙将",     U"騎将",     U"先鋒",     U"副将",     U"主将",   U"遊撃将軍",
    U"鎮護将軍", U"征討将軍", U"鎮東将軍", U"鎮西将軍", U"鎮南将軍", U"鎮北将軍", U"衛将軍", U"車騎将軍",
    U"驃騎将軍", U"大将軍",   U"柱国",     U"上柱国",   U"覇王",     U"天下人",
};

// The driver's titles 0-17: the scene each one heads.
const std::u32string kSceneTitles[18] = {
    U"本拠",     U"相手の本拠", U"部隊編成", U"所持カード", U"合成", U"秘策", U"対戦履歴", U"戦績詳細", U"装飾",
    U"対戦相手", U"カード整理", U"練習",     U"ランキング", U"図鑑", U"対戦", U"名声",     U"対戦結果", U"カード獲得",
};

// A wide menu button in its four looks (normal, hover, down, disabled): a lacquered plate with a
// gold rim and its words, the lowest clearRows rows left clear.
void DrawMenuButton(std::map<int, Gt4vImage>& pictures, int first, int w, int h, uint32_t lacquer,
                    const std::u32string& text, const std::string& fontPath, int clearRows = 18)
{
    struct Look {
        double light;
        uint32_t rim, letters;
        int shift;
    };
    const Look looks[4] = {{0.0, 0xC8A060, 0xFFF0D0, 0},
                           {0.25, 0xF0D080, 0xFFFFF0, 0},
                           {-0.2, 0xA08048, 0xF0E0C0, 1},
                           {-0.55, 0x606060, 0x909090, 0}};
    const int plateH = h - clearRows;
    for (int k = 0; k < 4; ++k) {
        const Look& look = looks[k];
        Gt4vImage image(w, h);
        const uint32_t ground =
            look.light >= 0 ? Mix(lacquer, 0xFFFFFF, look.light) : Mix(lacquer, 0x202020, -look.light);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (y >= plateH) {
                    continue; // the lower rows stay clear over the cost box below the button
                }
                const int d = std::min({x, y, w - 1 - x, plateH - 1 - y});
                const double shade = 0.45 * y / plateH;
                image.At(x, y) = d < 3   ? Argb(255, k == 3 ? 0x606060 : look.rim)
                                 : d < 5 ? Argb(255, Mix(look.rim, 0x000000, 0.5))
                                         : Argb(245, Mix(ground, 0x000000, shade));
            }
        }
        const int cell = text.size() > 5 ? 24 : 28;
        Gt4vImage plate(w, plateH);
        std::copy_n(image.pixels.begin(), plate.pixels.size(), plate.pixels.begin());
        DrawCentredLettering(plate, fontPath, text, cell, look.letters, look.shift);
        std::copy(plate.pixels.begin(), plate.pixels.end(), image.pixels.begin());
        pictures[first + k] = image;
    }
}

// A bar of three pieces (left end, middle, right end), h rows: the middle repeats.
void DrawBarPieces(std::map<int, Gt4vImage>& pictures, int first, int h, uint32_t top, uint32_t bottom, uint32_t rim,
                   int alpha)
{
    const int widths[3] = {8, 16, 8};
    for (int k = 0; k < 3; ++k) {
        Gt4vImage piece(widths[k], h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < widths[k]; ++x) {
                const bool edge = y < 2 || y >= h - 2 || (k == 0 && x < 2) || (k == 2 && x >= widths[k] - 2);
                piece.At(x, y) = edge ? Argb(255, rim) : Argb(alpha, Mix(top, bottom, double(y) / h));
            }
        }
        pictures[first + k] = piece;
    }
}

// A soft light: white at the centre fading out to the edge of the ellipse.
Gt4vImage DrawSoftLight(int w, int h, uint32_t colour)
{
    Gt4vImage image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r < 1.0) {
                image.At(x, y) = Argb(int(255 * (1.0 - r) * (1.0 - r)), colour);
            }
        }
    }
    return image;
}

// The gauge's end marker: a gold diamond with a bright core.
Gt4vImage DrawGaugeMarker(int size)
{
    Gt4vImage image(size, size);
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = (std::abs(x - c) + std::abs(y - c)) / c;
            if (d < 0.55) {
                image.At(x, y) = Argb(255, d > 0.45 ? 0x5A3A10 : Mix(0xFFF4C0, 0xD89A30, d / 0.45));
            } else if (d < 1.0) {
                image.At(x, y) = Argb(int(120 * (1.0 - d) / 0.45), 0xFFE080);
            }
        }
    }
    return image;
}

// The large arrow behind the title change: a broad chevron pointing up or down.
Gt4vImage DrawFameArrow(int w, int h, bool up, uint32_t colour)
{
    Gt4vImage image(w, h);
    for (int y = 0; y < h; ++y) {
        const int row = up ? y : h - 1 - y;
        const double half = w / 2.0 * std::min(1.0, row / (h * 0.55));
        const double shaft = w * 0.18;
        for (int x = 0; x < w; ++x) {
            const double dx = std::abs(x - w / 2.0);
            const bool head = row < h * 0.55 && dx <= half;
            const bool body = row >= h * 0.55 && dx <= shaft;
            if (head || body) {
                const bool rim = (head && dx > half - 3) || (body && dx > shaft - 3);
                image.At(x, y) = Argb(rim ? 230 : 150, rim ? 0xFFF0C0 : Mix(colour, 0x000000, double(row) / h * 0.4));
            }
        }
    }
    return image;
}

// A broad arrow pointing left or right (the compose scene's: the material's strength flowing to
// the base), the head a third of the width.
Gt4vImage DrawSideArrow(int w, int h, bool left, uint32_t colour)
{
    Gt4vImage image(w, h);
    const double headW = w / 3.0, shaft = h * 0.2;
    for (int y = 0; y < h; ++y) {
        const double dy = std::abs(y - h / 2.0);
        for (int x = 0; x < w; ++x) {
            const double along = left ? x : w - 1 - x; // 0 at the tip
            const double half = along < headW ? h / 2.0 * along / headW : shaft;
            if (dy > half) {
                continue;
            }
            const bool rim = dy > half - 3 || (along >= headW && along > w - 4);
            image.At(x, y) = Argb(rim ? 235 : 170, rim ? 0xFFF0C0 : Mix(colour, 0x000000, dy / h));
        }
    }
    return image;
}

// The card the fusion will make, before it is known: a lacquered back with a question mark.
Gt4vImage DrawCardBack(int w, int h, const std::string& fontPath)
{
    Gt4vImage image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int d = std::min({x, y, w - 1 - x, h - 1 - y});
            const bool inner = d == 6 || d == 7;
            image.At(x, y) = d < 3   ? Argb(255, 0xC8A060)
                             : inner ? Argb(255, 0x9A7840)
                                     : Argb(255, Mix(0x5A1A14, 0x200806, double(y) / h));
        }
    }
    DrawCentredLettering(image, fontPath, U"？", std::min(w, h) / 2, 0xFFE8B0);
    return image;
}

// The pieces of a bar that grows from both ends (left end, filler, cap, middle, right cap, filler,
// right end), h rows with the bar in the middle rows: the left side's colour and the right side's.
void DrawTwoSidedBar(std::map<int, Gt4vImage>& pictures, int first, int h, uint32_t left, uint32_t right)
{
    const int widths[7] = {8, 8, 8, 16, 8, 8, 8};
    const int top = h / 6, bottom = h - h / 6;
    for (int k = 0; k < 7; ++k) {
        Gt4vImage piece(widths[k], h);
        const uint32_t colour = k < 3 ? left : k > 3 ? right : 0x201810;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < widths[k]; ++x) {
                const bool rim = y < top + 2 || y >= bottom - 2 || (k == 0 && x < 2) || (k == 6 && x >= widths[k] - 2);
                const double shade = double(y - top) / (bottom - top);
                // The inner caps fade into the middle rather than end on a bright line: the
                // after-battle rows' figures run on past the bars' ends, and a line crossed them.
                const int towardMiddle = k == 2 ? x + 1 : k == 4 ? widths[k] - x : 0;
                const int alpha = (k == 3 ? 200 : 240) - (240 - 200) * towardMiddle / (widths[k] + 1);
                piece.At(x, y) = rim ? Argb(255, 0xC8A060) : Argb(alpha, Mix(colour, 0x000000, shade * 0.5));
            }
        }
        pictures[first + k] = piece;
    }
}

// The centre emblem of the match presentation: a ring of gold around the word of battle.
Gt4vImage DrawEmblem(int w, int h, const std::string& fontPath)
{
    Gt4vImage image(w, h);
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 4;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d < r) {
                const bool ring = d > r - 14;
                image.At(x, y) = ring ? Argb(255, Mix(0xF0D070, 0x8A5A18, (d - (r - 14)) / 14))
                                      : Argb(220, Mix(0x6A1A10, 0x200806, d / r));
            }
        }
    }
    DrawCentredLettering(image, fontPath, U"戦", 120, 0xFFF0C0);
    return image;
}

// An empty card slot, 144 x 220: a thin rim round a dark ground, and its word.
Gt4vImage DrawEmptySlot(uint32_t rim, uint32_t ground, const std::u32string& text, uint32_t letters,
                        const std::string& fontPath)
{
    Gt4vImage slot(144, 220);
    for (int y = 0; y < 220; ++y) {
        for (int x = 0; x < 144; ++x) {
            const int d = std::min({x, y, 143 - x, 219 - y});
            slot.At(x, y) = d < 2 ? Argb(255, rim) : Argb(200, ground);
        }
    }
    DrawCentredLettering(slot, fontPath, text, 22, letters);
    return slot;
}

// One frame of the connecting picture: twelve beads round a ring, the lit one moving on by one a
// frame with a fading tail, and the words in the middle.
Gt4vImage DrawConnectFrame(int frame, const std::string& fontPath)
{
    constexpr int kSize = 200;
    constexpr double kPi = 3.14159265358979323846;
    Gt4vImage image(kSize, kSize);
    const double c = kSize / 2.0;
    for (int bead = 0; bead < 12; ++bead) {
        const int behind = (frame - bead + 12) % 12;
        const double glow = behind < 5 ? 1.0 - behind * 0.2 : 0.0;
        const double angle = bead * kPi / 6 - kPi / 2;
        const double bx = c + 70 * std::cos(angle), by = c + 70 * std::sin(angle);
        const double radius = 9 + 4 * glow;
        for (int y = int(by - radius) - 1; y <= int(by + radius) + 1; ++y) {
            for (int x = int(bx - radius) - 1; x <= int(bx + radius) + 1; ++x) {
                if (x < 0 || y < 0 || x >= kSize || y >= kSize) {
                    continue;
                }
                const double r = std::hypot(x - bx, y - by);
                if (r <= radius) {
                    const uint32_t colour = Mix(0x4A3A28, 0xFFD870, glow);
                    image.At(x, y) = Argb(r > radius - 1.5 ? 200 : 255, r > radius - 1.5 ? 0x1A1008 : colour);
                }
            }
        }
    }
    Gt4vImage words(kSize, 40);
    DrawCentredLettering(words, fontPath, U"接続中", 24, 0xEFDFCE);
    for (int y = 0; y < words.height; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if ((words.At(x, y) >> 24) != 0) {
                image.At(x, int(c) - 20 + y) = words.At(x, y);
            }
        }
    }
    return image;
}

} // namespace

std::map<int, std::vector<uint8_t>> MakeOnlineImageBanks(const std::string& fontPath)
{
    std::map<int, std::vector<uint8_t>> banks;
    const uint32_t robes[6] = {0x8A2A24, 0x2A4A8A, 0x2A6A3A, 0x6A4A2A, 0x5A2A6A, 0x3A3A3A};
    const uint32_t trims[6] = {0xE0C070, 0xC0C8D8, 0xD8B060, 0x202020, 0xE0A0C0, 0xB08040};
    std::vector<Gt4vImage> avatars;
    for (int k = 0; k < 6; ++k) {
        avatars.push_back(DrawAvatar(robes[k], trims[k], k % 3));
    }
    banks[kBankAvatars.resourceId] = MakeBank(avatars, Cycle(kBankAvatars.entries, 6));

    const uint32_t tops[6] = {0x2A4870, 0x20502C, 0x702A20, 0x4A4030, 0x20506A, 0x5C5C68};
    const uint32_t bottoms[6] = {0x0C1628, 0x0A1C0E, 0x240A08, 0x181410, 0x081C26, 0x202028};
    const std::u32string marks[6] = {U"風", U"林", U"火", U"山", U"海", U"雪"};
    std::vector<Gt4vImage> grounds;
    for (int k = 0; k < 6; ++k) {
        grounds.push_back(DrawBackground(tops[k], bottoms[k], marks[k], fontPath, k % 3));
    }
    banks[kBankBackgrounds.resourceId] = MakeBank(grounds, Cycle(kBankBackgrounds.entries, 6));

    // Score bands: bronze below 5000, silver below 20000, gold above.
    banks[kBankScoreFrames.resourceId] = MakeBank(
        {DrawScoreFrame(0xD09060, 0x603818), DrawScoreFrame(0xE8E8F0, 0x707080), DrawScoreFrame(0xF8E080, 0x806010)},
        Cycle(kBankScoreFrames.entries, 3));

    const uint32_t plates[9] = {0x201810, 0x10182A, 0x102014, 0x2A1010, 0x201028,
                                0x282010, 0x102428, 0x181818, 0x2A2018};
    std::vector<Gt4vImage> plateLooks;
    for (uint32_t colour : plates) {
        plateLooks.push_back(DrawPlate(colour, Mix(colour, 0xE0C080, 0.7)));
    }
    banks[kBankPlates.resourceId] = MakeBank(plateLooks, Cycle(kBankPlates.entries, 9));

    std::vector<Gt4vImage> titles;
    for (int k = 0; k < 30; ++k) {
        const double t = k / 29.0;
        const int cell = kTitles[k].size() > 4 ? 28 : 32;
        titles.push_back(DrawLettered(kTitleW, kTitleH, Mix(0x3A2A18, 0x8A1A10, t), Mix(0x906A40, 0xF0D070, t),
                                      kTitles[k], cell, 0xFFF0D0, fontPath));
    }
    banks[kBankTitles.resourceId] = MakeBank(titles, Cycle(kBankTitles.entries, 30));

    // Medals 257-259; entry 3 (the made picture 260) has no picture of its own.
    std::vector<Gt4vImage> medals = {DrawMedal(0xC8A030, U"金", fontPath), DrawMedal(0xA0A8B0, U"銀", fontPath),
                                     DrawMedal(0xA06838, U"銅", fontPath)};
    banks[kBankMedals.resourceId] = MakeBank(medals, {0, 1, 2, 0});
    // Picture 260 is made from resource 509: 144 x 144 at the top left of its container.
    const Gt4vImage special = DrawMedal(0x8A2A60, U"特", fontPath);
    Gt4vImage padded(NextPowerOfTwo(kMedalSize), NextPowerOfTwo(kMedalSize));
    for (int y = 0; y < kMedalSize; ++y) {
        std::copy_n(special.pixels.begin() + ptrdiff_t(y) * kMedalSize, kMedalSize,
                    padded.pixels.begin() + ptrdiff_t(y) * padded.width);
    }
    banks[kMadeMedalResource] = MakeGt4v({padded});
    return banks;
}

std::map<int, Gt4vImage> DrawOnlineScenePictures(const std::string& fontPath)
{
    std::map<int, Gt4vImage> pictures;
    // The notices window's title plate: left end, middle and right end of a 30-row band.
    constexpr int kPlateFirst = 744;
    const int widths[3] = {16, 32, 16};
    for (int k = 0; k < 3; ++k) {
        Gt4vImage piece(widths[k], 30);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < widths[k]; ++x) {
                const bool rim = y < 2 || y >= 28 || (k == 0 && x < 2) || (k == 2 && x >= widths[k] - 2);
                piece.At(x, y) = rim ? Argb(255, 0xC8A060) : Argb(240, Mix(0x5A3A1C, 0x2A1A0C, y / 30.0));
            }
        }
        pictures[kPlateFirst + k] = piece;
    }
    // Result pictures 1597 lost, 1598 draw, 1599 won; banners 1727 the opponent, 1728 the own side.
    pictures[1597] = DrawLettered(96, 52, 0x202838, 0x7080A0, U"敗北", 36, 0xC8D0E8, fontPath);
    pictures[1598] = DrawLettered(96, 52, 0x303020, 0xA09860, U"引分", 36, 0xF0E8C0, fontPath);
    pictures[1599] = DrawLettered(96, 52, 0x6A1A10, 0xF0C050, U"勝利", 36, 0xFFF0C0, fontPath);
    pictures[1727] = DrawLettered(68, 36, 0x1A2A4A, 0x8090C0, U"相手", 28, 0xE0E8FF, fontPath);
    pictures[1728] = DrawLettered(68, 36, 0x4A1A1A, 0xD09060, U"自分", 28, 0xFFE8D0, fontPath);
    // The ranking cards' medals at (45, -4) over the plate: the first three places in gold, silver
    // and bronze; a band under the "N位" of places 4 to 99 (its text at 101-149) and a wider one
    // under 100 and more (at 80-170).
    pictures[1722] = DrawLettered(48, 40, 0x7A5A10, 0xF0D060, U"一", 28, 0xFFF8E0, fontPath);
    pictures[1723] = DrawLettered(48, 40, 0x50585E, 0xD8E0E8, U"二", 28, 0xFFFFFF, fontPath);
    pictures[1724] = DrawLettered(48, 40, 0x5A3418, 0xD09060, U"三", 28, 0xFFF0E0, fontPath);
    pictures[1725] = DrawLettered(112, 36, 0x2A1A0C, 0xB08A50, U"", 28, 0, fontPath);
    pictures[1726] = DrawLettered(132, 32, 0x1A1A1A, 0x807060, U"", 28, 0, fontPath);
    // The driver's titles: pictures 97-114 are global images 1756-1773.
    for (int n = 0; n < 18; ++n) {
        const int cell = kSceneTitles[n].size() > 4 ? 26 : 30;
        pictures[1756 + n] = DrawLettered(232, 40, 0x2A1A0C, 0xB08A50, kSceneTitles[n], cell, 0xFFF0D0, fontPath);
    }
    // The match menu: the user-match and computer-match buttons (four looks each), the action-point
    // gauge (1802-1804) and its empty track (1805-1807), 24 rows high.
    DrawMenuButton(pictures, 1602, 184, 80, 0x8A2418, U"ユーザー対戦", fontPath);
    DrawMenuButton(pictures, 1606, 184, 80, 0x1E3A6A, U"練習対戦", fontPath);
    // The home scene's decide button, a frame button to the match menu.
    DrawMenuButton(pictures, 1678, 76, 56, 0x8A2418, U"対戦", fontPath, 0);
    DrawBarPieces(pictures, 1802, 24, 0xF0C050, 0xB06A18, 0x5A3A10, 250);
    DrawBarPieces(pictures, 1805, 24, 0x281C10, 0x140C06, 0x806040, 230);
    // The update download's progress bar (set 115).
    DrawBarPieces(pictures, 1808, 24, 0x70C8F0, 0x1A5AA0, 0x103050, 250);
    // The fame change: the fame gauge's bar (set 118), its end marker, the falling and rising arrows
    // and the title of each thousand points at the screen's size; the lights and the level-up banner
    // of the card animations.
    DrawBarPieces(pictures, 1817, 24, 0xF8D878, 0xC04A18, 0x6A2A08, 250);
    pictures[2505] = DrawSoftLight(256, 360, 0xFFFFF0);
    pictures[2506] = DrawGaugeMarker(96);
    pictures[2511] = DrawFameArrow(432, 179, false, 0x3A5A9A);
    pictures[2512] = DrawFameArrow(432, 179, true, 0xD08A20);
    for (int k = 0; k < 30; ++k) {
        const double t = k / 29.0;
        const int cell = kTitles[k].size() > 3 ? 40 : 48;
        pictures[2513 + k] = DrawLettered(252, 72, Mix(0x3A2A18, 0x8A1A10, t), Mix(0x906A40, 0xF0D070, t), kTitles[k],
                                          cell, 0xFFF0D0, fontPath);
    }
    // The compose scene: the reinforce and fusion buttons (four looks each), the arrow between the
    // panels, the two arrows that meet at the fusion's result, the unknown result's card and the
    // empty slot.
    DrawMenuButton(pictures, 1638, 136, 80, 0x8A5A18, U"強化", fontPath, 0);
    // Its experience gauges: the fill, and the preview of what the materials add under it.
    DrawBarPieces(pictures, 1811, 24, 0xF0C050, 0xB06A18, 0x5A3A10, 250);
    DrawBarPieces(pictures, 1814, 24, 0xB6F2FF, 0x3A7AA0, 0x1A4A6A, 200);
    DrawMenuButton(pictures, 1674, 136, 80, 0x6A1A5A, U"融合", fontPath, 0);
    pictures[1717] = DrawSideArrow(200, 144, true, 0xD89A30);
    pictures[1715] = DrawSideArrow(64, 120, false, 0xB0509A);
    pictures[1716] = DrawSideArrow(64, 120, true, 0xB0509A);
    pictures[1613] = DrawCardBack(90, 128, fontPath);
    pictures[1610] = DrawEmptySlot(0x806040, 0x181008, U"未選択", 0xB09870, fontPath);
    // The deck slot that cannot be filled: every owned card is in the deck already.
    pictures[1611] = DrawEmptySlot(0x504840, 0x100C0A, U"空きなし", 0x706860, fontPath);
    // The frame left where the materials lay while they fly onto the card.
    {
        Gt4vImage frame(144, 220);
        for (int y = 0; y < 220; ++y) {
            for (int x = 0; x < 144; ++x) {
                const int d = std::min({x, y, 143 - x, 219 - y});
                frame.At(x, y) = d < 3 ? Argb(255, 0xC8A060) : d < 6 ? Argb(200, 0x5A3A10) : Argb(90, 0x100804);
            }
        }
        pictures[1612] = frame;
    }
    pictures[2509] = DrawLettered(240, 120, 0x7A1A10, 0xF0D070, U"新カード獲得", 34, 0xFFF8D0, fontPath);
    pictures[2543] = DrawSoftLight(184, 260, 0xFFF8E0);
    pictures[2544] = DrawLettered(184, 64, 0x8A1A10, 0xF0D070, U"レベルアップ", 28, 0xFFF8D0, fontPath);
    // The match presentation and the after-battle rows: the two-sided bars (2471-2477 the result
    // rows, 2478-2484 the fame row), the title plates that may rise or fall and the centre emblem.
    DrawTwoSidedBar(pictures, 2471, 36, 0xB03A20, 0x2A5AB0);
    DrawTwoSidedBar(pictures, 2478, 36, 0xD89A30, 0xD89A30);
    pictures[2507] = DrawLettered(228, 80, 0x8A1A10, 0xF0D070, U"称号昇格の好機", 28, 0xFFF0C0, fontPath);
    pictures[2508] = DrawLettered(228, 80, 0x1A2A5A, 0x8090C0, U"称号降格の危機", 28, 0xE0E8FF, fontPath);
    pictures[2510] = DrawEmblem(256, 248, fontPath);
    // The detailed record: the bar behind the last ten battles and the number of each battle slot.
    DrawBarPieces(pictures, 1831, 52, 0x3A2A18, 0x1A120A, 0xB08A50, 230);
    for (int k = 0; k < 9; ++k) {
        const std::u32string digit(1, char32_t(U'1' + k));
        pictures[1834 + k] = DrawLettered(40, 20, 0x2A1A0C, 0x806040, digit, 16, 0xEFDFCE, fontPath);
    }
    // Lettering sets every character in a square cell, so "10" read as "1 0": its two figures go
    // into half cells, side by side.
    Gt4vImage ten = DrawLettered(40, 20, 0x2A1A0C, 0x806040, U"", 16, 0xEFDFCE, fontPath);
    DrawLettering(ten, fontPath, U"1", 16, 20 - 10, 2, 0xEFDFCE); // a narrow figure: closer in
    DrawLettering(ten, fontPath, U"0", 16, 20 - 4, 2, 0xEFDFCE);
    pictures[1843] = std::move(ten);
    // The connecting picture's twelve frames.
    for (int frame = 0; frame < 12; ++frame) {
        pictures[1742 + frame] = DrawConnectFrame(frame, fontPath);
    }
    return pictures;
}

} // namespace qvtool
