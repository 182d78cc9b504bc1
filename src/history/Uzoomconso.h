#pragma once
// The consumption record view: one consumption (indice_tri) with the page of the tasting and
// the history of the purchase its bottles came from, previous and next through the list.

#include "recordview.h"

class TForm_Zoomconso : public HistoryRecordView {
    Q_OBJECT
public:
    explicit TForm_Zoomconso(QWidget* parent = nullptr)
        : HistoryRecordView(Kind::Consumption, parent) {}
};
