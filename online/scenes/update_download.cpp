// The update download: command 155 starts the patch script of the current update entry, and the
// script's progress comes back as message 0xB007.
#include "host/events.h"
#include "host/thread.h"
#include "host/window.h"
#include "online/scenes/patch_dialog_view.h"
#include "online/scenes/qorvu_net.h"
#include "platform/err_log_file.h"
#include "platform/main_window.h"
#include "platform/startup.h"

namespace {

// The statuses the script runner posts.
enum PatchStatus : int {
    kPatchDone = 0,
    kPatchEndProgram = 1,
    kPatchMalformed = 2,
    kPatchAborted = 3,
    kPatchStartFailed = 4,
    kPatchDownloadError6 = 5,
    kPatchTransport = 6,
    kPatchDownloadFailed = 7,
    kPatchCheckFailed = 8,
    kPatchTotal = 9,
    kPatchProgress = 10,
    kPatchProgramStarted = 11,
};

constexpr int kMsgPatchStartFailed = 6138;
constexpr int kMsgPatchFileFailed = 6139;
constexpr int kMsgPatchVerifyFailed = 6140;
constexpr int kMsgPatchLevelMismatch = 6141;
constexpr int kMsgPatchAborted = 6142;
constexpr int kMsgPatchFailed = 6143;

// The message callback may be unset; the message is then dropped and the caller goes on to its own
// end state.
void Show(int messageId, const char* codeText = nullptr)
{
    if (GetOnlineClientUi().showMessage != nullptr) {
        GetOnlineClientUi().showMessage(messageId, codeText);
    }
}

// Digits are taken from the low end and written out in reverse after the padding. The value 42
// gives "00042"; status 5 with value 12 arrives as 50012 and needs no padding. The caller's buffer
// must hold up to ten digits and the terminator.
void FormatCode(char* out, int value)
{
    // "%05d" of a non-negative status code (statuses 4 to 8 times 10000 plus a value).
    uint32_t v = uint32_t(value);
    char digits[12];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    int k = 0;
    for (int pad = n; pad < 5; ++pad) {
        out[k++] = '0';
    }
    while (n > 0) {
        out[k++] = digits[--n];
    }
    out[k] = 0;
}

} // namespace

void CQorvuNet::EndProgram()
{
    CloseLogFile();
    EndEngine();
    MarkFailed(); // the program was already ending
}

// A script set in m_updateScript goes before the list. OnUpdateProgress clears it after a finished
// update, so the next start takes the entry at m_updateIndex.
void CQorvuNet::OnStartUpdateDownload()
{
    std::string script = m_updateScript;
    if (script.empty()) {
        if (m_updateIndex < 0 || size_t(m_updateIndex) >= m_updates.size()) {
            // Nothing is left to install: the waiting connect must still end.
            LogLine("online: no update script to run\n");
            MarkFailed();
            return;
        }
        script = m_updates[size_t(m_updateIndex)].ps;
    }
    m_document.StartUpdateScript(script.c_str());
}

// Total, progress and called-program statuses return early and leave the script running. Any other
// status ends it: the dialog and the script are released first, then the connect is marked or the
// program ended.
void CQorvuNet::OnUpdateProgress(int status, int value)
{
    if (status == kPatchTotal) {
        // Kept for the progress messages, which carry only the amount so far and are compared with
        // this total.
        m_downloadTotal = int64_t(value);
        BeginPatchDownloadDialog(uint32_t(value));
        return;
    }
    if (status == kPatchProgress) {
        UpdatePatchDownloadDialog(uint32_t(value));
        if (uint64_t(int64_t(value)) >= uint64_t(m_downloadTotal)) {
            // Complete: the installer will take the screen.
            host::ShowWindow(GetMainWindow(), SW_MINIMIZE);
            host::Sleep(10);
            host::InvalidateRect(nullptr, nullptr, true);
            host::Sleep(10);
        }
        return;
    }
    if (status == kPatchProgramStarted) {
        // A program the script called has ended (1): the script goes on, its dialog with it.
        if (value == 0) {
            EndPatchDownloadDialog();
            EndProgram();
        }
        return;
    }
    char code[16] = {};
    int textId = -1;
    if (status >= kPatchStartFailed && status <= kPatchCheckFailed) {
        // The status becomes the leading digit of the code: a failed check (8) with value 3 is
        // shown as 80003.
        FormatCode(code, status * 10000 + value);
        if (status == kPatchStartFailed) {
            textId = kMsgPatchStartFailed;
        } else if (status == kPatchDownloadError6 || status == kPatchDownloadFailed) {
            textId = kMsgPatchFileFailed;
        } else if (status == kPatchCheckFailed) {
            textId = kMsgPatchVerifyFailed;
        } else {
            ShowTransportError(value);
        }
    }
    EndPatchDownloadDialog();
    // Released before the switch, because a finished update may ask for the next script, which the
    // same document starts.
    m_document.ReleaseUpdateScript();
    if (textId >= 0) {
        Show(textId, code);
    }
    switch (status) {
    case kPatchEndProgram:
        EndProgram();
        break;
    case kPatchDone:
        // The script's end alone is not enough: the patch level read back must equal the one the
        // script reported, or the index stays where it is.
        if (m_document.ReadPatchLevel() != value) {
            Show(kMsgPatchLevelMismatch);
            MarkFailed();
            break;
        }
        // With two updates, the first end moves the index from 0 to 1 and asks for the next
        // script; the second moves it to 2, the list is used up and the program ends.
        m_updateIndex += 1;
        m_updateScript.clear();
        if (size_t(m_updateIndex) >= m_updates.size()) {
            EndProgram();
        } else {
            // Posted and not called, so this script's message is finished before the next script
            // starts.
            host::PostMessage(GetMainWindow(), WM_COMMAND, kCmdStartUpdateDownload, 0);
            MarkSucceeded();
        }
        break;
    case kPatchMalformed:
        MarkFailed();
        break;
    case kPatchAborted:
        Show(kMsgPatchAborted);
        MarkFailed();
        break;
    case kPatchStartFailed:
        Show(kMsgPatchLevelMismatch);
        MarkFailed();
        break;
    // Statuses 5 to 8 arrive here after their own message above, as does a status outside the
    // enum.
    default:
        Show(kMsgPatchFailed);
        MarkFailed();
        break;
    }
}
