#pragma once
// The purchases history: every purchase ever recorded, narrowed by colour, appellation, period
// of purchase and search text, opened in the purchase view, deleted, duplicated, printed and
// exported. Its layout and sort are kept under the "List_Purchased" grid key.

#include "historylist.h"

class TForm_achat : public HistoryList {
    Q_OBJECT
public:
    explicit TForm_achat(QWidget* parent = nullptr);
    static const HistoryListDescription& description();
};
