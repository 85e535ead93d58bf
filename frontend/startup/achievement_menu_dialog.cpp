/*
 * Gives the menu its help topic and title, and passes its two captions to MakeChoices in choice
 * order.
 */
#include "frontend/startup/achievement_menu_dialog.h"

namespace {

constexpr int kAchievementHelpTopic = 401;

} // namespace

CAchievementMenuDlg::CAchievementMenuDlg()
{
    m_helpTopic = kAchievementHelpTopic;
    m_title = startup_title::kAchievements;
}

void CAchievementMenuDlg::CreateChoiceButtons()
{
    static const char* const kCaptions[kChoiceCount] = {"武将名鑑", "秘策実績"};
    MakeChoices(kCaptions);
}
