#pragma once

#include "frontend/editor/officer_menus.h"

// The achievements entry's menu: the officer records or the secret-strategy records. Built like the
// officer editor's two-choice menu: the choices fade in, a pressed one fades out and then the page
// ends 1 with the choice (0 officers, 1 secret strategies); leaving it ends 0 with the choice 2.
class CAchievementMenuDlg : public CPersonMenuDialog {
public:
    CAchievementMenuDlg();

    void CreateChoiceButtons() override;
};
