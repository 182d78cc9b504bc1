#pragma once
// The guests: the consumptions whose guest text is exactly the one chosen, opened in the
// consumption view or deleted. Its layout and sort are kept under the "List_Guests" grid key.

#include "historylist.h"

class TForm_invite : public HistoryList {
    Q_OBJECT
public:
    explicit TForm_invite(QWidget* parent = nullptr);
    static const HistoryListDescription& description();
    void cherch() { liste_invitesChange(); }
};
