#pragma once

#include "Addresses.h"

#include <QWidget>

#include "ui_Unit1.h"

class QFileDialog;
class QWebEngineNewWindowRequest;

// The program's one window: keyword inputs, scheme commands, the numbered keyword list.
class TForm1 : public QWidget, public Ui::TForm1
{
    Q_OBJECT

public:
    explicit TForm1(const tarvique::Addresses &addresses = tarvique::Addresses::fromBuild(),
                    QWidget *parent = nullptr);
    ~TForm1() override;

    QFileDialog *sd; // the export's save dialog

    const tarvique::Addresses &addresses() const { return m_addresses; }

    // Lines of the keyword list as the schemes count them (a final empty line is not one).
    qint64 listLineCount() const;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void btnExportClick();
    void FormCreate();
    void adweb1NewWindow2(QWebEngineNewWindowRequest &request);
    void adweb2NewWindow2(QWebEngineNewWindowRequest &request);

private:
    void setUpWindow();
    void setUpTextBoxes();
    void setUpStatusBar();
    void setUpAdPanes();
    void runScheme(int wordsPerPhrase);
    void appendToList(const QString &lines);
    void writeExport(const QString &path, const QString &exportText);

    tarvique::Addresses m_addresses;
};

// The window, once created.
extern TForm1 *Form1;

// Body of the update check's starter thread: makes the checker thread, which starts at once.
void StartChkVer();
// Main thread: offers the new version and, on Yes, opens its download in the user's browser.
void AskForUpdate();
