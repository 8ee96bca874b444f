#pragma once

#include "Addresses.h"
#include "ChkVerUnit.h"
#include "core/PhraseGenerator.h"

#include <QWidget>

#include "ui_Unit1.h"

class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;
class QWebEngineNewWindowRequest;
class SchemeRun;

// The program's one window: keyword inputs, scheme commands, the numbered keyword list.
class TForm1 : public QWidget, public Ui::TForm1
{
    Q_OBJECT

public:
    explicit TForm1(const tarvique::Addresses &addresses = tarvique::Addresses::fromBuild(),
                    const UpdateSite::Limits &updateLimits = {}, QWidget *parent = nullptr);
    ~TForm1() override;

    QFileDialog *sd; // the export's save dialog

    const tarvique::Addresses &addresses() const { return m_addresses; }
    // Where and within which limits the update check asks; fixed once the window exists.
    UpdateSite updateSite() const { return {m_addresses.updateBase, m_updateLimits}; }

    // Lines of the keyword list as the schemes count them (a final empty line is not one).
    qint64 listLineCount() const;

    // A scheme run is under way: its lines go into the list (or a file) chunk by chunk.
    bool isRunning() const { return m_run != nullptr; }
    // Runs of more lines or characters than these ask first whether to write them to a
    // file instead.
    void setLargeRunThreshold(qint64 lines, qint64 characters = 64'000'000)
    {
        m_largeRunLines = lines;
        m_largeRunCharacters = characters;
    }
    // The list never holds more characters than this: the text box counts in 32 bits.
    static constexpr qint64 kListCharacterLimit = 1LL << 30;

signals:
    void runEnded();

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
    void setUpRunControls();
    void runScheme(int wordsPerPhrase);
    void streamToFile(const QString &mainKeyword, const QStringList &keywords, int wordsPerPhrase);
    bool fitsOnDisk(const QString &path, const tarvique::EncodedPhraseGenerator &phrases);
    void startRun(SchemeRun *run, const QString &path = {});
    void showRunProgress(qint64 produced, qint64 total);
    void endRun(const QString &path);
    void setRunning(bool running);
    void showLineCount();
    QString askExportPath();
    void writeExport(const QString &path, const QString &list);

    const tarvique::Addresses m_addresses;
    const UpdateSite::Limits m_updateLimits;
    SchemeRun *m_run = nullptr;
    qint64 m_largeRunLines = 1'000'000;
    qint64 m_largeRunCharacters = 64'000'000;
    QLabel *m_lineCount;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QShortcut *m_escape;
};

// The window, once created.
extern TForm1 *Form1;

// Body of the update check's starter thread: makes the checker thread, which starts at once.
void StartChkVer();
