#pragma once

// The default data's outcome sentences (QVUMSG02.QVU, ids 10000-14999), or another of its message
// files by number, as the data build left them, installed as the program's message manager for the
// life of a test.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/process.h"
#include "ui/message/message_file.h"
#include "ui/message/message_file_access.h"
#include "ui/message/message_interpreter.h"
#include "ui/message/message_world_source.h"

class BuiltOutcomeMessages {
public:
    ~BuiltOutcomeMessages() { Uninstall(); }

    // Also installs the world as the messages' object source (the name rows of persons and cities).
    testing::AssertionResult Install(int number = 2)
    {
        const std::string name = "QVUMSG0" + std::to_string(number) + ".QVU";
        const std::string file =
            (std::filesystem::path(host::ExecutablePath()).parent_path().parent_path() / "data" / "Msg" / name)
                .string();
        if (m_manager == nullptr) {
            m_manager = std::make_unique<CQorvuMessageManager>();
        }
        if (m_access.Init() != 1) {
            return testing::AssertionFailure() << "no message file access";
        }
        CMessageFile* slot = m_manager->GetFileSlot(0);
        const int loaded = slot->Load(number, file.c_str(), &m_access);
        m_access.Shutdown();
        if (loaded != 1) {
            return testing::AssertionFailure() << "cannot load " << file;
        }
        m_manager->AppendMessageFile(slot);
        if (InitializeMessageManager(m_manager.get()) != 1) {
            return testing::AssertionFailure() << "the manager did not start";
        }
        SetMessageManagerForTest(m_manager.get());
        m_installed = true;
        InstallWorldMessageSource();
        return testing::AssertionSuccess();
    }
    void Uninstall()
    {
        if (m_installed) {
            SetMessageManagerForTest(nullptr);
            m_installed = false;
        }
        m_manager.reset();
    }

private:
    CQorvuMessageFileAccess m_access;
    std::unique_ptr<CQorvuMessageManager> m_manager;
    bool m_installed = false;
};
