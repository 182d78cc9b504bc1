#pragma once
#include <QMainWindow>

// The main window of Vintrelo.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    void FormCreate();
};
