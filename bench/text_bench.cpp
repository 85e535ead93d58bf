// Message expansion, line breaking and glyph drawing: per-call cost, no allocation per character.
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "blit/surface.h"
#include "tools/msgc/msgc.h"
#include "ui/message/message_interpreter.h"
#include "ui/message/wrap_text.h"
#include "ui/text/glyph_font.h"
#include "ui/text/glyph_render.h"
#include "ui/text/text_area.h"

namespace {

// Compiling the three messages, packing them into a table and loading it happen before the loop,
// so the figure covers building the request and expanding it. Message 1 is the one requested; its
// source also names 2 as a jump and 3 as a call.
void BM_GetMessageText(benchmark::State& state)
{
    std::map<int, msgc::ByteCode> entries;
    std::string error;
    msgc::CompileMessageSource("@1\n{if num0 > 3}{jump 2}{end}兵{num0}人、{str0}へ向かう。{call 3}\n"
                               "@2\n大軍{num0}人が{str0}に迫る。{call 3}\n@3\n{kata}ｶﾞﾝﾊﾞﾚ{n}\n",
                               entries, error);
    std::map<int, msgc::ByteCode> file0(entries.begin(), entries.end());
    std::vector<uint8_t> table = msgc::BuildMessageTable(file0);
    CQorvuMessageManager manager;
    CMessageFile* slot = manager.GetFileSlot(0);
    slot->LoadFromMemory(0, table.data(), uint32_t(table.size()));
    manager.AppendMessageFile(slot);
    InitializeMessageManager(&manager);
    MessageRequest request;
    for (auto _ : state) {
        MakeMessageRequest(1, &request);
        SetMessageNumberArg(&request, 0, int(state.iterations() & 7));
        SetMessageStringArg(&request, 0, "北の砦");
        benchmark::DoNotOptimize(GetMessageTextWith(&manager, &request));
    }
}
BENCHMARK(BM_GetMessageText);

void BM_WrapTextLines(benchmark::State& state)
{
    std::string text;
    // One copy is 18 wide characters and two four-byte escape sequences, 62 bytes in UTF-8, so the
    // 20 copies take 1240 bytes and leave room in the 4096-byte buffer for added breaks.
    for (int i = 0; i < 20; ++i) {
        text += "\x1b[1x敵将\x1b[0xが「城を明け渡せ」と言ってきた。";
    }
    char out[4096];
    for (auto _ : state) {
        benchmark::DoNotOptimize(WrapTextLines(out, sizeof(out), text.c_str(), 36, 0));
    }
}
BENCHMARK(BM_WrapTextLines);

void BM_DrawString(benchmark::State& state)
{
    static int tag;
    auto* allocator = reinterpret_cast<ovgl::IMemoryAllocator*>(&tag);
    std::vector<uint8_t> font(GlyphFontImageSize(1), 0x77);
    font[0] = 1;
    font[4] = 0x82;
    font[5] = 0xA0;
    font[6] = font[7] = 0;
    SetGlyphFontImage(font.data(), font.size());
    CreateGlyphWorkSurfaces(allocator);
    CQorvuSurface surface;
    surface.Create(640, 96, allocator);
    CTextArea area(&surface);
    area.ApplyColorId(int(state.range(0)));
    for (auto _ : state) {
        // Every pass starts at the same place on the 640 x 96 surface, not wherever the previous
        // call left the pen.
        area.m_pen = {0, 0};
        benchmark::DoNotOptimize(area.DrawString("あいうえおABCDEあいうえお12345"));
    }
    // The benchmark library may enter this function several times for each argument, and the font
    // image is a local vector. Each run therefore gives up the work surfaces and the font state it
    // set before that vector goes away.
    ReleaseGlyphWorkSurfaces();
    ResetGlyphFontState();
}
BENCHMARK(BM_DrawString)->Arg(0)->Arg(19)->Arg(52); // plain, one-pixel outline, both outlines

} // namespace
