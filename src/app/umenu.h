#pragma once
// The main window: a maximised frame with the ribbon of commands, the white fill with the
// program's name, and the status bar that shows the long hint of the command under the mouse.
// Every command is a QAction named as in the design; a command whose window is not part of the
// program yet stays disabled until that window is plugged in with setWindowOpener.

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class Ribbon;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The command of that name (objectName of the design); nullptr for an unknown name.
    QAction* action(const QString& name) const;

    // Shows one window modally (through execModal) and frees it.
    using WindowOpener = std::function<void()>;
    // Plugs in the window a command opens and enables the command. The command's handler keeps
    // what the design puts around the window: its checks before, post_database after.
    void setWindowOpener(const QString& actionName, WindowOpener open);
    // What closing the window runs when the automatic backup option is on.
    void setAutomaticBackup(WindowOpener run);

    Ribbon* MainRibbon = nullptr;
    QWidget* LMDFill1 = nullptr;

    // Handlers of the design.
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void LanguageClick();
    void Restauration1Click();
    void Indexdelaide1Click();
    void proposde1Click();
    void LivredecaveOuvrirExecute();
    void livredecavestatExecute();
    void livredecavenouveauExecute();
    void livredecaveemplacementsExecute();
    void conseilchoixvinExecute();
    void conseilchoixpExecute();
    void RecherchevinacheteExecute();
    void RecherchevinconsoExecute();
    void conseilinvitesExecute();
    void administrationappellationExecute();
    void administrationdomaineExecute();
    void administrationmaturiteExecute();
    void administrationautresExecute();
    void administrationcasierExecute();
    void outilsoptionsExecute();
    void Sauvegarde1Click();
    void outilsmiseajourExecute();
    void outilsoptimisationExecute();
    void outilscalculatriceExecute();
    void livredecavequitterExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // menuribbon.cpp: the actions, the ribbon and their texts, from the tables of menutables.h.
    void createActions();
    void createRibbon();
    void setCaptions();
    void connectHandlers();

    // Runs the plugged-in window of the command, then post_database when the command says so.
    void openWindow(const QString& actionName);

    QHash<QString, QAction*> actions_;
    QHash<QString, WindowOpener> openers_;
    WindowOpener automaticBackup_;
    bool shownOnce_ = false;
};
