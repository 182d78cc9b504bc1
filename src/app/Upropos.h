#pragma once
// The about box: name and version, a description of the computer, the maker's addresses and a
// wine of the day drawn from the appellations, with the choice of showing the box at start-up.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The facts of one appellation row that the wine of the day tells.
struct AppellationFacts {
    QString pays;
    QString region;
    QString appellation;
    QString couleur;
    QString mets;      // METS_FR or METS_US, by the language in force
    QString millesime; // lines "year,rating"
};

// The years of the three best-rated lines of a vintage memo, best first; among equal ratings
// the later year first.
QStringList bestVintages(const QString& millesime);
// The text of the wine of the day for one appellation, in the language in force.
QString wineOfTheDayText(const AppellationFacts& facts);
// The text for one appellation of VTRO_APPELLATION drawn at random, each row with the same
// chance; empty when the table has no row or cannot be read.
QString wineOfTheDay();

class TForm_Propos : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Propos(QWidget* parent = nullptr);

    void FormCreate();
    void LMDSpeedButton2Click(); // OK: stores the start-up choice
    void Label2Click();          // the maker's web site
    void Label4Click();          // a mail to the maker

    // Opens a web or mail address; true when the desktop took it. Replaceable, so a desktop
    // without browser or mail program can be played.
    std::function<bool(const QUrl&)> openLink;

    QLabel* LMDLabelFill1 = nullptr;
    QLabel* Version_number = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QPlainTextEdit* Vin_jour = nullptr;
    QFrame* Bevel3 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Systeme = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* process = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* langue = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Memtot = nullptr;
    QCheckBox* affiche_debut = nullptr;
    QPushButton* okButton = nullptr;

private:
    void buildControls();
};

// The maker's addresses shown in the box.
QString makerWebAddress();
QString makerMailAddress();
