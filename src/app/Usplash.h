#pragma once
// The start-up window, shown while the settings are read and the database is checked, and the
// choice of the per-user data folder made just before it.

#include <QString>
#include <QWidget>

class QLabel;

class TForm_splash : public QWidget {
    Q_OBJECT
public:
    explicit TForm_splash(QWidget* parent = nullptr);
    void FormCreate();

    QLabel* texte = nullptr;
    QLabel* Version_number = nullptr;
    QLabel* titre = nullptr;
    QLabel* auteur = nullptr;
    QLabel* site = nullptr;
};

extern TForm_splash* Form_splash;

// The per-user data folder: the sub-folder "Vintrelo" of the application-data folder, created
// when missing; the application-data folder itself when that sub-folder can be neither found nor
// created; the program folder when there is no application-data folder.
QString choose_netdirpath(const QString& appDataFolder, const QString& programFolder);
