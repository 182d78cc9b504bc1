#pragma once
// The internet update window: when shown it asks the update server for the latest program
// version and the latest reference data version and lists them against what is installed;
// Upgrade then downloads the newer program (a signed Debian package handed to the desktop's
// software installer, the program ending first) or, when only the reference data is newer,
// downloads it and merges it into the user's reference tables.

#include <QDialog>
#include <QStringList>
#include <functional>

#include "platform/httpclient.h"

class HeaderList;
class QLabel;
class QProgressBar;
class QPushButton;

class TForm_miseajour : public QDialog {
    Q_OBJECT
public:
    explicit TForm_miseajour(QWidget* parent = nullptr);
    ~TForm_miseajour() override;

    void FormCreate();
    // The check of the two versions (run once the window is shown).
    void verification();
    void LMDShapeButton1Click(); // Upgrade
    void LMDShapeButton2Click(); // Cancel: aborts what is in flight and closes
    void telechargement();       // the program
    void telechargement_base();  // the reference data
    // Downloads a path of the update server to `target` with HEAD then GET, following the
    // gauge; false (with the status said) when it failed.
    bool DownloadFile(const QString& path, const QString& target, qint64 maxBytes);

    // Whether the system knows of a network connection; replaceable (a computer offline).
    std::function<bool()> connectionAvailable;
    // Hands a verified program package to the desktop's software installer; true when taken.
    std::function<bool(const QString& package)> installPackage;
    // Ends the program, as closing its main window does.
    std::function<void()> endProgram;

    // The version lines "description;installed;last", as listed.
    QStringList versionLines() const { return lines_; }
    QString statusText() const;
    bool busy() const { return busy_; }
    http::Client& client() { return client_; }

    HeaderList* list_version = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QLabel* StatusBar1 = nullptr; // the status line
    QLabel* LMDLabelFill1 = nullptr;
    QPushButton* upgradeButton = nullptr;
    QPushButton* cancelButton = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fitColumns();
    void status(const QString& text);
    void addLine(const QString& description, const QString& installed, const QString& last);
    void setInstalled(int line, const QString& installed);
    // Posts one version request; the answer text, or nothing after a transport error (shown).
    bool askVersion(const QString& path, const QList<QPair<QString, QString>>& fields,
                    QString& answer);

    http::Client client_;
    QStringList lines_;
    bool checked_ = false;
    bool busy_ = false;
    bool closing_ = false;
};

extern TForm_miseajour* Form_miseajour;
