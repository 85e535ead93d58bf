/*
 * Turns numbers and records of the world into display texts. Plain lookups go through Pick and
 * return fixed strings that stay valid. Composed texts go through Format, which writes into a
 * scratch buffer from a shared ring, so such a result is good only until the ring reuses that
 * buffer and must be copied to be kept. An index outside a table gives a substitute text, never a
 * null pointer.
 */
#include "world/value_text.h"

#include <cstdarg>

#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "world/game_data.h"

namespace {

// The shared answer for "nothing to show": a real string, so callers can print it without a null
// check.
constexpr const char* kEmpty = "";

// The table size is deduced from the array, so adding an entry widens the valid range by itself.
// As unsigned, -1 becomes the largest value and fails the same test as an index past the end.
template <int N> const char* Pick(const char* const (&table)[N], int index, const char* outside = kEmpty)
{
    return unsigned(index) < unsigned(N) ? table[index] : outside;
}

// Data texts go in only as arguments, never as the format.
char* Format(const char* format, ...)
{
    // The ring hands out its buffers in turn, so a few results can be used together, but an old
    // one is overwritten in time.
    char* out = TakeScratchString(GetScratchRing());
    va_list args;
    va_start(args, format);
    // The limit must not exceed the size of a scratch buffer; longer text is bounded by it.
    FormatTextBoundedV(out, 256, format, args);
    va_end(args);
    return out;
}

} // namespace

const char* GetYesNoMarkText(int flag)
{
    // Any value other than 0 counts as yes, not just 1.
    return flag == 0 ? "×" : "○";
}

const char* GetYesBlankMarkText(int flag)
{
    return flag == 0 ? kEmpty : "○";
}

const char* GetSexText(int sex)
{
    // The position in the table is the stored value, here and in the other tables, so entries
    // cannot be reordered or removed.
    static const char* const k[] = {"男", "女"};
    return Pick(k, sex);
}

const char* GetRankLetterText(int grade)
{
    // Grades rise with the number: 0 is the lowest letter and 3 the highest.
    static const char* const k[] = {"Ｃ", "Ｂ", "Ａ", "Ｓ"};
    return Pick(k, grade);
}

const char* GetDeathKindText(int kind)
{
    static const char* const k[] = {"自然死", "不自然死"};
    return Pick(k, kind);
}

const char* GetSkillNameText(int skill)
{
    static const char* const k[] = {"商才", "耕作", "名士", "兵心", "練兵", "収集", "人脈", "監視", "補修", "弁舌",
                                    "豪傑", "一騎", "神速", "水練", "遠射", "攻城", "兵器", "冷静", "軍師", "鬼謀"};
    return Pick(k, skill);
}

const char* GetCompatibilityText(int c)
{
    static const char* const k[] = {"最良", "優良", "良い", "普通", "悪い"};
    return Pick(k, c);
}

const char* GetAttackPolicyText(int policy)
{
    static const char* const k[] = {"任意攻略", "指定攻略", "攻略禁止"};
    return Pick(k, policy);
}

const char* GetHealthText(int health)
{
    static const char* const k[] = {"健康", "負傷", "病気"};
    return Pick(k, health);
}

const char* GetCityTypeText(int type)
{
    static const char* const k[] = {"大都市", "農業都市", "商業都市", "学術都市", "通常都市"};
    return Pick(k, type);
}

const char* GetVictoryConditionText(int condition)
{
    static const char* const k[] = {"中華統一", "勢力打倒", "都市制圧"};
    return Pick(k, condition);
}

const char* GetTransportPolicyText(int policy)
{
    static const char* const k[] = {"任意輸送", "指定輸送", "輸送禁止"};
    return Pick(k, policy);
}

const char* GetHisakuCategoryText(int category)
{
    // The first three categories share one label, so the text does not tell them apart.
    static const char* const k[] = {"軍略", "軍略", "軍略", "政略", "固有"};
    return Pick(k, category);
}

const char* GetParamNameText(int param)
{
    static const char* const k[] = {"統率", "武力", "知力", "政治", "忠誠", "魅力", "兵科", "戦法"};
    return Pick(k, param);
}

const char* GetEffectTargetText(int target)
{
    static const char* const k[] = {"味方", "敵", "全部", "自部隊"};
    return Pick(k, target);
}

const char* GetEffectRangeText(int range)
{
    static const char* const k[] = {"自部隊", "円状"};
    return Pick(k, range);
}

const char* GetContestAbilityText(int kind)
{
    static const char* const k[] = {"武力", "知力"};
    return Pick(k, kind);
}

const char* GetTreatmentText(int level)
{
    static const char* const k[] = {"感謝", "", "不満"};
    return Pick(k, level, "－");
}

const char* GetCommandTypeText(int kind)
{
    static const char* const k[] = {"金調達", "兵糧調達", "募兵", "兵器製造", "引抜阻止", "秘策開発", "研究", "探索",
                                    "登用",   "名声上昇", "外交", "輸送",     "移動",     "帰還",     "出陣"};
    // 255 is kept apart from other unknown kinds: it gives kEmpty, while 15 or -1 gives the dash.
    return kind == 255 ? kEmpty : Pick(k, kind, "－");
}

const char* GetRegionText(int region)
{
    static const char* const k[] = {"河北", "中原", "西北", "呉越", "荊楚", "巴蜀"};
    return Pick(k, region, "－");
}

const char* GetItemKindName(int kind)
{
    static const char* const k[] = {"名馬", "剣",   "刀",   "大刀", "矛",   "戟",   "斧",   "鞭",
                                    "打撃", "暗器", "弓",   "兵書", "政書", "史書", "経書", "論文",
                                    "医書", "奇書", "地図", "装飾", "薬",   "宝物", "玉璽"};
    return Pick(k, kind, "－");
}

const char* GetItemEffectName(int kind)
{
    static const char* const k[] = {"統率上昇", "武力上昇", "知力上昇", "政治上昇", "退却確実", "名声上昇", "寿命延長"};
    // Even a fixed name is copied into a scratch buffer here, so FormatItemEffectText returns
    // scratch text on both of its paths.
    return Format("%s", Pick(k, kind, " "));
}

const char* GetBaseYieldName(int kind)
{
    static const char* const k[] = {"基本金収入", "基本兵糧収入", "基本募兵量"};
    return Pick(k, kind);
}

const char* GetLevelText(int level)
{
    static const char* const k[] = {"なし", "やや高い", "かなり高い"};
    return Pick(k, level);
}

const char* FormatItemEffectText(int kind, int value)
{
    // A negative value means there is no amount to show, so the name stands alone.
    if (value < 0) {
        return GetItemEffectName(kind);
    }
    // Must keep the order of the table in GetItemEffectName. Kinds 4 and 6 have no number, and the
    // value passed for them is ignored by the format.
    static const char* const k[] = {"統率+%d", "武力+%d", "知力+%d", "政治+%d", "退却確実", "名声+%d", "寿命延長"};
    // The table entry itself is the format, which works because it is a fixed string with at most
    // one %d: kind 1 with value 5 gives "武力+5".
    return Format(Pick(k, kind, " "), value);
}

const char* FormatMonthsText(int n)
{
    return Format("%dカ月", n);
}

const char* FormatPersonCountText(int n)
{
    // A negative count means unknown and is shown as a dash before the counter; 0 is a real count
    // and prints as a number.
    return n < 0 ? Format("-名") : Format("%d名", n);
}

const char* FormatPlusText(int n)
{
    // Zero and negative values show nothing, so a "+0" or "+-3" cannot appear.
    return n < 1 ? kEmpty : Format("+%d", n);
}

const char* FormatShortageText(int n)
{
    return n < 1 ? kEmpty : Format("不足：%d", n);
}

const char* FormatNameAndOthersWide(int n, const char* text)
{
    // n counts the others besides the named one, so below 1 the name stands alone and unpadded.
    // The widths are minimums in bytes: shorter names are padded on the left, longer ones are not
    // cut.
    return n < 1 ? Format("%s", text) : Format("%4s  他%4d", text, n);
}

const char* FormatNameAndOthers(int n, const char* text)
{
    // Here the name is padded on the right to 8 bytes, so the part after it lines up in a column;
    // a four-byte name gets four spaces.
    return n < 1 ? Format("%s", text) : Format("%-8s  他%2d", text, n);
}

const char* FormatAttackTargetText(int city)
{
    const CCity* c = GetCity(city);
    // The city number is checked by the lookup, so an order without a target, such as -1, gives
    // kEmpty.
    return c == nullptr ? kEmpty : Format("%sを攻略", c->GetName());
}

const char* FormatTransportTargetText(int city)
{
    const CCity* c = GetCity(city);
    return c == nullptr ? kEmpty : Format("%sへ輸送", c->GetName());
}

const char* GetPersonNameWithCourtesy(int personId)
{
    const CPerson* p = GetPerson(personId);
    if (p == nullptr) {
        return kEmpty;
    }
    const char* courtesy = p->GetCourtesyName();
    // Without a courtesy name the result of GetFullName is handed on as it is; only the combined
    // form is composed here.
    return courtesy[0] == '\0' ? p->GetFullName() : Format("%s（%s）", p->GetFullName(), courtesy);
}

const char* GetPersonReadingWithCourtesy(int personId)
{
    const CPerson* p = GetPerson(personId);
    if (p == nullptr) {
        return kEmpty;
    }
    const char* reading = p->GetCourtesyNameReading();
    // Readings are put in narrow parentheses, names in wide ones. Both branches return scratch
    // text.
    return reading[0] == '\0' ? Format("%s", p->GetNameReading()) : Format("%s(%s)", p->GetNameReading(), reading);
}

const char* GetProvinceText(int province)
{
    static const char* const k[] = {"幽州", "冀州", "并州", "青州", "徐州", "\xF0\x4B州", "豫州",
                                    "司隷", "雍州", "涼州", "揚州", "荊州", "益州"};
    return Pick(k, province, "－");
}

const char* GetAddedPersonGroupText(int group)
{
    // Groups 0 to 3 are new officers, 4 to 14 basic persons and 15 to 17 the special edition.
    static const char* const k[] = {"新武将①",   "新武将②",   "新武将③",   "新武将④",   "基本人物①", "基本人物②",
                                    "基本人物③", "基本人物④", "基本人物⑤", "基本人物⑥", "基本人物⑦", "基本人物⑧",
                                    "基本人物⑨", "基本人物⑩", "基本人物⑪", "特別版①",   "特別版②",   "特別版③"};
    return Pick(k, group, "－");
}

namespace {

// Each scenario is named after its period: one table for both.
const char* const kPeriodNames[] = {"群雄割拠", "諸侯争覇", "三極鼎立", "北方統一", "南北対峙", "天下分裂"};

} // namespace

const char* GetScenarioPeriodName(int period)
{
    // Returns the bare name; GetScenarioTitleText takes the same entry and pads it.
    return Pick(kPeriodNames, period, "－");
}

const char* GetScenarioTitleText(int scenario)
{
    // The 6 is the number of entries in kPeriodNames and must change with it. The dash is returned
    // without padding.
    if (unsigned(scenario) >= 6u) {
        return "－";
    }
    // Titles are padded with spaces to 10 bytes so they line up in fixed-width rows.
    return Format("%-10s", kPeriodNames[scenario]);
}

const char* GetVoiceText(int voiceType)
{
    static const char* const kGeneric[14] = {"若者男", "勇将男", "乱暴男", "威厳男", "老将男", "普通男", "丁寧男",
                                             "策士男", "能吏男", "老獪男", "清楚女", "妙齢女", "勇敢女", "妖艶女"};
    // The named voices carry the names of the game's own officers; their labels are numbered.
    static const char* const kNamed[31] = {
        "固有声01", "固有声02", "固有声03", "固有声04", "固有声05", "固有声06", "固有声07", "固有声08",
        "固有声09", "固有声10", "固有声11", "固有声12", "固有声13", "固有声14", "固有声15", "固有声16",
        "固有声17", "固有声18", "固有声19", "固有声20", "固有声21", "固有声22", "固有声23", "固有声24",
        "固有声25", "固有声26", "固有声27", "固有声28", "固有声29", "固有声30", "固有声31"};
    if (unsigned(voiceType) < 14u) {
        return kGeneric[voiceType];
    }
    // Named voices follow the 14 general ones: type 14 is the first label, 44 the last, and 45
    // gives kEmpty. A negative type stays out of range after the subtraction.
    return unsigned(voiceType - 14) < 31u ? kNamed[voiceType - 14] : kEmpty;
}

const char* GetEditorVoiceText(int choice)
{
    // The editor offers three of the named voices after the general ones: choices 14, 15 and 16
    // become types 15, 16 and 22, which are labels 02, 03 and 09.
    static const int kNamedChoices[3] = {15, 16, 22};
    if (unsigned(choice) < 14u) {
        return GetVoiceText(choice);
    }
    return unsigned(choice - 14) < 3u ? GetVoiceText(kNamedChoices[choice - 14]) : kEmpty;
}

const char* GetTechnologyLevelName(int force, int technology)
{
    const CTechnology* t = GetGameData()->GetTechnology(technology);
    if (t == nullptr) {
        return kEmpty;
    }
    const char* name = CRecordView(t->GetRecord()).Text(4);
    const CForce* f = GetForce(force);
    if (f == nullptr) {
        // Without a valid force there is no level to look up, so the name is shown alone.
        return Format("%s", name);
    }
    // The force keeps its level by the technology's kind, not by its number. Levels are stored
    // from 0 and shown from 1, so a stored 0 reads "Lv1".
    return Format("%sLv%d", name, f->GetTechnologyLevel(t->GetKind()) + 1);
}
