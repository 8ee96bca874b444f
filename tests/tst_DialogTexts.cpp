#include "CheckDialog.h"
#include "DialogScript.h"
#include "ElidedLabel.h"
#include "ImportPrompts.h"
#include "MixerWindow.h"
#include "Prompts.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace testsupport;
using namespace tarvique;

namespace {

// The smallest screen the window and its dialogs are made for.
const QSize kSmallScreen(1280, 800);

QString plainText(const QAbstractButton *button)
{
    QString text = button->text();
    return text.remove(QRegularExpression("\\(&.\\)|&(?=.)"));
}

bool fits(const QLabel *label)
{
    const QRect room = label->contentsRect();
    if (label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height();
    return label->minimumSizeHint().width() <= label->width() && room.width() > 0;
}

// A tool button's size hint adds room for a menu arrow it may not have: its text and frame
// must fit.
bool fits(const QAbstractButton *button)
{
    if (qobject_cast<const QToolButton *>(button))
        return button->fontMetrics().horizontalAdvance(plainText(button)) + 4 <= button->width();
    return button->sizeHint().width() <= button->width();
}

// The labels and buttons of a window whose text is cut: wider than the label or button, or
// taller than a label that wraps. Elided labels end in "…" on purpose, with the whole text
// as their tool tip.
QStringList cutTextsIn(const QWidget *window)
{
    QStringList cut;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->isVisibleTo(window) && !label->text().isEmpty()
            && !dynamic_cast<const ElidedLabel *>(label) && !fits(label))
            cut.append(QString("%1 (%2 of %3)")
                           .arg(label->text())
                           .arg(label->minimumSizeHint().width())
                           .arg(label->width()));
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(window) && !button->text().isEmpty() && !fits(button))
            cut.append(QString("%1 [%2 of %3]")
                           .arg(button->text())
                           .arg(button->sizeHint().width())
                           .arg(button->width()));
    }
    if (window->frameGeometry().width() > kSmallScreen.width()
        || window->frameGeometry().height() > kSmallScreen.height())
        cut.append(window->windowTitle() + " is larger than the screen");
    return cut;
}

// Notes the cut texts of the dialog, then closes it.
DialogScript::Answer measure(QStringList *cut)
{
    return [cut](QWidget *dialog) {
        cut->append(cutTextsIn(dialog));
        static_cast<QDialog *>(dialog)->reject();
    };
}

// Notes the cut texts of each tab of a dialog with tabs, and of each format the 导出 tab
// offers, then closes it.
DialogScript::Answer measureEveryPage(QStringList *cut)
{
    return [cut](QWidget *dialog) {
        auto *tabs = dialog->findChild<QTabWidget *>();
        for (int tab = 0; tabs && tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            cut->append(cutTextsIn(dialog));
        }
        auto *formats = dialog->findChild<QComboBox *>("exportFormat");
        for (int format = 0; formats && format < formats->count(); ++format) {
            if (tabs)
                tabs->setCurrentWidget(dialog->findChild<QWidget *>("exportForm"));
            formats->setCurrentIndex(format);
            QCoreApplication::processEvents();
            for (const QString &text : cutTextsIn(dialog))
                cut->append(formats->itemText(format) + ": " + text);
        }
        static_cast<QDialog *>(dialog)->reject();
    };
}

} // namespace

// Under a Chinese locale, no text of the window or of a dialog is cut.
class TestDialogTexts : public QObject
{
    Q_OBJECT

public:
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase();
    void init() { QVERIFY(m_window.open()); }
    void cleanup() { m_window.close(); }

    void windowShowsEveryTextWhole();
    void mixerShowsEveryTextWhole();
    void dialogsShowEveryTextWhole_data();
    void dialogsShowEveryTextWhole();
    void fileDialogsNameFoldersInChinese();

private:
    WindowFixture m_window;
};

void TestDialogTexts::initTestCase()
{
    prepareApplication();
    QCOMPARE(QLocale().name(), QString("zh_CN"));
}

void TestDialogTexts::windowShowsEveryTextWhole()
{
    m_window->Memo2->setPlainText(QString("k\n").repeated(123'456));
    const QStringList cut = cutTextsIn(m_window.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
}

// 多列组合 at its first size with all six groups, a count of six digits and a fault to say.
void TestDialogTexts::mixerShowsEveryTextWhole()
{
    MixerWindow *mixer = m_window->mixer();
    m_window->openMixer();
    QVERIFY(QTest::qWaitForWindowExposed(mixer));
    for (int group = 2; group < kMaxGroups; ++group)
        QTest::mouseClick(mixer->findChild<QPushButton *>("addGroup"), Qt::LeftButton);
    // The columns are as wide as each other: one count of six digits shows the widest label.
    // Each change counts the phrases anew from every box, so the other groups stay short.
    const QString words = QString("词\n").repeated(123'456);
    mixer->findChild<QPlainTextEdit *>("groupWords1")->setPlainText(words);
    for (int group = 2; group <= kMaxGroups; ++group)
        mixer->findChild<QPlainTextEdit *>("groupWords" + QString::number(group))
            ->setPlainText(QString("词\n").repeated(999));
    mixer->findChild<QPlainTextEdit *>("excludeText")->setPlainText(words);
    mixer->findChild<QComboBox *>("mixerJoin")->setCurrentText("自定义");
    // Pasted lines are read a moment after the last change.
    QTRY_VERIFY(!mixer->findChild<QLabel *>("excludeLines")->text().isEmpty());
    QCoreApplication::processEvents();
    QStringList cut = cutTextsIn(mixer);
    mixer->findChild<QPlainTextEdit *>("groupWords6")->clear();
    QCoreApplication::processEvents();
    cut += cutTextsIn(mixer);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
}

void TestDialogTexts::dialogsShowEveryTextWhole_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *dialog : {"选项", "导出为…", "导入方式", "大量生成", "违规行", "编码", "表格粘贴",
                               "项目未保存", "平台检查", "导入文件", "导出文件"})
        QTest::newRow(dialog) << dialog;
}

void TestDialogTexts::dialogsShowEveryTextWhole()
{
    QFETCH(QString, dialog);
    TForm1 *window = m_window.get();
    if (dialog == "导出文件") {
        window->sd->show();
        const QStringList cut = cutTextsIn(window->sd);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
        window->sd->hide();
        return;
    }
    QStringList cut;
    DialogScript script;
    script.then(dialog == "选项" || dialog == "导出为…" ? measureEveryPage(&cut) : measure(&cut));
    if (dialog == "选项") {
        window->openOptions();
    } else if (dialog == "导出为…") {
        window->Memo1->setPlainText("1. 手机 价格");
        window->exportAs();
    } else if (dialog == "导入方式") {
        askImportDestination(window, 916'895, 42);
    } else if (dialog == "大量生成") {
        askAboutLargeRun(window, 7'336'979, qint64(2) << 30, true,
                         "将生成 7,336,979 行，其中最多 1,841,277 行超过百度 40 字节的上限。");
    } else if (dialog == "违规行") {
        askAboutRunViolations(window, "将生成 91,390 行，其中 1,204 行超过百度 40 字节的上限。");
    } else if (dialog == "编码") {
        askImportEncoding(window, "关键词.txt", QByteArray("\xca\xd6\xbb\xfa\n\xbc\xdb\xb8\xf1\n"));
    } else if (dialog == "表格粘贴") {
        askTablePaste(window, 1'000, 12, 3);
    } else if (dialog == "项目未保存") {
        askSaveProjectChanges(window, "客户A");
    } else if (dialog == "平台检查") {
        CheckFindings findings;
        findings.platform = Platform::Baidu;
        findings.lines = 91'390;
        findings.violations = 1'204;
        findings.listed = {
            CheckProblem{1, "手机 价格", {Problem{ProblemCode::TooManyBytes, 40, 46, {}, {}}}}};
        askAboutViolations(window, findings, [](qint64) {});
    } else {
        askImportFiles(window);
    }
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
}

// Folders and drives are named in Chinese, and the type column is as wide as its texts.
void TestDialogTexts::fileDialogsNameFoldersInChinese()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("子文件夹"));
    QString folderType;
    QHeaderView::ResizeMode typeColumn = QHeaderView::Interactive;
    DialogScript script;
    script.then([&](QWidget *dialog) {
        auto *files = static_cast<QFileDialog *>(dialog);
        folderType = files->iconProvider()->type(QFileInfo(dir.filePath("子文件夹")));
        typeColumn = files->findChild<QTreeView *>("treeView")->header()->sectionResizeMode(2);
        files->reject();
    });
    askImportFiles(m_window.get());
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(folderType, QString("文件夹"));
    QCOMPARE(typeColumn, QHeaderView::ResizeToContents);
}

QTEST_MAIN(TestDialogTexts)
#include "tst_DialogTexts.moc"
