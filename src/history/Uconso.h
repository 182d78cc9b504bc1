#pragma once
// The consumption history: every consumption, from the cellar or drunk away, narrowed by
// colour, appellation, period of consumption and search text, opened in the consumption view,
// deleted, duplicated, printed and exported; a wine drunk away is entered from here. Its
// layout and sort are kept under the "List_Consumed" grid key.

#include "historylist.h"

class TForm_conso : public HistoryList {
    Q_OBJECT
public:
    explicit TForm_conso(QWidget* parent = nullptr);
    static const HistoryListDescription& description();
    void cherch() { Cherch(); }
};
