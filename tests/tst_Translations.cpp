/*
 * Checks that the program's message boxes and its save dialog show Qt's standard button texts in
 * Chinese, and that loading Qt's translation catalogues reports how many loaded without any
 * warning when the folder lacks them. Each test opens the shared window fixture first. A
 * DialogScript step then catches the dialog the code under test raises, records what the user
 * would read with mnemonics stripped, and answers or cancels it so the call returns. The data rows
 * pair each dialog with the answer that closes it and the button texts expected.
 */
#include "AppSetup.h"
#include "DialogScript.h"
#include "Prompts.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

namespace {

// "是(&Y)" and "&Save" as the user reads them: 是, Save.
QString withoutMnemonic(QString text)
{
    // The pattern removes a bracketed mnemonic of exactly one character, then any '&' left over,
    // so an escaped "A&&B" also reads "AB".
    return text.remove(QRegularExpression(QStringLiteral("\\(&.\\)"))).remove(u'&');
}

// The box's standard buttons, in the order of their roles' values, as the user reads them.
QStringList buttonTexts(const QMessageBox *box)
{
    QStringList texts;
    // Standard buttons are single-bit flags, so shifting the role left by one visits each of them
    // from FirstButton to LastButton, and button() gives null for those the box lacks. The order
    // is the flags' values, not the screen's: Ok comes before Cancel and Yes before No, which is
    // why the rows list 确定 before 取消 and 是 before 否.
    for (uint role = QMessageBox::FirstButton; role <= QMessageBox::LastButton; role <<= 1)
        if (QAbstractButton *button = box->button(QMessageBox::StandardButton(role)))
            texts.append(withoutMnemonic(button->text()));
    return texts;
}

} // namespace

// Qt's own texts read Chinese whatever the user's locale; CTest runs this under en_US
// and zh_CN alike.
class TestTranslations : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before the QApplication exists, so process-wide setup belongs here and
    // not in initTestCase.
    static void initMain() { testsupport::prepareProcess(); }

private slots:
    void initTestCase() { testsupport::prepareApplication(); }
    void init() { QVERIFY(m_window.open()); }
    void cleanup() { m_window.close(); }

    void messageBoxButtonsReadChinese_data();
    void messageBoxButtonsReadChinese();
    void saveDialogAcceptsWithSave();
    void missingCataloguesAreSkippedSilently_data();
    void missingCataloguesAreSkippedSilently();

private:
    WindowFixture m_window;
};

void TestTranslations::messageBoxButtonsReadChinese_data()
{
    // Each row gives the dialog to raise, the answer that closes it, and the button texts expected
    // in flag order.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("overwrite question") << "overwrite"
                                        << "cancel" << QStringList{"确定", "取消"};
    QTest::newRow("UTF-8 question") << "utf-8"
                                    << "no" << QStringList{"是", "否"};
    QTest::newRow("update question") << "update"
                                     << "no" << QStringList{"是", "否"};
    QTest::newRow("nothing to export") << "nothing"
                                       << "ok" << QStringList{"确定"};
    QTest::newRow("save failure") << "failure"
                                  << "ok" << QStringList{"确定"};
}

void TestTranslations::messageBoxButtonsReadChinese()
{
    QFETCH(QString, dialog);
    QFETCH(QString, answer);
    QFETCH(QStringList, buttons);
    QStringList seen;
    DialogScript script;
    // The step reads the buttons before it answers, because answering closes the box and lets the
    // call below return.
    script.then([&seen, answer](QWidget *box) {
        QVERIFY(qobject_cast<QMessageBox *>(box));
        seen = buttonTexts(static_cast<QMessageBox *>(box));
        DialogScript::answerNamed(answer)(box);
    });
    QWidget *parent = m_window.get();
    if (dialog == "overwrite")
        tarvique::confirmOverwrite(parent, QStringLiteral("/tmp/list.txt"));
    else if (dialog == "utf-8")
        tarvique::agreeToSaveAsUtf8(parent, QStringLiteral("第 1 行"), "GBK");
    else if (dialog == "update")
        AskForUpdate();
    else if (dialog == "nothing")
        tarvique::showNothingToExport(parent);
    else
        tarvique::showSaveFailure(parent, QStringLiteral("/tmp/list.txt"), QStringLiteral("磁盘已满"));
    // playedOut fails the row if the dialog never appeared; in that case seen also stays empty.
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(seen, buttons);
}

void TestTranslations::saveDialogAcceptsWithSave()
{
    QString accept;
    DialogScript script;
    script.then([&accept](QWidget *dialog) {
        QVERIFY(qobject_cast<QFileDialog *>(dialog));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(buttons && buttons->button(QDialogButtonBox::Save));
        accept = withoutMnemonic(buttons->button(QDialogButtonBox::Save)->text());
        DialogScript::cancelFileDialog()(dialog);
    });
    // The list must hold a line, because an empty list stops export with a message before the save
    // dialog opens.
    m_window->Memo1->setPlainText(QStringLiteral("1. 手机 价格"));
    QVERIFY(m_window.exportWith(script));
    QCOMPARE(accept, QString("保存"));
}

void TestTranslations::missingCataloguesAreSkippedSilently_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("catalogues");
    QTest::newRow("Qt's translations folder") << true << 2;
    QTest::newRow("a folder without them") << false << 0;
}

void TestTranslations::missingCataloguesAreSkippedSilently()
{
    QFETCH(bool, installed);
    QFETCH(int, catalogues);
    QTemporaryDir empty;
    // The pattern matches any warning at all, so a missing catalogue must be skipped without a
    // message.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // The temporary folder is empty, so nothing can load from it; Qt's own translations folder is
    // expected to yield two catalogues.
    const QString folder = installed ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : empty.path();
    QCOMPARE(tarvique::installQtTranslations(folder), catalogues);
}

QTEST_MAIN(TestTranslations)
#include "tst_Translations.moc"
