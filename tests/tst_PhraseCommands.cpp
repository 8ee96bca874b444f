/*
 * Drives the main window through user-level Qt Test input to check the join-mode quick choice, the
 * options dialog, the settings file kept across restarts, and the 整理 and 列表去重 commands. The
 * helpers in the anonymous namespace click and type as a user does and read back what the options
 * dialog shows. Modal dialogs are answered by a DialogScript whose answers are queued before the
 * click that opens the dialog; the test then checks playedOut. Before each test row, init deletes
 * the settings file and opens a fresh window, and cleanup closes it, so no row sees another row's
 * options. Results are checked in the list box, the keyword box, the status bar, undo steps and
 * the INI file read line by line.
 */
#include "CodeSet.h"
#include "DialogScript.h"
#include "Files.h"
#include "Menus.h"
#include "PhraseOracle.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace testsupport;
using tarvique::JoinMode;
using tarvique::PhraseOptions;

// Registers JoinMode with the meta-type system, which QTest::addColumn and QFETCH need for the
// join columns of the data tables.
Q_DECLARE_METATYPE(tarvique::JoinMode)

namespace tarvique {

// Options as a failed comparison prints them.
char *toString(const PhraseOptions &options)
{
    // Lives in the tarvique namespace so that QCOMPARE on two PhraseOptions finds it by
    // argument-dependent lookup; the join mode is printed as its integer value, and QTest frees
    // the returned string.
    return QTest::toString(QStringLiteral("{join %1, custom \"%2\", tidy before run %3}")
                               .arg(int(options.join))
                               .arg(options.custom)
                               .arg(options.tidyBeforeRun ? "on" : "off"));
}

} // namespace tarvique

namespace {

// The longest run here, 列表去重 of 200,256 lines, takes a few seconds.
constexpr int kRunPatienceMs = 60000;

// The exact text expected in the error label under the custom separator field. The tests compare
// it even when the label is hidden, so the label holds this rule whether or not it is shown.
const QString kCustomRule = QStringLiteral("自定义分隔符不能为空，最多 8 个字符，且不能包含换行符或制表符。");

QString settingsPath()
{
    // Read anew at each call, so the path follows the environment of the test process; every test
    // deletes, reads or writes the program's settings at this path.
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Tarvique/Tarvique.ini");
}

// The settings file as written: "group/key" and the value as it stands in the file.
QMap<QString, QString> iniEntries()
{
    QMap<QString, QString> entries;
    // A missing file gives an empty map, which differs from any map built by expectedEntries.
    if (!QFile::exists(settingsPath()))
        return entries;
    QString group;
    // Splits only on '\n'; a '\r' left from a Windows line end is chopped just below, so both line
    // ends give the same keys.
    for (QString line : QString::fromUtf8(readFile(settingsPath())).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // A section header only sets the group for the lines that follow; a key above any header
        // gets an empty group, so its map key starts with '/'.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        // With no '=', the value becomes "<no value>" and line.left(-1) returns the whole line, so
        // a stray line still shows up as an unexpected entry instead of being dropped.
        const qsizetype equals = line.indexOf(u'=');
        QString value = equals < 0 ? QStringLiteral("<no value>") : line.mid(equals + 1);
        // A value with blanks at its ends stands in double quotes.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        // insert replaces, so if a key appears twice in one group, the last value in the file is
        // the one compared.
        entries.insert(group + u'/' + line.left(equals), value);
    }
    return entries;
}

QMap<QString, QString> expectedEntries(const QString &mode, const QString &custom, bool tidy)
{
    // Exactly four entries, with anyOrder always "false". A QCOMPARE against iniEntries therefore
    // fails on any extra or missing key, and tests that turn anyOrder on check that key alone with
    // value().
    return {{QStringLiteral("join/mode"), mode},
            {QStringLiteral("join/custom"), custom},
            {QStringLiteral("join/anyOrder"), QStringLiteral("false")},
            {QStringLiteral("tidy/beforeRun"), tidy ? QStringLiteral("true") : QStringLiteral("false")}};
}

// A radio button or check box clicked on its indicator, where a click always lands whatever
// the width the layout gave the button.
void clickIndicator(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, button->height() / 2));
}

// Replaces the field's text as a user does: select all, delete, type.
void retype(QLineEdit *field, const QString &text)
{
    // Ctrl+A selects all and Backspace deletes it. With an empty text, typeText then types
    // nothing, which is how the "emptied" rows leave the separator field blank.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

// What the options dialog shows.
struct OptionsShown {
    // Text of the current tab, or empty when the dialog has no QTabWidget.
    QString tab;
    // Empty when none of the five named radio buttons is checked.
    QString mode; // the checked radio button's objectName
    QString custom;
    bool tidyBeforeRun = false;
    QString preview;
    // isVisible, so it is false for a label that is hidden or whose dialog has already closed,
    // while error still holds the label's text.
    bool errorShown = false;
    QString error;
};

OptionsShown shownIn(QWidget *dialog)
{
    OptionsShown shown;
    // Every lookup is optional: a widget that is missing leaves its field at the default here
    // instead of failing, and the later comparison is what catches it.
    if (auto *tabs = dialog->findChild<QTabWidget *>())
        shown.tab = tabs->tabText(tabs->currentIndex());
    // If more than one of these were checked, the last in this order is the one recorded.
    for (const char *name : {"joinBlank", "joinNone", "joinSmart", "joinSmartSpaced", "joinCustom"}) {
        auto *radio = dialog->findChild<QRadioButton *>(QLatin1String(name));
        if (radio && radio->isChecked())
            shown.mode = QLatin1String(name);
    }
    if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("joinCustomText")))
        shown.custom = field->text();
    if (auto *tidy = dialog->findChild<QCheckBox *>(QStringLiteral("tidyBeforeRun")))
        shown.tidyBeforeRun = tidy->isChecked();
    if (auto *preview = dialog->findChild<QLabel *>(QStringLiteral("joinPreview")))
        shown.preview = preview->text();
    if (auto *error = dialog->findChild<QLabel *>(QStringLiteral("joinCustomError"))) {
        shown.errorShown = error->isVisible();
        shown.error = error->text();
    }
    return shown;
}

// What a user does in the options dialog: type a custom separator into the emptied field
// (which chooses 自定义), click a mode's radio button, set the tidy and order boxes.
struct OptionsChange {
    // Unset means the field is not touched; set to an empty string means the field is emptied by
    // retyping nothing.
    std::optional<QString> custom;
    // Empty means no radio button is clicked.
    QString mode;
    std::optional<bool> tidyBeforeRun;
    std::optional<bool> anyOrder;
};

void setCheckBox(QWidget *dialog, const QString &name, bool checked)
{
    // A QVERIFY failure inside this void helper only returns from the helper; callers that go on
    // afterwards have to check QTest::currentTestFailed themselves.
    auto *box = dialog->findChild<QCheckBox *>(name);
    QVERIFY2(box, qPrintable(name));
    // Clicks only when the box differs from the wanted state, so asking for the state it already
    // has does nothing.
    if (box->isChecked() != checked)
        clickIndicator(box);
    QCOMPARE(box->isChecked(), checked);
}

void change(QWidget *dialog, const OptionsChange &what)
{
    // The separator is typed before any mode is clicked. This order lets a row type a wrong
    // separator and then move to another mode, which is what wrongSeparatorLeftBehindIsNotKept
    // relies on.
    if (what.custom) {
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("joinCustomText"));
        QVERIFY(field);
        retype(field, *what.custom);
        QCOMPARE(field->text(), *what.custom);
    }
    if (!what.mode.isEmpty()) {
        // The mode is the radio button's objectName, such as "joinSmartSpaced", not its label.
        auto *radio = dialog->findChild<QRadioButton *>(what.mode);
        QVERIFY2(radio, qPrintable(what.mode));
        clickIndicator(radio);
        QVERIFY(radio->isChecked());
    }
    if (what.tidyBeforeRun)
        setCheckBox(dialog, QStringLiteral("tidyBeforeRun"), *what.tidyBeforeRun);
    if (what.anyOrder)
        setCheckBox(dialog, QStringLiteral("anyOrder"), *what.anyOrder);
}

// Leaves the dialog by "ok", "cancel" or "escape".
void leave(QWidget *dialog, const QString &how)
{
    // Escape goes to the dialog widget itself; the button box is not used.
    if (how == QStringLiteral("escape")) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
    }
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    // Any value of how other than "ok" (and "escape", handled above) clicks Cancel.
    QPushButton *button =
        buttons->button(how == QStringLiteral("ok") ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// An answer for the options dialog: records what it showed on opening, makes the change,
// records what it shows then, and leaves it.
DialogScript::Answer answerOptions(const OptionsChange &what, const QString &how,
                                   OptionsShown *opened = nullptr, OptionsShown *changed = nullptr)
{
    // The lambda keeps the two OptionsShown pointers, so the objects they point to must still
    // exist when the dialog opens; each caller checks playedOut within the same scope.
    return [what, how, opened, changed](QWidget *dialog) {
        // Fails the answer if the window that opened is not the options dialog, for example a
        // message box shown instead.
        QCOMPARE(dialog->objectName(), QString("optionsDialog"));
        if (opened)
            *opened = shownIn(dialog);
        change(dialog, what);
        // Stops at the first failed check inside change, so neither the later shownIn nor leave
        // runs on a dialog whose change went only part of the way.
        if (QTest::currentTestFailed())
            return;
        if (changed)
            *changed = shownIn(dialog);
        leave(dialog, how);
    };
}

// Clicks a menu's item as a user does; false when it is not there or cannot be chosen.
bool clickMenuItem(QMenu *menu, const QString &text)
{
    QAction *item = menuAction(menu, text);
    // A disabled item returns false before any click, so a disabled item is never clicked.
    if (!item || !item->isEnabled())
        return false;
    // Clicks the centre of the item's rectangle in the menu, which is how a user picks it;
    // triggering the QAction directly would skip the menu's own handling.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return true;
}

// Opens 选项's menu from the arrow beside the button and runs the action on it, then
// closes the menu if it is still open; false when that menu never opened.
bool withOptionsMenu(TForm1 *window, const std::function<void(QMenu *)> &action)
{
    bool ran = false;
    // The timer fires from the event loop that runs while the button's menu is showing, which is
    // how the callback reaches the menu opened by the click below.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Polling stops at the first popup seen, even if it is not the options menu; ran then
        // stays false and that popup is closed.
        poll.stop();
        if (menu->objectName() == QStringLiteral("optionsMenu")) {
            action(menu);
            ran = true;
        }
        // The action may itself have closed the menu, for example by clicking an item, so the menu
        // is closed only if it is still showing.
        if (menu->isVisible())
            menu->close();
    });
    poll.start();
    QToolButton *button = window->optionsButton;
    // Clicks 4 pixels inside the right edge, on the arrow part of the button that opens its menu,
    // not on the body that opens the dialog directly.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
    return ran;
}

} // namespace

// The phrase commands in the window: the join mode's quick choice, the options dialog,
// settings kept across starts, 整理 and 列表去重.
class TestPhraseCommands : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before it creates the QApplication, so process-wide setup made
    // here is in place before the application starts.
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init();
    // Runs after every row of every test, so the next init opens a fresh window.
    void cleanup() { m_window.close(); }

    void quickChoiceSetsHowTheNextRunJoins_data();
    void quickChoiceSetsHowTheNextRunJoins();
    void quickChoiceCustomOpensTheOptions_data();
    void quickChoiceCustomOpensTheOptions();
    void choosingTheShownEntryKeepsTheMode_data();
    void choosingTheShownEntryKeepsTheMode();

    void optionsSurviveARestart_data();
    void optionsSurviveARestart();
    void damagedSettingsGiveTheDefaultsAndTodaysBytes_data();
    void damagedSettingsGiveTheDefaultsAndTodaysBytes();

    void optionsOpenFromTheButtonAndItsMenu_data();
    void optionsOpenFromTheButtonAndItsMenu();
    void previewJoinsMainAndFirstTwoKeywords_data();
    void previewJoinsMainAndFirstTwoKeywords();
    void customSeparatorIsCheckedBeforeClosing_data();
    void customSeparatorIsCheckedBeforeClosing();
    void cancellingTheOptionsChangesNothing_data();
    void cancellingTheOptionsChangesNothing();
    void wrongSeparatorLeftBehindIsNotKept_data();
    void wrongSeparatorLeftBehindIsNotKept();

    void tidyIsOneUndoStepAndSaysWhatChanged_data();
    void tidyIsOneUndoStepAndSaysWhatChanged();
    void tidyBeforeRunTidiesFirst_data();
    void tidyBeforeRunTidiesFirst();
    void anyOrderSchemesTakeEveryOrder_data();
    void anyOrderSchemesTakeEveryOrder();
    void anyOrderCountsTheOrdersBeforeALargeRun();

    void dedupIsOneUndoStepAndSaysWhatChanged_data();
    void dedupIsOneUndoStepAndSaysWhatChanged();
    void dedupOfALargeListRunsInPieces();
    void cancelledDedupLeavesTheListAndNothingToRedo_data();
    void cancelledDedupLeavesTheListAndNothingToRedo();

private:
    QComboBox *joinMode() const { return m_window->joinMode; }
    // The status bar's current message; it is expected to be empty when a run tidied nothing
    // because tidying was off.
    QString status() const { return m_window->sbar->currentMessage(); }
    bool restart();
    void chooseEntry(const QString &entry);
    void chooseEntryByKeys(const QString &entry);
    void typeKeywords(const QString &mainKeyword, const QString &keywords);
    void openOptionsWith(const DialogScript::Answer &answer);
    bool dedupFrom(const QString &place, bool *sawRunning = nullptr);

    WindowFixture m_window;
};

// Every test starts from a program that has never saved its settings.
void TestPhraseCommands::init()
{
    // Deleting and then checking that the file is gone means a row that expects no settings file,
    // or a default file, never sees one left by an earlier row.
    QFile::remove(settingsPath());
    QVERIFY(!QFile::exists(settingsPath()));
    QVERIFY(m_window.open());
}

// Ends the program and starts it again; false when the new window never appeared.
bool TestPhraseCommands::restart()
{
    m_window.close();
    return m_window.open();
}

// Chooses an entry of the quick choice from its list: a click opens it, the arrow keys
// move to the entry, Return takes it.
void TestPhraseCommands::chooseEntry(const QString &entry)
{
    // Looks up the row by its exact text, so a typo in an entry fails here with the entry's name
    // instead of clicking a wrong row.
    const int row = joinMode()->findText(entry);
    QVERIFY2(row >= 0, qPrintable(entry));
    QTest::mouseClick(joinMode(), Qt::LeftButton);
    QAbstractItemView *list = joinMode()->view();
    QTRY_VERIFY(list->isVisible());
    // Home first, so the number of Down presses equals the row; for example, row 2 is Home, Down,
    // Down.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    // Checks the highlighted row before Return, so Return takes that entry and no other.
    QCOMPARE(list->currentIndex().row(), row);
    QTest::keyClick(list, Qt::Key_Return);
    // Waits until the popup has closed, so the choice has been taken before the caller goes on.
    QTRY_VERIFY(!list->isVisible());
}

// Chooses an entry with the arrow keys on the closed quick choice: every entry passed on
// the way is chosen too, as it is for a user.
void TestPhraseCommands::chooseEntryByKeys(const QString &entry)
{
    // On a closed combo box, each arrow key makes the next entry current at once. Stepping from
    // the current row to the target therefore chooses each entry in between in turn, as it would
    // for a user.
    const int row = joinMode()->findText(entry);
    QVERIFY2(row >= 0, qPrintable(entry));
    joinMode()->setFocus();
    // Starts from the current row, so either one loop or the other runs, or neither when the entry
    // is already current.
    const int from = joinMode()->currentIndex();
    for (int i = from; i < row; ++i)
        QTest::keyClick(joinMode(), Qt::Key_Down);
    for (int i = from; i > row; --i)
        QTest::keyClick(joinMode(), Qt::Key_Up);
}

void TestPhraseCommands::typeKeywords(const QString &mainKeyword, const QString &keywords)
{
    // Edit1 takes the main keyword and Memo2 the keywords, one per line; only Memo2 is checked,
    // since typed newlines are what could go astray.
    typeText(m_window->Edit1, mainKeyword);
    typeText(m_window->Memo2, keywords);
    QCOMPARE(m_window->Memo2->toPlainText(), keywords);
}

// Clicks 选项 and answers the dialog it opens.
void TestPhraseCommands::openOptionsWith(const DialogScript::Answer &answer)
{
    // The answer is queued before the click because the dialog opens and is answered inside the
    // click itself. playedOut then tells whether every queued answer ran, and report explains why
    // not.
    DialogScript script;
    script.then(answer);
    QTest::mouseClick(m_window->optionsButton, Qt::LeftButton);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
}

// Chooses 列表去重 in the options menu or the list's own menu and waits until its run, if
// it started one, has ended; false when the item was not there or the run never ended.
bool TestPhraseCommands::dedupFrom(const QString &place, bool *sawRunning)
{
    // The spy is made before the click, so a run that ends while the menu is still being handled
    // is still counted.
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    bool clicked = false;
    // sawRunning is read inside the menu callback, right after the click, while the run it started
    // may still be going.
    const auto click = [&](QMenu *menu) {
        clicked = clickMenuItem(menu, QStringLiteral("列表去重"));
        if (sawRunning)
            *sawRunning = m_window->isRunning();
    };
    if (place == QStringLiteral("options menu"))
        withOptionsMenu(m_window.get(), click);
    else
        withContextMenu(m_window->Memo1->viewport(), QPoint(20, 20), click);
    if (!clicked)
        return false;
    // If no run is going after the click, it has already ended or never started, and this returns
    // true without waiting; otherwise it waits up to kRunPatienceMs for runEnded.
    return !m_window->isRunning() || ended.wait(kRunPatienceMs);
}

void TestPhraseCommands::quickChoiceSetsHowTheNextRunJoins_data()
{
    QTest::addColumn<QString>("before"); // chosen first, or nothing
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("byKeys");
    QTest::addColumn<JoinMode>("join");
    QTest::addColumn<QString>("list");

    // With main keyword 北京 and keywords SEO, 优化, 3D, scheme two makes the three pairs in list
    // order. The blank mode puts a space between every part. 无分隔 puts none. 智能连接 is expected to
    // add a space only between SEO and 3D.
    const QString blank = "1. 北京 SEO 优化\n2. 北京 SEO 3D\n3. 北京 优化 3D";
    const QString none = "1. 北京SEO优化\n2. 北京SEO3D\n3. 北京优化3D";
    const QString smart = "1. 北京SEO优化\n2. 北京SEO 3D\n3. 北京优化3D";
    QTest::newRow("无分隔") << ""
                            << "无分隔" << false << JoinMode::None << none;
    QTest::newRow("智能连接") << ""
                              << "智能连接" << false << JoinMode::Smart << smart;
    QTest::newRow("空格连接 after 无分隔") << "无分隔"
                                           << "空格连接" << false << JoinMode::Blank << blank;
    QTest::newRow("智能连接 after 无分隔") << "无分隔"
                                           << "智能连接" << false << JoinMode::Smart << smart;
    QTest::newRow("无分隔 by the arrow keys") << ""
                                              << "无分隔" << true << JoinMode::None << none;
    QTest::newRow("智能连接 by the arrow keys") << ""
                                                << "智能连接" << true << JoinMode::Smart << smart;
    QTest::newRow("空格连接 by the arrow keys") << "智能连接"
                                                << "空格连接" << true << JoinMode::Blank << blank;
}

void TestPhraseCommands::quickChoiceSetsHowTheNextRunJoins()
{
    QFETCH(QString, before);
    QFETCH(QString, entry);
    QFETCH(bool, byKeys);
    QFETCH(JoinMode, join);
    QFETCH(QString, list);

    // Every test starts from the default quick choice 空格连接 and four entries.
    QCOMPARE(joinMode()->currentText(), QString("空格连接"));
    QCOMPARE(joinMode()->count(), 4);
    typeKeywords("北京", "SEO\n优化\n3D");
    if (!before.isEmpty())
        chooseEntry(before);
    if (byKeys)
        chooseEntryByKeys(entry);
    else
        chooseEntry(entry);
    QCOMPARE(joinMode()->currentText(), entry);
    QCOMPARE(m_window->phraseOptions().join, join);
    QVERIFY(m_window.clickButtons("2"));
    QCOMPARE(m_window->Memo1->toPlainText(), list);

    // The choice is kept for the runs that follow.
    QVERIFY(m_window.clickButtons("C2"));
    QCOMPARE(m_window->Memo1->toPlainText(), list);
}

void TestPhraseCommands::quickChoiceCustomOpensTheOptions_data()
{
    QTest::addColumn<bool>("byKeys");
    QTest::addColumn<QString>("custom"); // typed in the dialog, or nothing
    QTest::addColumn<QString>("mode");   // clicked in the dialog, or nothing
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("entry"); // the quick choice after the dialog
    QTest::addColumn<QString>("list");

    // The quick choice after the dialog is 自定义… only when OK is pressed with a separator typed;
    // Cancel and Escape put it back on 空格连接, and the run then joins with blanks.
    QTest::newRow("separator typed, OK") << false << "+"
                                         << ""
                                         << "ok"
                                         << "自定义…"
                                         << "1. 北京+SEO+优化";
    QTest::newRow("by the End key, separator typed, OK") << true << " / "
                                                         << ""
                                                         << "ok"
                                                         << "自定义…"
                                                         << "1. 北京 / SEO / 优化";
    // Clicking joinSmartSpaced makes the quick choice show 智能连接, since the quick choice shows both
    // smart modes under that one entry.
    QTest::newRow("智能：中英文之间也加空格, OK") << false << ""
                                                  << "joinSmartSpaced"
                                                  << "ok"
                                                  << "智能连接"
                                                  << "1. 北京 SEO 优化";
    QTest::newRow("无, OK") << false << ""
                            << "joinNone"
                            << "ok"
                            << "无分隔"
                            << "1. 北京SEO优化";
    QTest::newRow("separator typed, Cancel") << false << "+"
                                             << ""
                                             << "cancel"
                                             << "空格连接"
                                             << "1. 北京 SEO 优化";
    QTest::newRow("无, Esc") << false << ""
                             << "joinNone"
                             << "escape"
                             << "空格连接"
                             << "1. 北京 SEO 优化";
}

void TestPhraseCommands::quickChoiceCustomOpensTheOptions()
{
    QFETCH(bool, byKeys);
    QFETCH(QString, custom);
    QFETCH(QString, mode);
    QFETCH(QString, how);
    QFETCH(QString, entry);
    QFETCH(QString, list);

    typeKeywords("北京", "SEO\n优化");
    OptionsChange what;
    if (!custom.isEmpty())
        what.custom = custom;
    what.mode = mode;
    OptionsShown opened;
    DialogScript script;
    script.then(answerOptions(what, how, &opened));
    // End on the focused, closed combo box jumps to the last entry, 自定义…, which must open the
    // dialog just as choosing it from the list does.
    if (byKeys) {
        joinMode()->setFocus();
        QTest::keyClick(joinMode(), Qt::Key_End);
    } else {
        chooseEntry("自定义…");
    }
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(opened.tab, QString("组合"));
    QCOMPARE(opened.mode, QString("joinBlank")); // the dialog opens on the options as they are
    QCOMPARE(joinMode()->currentText(), entry);
    QVERIFY(m_window.clickButtons("2"));
    QCOMPARE(m_window->Memo1->toPlainText(), list);
}

// The quick choice shows both smart modes as 智能连接: choosing the entry that is shown
// already leaves the mode as it is.
void TestPhraseCommands::choosingTheShownEntryKeepsTheMode_data()
{
    QTest::addColumn<QString>("mode"); // set in the dialog, or nothing
    QTest::addColumn<QString>("entry");
    QTest::addColumn<JoinMode>("join");
    // Whether a settings file exists afterwards; it exists only when a row pressed OK in the
    // dialog.
    QTest::addColumn<bool>("written");
    QTest::newRow("空格连接 at the start") << ""
                                           << "空格连接" << JoinMode::Blank << false;
    QTest::newRow("智能连接 for smart") << "joinSmart"
                                        << "智能连接" << JoinMode::Smart << true;
    QTest::newRow("智能连接 for smart-spaced") << "joinSmartSpaced"
                                               << "智能连接" << JoinMode::SmartSpaced << true;
}

void TestPhraseCommands::choosingTheShownEntryKeepsTheMode()
{
    QFETCH(QString, mode);
    QFETCH(QString, entry);
    QFETCH(JoinMode, join);
    QFETCH(bool, written);

    if (!mode.isEmpty())
        openOptionsWith(answerOptions({.mode = mode}, "ok"));
    QCOMPARE(joinMode()->currentText(), entry);
    // A snapshot taken before choosing. Comparing it afterwards proves that choosing the entry
    // already shown rewrote nothing, and in the first row that the file was not even created.
    const QByteArray settings = readFile(settingsPath());
    chooseEntry(entry);
    QCOMPARE(joinMode()->currentText(), entry);
    QCOMPARE(m_window->phraseOptions().join, join);
    QCOMPARE(QFile::exists(settingsPath()), written);
    QCOMPARE(readFile(settingsPath()), settings);
}

void TestPhraseCommands::optionsSurviveARestart_data()
{
    QTest::addColumn<QString>("entry");  // chosen in the quick choice, or nothing
    QTest::addColumn<QString>("custom"); // typed in the options dialog, or nothing
    QTest::addColumn<QString>("mode");   // clicked in the options dialog, or nothing
    QTest::addColumn<bool>("tidy");      // set in the options dialog
    QTest::addColumn<JoinMode>("join");
    // The mode's name as written under join/mode, such as "smart-spaced".
    QTest::addColumn<QString>("modeName"); // in the settings file
    QTest::addColumn<QString>("shown");    // the quick choice
    QTest::addColumn<QString>("radio");    // checked in the dialog
    QTest::addColumn<QString>("list");

    QTest::newRow("无分隔") << "无分隔"
                            << ""
                            << "" << false << JoinMode::None << "none"
                            << "无分隔"
                            << "joinNone"
                            << "1. 北京SEO优化";
    QTest::newRow("智能连接") << "智能连接"
                              << ""
                              << "" << false << JoinMode::Smart << "smart"
                              << "智能连接"
                              << "joinSmart"
                              << "1. 北京SEO优化";
    QTest::newRow("空格连接 after another") << "空格连接"
                                            << ""
                                            << "joinNone" << false << JoinMode::Blank << "blank"
                                            << "空格连接"
                                            << "joinBlank"
                                            << "1. 北京 SEO 优化";
    QTest::newRow("smart-spaced") << ""
                                  << ""
                                  << "joinSmartSpaced" << false << JoinMode::SmartSpaced << "smart-spaced"
                                  << "智能连接"
                                  << "joinSmartSpaced"
                                  << "1. 北京 SEO 优化";
    QTest::newRow("custom") << ""
                            << "/"
                            << "" << false << JoinMode::Custom << "custom"
                            << "自定义…"
                            << "joinCustom"
                            << "1. 北京/SEO/优化";
    QTest::newRow("custom and tidy before run") << ""
                                                << "+"
                                                << "" << true << JoinMode::Custom << "custom"
                                                << "自定义…"
                                                << "joinCustom"
                                                << "1. 北京+SEO+优化";
    QTest::newRow("tidy before run only") << ""
                                          << ""
                                          << "" << true << JoinMode::Blank << "blank"
                                          << "空格连接"
                                          << "joinBlank"
                                          << "1. 北京 SEO 优化";
    QTest::newRow("custom with blanks around") << ""
                                               << " 与 "
                                               << "" << false << JoinMode::Custom << "custom"
                                               << "自定义…"
                                               << "joinCustom"
                                               << "1. 北京 与 SEO 与 优化";
    QTest::newRow("smart, then tidy before run") << "智能连接"
                                                 << ""
                                                 << "" << true << JoinMode::Smart << "smart"
                                                 << "智能连接"
                                                 << "joinSmart"
                                                 << "1. 北京SEO优化";
}

void TestPhraseCommands::optionsSurviveARestart()
{
    QFETCH(QString, entry);
    QFETCH(QString, custom);
    QFETCH(QString, mode);
    QFETCH(bool, tidy);
    QFETCH(JoinMode, join);
    QFETCH(QString, modeName);
    QFETCH(QString, shown);
    QFETCH(QString, radio);
    QFETCH(QString, list);

    // A custom separator that was never typed is expected to stay at its default "-".
    const PhraseOptions expected{
        .join = join, .custom = custom.isEmpty() ? QString("-") : custom, .tidyBeforeRun = tidy};
    // The dialog is needed for any custom separator, any mode that has no quick-choice entry of
    // its own, or tidying before runs.
    const bool inDialog = !custom.isEmpty() || !mode.isEmpty() || tidy;
    // A mode clicked in the dialog comes before the quick choice; the rest after it.
    if (!mode.isEmpty())
        openOptionsWith(answerOptions({.mode = mode}, "ok"));
    if (!entry.isEmpty())
        chooseEntry(entry);
    // A second dialog opens only when no mode was clicked; it ticks tidy as the row says and types
    // the separator, if any. For example, "custom and tidy before run" opens just this one, typing
    // "+" and ticking the box.
    if (inDialog && mode.isEmpty()) {
        OptionsChange what{.tidyBeforeRun = tidy};
        if (!custom.isEmpty())
            what.custom = custom;
        openOptionsWith(answerOptions(what, "ok"));
    }
    QCOMPARE(m_window->phraseOptions(), expected);
    // The file must hold exactly the four expected keys as soon as the options change, before any
    // restart.
    QCOMPARE(iniEntries(), expectedEntries(modeName, expected.custom, tidy));

    QVERIFY(restart());
    QCOMPARE(m_window->phraseOptions(), expected);
    QCOMPARE(joinMode()->currentText(), shown);
    OptionsShown opened;
    // Opened and then cancelled, the dialog only shows what the restarted program loaded.
    openOptionsWith(answerOptions({}, "cancel", &opened));
    QCOMPARE(opened.mode, radio);
    QCOMPARE(opened.custom, expected.custom);
    QCOMPARE(opened.tidyBeforeRun, tidy);
    typeKeywords("北京", "SEO\n优化");
    QVERIFY(m_window.clickButtons("2"));
    QCOMPARE(m_window->Memo1->toPlainText(), list);
    // Running a scheme must leave the settings file as it was.
    QCOMPARE(iniEntries(), expectedEntries(modeName, expected.custom, tidy));
}

void TestPhraseCommands::damagedSettingsGiveTheDefaultsAndTodaysBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("unknown mode") << QByteArray("[join]\nmode=sideways\n");
    QTest::newRow("custom separator of nine characters")
        << QByteArray("[join]\nmode=custom\ncustom=123456789\n[tidy]\nbeforeRun=false\n");
    QTest::newRow("tidy flag neither true nor false") << QByteArray("[tidy]\nbeforeRun=perhaps\n");
    // Bytes that are not text, an unterminated header and a line with an empty key; the program
    // must still start on the defaults.
    QTest::newRow("not an INI file at all") << QByteArray("\x01\xff[[[\n=\n");
    QTest::newRow("empty file") << QByteArray("");
}

void TestPhraseCommands::damagedSettingsGiveTheDefaultsAndTodaysBytes()
{
    QFETCH(QByteArray, file);
    // The window is closed before the file is written, so the damaged file is what the next start
    // reads; mkpath is needed because init may have left no folder.
    m_window.close();
    QVERIFY(QDir().mkpath(QFileInfo(settingsPath()).path()));
    QVERIFY(writeFile(settingsPath(), file));
    QVERIFY(m_window.open());

    // The defaults are blank joining, separator "-" and tidy off, as the dialog checks below
    // confirm.
    QCOMPARE(m_window->phraseOptions(), PhraseOptions{});
    QCOMPARE(joinMode()->currentText(), QString("空格连接"));
    OptionsShown opened;
    openOptionsWith(answerOptions({}, "cancel", &opened));
    QCOMPARE(opened.mode, QString("joinBlank"));
    QCOMPARE(opened.custom, QString("-"));
    QVERIFY(!opened.tidyBeforeRun);
    // Reading a damaged file leaves it as it was (an export then notes its folder there).
    QCOMPARE(readFile(settingsPath()), file);

    // Switches the code set for the rest of this test; switched confirms the switch took place, so
    // the export below is made under C.UTF-8.
    CodeSet utf8("C.UTF-8");
    QVERIFY(utf8.switched());
    typeKeywords("a", "x\ny\nz");
    QVERIFY(m_window.clickButtons("2"));
    // Main keyword a with x, y and z under scheme two makes the three pairs in list order, joined
    // by blanks because the options fell back to the defaults.
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. a x y\n2. a x z\n3. a y z"));
    QTemporaryDir dir;
    const QString path = dir.filePath("words.txt");
    DialogScript script;
    script.then(DialogScript::saveAs(path));
    QVERIFY(m_window.exportWith(script));
    // The export is compared to exact bytes, which pins both the text encoding and the line end
    // written under this code set.
    QCOMPARE(readFile(path), QByteArray::fromHex("6120782079"
                                                 "0d0a"
                                                 "612078207a"
                                                 "0d0a"
                                                 "612079207a"
                                                 "0d0a"));
}

void TestPhraseCommands::optionsOpenFromTheButtonAndItsMenu_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("选项 button") << "button";
    QTest::newRow("选项… in the button's menu") << "menu";
}

void TestPhraseCommands::optionsOpenFromTheButtonAndItsMenu()
{
    QFETCH(QString, from);

    // Choosing 无分隔 first proves the dialog opens on the current options, not on the defaults,
    // since it must then show joinNone.
    chooseEntry("无分隔");
    QStringList items;
    // The menu's layout in order, as testsupport's menuLayout reports it.
    QVERIFY(withOptionsMenu(m_window.get(), [&](QMenu *menu) { items = menuLayout(menu); }));
    QCOMPARE(items, (QStringList{"列表去重", "导出为…", "平台检查…", "多列组合…", "选项…", "|", "新建项目",
                                 "打开项目…", "保存项目", "项目另存为…", "最近的项目"}));

    OptionsShown opened;
    OptionsShown changed;
    DialogScript script;
    // Queued once for both rows, before either way of opening the dialog.
    script.then(answerOptions({.mode = "joinSmartSpaced", .tidyBeforeRun = true}, "ok", &opened, &changed));
    if (from == "button")
        QTest::mouseClick(m_window->optionsButton, Qt::LeftButton);
    else
        QVERIFY(withOptionsMenu(m_window.get(), [](QMenu *menu) { QVERIFY(clickMenuItem(menu, "选项…")); }));
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(opened.tab, QString("组合"));
    QCOMPARE(opened.mode, QString("joinNone"));
    QCOMPARE(opened.custom, QString("-"));
    QVERIFY(!opened.tidyBeforeRun);
    QVERIFY(!opened.errorShown);
    QCOMPARE(opened.preview, QString("预览：手机iPhone 15壳")); // an example while there are no keywords
    QCOMPARE(changed.mode, QString("joinSmartSpaced"));
    QVERIFY(changed.tidyBeforeRun);
    // The preview is redrawn as soon as the mode is clicked, while the dialog is still open.
    QCOMPARE(changed.preview, QString("预览：手机 iPhone 15 壳"));

    QCOMPARE(m_window->phraseOptions(),
             (PhraseOptions{.join = JoinMode::SmartSpaced, .custom = "-", .tidyBeforeRun = true}));
    QCOMPARE(joinMode()->currentText(), QString("智能连接"));
}

void TestPhraseCommands::previewJoinsMainAndFirstTwoKeywords_data()
{
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QStringList>("modes"); // clicked in turn; "+" types a custom separator
    QTest::addColumn<QStringList>("previews");

    // joinBlank is clicked last, which brings the options back to how the dialog opened, so the
    // last preview must equal the preview shown on opening.
    const QStringList everyMode{"joinNone", "joinSmart", "joinSmartSpaced", "+", "joinBlank"};
    QTest::newRow("chinese and latin")
        << "北京"
        << "SEO\n优化" << everyMode
        << QStringList{"预览：北京SEO优化", "预览：北京SEO优化", "预览：北京 SEO 优化", "预览：北京+SEO+优化",
                       "预览：北京 SEO 优化"};
    QTest::newRow("letters and digits")
        << "iPhone"
        << "15\nPro" << everyMode
        << QStringList{"预览：iPhone15Pro", "预览：iPhone 15 Pro", "预览：iPhone 15 Pro",
                       "预览：iPhone+15+Pro", "预览：iPhone 15 Pro"};
    QTest::newRow("only the first two keywords, blank lines skipped")
        << "手机"
        << "\n价格\n\n品牌\n评测" << QStringList{"joinNone", "joinBlank"}
        << QStringList{"预览：手机价格品牌", "预览：手机 价格 品牌"};
    QTest::newRow("one keyword") << "手机"
                                 << "壳" << QStringList{"joinNone", "+", "joinBlank"}
                                 << QStringList{"预览：手机壳", "预览：手机+壳", "预览：手机 壳"};
}

void TestPhraseCommands::previewJoinsMainAndFirstTwoKeywords()
{
    QFETCH(QString, main);
    QFETCH(QString, keywords);
    QFETCH(QStringList, modes);
    QFETCH(QStringList, previews);

    typeKeywords(main, keywords);
    QStringList seen;
    QString opened;
    // A plain lambda instead of answerOptions, so it checks several previews in one dialog; it
    // does not check the dialog's objectName.
    openOptionsWith([&](QWidget *dialog) {
        opened = shownIn(dialog).preview;
        for (const QString &mode : modes) {
            // "+" is typed into the separator field, which chooses 自定义; any other value is a radio
            // button's objectName to click.
            change(dialog, mode == "+" ? OptionsChange{.custom = mode} : OptionsChange{.mode = mode});
            seen.append(shownIn(dialog).preview);
        }
        leave(dialog, "cancel");
    });
    QCOMPARE(opened, previews.constLast()); // blank, as the options are at the start
    QCOMPARE(seen, previews);
}

void TestPhraseCommands::customSeparatorIsCheckedBeforeClosing_data()
{
    QTest::addColumn<QString>("custom");
    QTest::addColumn<bool>("valid");
    // An empty separator fails the rule. So do nine characters, counted as characters, so nine
    // Chinese ones fail as well, and a tab. Eight characters, a single Chinese character and
    // blanks around the separator all pass.
    QTest::newRow("emptied") << "" << false;
    QTest::newRow("nine characters") << "123456789" << false;
    QTest::newRow("nine chinese characters") << "一二三四五六七八九" << false;
    QTest::newRow("holding a tab") << "a\tb" << false;
    QTest::newRow("eight characters") << "12345678" << true;
    QTest::newRow("one chinese character") << "与" << true;
    QTest::newRow("blanks around") << " + " << true;
}

void TestPhraseCommands::customSeparatorIsCheckedBeforeClosing()
{
    QFETCH(QString, custom);
    QFETCH(bool, valid);

    typeKeywords("北京", "SEO\n优化");
    OptionsShown typed;
    OptionsShown refused;
    bool stayedOpen = false;
    OptionsShown fixed;
    openOptionsWith([&](QWidget *dialog) {
        change(dialog, {.custom = custom});
        typed = shownIn(dialog);
        if (valid) {
            leave(dialog, "ok");
            return;
        }
        // An invalid separator must keep the dialog open when OK is pressed; the check of
        // visibility comes right after the click.
        leave(dialog, "ok");
        stayedOpen = dialog->isVisible();
        refused = shownIn(dialog);
        // Put right, the same dialog takes it.
        change(dialog, {.custom = "/"});
        fixed = shownIn(dialog);
        leave(dialog, "ok");
    });
    QCOMPARE(typed.mode, QString("joinCustom")); // typing chose 自定义
    // The error label is shown only for invalid text, but its text is the rule in every case.
    QCOMPARE(typed.errorShown, !valid);
    QCOMPARE(typed.error, kCustomRule);
    if (!valid) {
        QVERIFY(stayedOpen);
        QVERIFY(refused.errorShown);
        QCOMPARE(refused.mode, QString("joinCustom"));
        QCOMPARE(refused.custom, custom);
        QVERIFY(!fixed.errorShown);
        QCOMPARE(fixed.preview, QString("预览：北京/SEO/优化"));
    } else {
        // A valid separator is used exactly as typed, blanks included; with " + " the preview is
        // 北京 + SEO + 优化.
        QCOMPARE(typed.preview, "预览：北京" + custom + "SEO" + custom + "优化");
    }
    const QString separator = valid ? custom : QString("/");
    // Tidying stays at its default, off, since only the separator was touched.
    QCOMPARE(m_window->phraseOptions(), (PhraseOptions{.join = JoinMode::Custom, .custom = separator}));
    QCOMPARE(joinMode()->currentText(), QString("自定义…"));
    QVERIFY(m_window.clickButtons("2"));
    QCOMPARE(m_window->Memo1->toPlainText(), "1. 北京" + separator + "SEO" + separator + "优化");
    QVERIFY(restart());
    // After a restart, the separator kept is the valid one typed, or "/" when the typed one was
    // refused.
    QCOMPARE(m_window->phraseOptions().custom, separator);
}

void TestPhraseCommands::cancellingTheOptionsChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("custom");
    QTest::newRow("Cancel after choosing a mode") << "cancel"
                                                  << "";
    QTest::newRow("Esc after choosing a mode") << "escape"
                                               << "";
    QTest::newRow("Cancel after typing a separator") << "cancel"
                                                     << "+";
    QTest::newRow("Cancel after typing a wrong separator") << "cancel"
                                                           << "123456789";
    QTest::newRow("Esc after typing a wrong separator") << "escape"
                                                        << "a\tb";
}

void TestPhraseCommands::cancellingTheOptionsChangesNothing()
{
    QFETCH(QString, how);
    QFETCH(QString, custom);

    // Choosing 无分隔 writes the settings, so there is a file, holding mode "none", to compare after
    // cancelling.
    chooseEntry("无分隔");
    const PhraseOptions before = m_window->phraseOptions();
    const QByteArray settings = readFile(settingsPath());
    QCOMPARE(iniEntries(), expectedEntries("none", "-", false));
    OptionsChange what{.mode = "joinSmartSpaced", .tidyBeforeRun = true};
    if (!custom.isEmpty())
        what = {.custom = custom, .tidyBeforeRun = true};
    openOptionsWith(answerOptions(what, how));
    QCOMPARE(m_window->phraseOptions(), before);
    QCOMPARE(joinMode()->currentText(), QString("无分隔"));
    QCOMPARE(readFile(settingsPath()), settings);
    // The leading blank in " SEO" shows whether tidying ran: under 无分隔, untidied keywords give 北京
    // SEO优化, and the keyword box keeps the blank.
    typeKeywords("北京", " SEO\n优化");
    QVERIFY(m_window.clickButtons("2"));
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. 北京 SEO优化")); // not tidied
    QCOMPARE(m_window->Memo2->toPlainText(), QString(" SEO\n优化"));
}

// A wrong separator typed and then left for another mode closes the dialog, since that
// mode needs none; the separator kept is the last good one, the same after a restart.
void TestPhraseCommands::wrongSeparatorLeftBehindIsNotKept_data()
{
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<JoinMode>("join");
    QTest::newRow("emptied, then 无") << ""
                                      << "joinNone" << JoinMode::None;
    QTest::newRow("nine characters, then 智能") << "123456789"
                                                << "joinSmart" << JoinMode::Smart;
    QTest::newRow("holding a tab, then 空格") << "a\tb"
                                              << "joinBlank" << JoinMode::Blank;
}

void TestPhraseCommands::wrongSeparatorLeftBehindIsNotKept()
{
    QFETCH(QString, custom);
    QFETCH(QString, mode);
    QFETCH(JoinMode, join);

    // A first dialog makes "/" the last good separator, in custom mode.
    openOptionsWith(answerOptions({.custom = "/"}, "ok"));
    QCOMPARE(m_window->phraseOptions(), (PhraseOptions{.join = JoinMode::Custom, .custom = "/"}));
    OptionsShown changed;
    // In the same dialog, the bad separator is typed first and then the other mode is clicked, in
    // the order change uses; OK must then close the dialog with no error shown.
    openOptionsWith(answerOptions({.custom = custom, .mode = mode}, "ok", nullptr, &changed));
    QVERIFY(!changed.errorShown);
    const PhraseOptions expected{.join = join, .custom = "/"};
    QCOMPARE(m_window->phraseOptions(), expected);
    // The file keeps "/", not the refused text.
    QCOMPARE(iniEntries().value("join/custom"), QString("/"));
    QVERIFY(restart());
    QCOMPARE(m_window->phraseOptions(), expected);
    OptionsShown opened;
    openOptionsWith(answerOptions({}, "cancel", &opened));
    QCOMPARE(opened.custom, QString("/"));
}

void TestPhraseCommands::tidyIsOneUndoStepAndSaysWhatChanged_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("tidy");
    QTest::addColumn<QString>("message");

    // Each kind of change occurs once. " 北京" loses its leading blank. "SEO  优化" has its two blanks
    // merged. "ＡＢ" becomes AB. The empty line goes. The second 北京 matches the first line once
    // trimmed and is removed as a duplicate.
    const QString everyKind = " 北京\nSEO  优化\nＡＢ\n\n北京";
    const QString everyKindMessage =
        "整理完成：去除首尾空白 1 行，合并空白 1 行，全角转半角 1 行，删除空行 1 行，删除重复 1 行。";
    QTest::newRow("one of each, 整理") << "button" << everyKind << "北京\nSEO 优化\nAB" << everyKindMessage;
    QTest::newRow("one of each, 整理副关键词")
        << "menu" << everyKind << "北京\nSEO 优化\nAB" << everyKindMessage;
    QTest::newRow("several of some, 整理")
        << "button"
        << "\t手机 \n手机\n\n \n价格\u3000 品牌\nｉＰｈｏｎｅ１５\n"
        << "手机\n价格 品牌\niPhone15"
        << "整理完成：去除首尾空白 1 行，合并空白 1 行，全角转半角 2 行，删除空行 2 行，删除重复 1 行。";
    // Upper and lower case count as different, and the Chinese comma is not changed, so only the
    // exact repeat of the first line is removed.
    QTest::newRow("case and chinese punctuation stay, 整理副关键词")
        << "menu"
        << "SEO，优化\nseo，优化\nSEO，优化"
        << "SEO，优化\nseo，优化"
        << "整理完成：去除首尾空白 0 行，合并空白 0 行，全角转半角 0 行，删除空行 0 行，删除重复 1 行。";
    QTest::newRow("nothing to tidy, 整理") << "button"
                                           << "北京\nSEO 优化"
                                           << "北京\nSEO 优化"
                                           << "副关键词无需整理。";
    QTest::newRow("nothing to tidy, 整理副关键词") << "menu"
                                                   << "北京\nSEO 优化"
                                                   << "北京\nSEO 优化"
                                                   << "副关键词无需整理。";
    // An empty box counts as nothing to tidy.
    QTest::newRow("empty box") << "button"
                               << ""
                               << ""
                               << "副关键词无需整理。";
}

void TestPhraseCommands::tidyIsOneUndoStepAndSaysWhatChanged()
{
    QFETCH(QString, from);
    QFETCH(QString, keywords);
    QFETCH(QString, tidy);
    QFETCH(QString, message);

    // The list and the main keyword are filled in so the test can prove that tidying touches only
    // the keyword box.
    typeText(m_window->Memo1, "1. 手写");
    typeKeywords("主", keywords);
    QTextDocument *box = m_window->Memo2->document();
    // The undo count before tidying; with nothing to tidy it must not grow.
    const int undoSteps = box->availableUndoSteps();
    if (from == "button") {
        QTest::mouseClick(m_window->tidyKeywords, Qt::LeftButton);
    } else {
        bool clicked = false;
        QVERIFY(withContextMenu(m_window->Memo2->viewport(), QPoint(20, 20),
                                [&](QMenu *menu) { clicked = clickMenuItem(menu, "整理副关键词"); }));
        QVERIFY(clicked);
    }
    QCOMPARE(m_window->Memo2->toPlainText(), tidy);
    QCOMPARE(status(), message);
    QVERIFY(!m_window->isRunning());
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. 手写"));
    QCOMPARE(m_window->Edit1->text(), QString("主"));
    if (tidy == keywords) {
        QCOMPARE(box->availableUndoSteps(), undoSteps); // nothing to take back
        return;
    }
    m_window->Memo2->setFocus();
    // A single Ctrl+Z must bring back the untidied text in full, so all the changes form one undo
    // step, and Ctrl+Shift+Z must redo them.
    QTest::keyClick(m_window->Memo2, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_window->Memo2->toPlainText(), keywords);
    QTest::keyClick(m_window->Memo2, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_window->Memo2->toPlainText(), tidy);
}

void TestPhraseCommands::tidyBeforeRunTidiesFirst_data()
{
    QTest::addColumn<bool>("tidy");
    QTest::addColumn<bool>("restarted"); // the option set before a restart
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("tidied");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("message");

    // " x" is trimmed to x, which then repeats the next line and is removed, and Ｙ becomes Y;
    // scheme one on main keyword a then gives two lines.
    QTest::newRow("on")
        << true << false << " x\nx\nＹ"
        << "x\nY"
        << "1. a x\n2. a Y"
        << "整理完成：去除首尾空白 1 行，合并空白 0 行，全角转半角 1 行，删除空行 0 行，删除重复 1 行。";
    QTest::newRow("on, from the settings file")
        << true << true << "手机  壳\n\n手机 壳"
        << "手机 壳"
        << "1. a 手机 壳"
        << "整理完成：去除首尾空白 0 行，合并空白 1 行，全角转半角 0 行，删除空行 1 行，删除重复 1 行。";
    QTest::newRow("on, nothing to tidy") << true << false << "x\nY"
                                         << "x\nY"
                                         << "1. a x\n2. a Y"
                                         << "副关键词无需整理。";
    // With tidying off, the leading blank in " x" stays, so blank joining puts two spaces in "a
    // x", and the status bar stays empty.
    QTest::newRow("off") << false << false << " x\nx\nＹ"
                         << " x\nx\nＹ"
                         << "1. a  x\n2. a x\n3. a Ｙ"
                         << "";
}

void TestPhraseCommands::tidyBeforeRunTidiesFirst()
{
    QFETCH(bool, tidy);
    QFETCH(bool, restarted);
    QFETCH(QString, keywords);
    QFETCH(QString, tidied);
    QFETCH(QString, list);
    QFETCH(QString, message);

    if (tidy)
        openOptionsWith(answerOptions({.tidyBeforeRun = true}, "ok"));
    if (restarted)
        QVERIFY(restart());
    QCOMPARE(m_window->phraseOptions().tidyBeforeRun, tidy);
    typeKeywords("a", keywords);
    // Scheme one; tidying must happen before the phrases are made, since the list shows the tidied
    // keywords.
    QVERIFY(m_window.clickButtons("1"));
    QCOMPARE(m_window->Memo2->toPlainText(), tidied);
    QCOMPARE(m_window->Memo1->toPlainText(), list);
    QCOMPARE(status(), message);
    if (tidied == keywords)
        return;
    // The tidying before the run is one undo step of its own.
    m_window->Memo2->setFocus();
    QTest::keyClick(m_window->Memo2, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_window->Memo2->toPlainText(), keywords);
}

void TestPhraseCommands::anyOrderSchemesTakeEveryOrder_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<bool>("restarted");
    const QStringList four{"北京", "鲜花", "速递", "礼盒"};
    QTest::newRow("scheme one as ever") << 1 << four << false;
    QTest::newRow("scheme two") << 2 << four << false;
    QTest::newRow("scheme three, after a restart") << 3 << four << true;
    QTest::newRow("scheme four") << 4 << four << false;
    // A keyword that appears twice, which tests the orders when two of the keywords are the same.
    QTest::newRow("a keyword twice") << 2 << QStringList{"鲜花", "速递", "鲜花"} << false;
}

// 副关键词任意顺序 set in 选项 ▸ 组合: a scheme button adds every order of each set, as one
// undo step.
void TestPhraseCommands::anyOrderSchemesTakeEveryOrder()
{
    QFETCH(int, k);
    QFETCH(QStringList, keywords);
    QFETCH(bool, restarted);
    openOptionsWith(answerOptions({.anyOrder = true}, "ok"));
    // Only the anyOrder key is checked, since expectedEntries always expects it to be false.
    QCOMPARE(iniEntries().value("join/anyOrder"), QString("true"));
    if (restarted)
        QVERIFY(restart());
    QVERIFY(m_window->phraseOptions().anyOrder);
    typeKeywords("a", keywords.join(u'\n'));
    QVERIFY(m_window.clickButtons(QString::number(k)));
    QCOMPARE(m_window->Memo1->toPlainText(),
             numberedLines(bruteForcePhrases("a", keywords, k, true), 1, "\n"));
    m_window->Memo1->setFocus();
    // One Ctrl+Z empties the list, so the whole run is a single undo step.
    QTest::keyClick(m_window->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_window->Memo1->toPlainText(), QString());
}

// The question before a large run names the lines of every order: 12 for scheme two of four
// keywords, where the list order makes 6.
void TestPhraseCommands::anyOrderCountsTheOrdersBeforeALargeRun()
{
    openOptionsWith(answerOptions({.anyOrder = true}, "ok"));
    // A threshold of 10 lies between the 6 pairs of four keywords in list order and the 12 of
    // every order. The question appears only if the count includes every order.
    m_window->setLargeRunThreshold(10);
    typeKeywords("a", "w\nx\ny\nz");
    MessageSeen question;
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::Cancel, &question));
    // Cancelling the question must leave the list empty.
    QVERIFY(m_window.clickButtons("2"));
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QVERIFY2(question.text.startsWith("这次将生成 12 行关键词"), qPrintable(question.text));
    QCOMPARE(m_window->Memo1->toPlainText(), QString());
}

void TestPhraseCommands::dedupIsOneUndoStepAndSaysWhatChanged_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("deduped");
    QTest::addColumn<QString>("message");

    QTest::newRow("numbered, options menu") << "options menu"
                                            << "1. a x\n2. a y\n3. a x\n4. a z"
                                            << "1. a x\n2. a y\n3. a z"
                                            << "删除重复 1 行，剩余 3 行。";
    QTest::newRow("numbered, list menu") << "list menu"
                                         << "1. a x\n2. a y\n3. a x\n4. a z"
                                         << "1. a x\n2. a y\n3. a z"
                                         << "删除重复 1 行，剩余 3 行。";
    // Typed lines are compared whole: the second "free" is a repeat, and "4. a x" repeats the
    // phrase "a x". Numbered lines take the number of their place, so "5. c" becomes "3. c".
    QTest::newRow("typed lines stay as typed, options menu") << "options menu"
                                                             << "free\n2. a x\nfree\n4. a x\n5. c"
                                                             << "free\n2. a x\n3. c"
                                                             << "删除重复 2 行，剩余 3 行。";
    QTest::newRow("typed line repeating a phrase, list menu")
        << "list menu"
        << "1. 手机 价格\n手机 价格\n3. 手机 品牌\n4. 手机 价格"
        << "1. 手机 价格\n2. 手机 品牌"
        << "删除重复 2 行，剩余 2 行。";
    QTest::newRow("numbers as typed are renumbered by place, options menu") << "options menu"
                                                                            << "7. a\n7. b\n\n9. a\n2. c\n"
                                                                            << "1. a\n2. b\n\n4. c\n"
                                                                            << "删除重复 1 行，剩余 4 行。";
    QTest::newRow("typed lines with a dot are phrases whole, options menu")
        << "options menu"
        << "Dr. Who\n1. a x\nMr. Who\n5. a x\nSt. Louis hotels\n0. x\n01. x\n7. x"
        << "Dr. Who\n2. a x\nMr. Who\nSt. Louis hotels\n0. x\n01. x\n7. x"
        << "删除重复 1 行，剩余 7 行。";
    QTest::newRow("nothing repeated, options menu") << "options menu"
                                                    << "1. a x\n2. a y\nfree"
                                                    << "1. a x\n2. a y\nfree"
                                                    << "列表中没有重复的短语。";
    QTest::newRow("nothing repeated, list menu") << "list menu"
                                                 << "1. a x\n"
                                                 << "1. a x\n"
                                                 << "列表中没有重复的短语。";
}

void TestPhraseCommands::dedupIsOneUndoStepAndSaysWhatChanged()
{
    QFETCH(QString, from);
    QFETCH(QString, list);
    QFETCH(QString, deduped);
    QFETCH(QString, message);

    typeText(m_window->Memo1, list);
    QCOMPARE(m_window->Memo1->toPlainText(), list);
    QTextDocument *box = m_window->Memo1->document();
    // The undo count before the run; with nothing repeated it must not grow.
    const int undoSteps = box->availableUndoSteps();
    bool sawRunning = false;
    QVERIFY(dedupFrom(from, &sawRunning));
    QVERIFY(sawRunning); // it goes through the run machinery, a piece at a time
    QCOMPARE(m_window->Memo1->toPlainText(), deduped);
    QCOMPARE(status(), message);
    QVERIFY(!m_window->isRunning());
    // The list is read-only during a run and must be editable again once the run ends.
    QVERIFY(!m_window->Memo1->isReadOnly());
    if (deduped == list) {
        QCOMPARE(box->availableUndoSteps(), undoSteps); // nothing to take back
        return;
    }
    m_window->Memo1->setFocus();
    QTest::keyClick(m_window->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_window->Memo1->toPlainText(), list);
    QTest::keyClick(m_window->Memo1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_window->Memo1->toPlainText(), deduped);

    // Numbering goes on from the list as it is now.
    typeKeywords("n", "k");
    QVERIFY(m_window.clickButtons("1"));
    QCOMPARE(m_window->Memo1->toPlainText(), appendedOneByOne(deduped, {"n k"}));
}

// Two runs of scheme two on 448 keywords: 200,256 lines, the second half repeating the first.
void TestPhraseCommands::dedupOfALargeListRunsInPieces()
{
    // The counts in the message are grouped as the user's locale groups them.
    const QLocale systemLocale;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const auto restoreLocale = qScopeGuard([&] { QLocale::setDefault(systemLocale); });
    // 448 keywords give 448 × 447 / 2 = 100,128 pairs, so two runs make 200,256 lines, the second
    // half repeating the first.
    m_window.enterKeywords("主", numberedKeywords("词", 448));
    QVERIFY(m_window.clickButtons("2"));
    const QString once = m_window->Memo1->toPlainText();
    QCOMPARE(m_window->listLineCount(), 100128);
    QVERIFY(m_window.clickButtons("2"));
    const QString twice = m_window->Memo1->toPlainText();
    QCOMPARE(m_window->listLineCount(), 200256);

    auto *progress = m_window->findChild<QProgressBar *>("runProgress");
    QVERIFY(progress);
    // Each piece of the run moves the progress bar, so counting valueChanged counts the pieces.
    QSignalSpy pieces(progress, &QProgressBar::valueChanged);
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    bool clicked = false;
    QVERIFY(withOptionsMenu(m_window.get(), [&](QMenu *menu) { clicked = clickMenuItem(menu, "列表去重"); }));
    QVERIFY(clicked);
    // While the run goes, the list is read-only and the two buttons shown are disabled.
    QVERIFY(m_window->isRunning());
    QVERIFY(m_window->Memo1->isReadOnly());
    QVERIFY(!m_window->bsSkinButton1->isEnabled());
    QVERIFY(!m_window->btnExport->isEnabled());
    // While it works, 列表去重 cannot be chosen again; 多列组合 opens with its controls held.
    QStringList offered;
    bool runningThen = false;
    QVERIFY(withOptionsMenu(m_window.get(), [&](QMenu *menu) {
        offered = enabledItems(menu);
        runningThen = m_window->isRunning();
    }));
    // The menu is checked only if the run was still going when it opened, since the run may end
    // before the menu appears.
    if (runningThen)
        QCOMPARE(offered, (QStringList{"多列组合…", "选项…"}));
    // Checks the count first, since a run that ended before wait was called would not emit
    // runEnded again.
    QVERIFY(ended.size() == 1 || ended.wait(kRunPatienceMs));
    QVERIFY(pieces.size() >= 3);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!m_window->isRunning());

    QCOMPARE(m_window->listLineCount(), 100128);
    // QVERIFY with == instead of QCOMPARE, so a mismatch does not print two lists of 100,128
    // lines; the result must be exactly the first run's text.
    QVERIFY(m_window->Memo1->toPlainText() == once);
    // Under the Chinese locale set above, the counts are grouped by commas.
    QCOMPARE(status(), QString("删除重复 100,128 行，剩余 100,128 行。"));

    m_window->Memo1->setFocus();
    // One Ctrl+Z must restore all 200,256 lines.
    QTest::keyClick(m_window->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_window->listLineCount(), 200256);
    QVERIFY(m_window->Memo1->toPlainText() == twice);
}

// A cancelled 列表去重 puts the list back as it was, and leaves nothing behind that redo
// could bring back half done.
void TestPhraseCommands::cancelledDedupLeavesTheListAndNothingToRedo_data()
{
    QTest::addColumn<bool>("rewriting"); // cancelled once lines have gone, or while reading
    QTest::newRow("while reading the list") << false;
    QTest::newRow("while rewriting it") << true;
}

void TestPhraseCommands::cancelledDedupLeavesTheListAndNothingToRedo()
{
    QFETCH(bool, rewriting);
    typeText(m_window->Memo1, "手写\n");
    m_window.enterKeywords("主", numberedKeywords("词", 448));
    QVERIFY(m_window.clickButtons("22"));
    const QString twice = m_window->Memo1->toPlainText();
    // 200,257 is the handwritten line plus twice 100,128.
    QCOMPARE(m_window->listLineCount(), 200257);
    const int undoSteps = m_window->Memo1->document()->availableUndoSteps();

    auto *progress = m_window->findChild<QProgressBar *>("runProgress");
    QSignalSpy pieces(progress, &QProgressBar::valueChanged);
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    QVERIFY(withOptionsMenu(m_window.get(), [&](QMenu *menu) { QVERIFY(clickMenuItem(menu, "列表去重")); }));
    QVERIFY(m_window->isRunning());
    // The count when the run starts, so the waits below look only for pieces that come later.
    const qsizetype started = pieces.size(); // the progress bar set to nought
    // The progress counts the lines read of the list, then the lines written of those left.
    const auto reading = [progress] {
        // While the list is being read, the progress format ends in the total of list lines,
        // 200,257 as the current locale writes it; while rewriting, it ends in the number of lines
        // left.
        return progress->format().endsWith(" / " + QLocale().toString(200257));
    };
    if (rewriting)
        QVERIFY(QTest::qWaitFor([&] { return !reading() || !m_window->isRunning(); }, kRunPatienceMs));
    else
        QVERIFY(pieces.wait(10000));
    QVERIFY(m_window->isRunning());
    QVERIFY(pieces.size() > started);
    QCOMPARE(reading(), !rewriting);
    // The list shows the old lines until the new ones are complete.
    QCOMPARE(m_window->listLineCount(), 200257);
    // The cancel button is looked up by objectName and clicked during the run.
    QTest::mouseClick(m_window->findChild<QPushButton *>("cancelRun"), Qt::LeftButton);
    QVERIFY(ended.size() == 1 || ended.wait(kRunPatienceMs));
    QVERIFY(!m_window->isRunning());
    // The list after cancelling must be exactly what it was before the run.
    QVERIFY(m_window->Memo1->toPlainText() == twice);
    QCOMPARE(status(), QString("已取消，关键词列表已恢复"));

    m_window->Memo1->setFocus();
    // Redo must bring back nothing, and the undo count must equal the count before the run, so the
    // cancelled run left no step behind.
    QTest::keyClick(m_window->Memo1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_window->listLineCount(), 200257);
    QVERIFY(m_window->Memo1->toPlainText() == twice);
    QCOMPARE(m_window->Memo1->document()->availableUndoSteps(), undoSteps);
}

// Creates the application, calls initMain first, and runs every private slot as a test; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPhraseCommands)
#include "tst_PhraseCommands.moc"
