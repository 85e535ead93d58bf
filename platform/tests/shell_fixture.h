#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/headless/headless.h"
#include "platform/shell_display.h"
#include "platform/tests/scripted_shell_port.h"

// A display manager that records what the shell hands it.
class CFakeDisplay final : public CShellDisplayBase {
public:
    bool HasScreens() override { return screens; }
    void DrawTopScreenSprites() override { ++draws; }
    bool HasMemoryDc() override { return true; }
    void Present() override;
    void HandleInputMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        input.push_back({message, wParam, lParam});
    }
    int GetSimdLevel() override { return 0x200; }

    struct Input {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    bool screens = false;
    int draws = 0, presents = 0;
    std::vector<Input> input;
};

// Every shell state reset, the headless host reset, settings, documents and the runtime folder
// in fresh temporary folders, and the end of the process recorded instead of taken.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // SelectMonitor and CreateFrameWindow, as StartWindow does after its checks.
    host::WindowHandle MakeWindow(bool fullScreen, int width = 1280, int height = 720);
    // The texts of the message boxes shown so far (Shift-JIS).
    std::vector<std::string> BoxTexts() const;
    const std::string& Temp() const { return m_temp; }

    CFakeDisplay m_display;
    static std::vector<int> s_endCodes;
    CScriptedShellPort& m_hooks = ScriptedShell();

private:
    std::string m_temp;
};

// "ERROR 1003" ... as a Shift-JIS literal would be.
std::string Sjis(const char* text);
