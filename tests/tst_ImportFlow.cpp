/*
 * Drives the keyword import end to end through the main window. Each test opens a fresh window
 * with no saved settings, starts an import by the button, Ctrl+I, the box's context menu or a
 * drop, and answers every dialog that follows from a DialogScript queue. import() fills that
 * queue, the file dialog first when one opens and then the given answers in turn, and waits on
 * runEnded while the window reports a run. Answer factories such as chooseColumn and
 * chooseEncoding record what their dialog showed into lists the caller owns, so the test can
 * compare them once the import is over. The checks then read the secondary box's text, its undo
 * history and the status bar.
 */
#include "DialogScript.h"
#include "Files.h"
#include "Menus.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "Workbooks.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace testsupport;

namespace {

// An import's longest part here is writing a few lines in pieces.
constexpr int kImportPatienceMs = 30000;

// Must name the same file the window reads and writes, so that init() can delete it and the
// settings tests can write or inspect it directly.
QString settingsPath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Tarvique/Tarvique.ini");
}

// Gives the raw bytes a fixture is written from, e.g. encoded(text, "UTF-16LE", true) for the row
// that imitates Excel's Unicode text.
QByteArray encoded(const QString &text, const char *encoding, bool bom = false)
{
    // With Default no byte order mark is written, so one appears only in the rows that ask for it.
    QStringEncoder encoder(encoding,
                           bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

// Presses OK or Cancel in one of the import's own dialogs.
void leave(QWidget *dialog, QDialogButtonBox::StandardButton button)
{
    // findChild returns the first match, so a dialog holding more than one button box would be
    // answered through whichever one Qt finds first.
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    // QVERIFY returns from leave() alone, not from the test; the failure is still recorded, and
    // the dialog stays open for the script to report.
    QVERIFY(buttons);
    QTest::mouseClick(buttons->button(button), Qt::LeftButton);
}

// Answers the column dialog: records its columns, picks one and the header box, or cancels
// when column is -1.
DialogScript::Answer chooseColumn(int column, bool header, QStringList *shown = nullptr)
{
    // Captures column, header and the shown pointer by value; the list shown points to has to
    // outlive the answer, which holds because import() waits for the run before its caller reads
    // the list.
    return [=](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QString("importColumnDialog"));
        auto *columns = dialog->findChild<QComboBox *>("importColumn");
        auto *headerBox = dialog->findChild<QCheckBox *>("importHeader");
        QVERIFY(columns && headerBox);
        // Records every item's text, then one line holding the current index and the header box's
        // state as a number, e.g. "current 0, header 0" for a dialog that opened on the first
        // column with the box clear.
        if (shown) {
            for (int i = 0; i < columns->count(); ++i)
                shown->append(columns->itemText(i));
            shown->append(
                QString("current %1, header %2").arg(columns->currentIndex()).arg(headerBox->isChecked()));
        }
        // A negative column cancels before anything is changed, so what was recorded is the dialog
        // exactly as it opened.
        if (column < 0) {
            leave(dialog, QDialogButtonBox::Cancel);
            return;
        }
        columns->setCurrentIndex(column);
        headerBox->setChecked(header);
        leave(dialog, QDialogButtonBox::Ok);
    };
}

// Answers the encoding dialog: records the preview it opened with, picks an encoding by its
// name, records that preview, and accepts; an empty name cancels.
DialogScript::Answer chooseEncoding(const QByteArray &encoding, QStringList *previews)
{
    return [=](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QString("importEncodingDialog"));
        auto *encodings = dialog->findChild<QComboBox *>("importEncoding");
        auto *preview = dialog->findChild<QPlainTextEdit *>("importPreview");
        QVERIFY(encodings && preview);
        // The first entry is always the preview the dialog opened with, before any choice, so
        // previews[0] shows the offered encoding's reading even when the row cancels.
        previews->append(preview->toPlainText());
        if (encoding.isEmpty()) {
            leave(dialog, QDialogButtonBox::Cancel);
            return;
        }
        // findData matches the item data, not the shown label, so the name must be the one the
        // combo stores, as in "Shift_JIS" or "windows-1252" in the rows.
        const int index = encodings->findData(encoding);
        // An encoding the combo lacks fails here with its name as the message, and the dialog is
        // left unanswered.
        QVERIFY2(index >= 0, encoding.constData());
        encodings->setCurrentIndex(index);
        // The second entry is the preview after the choice; the encoding test takes it as the text
        // the box must end up with.
        previews->append(preview->toPlainText());
        leave(dialog, QDialogButtonBox::Ok);
    };
}

// Drags local files over the box and drops them, as a file manager does; false when the
// box refused the drag.
bool dropFiles(QPlainTextEdit *box, const QStringList &paths)
{
    // The mime data lives on the stack for the whole drag, which is enough because sendEvent
    // delivers each event before returning.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime.setUrls(urls);
    // One point well inside the viewport serves all three events, as a drag that never moves would
    // send them.
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Enter, then move, as a real drag sends them; only the move's acceptance is checked, and a
    // refused move stops before any drop is sent.
    QApplication::sendEvent(box->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &move);
    if (!move.isAccepted())
        return false;
    // The drop takes a QPointF where the other two events take a QPoint; both name the same spot.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &drop);
    // False when the drop itself was ignored, which import() reports as a refused drop.
    return drop.isAccepted();
}

// The three keywords the format rows write in each encoding and expect back, in order, in the box.
const QStringList kKeywords{"北京", "SEO 优化", "手机壳"};

} // namespace

// Importing keywords into the secondary keywords from files, drops and pasted cells.
class TestImportFlow : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before the QApplication exists, so process-wide preparation goes
    // here and application-wide preparation waits for initTestCase.
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init();
    // Closing after each test lets init() open a new window, so no row sees another row's box,
    // settings or dialogs.
    void cleanup() { m_window.close(); }

    void everyFormatImportsTheSameKeywords_data();
    void everyFormatImportsTheSameKeywords();
    void everyEntryPointImports_data();
    void everyEntryPointImports();
    void existingTextIsAppendedOrReplacedAsOneUndoStep_data();
    void existingTextIsAppendedOrReplacedAsOneUndoStep();
    void tidyOnImportFollowsTheOption_data();
    void tidyOnImportFollowsTheOption();
    void badFilesLeaveTheBoxAsItWas_data();
    void badFilesLeaveTheBoxAsItWas();
    void fileTidyingToNothingIsRefused_data();
    void fileTidyingToNothingIsRefused();
    void columnChoiceDecidesWhatIsImported_data();
    void columnChoiceDecidesWhatIsImported();
    void unknownEncodingIsChosenWithAPreview_data();
    void unknownEncodingIsChosenWithAPreview();
    void pastedTableCellsAreOfferedByColumn_data();
    void pastedTableCellsAreOfferedByColumn();
    void strayQuoteIsNamed();

private:
    // Memo2 is the secondary keyword box every import writes into.
    QPlainTextEdit *box() const { return m_window->Memo2; }
    // The message the import leaves in the status bar, read after the run has ended.
    QString status() const { return m_window->sbar->currentMessage(); }
    // Writes bytes under name in the temporary folder and returns the full path; a failed write
    // only warns, and the path is returned regardless.
    QString fixture(const QString &name, const QByteArray &bytes);
    bool import(const QString &from, const QStringList &paths,
                const QList<DialogScript::Answer> &answers = {});

    // Opened by init() and closed by cleanup(), so each test function and data row has its own
    // window.
    WindowFixture m_window;
    // Lasts as long as the test object, so fixtures of the same name are overwritten from row to
    // row and a pipe made once stays.
    QTemporaryDir m_dir;
};

// Every test starts from a program that has never saved its settings.
void TestImportFlow::init()
{
    // Removing the file makes every setting its default, e.g. tidying on import, which several
    // rows count on.
    QFile::remove(settingsPath());
    // The window is opened only after the settings are gone, so it starts from the defaults and
    // not from an earlier row's choice.
    QVERIFY(m_window.open());
}

QString TestImportFlow::fixture(const QString &name, const QByteArray &bytes)
{
    // Same name, same path: a later row writing "one.txt" replaces the earlier row's bytes.
    const QString path = m_dir.filePath(name);
    if (!writeFile(path, bytes))
        qWarning("could not write %s", qPrintable(path));
    return path;
}

// Imports through "button", "shortcut", "menu" (the box's 从文件导入…) or "drop", the
// file dialog (when there is one) answered with the first path, then the answers given in
// turn. Waits until the keywords are in; false when the dialogs went otherwise or the
// import hung.
bool TestImportFlow::import(const QString &from, const QStringList &paths,
                            const QList<DialogScript::Answer> &answers)
{
    // The script is filled before anything is clicked, because a modal dialog opened by the click
    // may run before the click returns.
    DialogScript script;
    // A drop opens no file dialog, so only the other entry points take saveAs, and only with the
    // first path: importing several files is tested by dropping them.
    if (from != "drop")
        script.then(DialogScript::saveAs(paths.constFirst()));
    for (const DialogScript::Answer &answer : answers)
        script.then(answer);
    // The spy exists before the import starts, so a run that ends during the click itself is still
    // counted.
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    if (from == "button") {
        QTest::mouseClick(m_window->importKeywords, Qt::LeftButton);
    } else if (from == "shortcut") {
        // A shortcut reaches the window only while it is active; a window that never becomes
        // active makes import() fail rather than send keys nowhere.
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            return false;
        box()->setFocus();
        QTest::keyClick(box(), Qt::Key_I, Qt::ControlModifier);
        // A button's shortcut clicks it the way a mouse would, a moment later.
        if (!QTest::qWaitFor([&] { return script.answered() > 0; }))
            qWarning("Ctrl+I opened no dialog");
    } else if (from == "menu") {
        // Opens the box's own context menu at the same point a drop uses and triggers its import
        // entry by text.
        withContextMenu(box()->viewport(), QPoint(20, 20),
                        [](QMenu *menu) { menuAction(menu, "从文件导入…")->trigger(); });
    } else if (!dropFiles(box(), paths)) {
        qWarning("the box refused the drop");
        return false;
    }
    // A run already over, or never started, is not waited for; otherwise the wait lasts up to
    // kImportPatienceMs, and a timeout makes import() false.
    if (m_window->isRunning() && !ended.wait(kImportPatienceMs))
        return false;
    // Success is the script's own verdict; when it fails, its report is printed so the log shows
    // which dialog went otherwise.
    if (!script.playedOut())
        qWarning("%s", qPrintable(script.report()));
    return script.playedOut();
}

void TestImportFlow::everyFormatImportsTheSameKeywords_data()
{
    QTest::addColumn<QString>("name");
    // Empty bytes select the workbook branch, which writes the same keywords as a sheet whose
    // second column is named and inlineStrings picks how its text is stored.
    QTest::addColumn<QByteArray>("bytes"); // empty: a workbook of the keywords
    QTest::addColumn<bool>("inlineStrings");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("message");

    // Lines end in CR LF, with a final break, yet the box is expected to hold them joined by
    // single line feeds with no break at the end.
    const QString text = kKeywords.join("\r\n") + "\r\n";
    // Adds one keyword holding a character beyond the BMP and one starting with such a character,
    // for the encodings that must carry them.
    const QStringList wide = kKeywords + QStringList{"表情😀", "𠀀字"};
    const QString wideText = wide.join("\n");
    // The keyword column is the second, its header names it, and one value is quoted, so the CSV
    // and TSV rows exercise both the column choice and quoting.
    const QString table = "序号,关键词,出价\r\n1,北京,2\r\n2,\"SEO 优化\",3\r\n3,手机壳,1\r\n";

    QTest::newRow("UTF-8") << "kw.txt" << encoded(text, "UTF-8") << false << kKeywords
                           << "已导入 3 个关键词（kw.txt，UTF-8 编码）";
    QTest::newRow("UTF-8 with BOM") << "kw.txt" << encoded(text, "UTF-8", true) << false << kKeywords
                                    << "已导入 3 个关键词（kw.txt，UTF-8 编码）";
    // Bytes written as GBK are reported as GB18030, the encoding they are read in.
    QTest::newRow("GBK") << "kw.txt" << encoded(text, "GBK") << false << kKeywords
                         << "已导入 3 个关键词（kw.txt，GB18030 编码）";
    QTest::newRow("GB18030 beyond the BMP") << "kw.txt" << encoded(wideText, "GB18030") << false << wide
                                            << "已导入 5 个关键词（kw.txt，GB18030 编码）";
    QTest::newRow("UTF-16LE with BOM, Excel's Unicode text")
        << "kw.txt" << encoded(wideText, "UTF-16LE", true) << false << wide
        << "已导入 5 个关键词（kw.txt，UTF-16LE 编码）";
    QTest::newRow("UTF-16BE without BOM") << "kw.txt" << encoded(text, "UTF-16BE") << false << kKeywords
                                          << "已导入 3 个关键词（kw.txt，UTF-16BE 编码）";
    QTest::newRow("CSV in GBK") << "kw.csv" << encoded(table, "GBK") << false << kKeywords
                                << "已导入 3 个关键词（kw.csv，GB18030 编码）";
    // The TSV is the same table with every comma made a tab; no cell holds a comma, so the quoted
    // cell still reads as SEO 优化.
    QTest::newRow("TSV") << "kw.tsv" << encoded(QString(table).replace(',', '\t'), "UTF-8") << false
                         << kKeywords << "已导入 3 个关键词（kw.tsv，UTF-8 编码）";
    // Workbook messages name the file but no encoding.
    QTest::newRow("XLSX, shared strings")
        << "kw.xlsx" << QByteArray() << false << kKeywords << "已导入 3 个关键词（kw.xlsx）";
    QTest::newRow("XLSX, inline strings")
        << "kw.xlsx" << QByteArray() << true << kKeywords << "已导入 3 个关键词（kw.xlsx）";
}

void TestImportFlow::everyFormatImportsTheSameKeywords()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, inlineStrings);
    QFETCH(QStringList, keywords);
    QFETCH(QString, message);

    QString path = m_dir.filePath(name);
    // Builds the workbook the XLSX rows describe: a header row, then each keyword in the second
    // column after a number.
    if (bytes.isEmpty()) {
        const Sheet sheet{{QString("序号"), QString("关键词")},
                          {1.0, QString("北京")},
                          {2.0, QString("SEO 优化")},
                          {3.0, QString("手机壳")}};
        QVERIFY(writeWorkbook(path, {sheet}, inlineStrings));
    } else {
        path = fixture(name, bytes);
    }
    // Tables of several columns ask which; the keyword column is the one offered.
    QList<DialogScript::Answer> answers;
    // Everything but .txt is a table of several columns here, so the column dialog is answered
    // with the second column and the header box set.
    if (!name.endsWith(".txt"))
        answers.append(chooseColumn(1, true));
    QVERIFY(import("drop", {path}, answers));
    // The box holds the keywords joined by line feeds, with no final break, whatever line ends the
    // file used.
    QCOMPARE(box()->toPlainText(), keywords.join('\n'));
    QCOMPARE(status(), message);
}

void TestImportFlow::everyEntryPointImports_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("files");
    QTest::newRow("导入 button") << "button" << 1;
    QTest::newRow("Ctrl+I") << "shortcut" << 1;
    QTest::newRow("从文件导入… in the box's menu") << "menu" << 1;
    QTest::newRow("one file dropped") << "drop" << 1;
    // Only drops carry two files, since the file dialog is answered with one path.
    QTest::newRow("two files dropped, in order") << "drop" << 2;
}

void TestImportFlow::everyEntryPointImports()
{
    QFETCH(QString, from);
    QFETCH(int, files);

    // The button must be shown and labelled before it is clicked.
    QVERIFY(m_window->importKeywords->isVisible());
    QCOMPARE(m_window->importKeywords->text(), QString("导入"));
    // Both fixtures are written in every row; paths.mid(0, files) takes only the first for
    // single-file rows, keeping the order for the two-file row.
    const QStringList paths{fixture("one.txt", "北京\nSEO 优化\n"), fixture("two.csv", "手机壳\n北京\n")};
    QVERIFY(import(from, paths.mid(0, files)));
    // Tidying drops the second file's repeat of 北京.
    QCOMPARE(box()->toPlainText(),
             files == 1 ? QString("北京\nSEO 优化") : QString("北京\nSEO 优化\n手机壳"));
    // A single file is named with its encoding; two files are counted instead, and the count is of
    // keywords left after tidying, 3 here, not the 4 lines read.
    QCOMPARE(status(), files == 1 ? QString("已导入 2 个关键词（one.txt，UTF-8 编码）")
                                  : QString("已导入 3 个关键词（2 个文件）"));
    // The box must be editable again once the run has ended.
    QVERIFY(!box()->isReadOnly());
}

void TestImportFlow::existingTextIsAppendedOrReplacedAsOneUndoStep_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("question");

    // The question states the box's line count and the imported count, 2 and 2 in every row that
    // asks.
    const QString question = "副关键词框已有 2 行，导入的 2 个关键词追加到末尾还是替换现有内容？";
    QTest::newRow("追加") << "旧词\n老词"
                          << "yes"
                          << "旧词\n老词\n新词\n北京" << question;
    // A final break in the old text does not leave an empty line between the old and the new
    // keywords.
    QTest::newRow("追加 after a final break") << "旧词\n老词\n"
                                              << "yes"
                                              << "旧词\n老词\n新词\n北京" << question;
    QTest::newRow("替换") << "旧词\n老词"
                          << "discard"
                          << "新词\n北京" << question;
    QTest::newRow("取消") << "旧词\n老词"
                          << "cancel"
                          << "旧词\n老词" << question;
    // Escape counts as cancel: the box is left as it was.
    QTest::newRow("Esc") << "旧词\n老词"
                         << "escape"
                         << "旧词\n老词" << question;
    // An empty box is filled with no question, so no message is seen and seen.text stays empty.
    QTest::newRow("empty box: no question") << ""
                                            << ""
                                            << "新词\n北京"
                                            << "";
}

void TestImportFlow::existingTextIsAppendedOrReplacedAsOneUndoStep()
{
    QFETCH(QString, old);
    QFETCH(QString, answer);
    QFETCH(QString, after);
    QFETCH(QString, question);

    // The old text is typed, so it has undo steps of its own that the count below includes.
    typeText(box(), old);
    QCOMPARE(box()->toPlainText(), old);
    // Taken after typing, so any change in the count comes from the import alone.
    const int undoSteps = box()->document()->availableUndoSteps();
    MessageSeen seen;
    QList<DialogScript::Answer> answers;
    // Replace is the Discard button, pressed by its role; the other answers are given by name.
    if (answer == "discard")
        answers.append(DialogScript::press(QMessageBox::Discard, &seen));
    else if (!answer.isEmpty())
        answers.append(DialogScript::answerNamed(answer, &seen));
    QVERIFY(import("drop", {fixture("new.txt", "新词\n北京\n")}, answers));
    QCOMPARE(box()->toPlainText(), after);
    // The message seen must match the row's question, and for the empty box row both are empty.
    QCOMPARE(seen.text, question);
    if (!question.isEmpty()) {
        // Yes, meaning append, is the default, so Enter appends.
        QCOMPARE(seen.defaultButton, QMessageBox::Yes);
        QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::Discard | QMessageBox::Cancel);
    }
    // A cancelled import must add no undo step at all, not even an empty one.
    if (after == old) {
        QCOMPARE(box()->document()->availableUndoSteps(), undoSteps);
        return;
    }
    // One undo brings back exactly the old text and one redo the imported text, so append and
    // replace each count as a single undo step.
    box()->setFocus();
    QTest::keyClick(box(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box()->toPlainText(), old);
    QTest::keyClick(box(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(box()->toPlainText(), after);
}

void TestImportFlow::tidyOnImportFollowsTheOption_data()
{
    // "dialog" turns the option off in the options dialog, "file" writes it off into the settings
    // file with no window open.
    QTest::addColumn<QString>(
        "how"); // "default", "dialog" (turned off there) or "file" (off in the settings)
    QTest::addColumn<QString>("imported");
    QTest::addColumn<QString>("iniValue");

    // The fixture below tidied: spaces around a line trimmed, the repeated keyword dropped, the
    // full-width letters made plain, the double space made one, so five lines give three keywords.
    QTest::newRow("on by default") << "default"
                                   << "手机\nAB\n价格 品牌"
                                   << "";
    QTest::newRow("turned off in the options") << "dialog"
                                               << " 手机 \n手机\nＡＢ\n价格  品牌"
                                               << "false";
    QTest::newRow("off in the settings file") << "file"
                                              << " 手机 \n手机\nＡＢ\n价格  品牌"
                                              << "false";
}

void TestImportFlow::tidyOnImportFollowsTheOption()
{
    QFETCH(QString, how);
    QFETCH(QString, imported);
    QFETCH(QString, iniValue);

    if (how == "dialog") {
        DialogScript script;
        script.then([](QWidget *dialog) {
            auto *tabs = dialog->findChild<QTabWidget *>();
            QVERIFY(tabs);
            // The import options are expected on the second tab, which is selected before its box
            // is looked for.
            tabs->setCurrentIndex(1);
            QCOMPARE(tabs->tabText(1), QString("导入"));
            auto *tidy = dialog->findChild<QCheckBox *>("tidyOnImport");
            // The box must start checked, since init() removed any saved choice.
            QVERIFY(tidy && tidy->isChecked());
            QCOMPARE(tidy->text(), QString("导入时整理"));
            // Clicked near its left edge, on the indicator, rather than at the centre of the whole
            // widget.
            QTest::mouseClick(tidy, Qt::LeftButton, {}, QPoint(7, tidy->height() / 2));
            leave(dialog, QDialogButtonBox::Ok);
        });
        QTest::mouseClick(m_window->optionsButton, Qt::LeftButton);
        // Only the options dialog was scripted; anything more or less fails here with the script's
        // report.
        QVERIFY2(script.playedOut(), qPrintable(script.report()));
        // The window running now already follows the new choice.
        QVERIFY(!m_window->tidiesImports());
        // Closed so the reopened window below reads the option from what was saved.
        m_window.close();
    }
    if (how == "file") {
        // Closed first, so the settings file is written while no window is open.
        m_window.close();
        // The folder may not exist, since init() removed only the file.
        QVERIFY(QDir().mkpath(QFileInfo(settingsPath()).path()));
        QVERIFY(writeFile(settingsPath(), "[import]\ntidy=false\n"));
    }
    // The option holds from the next start on.
    QVERIFY(m_window.open());
    // The import itself is the same in every row; only the option's source differs.
    QVERIFY(import("drop", {fixture("untidy.txt", " 手机 \n手机\n\nＡＢ\n价格  品牌\n")}));
    QCOMPARE(box()->toPlainText(), imported);
    QSettings ini(settingsPath(), QSettings::IniFormat);
    // QSettings reads the file the window wrote; an absent key gives an empty string, as the
    // default row expects.
    QCOMPARE(ini.value("import/tidy").toString(), iniValue);
}

void TestImportFlow::badFilesLeaveTheBoxAsItWas_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // Only the first bytes of the old format are written, and they are refused through the button.
    QTest::newRow(".xls") << "button"
                          << "old.xls" << QByteArray("\xD0\xCF\x11\xE0")
                          << "不支持 .xls 格式，请在 Excel 中另存为 .xlsx 或 .csv。";
    QTest::newRow("empty") << "menu"
                           << "empty.txt" << QByteArray() << "文件中没有可导入的关键词。";
    QTest::newRow("damaged workbook")
        << "drop"
        << "broken.xlsx" << QByteArray("PK\x03\x04 cut short") << "不是有效的 Excel 工作簿（.xlsx）文件。";
    // An empty name stands for a path that is never written.
    QTest::newRow("missing") << "drop"
                             << "" << QByteArray() << "文件不存在。";
    // "FIFO" makes the test create a named pipe rather than a file.
    QTest::newRow("named pipe") << "drop"
                                << "FIFO" << QByteArray() << "这是一个命名管道（FIFO），不是普通文件。";
    // An absolute name is used as it is, so the device itself is imported.
    QTest::newRow("device") << "button"
                            << "/dev/zero" << QByteArray() << "这是一个设备文件，不是普通文件。";
    QTest::newRow("encrypted workbook")
        << "drop"
        << "secret.xlsx" << encryptedWorkbook() << "工作簿设有打开密码，请在 Excel 中取消密码后再导入。";
    // A good file is dropped first and this blank one second: the whole import is refused, and the
    // good file's keyword does not reach the box.
    QTest::newRow("second of two dropped")
        << "drop"
        << "blank.txt" << QByteArray("\n \n") << "文件中没有可导入的关键词。";
}

void TestImportFlow::badFilesLeaveTheBoxAsItWas()
{
    QFETCH(QString, from);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    typeText(box(), "旧词");
    const int undoSteps = box()->document()->availableUndoSteps();
    // Empty name: a path never written; absolute name: used as given; any other: filled in below
    // from the row's bytes.
    QString path = name.isEmpty() ? m_dir.filePath("missing.txt") : name.startsWith('/') ? name : QString();
    if (name == "FIFO") {
        path = m_dir.filePath("pipe.txt");
        // A pipe left by an earlier run of this row in the same folder is reused, since mkfifo
        // fails on an existing path.
        QVERIFY(QFile::exists(path) || ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (path.isEmpty()) {
        path = fixture(name, bytes);
    }
    QStringList paths{path};
    // The "second" row is told by its data tag; it puts the good file in front so the bad one is
    // second.
    if (QString(QTest::currentDataTag()).startsWith("second"))
        paths.prepend(fixture("good.txt", "新词\n"));
    MessageSeen seen;
    // One OK answers the warning; drops need nothing else, and the button and menu rows also get
    // the file dialog answered with the bad path.
    QVERIFY(import(from, paths, {DialogScript::press(QMessageBox::Ok, &seen)}));
    // The warning names the bad file's full path, then gives the reason on the next line.
    QCOMPARE(seen.text, QString("无法导入文件 %1\n%2").arg(path, reason));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(box()->toPlainText(), QString("旧词"));
    // A refused file must leave the box's undo history as it was, not just its text.
    QCOMPARE(box()->document()->availableUndoSteps(), undoSteps);
    // The run must be over, not held open by the warning.
    QVERIFY(!m_window->isRunning());
}

void TestImportFlow::fileTidyingToNothingIsRefused_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("old");

    // Two files that tidy to nothing, each tried through the button and a drop, against an empty
    // box and a full one: eight rows in all.
    const QList<std::pair<const char *, QByteArray>> files{
        {"two blanks", QByteArray("\x20\x20\x0a")},
        {"an ideographic space", QByteArray("\xe3\x80\x80\n")},
    };
    for (const auto &[what, bytes] : files) {
        for (const char *from : {"button", "drop"}) {
            QTest::addRow("%s, %s, empty box", what, from) << from << bytes << "";
            QTest::addRow("%s, %s, box holding keywords", what, from) << from << bytes << "旧词\n老词";
        }
    }
}

// Lines that are nothing but blanks the tidying removes leave nothing to import: the file is
// refused as an empty one is, before anything is asked about the box or written into it.
void TestImportFlow::fileTidyingToNothingIsRefused()
{
    QFETCH(QString, from);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, old);

    // Tidying is on because init() removed the settings.
    QVERIFY(m_window->tidiesImports());
    typeText(box(), old);
    QCOMPARE(box()->toPlainText(), old);
    const int undoSteps = box()->document()->availableUndoSteps();
    const QString path = fixture("blanks.txt", bytes);
    MessageSeen seen;
    QVERIFY(import(from, {path}, {DialogScript::press(QMessageBox::Ok, &seen)}));
    // The warning is the one an empty file gets, so these files are refused before any question
    // about the existing text.
    QCOMPARE(seen.text, QString("无法导入文件 %1\n文件中没有可导入的关键词。").arg(path));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(box()->toPlainText(), old);
    QCOMPARE(box()->document()->availableUndoSteps(), undoSteps);
    QVERIFY(!m_window->isRunning());
    // A refused file must leave the box editable, since an import that ran would have locked it.
    QVERIFY(!box()->isReadOnly());
}

void TestImportFlow::columnChoiceDecidesWhatIsImported_data()
{
    QTest::addColumn<int>("column"); // -1 cancels
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("imported");

    // The first column, no header: both of its cells, a and 1.
    QTest::newRow("the offered column") << 0 << false << "a\n1";
    QTest::newRow("another column") << 2 << false << "c\n3";
    // The second column with its first row as header leaves only 2.
    QTest::newRow("another column, first row a header") << 1 << true << "2";
    // Cancelling the column dialog imports nothing into the empty box.
    QTest::newRow("cancelled") << -1 << false << "";
}

void TestImportFlow::columnChoiceDecidesWhatIsImported()
{
    QFETCH(int, column);
    QFETCH(bool, header);
    QFETCH(QString, imported);

    QStringList shown;
    // A three-column CSV with no keyword header, so the dialog opens on the first column and
    // leaves the header box clear.
    QVERIFY(import("drop", {fixture("table.csv", "a,b,c\n1,2,3\n")}, {chooseColumn(column, header, &shown)}));
    // The dialog offers one entry per column, each labelled with its first-row cell, and opens at
    // index 0 with the header clear, whatever is chosen after.
    QCOMPARE(shown, (QStringList{"第 1 列：a", "第 2 列：b", "第 3 列：c", "current 0, header 0"}));
    QCOMPARE(box()->toPlainText(), imported);
}

void TestImportFlow::unknownEncodingIsChosenWithAPreview_data()
{
    QTest::addColumn<QByteArray>("encoding"); // chosen; empty cancels
    QTest::addColumn<QString>("imported");    // "as shown": what the preview showed

    // The file's last byte reads as U+FFFD in GB18030, and that character is imported with the
    // rest.
    QTest::newRow("GB18030, as offered") << QByteArray("GB18030") << "北京\n上海\n\uFFFD";
    // "as shown" takes the expected text from the preview after the choice, since these encodings
    // read the GBK bytes as other characters.
    QTest::newRow("Big5") << QByteArray("Big5") << "as shown";
    QTest::newRow("Shift-JIS") << QByteArray("Shift_JIS") << "as shown";
    QTest::newRow("Windows-1252") << QByteArray("windows-1252") << "as shown";
    QTest::newRow("cancelled") << QByteArray() << "";
}

void TestImportFlow::unknownEncodingIsChosenWithAPreview()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QString, imported);

    QStringList previews;
    // GBK text followed by one byte it cannot hold, so no encoding fits and the dialog is asked
    // for.
    const QByteArray bytes = encoded("北京\n上海\n", "GBK") + "\xff";
    QVERIFY(import("drop", {fixture("odd.txt", bytes)}, {chooseEncoding(encoding, &previews)}));
    // The dialog must open on a GB18030 reading: the two city names, then U+FFFD for the trailing
    // byte.
    QCOMPARE(previews.value(0), QString("北京\n上海\n\uFFFD"));
    if (imported == "as shown") {
        // The preview after the choice is the expected box text, and it must no longer read the
        // first city name.
        imported = previews.value(1);
        QVERIFY(!imported.contains("北京"));
    } else if (!encoding.isEmpty()) {
        QCOMPARE(previews.value(1), imported);
    }
    QCOMPARE(box()->toPlainText(), imported);
}

void TestImportFlow::pastedTableCellsAreOfferedByColumn_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("answer"); // empty: no question
    QTest::addColumn<QString>("pasted");

    // Excel's copied cells: tab between cells, CR LF after each row, and one cell holding a line
    // break in quotes.
    const QString excel = "手机\t10\r\n\"苹果\r\n手机\"\t20\r\n";
    // Yes takes the first column only; the line break inside the quoted cell becomes a space.
    QTest::newRow("只取第 1 列") << "Memo2" << excel << "yes"
                                 << "手机\n苹果 手机\n";
    // YesToAll takes every cell, row by row, left to right.
    QTest::newRow("所有单元格") << "Memo2" << excel << "yestoall"
                                << "手机\n10\n苹果 手机\n20\n";
    // No pastes the text as it is, quotes included, with CR LF made plain line feeds.
    QTest::newRow("原样粘贴") << "Memo2" << excel << "no"
                              << "手机\t10\n\"苹果\n手机\"\t20\n";
    // Cancel pastes nothing.
    QTest::newRow("取消") << "Memo2" << excel << "cancel"
                          << "";
    QTest::newRow("no tabs, no question") << "Memo2"
                                          << "手机\r\n苹果"
                                          << ""
                                          << "手机\n苹果";
    // One line of three holds a tab, too few to make a table, so nothing is asked.
    QTest::newRow("one line starting with a tab, no question") << "Memo2"
                                                               << "鲜花\n速递\n\t礼品"
                                                               << ""
                                                               << "鲜花\n速递\n\t礼品";
    // Memo1 is not a keyword box, so a tab there asks nothing even on a single line.
    QTest::newRow("the list is no keyword box") << "Memo1"
                                                << "1. a\tb"
                                                << ""
                                                << "1. a\tb";
}

void TestImportFlow::pastedTableCellsAreOfferedByColumn()
{
    QFETCH(QString, target);
    QFETCH(QString, clipboard);
    QFETCH(QString, answer);
    QFETCH(QString, pasted);

    // The target is found by object name, so rows may paste into either box.
    auto *edit = m_window->findChild<QPlainTextEdit *>(target);
    QVERIFY(edit);
    QApplication::clipboard()->setText(clipboard);
    MessageSeen seen;
    DialogScript script;
    // YesToAll is pressed by its button; the other answers go by name.
    if (answer == "yestoall")
        script.then(DialogScript::press(QMessageBox::YesToAll, &seen));
    else if (!answer.isEmpty())
        script.then(DialogScript::answerNamed(answer, &seen));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // Rows with no answer must see no question at all, or the script fails here.
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(edit->toPlainText(), pasted);
    if (!answer.isEmpty()) {
        // The question counts the table's rows and columns, 2 × 2 for Excel's text, though that
        // text spans three lines.
        QCOMPARE(seen.text, QString("检测到表格数据（2 行 × 2 列）："));
        QCOMPARE(seen.defaultButton, QMessageBox::Yes);
    }
}

// A quote that never closes costs its cell the quote, not the rest of the file, and the
// status line or the question says where it stands.
void TestImportFlow::strayQuoteIsNamed()
{
    // The second line opens a quote that never closes; every line after it must still read as a
    // row of its own.
    const QString path = fixture("stray.csv", "关键词,出价\n\"手机,1\n电脑,2\n平板,3");
    QVERIFY(import("drop", {path}, {chooseColumn(0, true)}));
    // The header row is dropped, the stray quote is kept as a character in the first cell, and the
    // rows after it come through whole.
    QCOMPARE(box()->toPlainText(), QString("\"手机\n电脑\n平板"));
    // The status line adds the file and the line of the stray quote after the usual count and
    // encoding.
    QCOMPARE(
        status(),
        QString(
            "已导入 3 个关键词（stray.csv，UTF-8 编码；stray.csv 第 2 行的引号没有配对，已按普通字符读取）"));

    // Cleared so the paste below is judged alone, without the import's keywords.
    box()->clear();
    QApplication::clipboard()->setText("关键词\t出价\r\n\"手机\t1\r\n电脑\t2\r\n");
    MessageSeen seen;
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::Yes, &seen));
    box()->setFocus();
    QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    // For a paste the stray quote is named in the question itself, in front of the row and column
    // count.
    QCOMPARE(seen.text,
             QString("第 2 行的引号没有配对，已按普通字符读取。\n检测到表格数据（3 行 × 2 列）："));
    // Yes takes the first column, the header row included, and the pasted text ends in a line
    // break.
    QCOMPARE(box()->toPlainText(), QString("关键词\n\"手机\n电脑\n"));
}

QTEST_MAIN(TestImportFlow)
#include "tst_ImportFlow.moc"
