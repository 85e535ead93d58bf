// Portraits drawn from a few shapes: a shaded backdrop, robe, head, hair, eyes and mouth, each
// chosen from the person's own values, so every face is different and the same on every build.
#include "tools/qvdata/faces.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "host/bytes.h"
#include "tools/qvdata/gt4v_writer.h"
#include "tools/qvdata/world_sources.h"

namespace qvtool {

const FaceKind kFaceKinds[5] = {
    {504, 512, 360, 512}, {505, 128, 90, 128}, {502, 64, 45, 64}, {503, 32, 22, 32}, {506, 256, 240, 240},
};
const int kSpecialFaceBanks[4] = {514, 515, 512, 513};

namespace {

constexpr int kKind4Faces = 179; // size kind 4 holds the item pictures 0-178

uint32_t Mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

struct Look {
    uint32_t backdrop, robe, skin, hair;
    bool female;
    int hairLength; // 0 short, 1 tied, 2 long
    bool beard;
};

Look LookOf(int face, int sex, int age)
{
    const uint32_t h = Mix(uint32_t(face) * 2654435761u + 12345u);
    static const uint32_t kBackdrops[6] = {0xFF4A3A2A, 0xFF2E3C4A, 0xFF3A4A32, 0xFF4A2E36, 0xFF3C3C3C, 0xFF463A22};
    static const uint32_t kRobes[6] = {0xFF7A2A22, 0xFF22407A, 0xFF2E6A3A, 0xFF5A3A6A, 0xFF6A5A2A, 0xFF333333};
    static const uint32_t kSkins[4] = {0xFFF0C8A0, 0xFFE6B48C, 0xFFD8A078, 0xFFC88C64};
    static const uint32_t kHairs[4] = {0xFF1A1410, 0xFF2A1E14, 0xFF3A2A1C, 0xFF101010};
    Look look;
    look.backdrop = kBackdrops[h % 6];
    look.robe = kRobes[(h >> 4) % 6];
    look.skin = kSkins[(h >> 8) % 4];
    look.hair = age >= 55 ? 0xFF9A9A96 : kHairs[(h >> 12) % 4];
    look.female = sex == 1;
    look.hairLength = look.female ? 2 : int((h >> 16) % 2);
    look.beard = !look.female && age >= 30 && ((h >> 20) & 1);
    return look;
}

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry)
{
    const double dx = (x - cx) / rx;
    const double dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// The colour at a point of the unit face (0..1 across, 0..1 down).
uint32_t Shade(const Look& look, double u, double v)
{
    uint32_t c = look.backdrop;
    if (InEllipse(u, v, 0.5, 1.08, 0.55, 0.32)) {
        c = look.robe;
    }
    if (InEllipse(u, v, 0.5, 0.83, 0.09, 0.1)) {
        c = look.skin; // neck
    }
    const bool longHair = look.hairLength == 2 && InEllipse(u, v, 0.5, 0.55, 0.33, 0.32) && v > 0.3;
    if (longHair) {
        c = look.hair;
    }
    const bool head = InEllipse(u, v, 0.5, 0.46, 0.24, 0.27);
    if (head) {
        c = look.skin;
    }
    if (InEllipse(u, v, 0.5, 0.36, 0.26, 0.2) && v < 0.33) {
        c = look.hair; // the hair line
    }
    if (look.hairLength == 1 && InEllipse(u, v, 0.5, 0.12, 0.08, 0.07)) {
        c = look.hair; // topknot
    }
    if (look.beard && head && v > 0.56 && !InEllipse(u, v, 0.5, 0.55, 0.12, 0.06)) {
        c = look.hair;
    }
    if (InEllipse(u, v, 0.41, 0.47, 0.035, 0.02) || InEllipse(u, v, 0.59, 0.47, 0.035, 0.02)) {
        c = 0xFF101010; // eyes
    }
    if (InEllipse(u, v, 0.5, 0.6, 0.06, 0.008)) {
        c = 0xFF803838; // mouth
    }
    return c;
}

// A slot-sized picture with shade(u, v) over the unit square in its top-left width x height, 2 x 2
// samples per pixel.
template <class Shader> Gt4vImage DrawInSlot(const FaceKind& kind, const Shader& shade)
{
    Gt4vImage image(kind.slotSize, kind.slotSize);
    for (int y = 0; y < kind.faceHeight; ++y) {
        for (int x = 0; x < kind.faceWidth; ++x) {
            uint32_t sum[4] = {};
            for (int s = 0; s < 4; ++s) {
                const double u = (x + 0.25 + 0.5 * (s & 1)) / kind.faceWidth;
                const double v = (y + 0.25 + 0.5 * (s >> 1)) / kind.faceHeight;
                const uint32_t c = shade(u, v);
                for (int k = 0; k < 4; ++k) {
                    sum[k] += (c >> (8 * k)) & 0xFF;
                }
            }
            uint32_t p = 0;
            for (int k = 0; k < 4; ++k) {
                p |= ((sum[k] + 2) / 4) << (8 * k);
            }
            image.At(x, y) = p;
        }
    }
    return image;
}

Gt4vImage DrawFace(const Look& look, const FaceKind& kind)
{
    return DrawInSlot(kind, [&look](double u, double v) { return Shade(look, u, v); });
}

// An item's picture (size kind 4): a lit ground and the outline of its kind, a book, a blade, a
// spear, a bow, a seal, a medicine gourd, a horseshoe, a map scroll or a chest, in its own hue.
Gt4vImage DrawItemPicture(int kind, int picture, const FaceKind& slot)
{
    const uint32_t h = Mix(uint32_t(picture) * 2246822519u + 77u);
    static const uint32_t kMetals[4] = {0xFFC8C8D0, 0xFFD8B060, 0xFFB87848, 0xFF90A8B8};
    static const uint32_t kPapers[4] = {0xFFE8DCB8, 0xFFD8C890, 0xFFC8B890, 0xFFE0D0C0};
    static const uint32_t kCovers[4] = {0xFF6A2A22, 0xFF22406A, 0xFF2E5A3A, 0xFF5A3A6A};
    const uint32_t metal = kMetals[h % 4], paper = kPapers[(h >> 4) % 4], cover = kCovers[(h >> 8) % 4];
    const uint32_t wood = 0xFF6A4424, dark = 0xFF1A120C;
    const auto shape = [&](double u, double v) -> uint32_t {
        const double du = u - 0.5, dv = v - 0.5;
        uint32_t c = 0xFF2A2018 + (uint32_t(std::max(0.0, 40.0 * (1.0 - 2.2 * (du * du + dv * dv)))) * 0x010101u);
        const auto near = [](double d, double w) { return std::abs(d) < w; };
        switch (kind) {
        case 1:
        case 2:
        case 3: { // a blade along the diagonal, its hilt at the lower left
            const double a = (u + v) / 2, b = (u - v) / std::sqrt(2.0);
            if (a > 0.3 && a < 0.88 && near(b, kind == 3 ? 0.05 : 0.03))
                c = metal;
            if (a > 0.26 && a < 0.3 && near(b, 0.09))
                c = 0xFFB09040;
            if (a > 0.14 && a <= 0.26 && near(b, 0.025))
                c = wood;
            break;
        }
        case 4:
        case 5: { // a spear: a long shaft and its head
            const double a = (u + v) / 2, b = (u - v) / std::sqrt(2.0);
            if (a > 0.1 && a < 0.72 && near(b, 0.018))
                c = wood;
            if (a >= 0.72 && a < 0.9 && near(b, 0.06 * (0.9 - a) / 0.18 + 0.005))
                c = metal;
            break;
        }
        case 10: { // a bow and its string
            const double r = std::hypot(u - 0.2, v - 0.5);
            if (near(r - 0.36, 0.025) && u > 0.2)
                c = wood;
            if (near(u - 0.2, 0.006) && near(dv, 0.36))
                c = paper;
            break;
        }
        case 0: { // a horseshoe
            const double r = std::hypot(du, dv + 0.05);
            if (near(r - 0.26, 0.06) && !(dv > 0.05 && near(du, 0.12)))
                c = metal;
            break;
        }
        case 18: { // a map scroll with its rods
            if (near(du, 0.34) && near(dv, 0.26))
                c = paper;
            if (near(du, 0.34) && near(dv, 0.26) && (near(std::sin(18 * u + 6 * v), 0.08) || near(dv - 0.1 * du, 0.01)))
                c = 0xFF806040;
            if ((near(du + 0.36, 0.03) || near(du - 0.36, 0.03)) && near(dv, 0.3))
                c = wood;
            break;
        }
        case 19:
        case 22: { // a seal: a block and its knob
            if (near(du, 0.2) && dv > 0.0 && dv < 0.28)
                c = kind == 22 ? 0xFFE0C060 : metal;
            if (std::hypot(du, dv + 0.08) < 0.13)
                c = kind == 22 ? 0xFFE0C060 : metal;
            if (near(du, 0.2) && near(dv - 0.28, 0.015))
                c = 0xFFA02018;
            break;
        }
        case 20: { // a medicine gourd
            if (std::hypot(du, dv - 0.12) < 0.22 || std::hypot(du, dv + 0.16) < 0.13)
                c = 0xFFC89048;
            if (near(du, 0.03) && near(dv + 0.34, 0.05))
                c = wood;
            if (near(dv + 0.02, 0.012) && near(du, 0.14))
                c = 0xFFA02018;
            break;
        }
        case 21: { // a chest with its bands
            if (near(du, 0.3) && near(dv - 0.05, 0.2))
                c = wood;
            if (near(du, 0.3) && (near(dv + 0.02, 0.015) || near(du, 0.02)))
                c = metal;
            break;
        }
        default: { // a bound book with its stitched spine
            if (near(du, 0.26) && near(dv, 0.34))
                c = cover;
            if (near(du - 0.1, 0.08) && near(dv + 0.2, 0.05))
                c = paper;
            if (near(du + 0.2, 0.012) && near(dv, 0.34) && std::fmod(v * 20, 2.0) < 1.0)
                c = paper;
            break;
        }
        }
        if (c != 0 && (near(du, 0.48) && near(dv, 0.48)) && !(near(du, 0.46) && near(dv, 0.46)))
            c = dark;
        return c;
    };
    return DrawInSlot(slot, shape);
}

// A bank archive: 32-byte header, table 1 (container offsets), table 2 (rectangles), then the
// one-image containers. Entries without a picture have offset 0 and an empty rectangle. The
// pictures (by entry, ascending) are drawn one at a time: a bank of the large kind holds hundreds
// of megabyte-sized pictures.
void MakeBank(int id, const std::vector<int>& numbers, const std::function<Gt4vImage(int)>& draw, int entries,
              const FaceKind& kind, IBankSink& sink)
{
    const size_t table1 = 32;
    const size_t table2 = table1 + 8 * size_t(entries);
    std::vector<uint8_t> head(table2 + 12 * size_t(entries), 0);
    head[0] = 'L';
    head[1] = 'I';
    head[2] = 'N';
    head[3] = 'K';
    host::WriteLE32(head.data() + 4, uint32_t(entries));
    host::WriteLE32(head.data() + 8, uint32_t(table1));
    host::WriteLE32(head.data() + 12, uint32_t(entries));
    host::WriteLE32(head.data() + 16, uint32_t(table2));
    for (int k = 0; k < entries; ++k) {
        host::WriteLE32(head.data() + table2 + 12 * size_t(k) + 8, 0xFFFFFFFFu);
    }
    sink.Begin(id);
    sink.Append(std::vector<uint8_t>(head.size(), 0));
    size_t size = head.size();
    for (const int k : numbers) {
        host::WriteLE32(head.data() + table1 + 8 * size_t(k), uint32_t(size));
        const size_t r = table2 + 12 * size_t(k);
        host::WriteLE16(head.data() + r, 0);
        host::WriteLE16(head.data() + r + 2, 0);
        host::WriteLE16(head.data() + r + 4, uint32_t(kind.faceWidth));
        host::WriteLE16(head.data() + r + 6, uint32_t(kind.faceHeight));
        host::WriteLE32(head.data() + r + 8, 0);
        const std::vector<uint8_t> gt4v = MakeGt4v({draw(k)});
        sink.Append(gt4v);
        size += gt4v.size();
    }
    sink.Rewrite(0, head);
    sink.End();
}

// A sink that keeps each bank whole in memory.
class CBankMap : public IBankSink {
public:
    explicit CBankMap(std::map<int, std::vector<uint8_t>>& banks) : m_banks(banks) {}
    void Begin(int id) override
    {
        m_bank = &m_banks[id];
        m_bank->clear();
    }
    void Append(std::span<const uint8_t> bytes) override { m_bank->insert(m_bank->end(), bytes.begin(), bytes.end()); }
    void Rewrite(size_t at, std::span<const uint8_t> bytes) override
    {
        std::copy(bytes.begin(), bytes.end(), m_bank->begin() + std::ptrdiff_t(at));
    }
    void End() override { m_bank = nullptr; }

private:
    std::map<int, std::vector<uint8_t>>& m_banks;
    std::vector<uint8_t>* m_bank = nullptr;
};

} // namespace

int ItemPictureNumber(const WorldSources& world, const SourceRow& item)
{
    const int64_t picture = world.items.Int(item, "picture");
    return int(picture >= 0 ? picture : world.items.Int(item, "id"));
}

Gt4vImage DrawFacePicture(const WorldSources& world, int face, int sizeKind)
{
    if (sizeKind == 4) {
        for (const SourceRow& row : world.items.rows) {
            if (ItemPictureNumber(world, row) == face) {
                return DrawItemPicture(int(world.items.Int(row, "kind")), face, kFaceKinds[4]);
            }
        }
        return Gt4vImage();
    }
    if (face >= 800 && face <= 803) {
        return DrawFace(LookOf(face, (face - 800) % 2, 40), kFaceKinds[sizeKind]);
    }
    const int startYear = int(world.scenarios.Int(*world.scenarios.Find(0), "start_year"));
    for (const SourceRow& p : world.persons.rows) {
        if (int(world.persons.Int(p, "face")) == face) {
            return DrawFace(
                LookOf(face, int(world.persons.Int(p, "sex")), startYear - int(world.persons.Int(p, "birth"))),
                kFaceKinds[sizeKind]);
        }
    }
    return Gt4vImage();
}

std::vector<uint8_t> MakeFaces(const WorldSources& world, IBankSink& sink)
{
    const CSourceTable& persons = world.persons;
    const int startYear = int(world.scenarios.Int(*world.scenarios.Find(0), "start_year"));
    std::map<int, Look> looks; // by face number
    for (const SourceRow& p : persons.rows) {
        const int face = int(persons.Int(p, "face"));
        if (face >= kFaceCount || looks.count(face)) {
            continue;
        }
        looks[face] = LookOf(face, int(persons.Int(p, "sex")), startYear - int(persons.Int(p, "birth")));
    }
    // The new officers' own faces, men 1200-1249 and women 1250-1279: the officer editor offers them.
    for (int face = 1200; face < 1280 && face < kFaceCount; ++face) {
        if (looks.count(face) == 0) {
            looks[face] = LookOf(face, face < 1250 ? 0 : 1, 18 + (face * 7) % 30);
        }
    }

    // Every face in every kind: whoever speaks in the message window shows his large portrait.
    std::vector<int> faces;
    for (const auto& [face, look] : looks) {
        faces.push_back(face);
    }
    for (int k = 0; k < 5; ++k) {
        const FaceKind& kind = kFaceKinds[k];
        if (k == 4) {
            // Size kind 4 holds the items' pictures, by each item's picture number.
            std::map<int, int> itemKinds; // picture -> the kind of the first item showing it
            for (const SourceRow& row : world.items.rows) {
                const int picture = ItemPictureNumber(world, row);
                if (picture >= 0 && picture < kKind4Faces && itemKinds.count(picture) == 0) {
                    itemKinds[picture] = int(world.items.Int(row, "kind"));
                }
            }
            std::vector<int> pictures;
            for (const auto& [picture, itemKind] : itemKinds) {
                pictures.push_back(picture);
            }
            const int entries = pictures.empty() ? 1 : pictures.back() + 1;
            MakeBank(
                kind.resourceId, pictures,
                [&](int picture) { return DrawItemPicture(itemKinds.at(picture), picture, kind); }, entries, kind,
                sink);
        } else {
            const int entries = faces.empty() ? 1 : faces.back() + 1;
            MakeBank(
                kind.resourceId, faces, [&](int face) { return DrawFace(looks.at(face), kind); }, entries, kind, sink);
        }
    }
    const std::vector<int> special = {0, 1, 2, 3};
    for (int k = 0; k < 4; ++k) {
        MakeBank(
            kSpecialFaceBanks[k], special, [&](int i) { return DrawFace(LookOf(800 + i, i % 2, 40), kFaceKinds[k]); },
            4, kFaceKinds[k], sink);
    }

    // Presence: faces 800-803 and every face drawn in the small kinds.
    std::vector<uint8_t> bits(kFaceCount / 8, 0);
    auto mark = [&](int n) { bits[size_t(n / 8)] |= uint8_t(0x80 >> (n % 8)); };
    for (const auto& [face, look] : looks) {
        mark(face);
    }
    for (int i = 800; i < 804; ++i) {
        mark(i);
    }
    // Made at its full size at once: growing a four-byte vector is where GCC 12 at -O3 reports
    // a memcpy out of bounds that cannot happen (-Warray-bounds).
    std::vector<uint8_t> presence(12 + bits.size(), 0);
    std::copy_n("QVU.", 4, presence.begin());
    host::WriteLE32(presence.data() + 4, uint32_t(bits.size()));
    host::WriteLE32(presence.data() + 8, kFaceCount);
    std::copy(bits.begin(), bits.end(), presence.begin() + 12);
    return presence;
}

FaceSet MakeFaces(const WorldSources& world)
{
    FaceSet set;
    CBankMap sink(set.banks);
    set.presence = MakeFaces(world, sink);
    return set;
}

} // namespace qvtool
