#pragma once
// The purchase record view: one purchase of the purchases list (indice_tri), what became of
// its bottles (still in the cellar, drunk, with whom), previous and next through the list.

#include "recordview.h"

class TForm_Zoomachat : public HistoryRecordView {
    Q_OBJECT
public:
    explicit TForm_Zoomachat(QWidget* parent = nullptr)
        : HistoryRecordView(Kind::Purchase, parent) {}
};
