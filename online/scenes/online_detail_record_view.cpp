/*
 * Shows one user's battle record: name, user plate, rank, fame, win and loss counts and the last
 * ten results. Open fetches the user's detail block, ReadDetailRecordValues turns it into capped
 * numbers in m_shown, and ShowRecordValues writes those into the value rows. Redraw paints the
 * parts that need their own surface: the name, the result bar with its marks, and the plate. The
 * numbers and marks come from m_shown, while the name and plate are read from m_block again at
 * each redraw. Close frees what Open built.
 */
#include "online/scenes/online_detail_record_view.h"

#include <algorithm>

#include "blit/surface.h"
#include "host/bytes.h"
#include "online/scenes/online_after_battle_view.h"
#include "online/scenes/online_change_brave.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/qorvu_net.h"
#include "online/scenes/scene_parts.h"
#include "platform/text_format.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/text/text_area.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/net_card.h"
#include "ui/widget/param_view.h"

namespace {

constexpr Size kViewSize{1024, 428};
constexpr int kHelpId = 474;
constexpr int kTitle = 7;
// The largest number that fits the seven places of the %7d record formats, so capped counts keep
// the columns aligned.
constexpr int kLimit = 9999999;

struct ValueRow {
    const char* label;
    Rect rect;
    ParamViewStyle style;
};
// The index is the row number that ShowRecordValues passes to set(), so the order matters. Rows 1
// and 9 carry only a label, and row 2 lies under the name text, which has the same rectangle and a
// higher priority.
constexpr ValueRow kValueRows[COnlineSceneDetailRecordView::kValueViews] = {
    {"カード", {3, 353, 250, 36}, {10, 80, 2, 110, 120, 1, 0}},
    {"勢力名", {246, 46, 120, 36}, {10, 100, 2, 0, 0, 2, 2}},
    {"", {362, 46, 660, 64}, {0, 0, 2, 10, 640, 0, 8}},
    {"全国順位", {261, 113, 240, 36}, {10, 100, 2, 130, 90, 1, 2}},
    {"勇名", {261, 157, 240, 36}, {10, 100, 2, 130, 90, 1, 2}},
    {"", {501, 157, 280, 36}, {0, 0, 2, 10, 230, 0, 8}},
    {"カード入手", {261, 201, 240, 36}, {10, 100, 2, 130, 90, 1, 2}},
    {"通算成績", {261, 245, 640, 36}, {10, 100, 2, 130, 310, 1, 2}},
    {"最大連勝", {261, 289, 260, 36}, {10, 100, 2, 130, 110, 1, 2}},
    {"最新10戦", {261, 333, 120, 36}, {10, 100, 2, 0, 0, 2, 2}},
};
constexpr ParamColumnSpec kRecordColumns[4] = {{130, 80, 1, 0}, {210, 80, 1, 0}, {290, 80, 1, 0}, {370, 110, 1, 0}};
constexpr const char* kRecordFormats[4] = {"%7d勝", "%7d敗", "%7d分", "%7d不戦敗"};
constexpr Rect kPlateRect{11, 38, 224, 312};
constexpr Rect kBarRect{381, 333, 624, 52};
constexpr int kBarSet = 120, kBarFirst = 1831, kBarLast = 1833;
constexpr int kSlotSet = 121, kSlotFirst = 1834;
constexpr Rect kNameRect{362, 46, 660, 64};
// Indexed by the values in m_shown.marks, as is kMarkStyles; the two arrays must keep the same
// order. Entry 3 stands for a battle with no usable result.
constexpr const char* kMarks[4] = {"×", "○", "△", "－"};
constexpr int kMarkStyles[4] = {72, 71, 73, 0};

// The detail block.
constexpr int kFame = 140, kRank = 144, kBattles = 148, kWins = 152, kLosses = 156;
// Byte offsets. The two card counts are 16-bit; the other numbers are 32-bit and read through
// Word.
constexpr int kHeld = 164, kCapacity = 166, kDraws = 176, kStreak = 184, kObtained = 188;
// Ten one-byte results fill 220 to 229, and the number of them that count follows at 230.
constexpr int kResults = 220, kResultCount = 230;

// Little-endian and signed: a word with its top bit set comes out negative, which an upper cap
// alone does not catch.
int32_t Word(const uint8_t* b, int at)
{
    return int32_t(host::ReadLE32(b + at));
}

} // namespace

// The output is reset first, so a null block leaves the default values rather than those of an
// earlier user.
void ReadDetailRecordValues(const uint8_t* b, DetailRecordValues* out)
{
    *out = DetailRecordValues();
    if (b == nullptr) {
        return;
    }
    // Read as unsigned 16-bit, so only the upper end needs a cap.
    out->cardsHeld = std::min<int32_t>(host::ReadLE16(b + kHeld), 999);
    out->cardCapacity = std::min<int32_t>(host::ReadLE16(b + kCapacity), 999);
    out->rank = std::min(Word(b, kRank), kLimit);
    out->fame = std::min(Word(b, kFame), 999999);
    // The distance to the next title uses the uncapped fame. A level below 0 is taken as 0, so the
    // next one is 1. With the next title at 1500, a fame of 1200 gives 300; a negative threshold
    // or one already reached gives 0.
    const int32_t fame = Word(b, kFame);
    const int next = GetFameForTitleLevel(std::max(0, GetTitleLevelForFame(fame)) + 1);
    const int32_t toGo = next - fame;
    out->fameToNextTitle = next < 0 || toGo <= 0 ? 0 : std::min(toGo, 99999);
    out->cardsObtained = std::min(Word(b, kObtained), kLimit);
    const int32_t battles = Word(b, kBattles), wins = Word(b, kWins), losses = Word(b, kLosses);
    const int32_t draws = Word(b, kDraws);
    out->wins = std::min(wins, kLimit);
    out->losses = std::min(losses, kLimit);
    out->draws = std::clamp(draws, 0, kLimit);
    // Counts the service sent out of step would leave a negative number of forfeits: none is shown.
    out->forfeits = std::clamp(battles - draws - losses - wins, 0, kLimit);
    out->longestStreak = std::min(Word(b, kStreak), kLimit);
    const int count = b[kResultCount];
    for (int k = 0; k < 10; ++k) {
        // A position past the count, or a result of 3 or more, becomes 3, which keeps the value
        // within kMarks and kMarkStyles. A count of 4 with results 1, 0, 2, 7 gives 1, 0, 2, 3 and
        // then six more 3s.
        out->marks[k] = k < count && b[kResults + k] < 3 ? b[kResults + k] : 3;
    }
}

COnlineSceneDetailRecordView::COnlineSceneDetailRecordView()
{
    SetHelpId(kHelpId);
}

COnlineSceneDetailRecordView::~COnlineSceneDetailRecordView()
{
    Close();
}

// Open takes 0 as failure. The data itself is not returned here; Open picks it up from the store
// afterwards.
int COnlineSceneDetailRecordView::LoadUserDetail(int32_t userId)
{
    return RpcGetUserDetailData(userId);
}

void COnlineSceneDetailRecordView::Open()
{
    // A second Open without a Close in between would overwrite the pointers to the parts already
    // built.
    if (m_values[0] != nullptr || m_pictures[0] != nullptr) {
        return;
    }
    // The service is asked only when the entry names this scene; otherwise m_block is used as it
    // stands. After a failure the rest of Open still runs, so the parts exist for Close to free.
    if (m_entry.SceneId() == kSceneDetailRecord) {
        OnlineUserStore* store = GetQorvuNet().Store();
        if (LoadUserDetail(m_entry.UserId()) == 0 || store == nullptr) {
            AbortDriver();
        } else {
            // Points at the store's own block, with no copy made. It must stay valid while the
            // view is open, because Redraw reads the name and plate from it.
            m_block = store->userDetail;
        }
    }
    ReadDetailRecordValues(m_block, &m_shown);
    HoldImageSets6To9(1);
    PlaceCentred(kViewSize, 1);
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (int n = 0; n < kPictures; ++n) {
        // Picture 0 is the plate, 1 the bar, and the rest are result slots 62 pixels apart:
        // picture 2 starts at x 394 and picture 11 at 952, still inside the bar.
        const Rect r = n == 0 ? kPlateRect : n == 1 ? kBarRect : Rect{394 + 62 * (n - 2), 336, 40, 20};
        m_pictures[n] = MakeScenePicture(allocator, r, m_priority + 1, this, BlitOp::Blend);
        ShowSceneSprite(m_pictures[n], 0);
    }
    for (int n = 0; n < kTexts; ++n) {
        // Text 0 is the name. Each mark is 20 wide and starts 10 right of its 40-wide slot, so it
        // sits centred beneath it: 404 against 394 for the first.
        const Rect r = n == 0 ? kNameRect : Rect{404 + 62 * (n - 1), 359, 20, 20};
        m_texts[n] = MakeSceneText(allocator, r, m_priority + 2, this);
    }
    for (int n = 0; n < kValueViews; ++n) {
        m_values[n] = NewViewObject<CParamView2>(allocator);
        if (m_values[n] == nullptr) {
            // Stops at the first failed allocation; this is why later uses test each row for null.
            break;
        }
        m_values[n]->Create(kValueRows[n].rect, allocator, m_id + 2 + n, m_priority + 1, kValueRows[n].style, this);
        m_values[n]->SetLabelText(kValueRows[n].label);
    }
    // Row 7 shows four numbers, so its columns have to exist before ShowRecordValues fills them.
    if (m_values[7] != nullptr) {
        m_values[7]->CreateColumns(kRecordColumns, 4);
    }
    ShowRecordValues();
    HoldImageSets6To9(0);
    COnlineBaseView::Open();
    if (m_driver != nullptr) {
        m_driver->SetDriverTitle(kTitle);
        m_driver->SetDriverHelpButton(1);
        m_driver->SetDriverButtons(-1, 0);
    }
}

void COnlineSceneDetailRecordView::ShowRecordValues()
{
    char text[64];
    const DetailRecordValues& v = m_shown;
    // Writes whatever the shared buffer holds at that moment, so each value must be formatted just
    // before its call.
    const auto set = [this, &text](int n) {
        if (m_values[n] != nullptr) {
            m_values[n]->SetValueText(text);
        }
    };
    FormatTextBounded(text, int(sizeof(text)), "%d/%d枚", v.cardsHeld, v.cardCapacity);
    set(0);
    FormatTextBounded(text, int(sizeof(text)), "%d位", v.rank);
    set(3);
    FormatTextBounded(text, int(sizeof(text)), "%d", v.fame);
    set(4);
    FormatTextBounded(text, int(sizeof(text)), "次の称号まで  あと%d", v.fameToNextTitle);
    set(5);
    FormatTextBounded(text, int(sizeof(text)), "%d枚", v.cardsObtained);
    set(6);
    if (m_values[7] != nullptr) {
        const int32_t record[4] = {v.wins, v.losses, v.draws, v.forfeits};
        for (int c = 0; c < 4; ++c) {
            FormatTextBounded(text, int(sizeof(text)), kRecordFormats[c], record[c]);
            m_values[7]->SetColumnText(c, text);
        }
    }
    FormatTextBounded(text, int(sizeof(text)), "%7d連勝", v.longestStreak);
    set(8);
}

void COnlineSceneDetailRecordView::DrawRecordTexts()
{
    if (CFontSprite* name = m_texts[0]; name != nullptr && name->GetOwnSurface() != nullptr) {
        CQorvuSurface* s = name->GetOwnSurface();
        // The surface keeps its pixels between redraws; without clearing, new text would be drawn
        // over the old.
        s->FillRect(Rect{0, 0, s->Width(), s->Height()}, 0, 0);
        if (m_block != nullptr) {
            char force[kUserPlateBytes / 4 + 1] = {};
            int n = 0;
            // The name starts at the block's first byte and ends at a zero or when the buffer is
            // full. The last byte of the zeroed buffer is never written, so the string is
            // terminated either way.
            while (n < int(sizeof(force)) - 1 && m_block[n] != 0) {
                force[n] = char(m_block[n]);
                ++n;
            }
            CTextArea area(s);
            ApplyTextStyle(0, &area);
            area.m_area = Rect{10, 8, 640, 44};
            area.m_pen = TextPoint{10, 8};
            area.DrawString(force);
        }
        name->SetVisible(1);
    }
    LoadImageSet(kBarSet);
    DrawScenePictureFrame(m_pictures[1], kBarSet, kBarFirst, kBarLast, m_allocator);
    ReleaseImageSet(kBarSet);
    ShowSceneSprite(m_pictures[1], 1);
    // The set stays loaded across the whole loop because every slot blits one of its images, 1834
    // for the first result to 1843 for the tenth.
    LoadImageSet(kSlotSet);
    for (int k = 0; k < 10; ++k) {
        CImageSprite* slot = m_pictures[2 + k];
        if (slot != nullptr && slot->GetOwnSurface() != nullptr) {
            CQorvuSurface* s = slot->GetOwnSurface();
            s->FillRect(Rect{0, 0, s->Width(), s->Height()}, 0, 0);
            BlitImageToRect(Rect{0, 0, 40, 20}, kSlotFirst + k, s, BlitOp::Blend, BlitFilter::None);
            slot->SetVisible(1);
        }
        CFontSprite* mark = m_texts[1 + k];
        if (mark != nullptr && mark->GetOwnSurface() != nullptr) {
            CQorvuSurface* s = mark->GetOwnSurface();
            s->FillRect(Rect{0, 0, s->Width(), s->Height()}, 0, 0);
            CTextArea area(s);
            ApplyTextStyle(kMarkStyles[m_shown.marks[k]], &area);
            area.m_area = Rect{0, 0, 20, 20};
            area.DrawStringAligned(nullptr, 2, kMarks[m_shown.marks[k]]);
            mark->SetVisible(1);
        }
    }
    ReleaseImageSet(kSlotSet);
}

void COnlineSceneDetailRecordView::Redraw()
{
    DrawRecordTexts();
    if (m_driver != nullptr) {
        if (m_driver->m_button[1] != nullptr) {
            // Follows whether the driver has a scene to return to, since OnBack pops one.
            m_driver->m_button[1]->SetEnabled(m_driver->HasPreviousScene());
        }
        if (m_driver->m_helpButton != nullptr) {
            m_driver->m_helpButton->SetEnabled(1);
        }
    }
    // The plate needs the user's data, so without a block nothing is drawn on it.
    if (CImageSprite* plate = m_pictures[0];
        plate != nullptr && plate->GetOwnSurface() != nullptr && m_block != nullptr) {
        NetUserPlateData user;
        ReadNetUserPlate(m_block, &user);
        DrawNetUserPlate(plate->GetOwnSurface(), &user);
        plate->SetVisible(1);
    }
}

void COnlineSceneDetailRecordView::OnDecide()
{
    // The next scene is queued before the modal result is set. Without a driver the view still
    // ends its loop, only with no scene change.
    if (m_driver != nullptr) {
        m_driver->PushScene(MakeSceneEntry(kSceneHome));
    }
    SetModalResult(1);
    COnlineBaseView::OnDecide();
}

void COnlineSceneDetailRecordView::OnBack()
{
    if (m_driver != nullptr) {
        m_driver->PopScene();
    }
    EndModalLoop();
    COnlineBaseView::OnBack();
}

void COnlineSceneDetailRecordView::SetVisible(int flag)
{
    CView::SetVisible(flag);
    for (CParamView2* value : m_values) {
        if (value != nullptr) {
            value->SetVisible(flag);
        }
    }
    ShowSceneSprites(m_pictures, flag);
    ShowSceneSprites(m_texts, flag);
}

int COnlineSceneDetailRecordView::AttachSprites()
{
    int ok = AttachSceneSprites(m_pictures);
    // Both groups and the base are attached even if an earlier one failed; a single failure is
    // enough to make the result 0.
    ok = AttachSceneSprites(m_texts) != 0 ? ok : 0;
    return CView::AttachSprites() != 0 ? ok : 0;
}

int COnlineSceneDetailRecordView::DetachSprites()
{
    DetachSceneSprites(m_texts);
    DetachSceneSprites(m_pictures);
    return CView::DetachSprites();
}

void COnlineSceneDetailRecordView::Close()
{
    // The destructor calls Close too, so after an explicit Close this test ends the second run. It
    // relies on the freed members being null.
    if (m_values[0] == nullptr && m_pictures[0] == nullptr && m_texts[0] == nullptr) {
        return;
    }
    COnlineBaseView::Close();
    for (CParamView2*& value : m_values) {
        if (value != nullptr) {
            // Unlinked before it is deleted, or the child list would keep a pointer to a destroyed
            // view.
            if (value->m_parent == this) {
                RemoveChild(value);
            }
            value->ReleaseSprite();
            DeleteViewObject(m_allocator, value);
        }
    }
    for (CFontSprite*& text : m_texts) {
        FreeSceneText(m_allocator, text);
    }
    for (CImageSprite*& picture : m_pictures) {
        FreeScenePicture(m_allocator, picture);
    }
    COnlineBaseView::ReleaseSprite();
}
