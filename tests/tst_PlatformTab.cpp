/*
 * Tests the options dialog's 平台 tab by driving the main window the way a user would. Each test
 * deletes the settings file, opens the window and clicks 选项, and a DialogScript callback then
 * switches to the tab and works its fields with keys and clicks. shownIn reads what the widgets
 * show into a TabShown, and shownFor builds the TabShown expected from a PlatformRules, so one
 * QCOMPARE checks every field and prints both sides through toString. After the dialog closes, the
 * tests check the window's CheckOptions and the check/ keys read back from the INI settings file,
 * and some reopen the window to see what was kept.
 */
#include "DialogScript.h"
#include "Files.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include "core/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace testsupport;
using namespace tarvique;

// Registers CheckOptions with the meta-type system so it can be a QTest data column in
// damagedValuesReadAsDefaults_data and be read back by QFETCH.
Q_DECLARE_METATYPE(tarvique::CheckOptions)

namespace {

// The file the window reads and writes its settings to; init deletes it, so every test starts
// without one.
QString settingsPath()
{
    return SettingsFile().path();
}

// The check/ keys of the settings file and their values, as QSettings reads them back.
QMap<QString, QString> checkEntries()
{
    QMap<QString, QString> entries;
    // Reads the file as INI, the same format the comparisons expect; keys outside check/ are
    // dropped so other groups do not enter the comparison.
    QSettings file(settingsPath(), QSettings::IniFormat);
    // allKeys joins nested groups with slashes, e.g. "check/baidu/maxLength", so the prefix test
    // also catches the per-platform groups.
    for (const QString &key : file.allKeys()) {
        if (key.startsWith(QStringLiteral("check/")))
            entries.insert(key, file.value(key).toString());
    }
    return entries;
}

// Finds a child of the given type and object name anywhere under the dialog. On a miss it warns
// with the name and returns null, so callers that dereference the result at once depend on the
// field existing, and the warning names the one that was absent.
template <typename T>
T *field(QWidget *dialog, const char *name)
{
    auto *found = dialog->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no field %s", name);
    return found;
}

// What the tab 平台 shows.
struct TabShown {
    QString platform;
    // Spin box values; 0 means no limit, which shownIn requires the box to show as 不限.
    int maxLength = 0;
    QString unit;
    int maxWords = 0;
    QString forbidden;
    int perAdgroup = 0;
    // Taken from checkMaxLength alone; shownIn records in oddities any other rule field whose
    // enabled state differs.
    bool rulesEnabled = false;
    QString onViolation;
    QStringList oddities; // rule fields enabled unlike the others, no limit not shown as 不限
    // Defaulted equality compares every member, oddities included, so any oddity that shownIn
    // finds fails a comparison against a shownFor value, whose oddities list is empty.
    bool operator==(const TabShown &) const = default;
};

// QCOMPARE finds this overload by argument-dependent lookup and prints both sides on a mismatch;
// QTest::toString returns a char array that QTest frees.
char *toString(const TabShown &shown)
{
    return QTest::toString(
        QStringLiteral("{%1: length %2 %3, words %4, forbidden \"%5\", per unit %6, %7, %8; %9}")
            .arg(shown.platform)
            .arg(shown.maxLength)
            .arg(shown.unit)
            .arg(shown.maxWords)
            .arg(shown.forbidden)
            .arg(shown.perAdgroup)
            .arg(shown.rulesEnabled ? "enabled" : "disabled")
            .arg(shown.onViolation)
            .arg(shown.oddities.join(QStringLiteral(", "))));
}

TabShown shownIn(QWidget *dialog)
{
    TabShown shown;
    shown.platform = field<QComboBox>(dialog, "checkPlatform")->currentText();
    shown.maxLength = field<QSpinBox>(dialog, "checkMaxLength")->value();
    shown.unit = field<QLabel>(dialog, "checkLengthUnit")->text();
    shown.maxWords = field<QSpinBox>(dialog, "checkMaxWords")->value();
    shown.forbidden = field<QLineEdit>(dialog, "checkForbidden")->text();
    shown.perAdgroup = field<QSpinBox>(dialog, "checkPerAdgroup")->value();
    shown.rulesEnabled = field<QSpinBox>(dialog, "checkMaxLength")->isEnabled();
    // Each rule field and the restore button must share checkMaxLength's enabled state, so a
    // single field left enabled under 不检查, or disabled under a platform, shows up as an oddity.
    for (const char *name :
         {"checkMaxLength", "checkMaxWords", "checkForbidden", "checkPerAdgroup", "checkRestoreDefaults"}) {
        if (field<QWidget>(dialog, name)->isEnabled() != shown.rulesEnabled)
            shown.oddities.append(QStringLiteral("%1 enabled unlike the others").arg(name));
    }
    // No limit reads as such.
    for (const char *name : {"checkMaxLength", "checkMaxWords", "checkPerAdgroup"}) {
        auto *box = field<QSpinBox>(dialog, name);
        // A value of 0 whose text reads anything else, such as "0", is recorded with the text
        // actually shown.
        if (box->value() == 0 && box->text() != QStringLiteral("不限"))
            shown.oddities.append(QStringLiteral("%1 shows %2 for no limit").arg(name, box->text()));
    }
    shown.onViolation = field<QComboBox>(dialog, "checkOnViolation")->currentText();
    return shown;
}

// The dialog's own view of a platform's rules as the tab shows them.
TabShown shownFor(const QString &title, const PlatformRules &rules, const QString &onViolation = "询问")
{
    // Only Platform::None shows no unit label and disabled rule fields; every other platform shows
    // the unit that matches rules.unit.
    const bool checks = rules.platform != Platform::None;
    const QString unit = !checks                           ? QString()
                         : rules.unit == LengthUnit::Bytes ? QStringLiteral("字节（汉字计 2）")
                                                           : QStringLiteral("个字符");
    // Member order of TabShown: perAdgroup is converted to int to match the spin box value, and
    // oddities stays empty.
    return {title,           rules.maxLength,       unit,   rules.maxWords,
            rules.forbidden, int(rules.perAdgroup), checks, onViolation};
}

// Opens the tab 平台 by clicking its title.
void openPlatformTab(QWidget *dialog)
{
    // Checks there are five tabs and that the fourth, index 3, is 平台 before clicking the centre of
    // that title in the tab bar, so a renamed or moved tab fails here and not in later field
    // lookups.
    auto *tabs = dialog->findChild<QTabWidget *>();
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 5);
    QCOMPARE(tabs->tabText(3), QString("平台"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(3).center());
    // The click itself must have switched the page, since nothing else sets the current index.
    QCOMPARE(tabs->currentIndex(), 3);
}

// Chooses an entry of a closed combo box with the keys, passing the entries on the way.
void chooseByKeys(QComboBox *combo, const QString &entry)
{
    // findText returns -1 for an absent entry; the failure message carries the entry's text.
    const int row = combo->findText(entry);
    QVERIFY2(row >= 0, qPrintable(entry));
    combo->setFocus();
    // Steps one entry at a time with Down or Up, so every entry between the current one and the
    // target becomes current in turn. For example, going from Google Ads (row 1) to 百度 (row 3)
    // passes Microsoft Advertising (row 2).
    while (combo->currentIndex() != row) {
        const int before = combo->currentIndex();
        QTest::keyClick(combo, before < row ? Qt::Key_Down : Qt::Key_Up);
        // If a key press leaves the index unchanged, the loop could never end; this check fails
        // the test and returns instead.
        QVERIFY(combo->currentIndex() != before);
    }
    QCOMPARE(combo->currentText(), entry);
}

void choosePlatform(QWidget *dialog, const QString &title)
{
    auto *combo = field<QComboBox>(dialog, "checkPlatform");
    QVERIFY(combo);
    if (combo->currentText() != title)
        chooseByKeys(combo, title);
}

// Types a limit over the box's text.
void typeLimit(QWidget *dialog, const char *name, int value)
{
    auto *box = field<QSpinBox>(dialog, name);
    QVERIFY(box);
    box->setFocus();
    // Ctrl+A selects the whole text so the typed digits replace it: typing 30 over 40 gives 30,
    // not 4030.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(value));
    // A value the box rejects, such as one above its maximum, fails here.
    QCOMPARE(box->value(), value);
}

void typeForbidden(QWidget *dialog, const QString &text)
{
    auto *box = field<QLineEdit>(dialog, "checkForbidden");
    QVERIFY(box);
    box->setFocus();
    // Selecting all and then pressing Backspace clears the box before typing, so an empty text
    // also leaves the box empty.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    typeText(box, text);
    QCOMPARE(box->text(), text);
}

// Leaves the dialog by "ok", "cancel" or "escape".
void leave(QWidget *dialog, const QString &how)
{
    // Escape goes to the dialog itself; any other value clicks a button of the box, Ok for "ok"
    // and Cancel for everything else.
    if (how == QStringLiteral("escape")) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
    }
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QTest::mouseClick(
        buttons->button(how == QStringLiteral("ok") ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
        Qt::LeftButton);
}

PlatformRules changed(Platform platform, const std::function<void(PlatformRules &)> &change)
{
    // Starts from the platform's defaults and applies one edit, so the expected rules differ from
    // the defaults only in what the lambda sets.
    PlatformRules rules = PlatformRules::defaults(platform);
    change(rules);
    return rules;
}

} // namespace

// The options' tab 平台: which platform the phrases are checked against, its rules, and
// what happens to the phrases that break them, kept in the settings file.
class TestPlatformTab : public QObject
{
    Q_OBJECT

public:
    // QTest calls initMain before QTEST_MAIN constructs the application, so prepareProcess runs
    // before the application object exists.
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init();
    // Closing after each test function or data row lets init open a fresh window that reads the
    // freshly emptied settings.
    void cleanup() { m_window.close(); }

    void editsAreKeptPerPlatformAndSavedOnOk();
    void leavingWithoutOkWritesNothing_data();
    void leavingWithoutOkWritesNothing();
    void eachPlatformOpensOnItsDefaults_data();
    void eachPlatformOpensOnItsDefaults();
    void damagedValuesReadAsDefaults_data();
    void damagedValuesReadAsDefaults();
    void fieldsFitAndTabInOrder();

private:
    void openOptionsWith(const DialogScript::Answer &answer);

    // Its operator-> gives the open window's members, such as optionsButton and checkOptions.
    WindowFixture m_window;
};

// Every test starts from a program that has never saved its settings.
void TestPlatformTab::init()
{
    // Without the file, the window starts from its built-in options; the check that follows makes
    // sure the removal really took place.
    QFile::remove(settingsPath());
    QVERIFY(!QFile::exists(settingsPath()));
    QVERIFY(m_window.open());
}

// Clicks 选项 and answers the dialog it opens, on its tab 平台.
void TestPlatformTab::openOptionsWith(const DialogScript::Answer &answer)
{
    DialogScript script;
    // The step runs when the dialog appears; taking answer by reference works because playedOut is
    // checked before this function returns.
    script.then([&answer](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QString("optionsDialog"));
        openPlatformTab(dialog);
        // After a failed tab check the answer is skipped, since its field lookups would find
        // nothing; the failure is already recorded.
        if (!QTest::currentTestFailed())
            answer(dialog);
    });
    // The click opens the dialog, and the script answers it before playedOut is checked.
    QTest::mouseClick(m_window->optionsButton, Qt::LeftButton);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
}

void TestPlatformTab::editsAreKeptPerPlatformAndSavedOnOk()
{
    const PlatformRules baidu = changed(Platform::Baidu, [](PlatformRules &r) {
        r.maxLength = 30;
        r.forbidden = QStringLiteral("#&");
    });
    const PlatformRules google = changed(Platform::Google, [](PlatformRules &r) { r.maxWords = 5; });
    // Microsoft gets no rules here because its edits are taken back by 恢复默认值 before OK.
    CheckOptions expected;
    expected.platform = Platform::Baidu;
    expected.onViolation = ViolationAction::Skip;
    expected.setRules(baidu);
    expected.setRules(google);

    openOptionsWith([&](QWidget *dialog) {
        QCOMPARE(shownIn(dialog), shownFor("不检查", PlatformRules{}));
        choosePlatform(dialog, "百度");
        typeLimit(dialog, "checkMaxLength", 30);
        typeForbidden(dialog, "#&");
        choosePlatform(dialog, "Google Ads");
        QCOMPARE(shownIn(dialog), shownFor("Google Ads", PlatformRules::defaults(Platform::Google)));
        typeLimit(dialog, "checkMaxWords", 5);
        // Edits made, then taken back by 恢复默认值.
        choosePlatform(dialog, "Microsoft Advertising");
        typeLimit(dialog, "checkMaxLength", 90);
        typeLimit(dialog, "checkPerAdgroup", 100);
        typeForbidden(dialog, "!");
        // 恢复默认值 resets only the shown platform: Google's and Baidu's edits are checked afterwards
        // and must still be there.
        QTest::mouseClick(field<QPushButton>(dialog, "checkRestoreDefaults"), Qt::LeftButton);
        QCOMPARE(shownIn(dialog),
                 shownFor("Microsoft Advertising", PlatformRules::defaults(Platform::Microsoft)));
        choosePlatform(dialog, "Google Ads");
        QCOMPARE(shownIn(dialog), shownFor("Google Ads", google));
        choosePlatform(dialog, "百度"); // passing Microsoft Advertising
        QCOMPARE(shownIn(dialog), shownFor("百度", baidu));
        chooseByKeys(field<QComboBox>(dialog, "checkOnViolation"), "跳过这些行");
        leave(dialog, "ok");
    });
    QCOMPARE(m_window->checkOptions(), expected);
    // Groups are written for baidu and google, each with all four limits even where only one was
    // edited (baidu maxWords 0 and perAdgroup 5000 are its defaults), and none for microsoft,
    // whose rules are back to the defaults.
    const QMap<QString, QString> entries{
        {"check/platform", "baidu"},
        {"check/onViolation", "skip"},
        {"check/baidu/maxLength", "30"},
        {"check/baidu/maxWords", "0"},
        {"check/baidu/forbidden", "#&"},
        {"check/baidu/perAdgroup", "5000"},
        {"check/google/maxLength", "80"},
        {"check/google/maxWords", "5"},
        {"check/google/forbidden", google.forbidden},
        {"check/google/perAdgroup", "20000"},
    };
    QCOMPARE(checkEntries(), entries);
    // A snapshot of the saved file, so that the later Cancel can be shown to change nothing.
    const QByteArray file = readFile(settingsPath());

    m_window.close();
    QVERIFY(m_window.open());
    // A fresh window must read back the same options from the file alone.
    QCOMPARE(m_window->checkOptions(), expected);
    openOptionsWith([&](QWidget *dialog) {
        // The saved action 跳过这些行 is shown, not the default 询问.
        QCOMPARE(shownIn(dialog), shownFor("百度", baidu, "跳过这些行"));
        choosePlatform(dialog, "Google Ads");
        QCOMPARE(shownIn(dialog), shownFor("Google Ads", google, "跳过这些行"));
        leave(dialog, "cancel");
    });
    QCOMPARE(m_window->checkOptions(), expected);
    // Switching platforms and then cancelling leaves the file byte for byte as it was.
    QCOMPARE(readFile(settingsPath()), file);
}

void TestPlatformTab::leavingWithoutOkWritesNothing_data()
{
    QTest::addColumn<QString>("how");
    // Both ways of leaving without OK are run as separate rows.
    QTest::newRow("取消") << "cancel";
    QTest::newRow("Esc") << "escape";
}

void TestPlatformTab::leavingWithoutOkWritesNothing()
{
    QFETCH(QString, how);
    openOptionsWith([&](QWidget *dialog) {
        choosePlatform(dialog, "百度");
        typeLimit(dialog, "checkMaxLength", 30);
        chooseByKeys(field<QComboBox>(dialog, "checkOnViolation"), "仍然导出");
        leave(dialog, how);
    });
    // Nothing from the dialog survives: the options stay default and no check/ key is written.
    QCOMPARE(m_window->checkOptions(), CheckOptions{});
    QCOMPARE(checkEntries(), (QMap<QString, QString>{}));
    openOptionsWith([&](QWidget *dialog) {
        // The dialog opens on 不检查 again, and 百度 shows its defaults rather than the 30 that was
        // typed, so unsaved edits are not carried into the next opening.
        QCOMPARE(shownIn(dialog), shownFor("不检查", PlatformRules{}));
        choosePlatform(dialog, "百度");
        QCOMPARE(shownIn(dialog), shownFor("百度", PlatformRules::defaults(Platform::Baidu)));
        leave(dialog, "cancel");
    });
}

void TestPlatformTab::eachPlatformOpensOnItsDefaults_data()
{
    QTest::addColumn<QString>("title");
    // Matched against each entry's item data and against the value written under check/platform.
    QTest::addColumn<QString>("name"); // in the settings file
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("maxWords");
    QTest::addColumn<QString>("forbidden");
    QTest::addColumn<int>("perAdgroup");

    QTest::newRow("Google Ads") << "Google Ads"
                                << "google" << 80 << "个字符" << 10 << "!@%^*()={};~`<>?\\|" << 20000;
    QTest::newRow("Microsoft Advertising") << "Microsoft Advertising"
                                           << "microsoft" << 100 << "个字符" << 0 << "" << 20000;
    QTest::newRow("百度") << "百度"
                          << "baidu" << 40 << "字节（汉字计 2）" << 0 << "" << 5000;
    // Zero stands for no limit, so these rows also require all three spin boxes to show 不限.
    QTest::newRow("360") << "360"
                         << "360" << 0 << "字节（汉字计 2）" << 0 << "" << 0;
    QTest::newRow("搜狗") << "搜狗"
                          << "sogou" << 0 << "字节（汉字计 2）" << 0 << "" << 0;
    QTest::newRow("神马") << "神马"
                          << "shenma" << 0 << "字节（汉字计 2）" << 0 << "" << 0;
}

void TestPlatformTab::eachPlatformOpensOnItsDefaults()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QFETCH(int, maxLength);
    QFETCH(QString, unit);
    QFETCH(int, maxWords);
    QFETCH(QString, forbidden);
    QFETCH(int, perAdgroup);

    openOptionsWith([&](QWidget *dialog) {
        auto *platforms = field<QComboBox>(dialog, "checkPlatform");
        QStringList titles;
        QStringList names;
        for (int i = 0; i < platforms->count(); ++i) {
            titles.append(platforms->itemText(i));
            names.append(platforms->itemData(i).toString());
        }
        // Every row also checks the full list of titles and their item data, in order.
        QCOMPARE(titles, (QStringList{"不检查", "Google Ads", "Microsoft Advertising", "百度", "360", "搜狗",
                                      "神马"}));
        QCOMPARE(names, (QStringList{"none", "google", "microsoft", "baidu", "360", "sogou", "shenma"}));
        QCOMPARE(shownIn(dialog), shownFor("不检查", PlatformRules{}));
        choosePlatform(dialog, title);
        // A chosen platform enables the rule fields, and the action stays at its default, 询问.
        const TabShown expected{title, maxLength, unit, maxWords, forbidden, perAdgroup, true, "询问"};
        QCOMPARE(shownIn(dialog), expected);
        leave(dialog, "ok");
    });
    // Only the choice is written: the rules are the defaults.
    QCOMPARE(checkEntries(),
             (QMap<QString, QString>{{"check/platform", name}, {"check/onViolation", "ask"}}));
}

void TestPlatformTab::damagedValuesReadAsDefaults_data()
{
    // Each key and value is written with QSettings before the window is opened again.
    QTest::addColumn<QVariantMap>("file"); // written into the settings file
    QTest::addColumn<QString>("title");
    QTest::addColumn<CheckOptions>("expected");

    CheckOptions baidu;
    baidu.platform = Platform::Baidu;
    // The unreadable maxLength falls back to Baidu's default, while the valid maxWords of 3 is
    // kept.
    baidu.setRules(changed(Platform::Baidu, [](PlatformRules &r) { r.maxWords = 3; }));
    QTest::newRow("length not a number") << QVariantMap{{"check/platform", "baidu"},
                                                        {"check/baidu/maxLength", "abc"},
                                                        {"check/baidu/maxWords", "3"}}
                                         << "百度" << baidu;
    // An unknown platform and an unknown action both read as the defaults, which equal
    // CheckOptions{}.
    QTest::newRow("unknown platform and action")
        << QVariantMap{{"check/platform", "bogus"}, {"check/onViolation", "sometimes"}} << "不检查"
        << CheckOptions{};
    CheckOptions google;
    google.platform = Platform::Google;
    google.onViolation = ViolationAction::Export;
    // The platform and action are kept, but -5, an empty value and "1e3" are each rejected, so
    // Google's rules stay at their defaults.
    QTest::newRow("negative and empty limits") << QVariantMap{{"check/platform", "google"},
                                                              {"check/onViolation", "export"},
                                                              {"check/google/maxLength", "-5"},
                                                              {"check/google/perAdgroup", ""},
                                                              {"check/google/maxWords", "1e3"}}
                                               << "Google Ads" << google;
}

void TestPlatformTab::damagedValuesReadAsDefaults()
{
    QFETCH(QVariantMap, file);
    QFETCH(QString, title);
    QFETCH(CheckOptions, expected);

    // The window is closed so that reopening it reads the file written below.
    m_window.close();
    {
        // The scope ends the QSettings object, which writes its values to disk before readFile
        // runs.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        for (auto entry = file.cbegin(); entry != file.cend(); ++entry)
            settings.setValue(entry.key(), entry.value());
    }
    const QByteArray written = readFile(settingsPath());
    QVERIFY(m_window.open());
    QCOMPARE(m_window->checkOptions(), expected);
    // Only the default action and Export occur in the rows, so these two titles cover every case.
    const QString action = expected.onViolation == ViolationAction::Export ? "仍然导出" : "询问";
    openOptionsWith([&](QWidget *dialog) {
        QCOMPARE(shownIn(dialog), shownFor(title, expected.current(), action));
        leave(dialog, "cancel");
    });
    // Reading a damaged file leaves it as it was.
    QCOMPARE(readFile(settingsPath()), written);
}

// The tab's fields lie inside the fixed-size dialog, the note whole, and Tab goes through
// them from top to bottom.
void TestPlatformTab::fieldsFitAndTabInOrder()
{
    openOptionsWith([&](QWidget *dialog) {
        choosePlatform(dialog, "百度");
        const QList<const char *> order{"checkPlatform",   "checkMaxLength",  "checkMaxWords",
                                        "checkForbidden",  "checkPerAdgroup", "checkRestoreDefaults",
                                        "checkOnViolation"};
        // The unit label and the note must fit as well, but they are left out of the Tab order
        // since they take no focus.
        for (const char *name : order + QList<const char *>{"checkLengthUnit", "checkSourcesNote"}) {
            auto *widget = field<QWidget>(dialog, name);
            QVERIFY2(widget && widget->isVisible(), name);
            // The widget's rectangle in dialog coordinates, so containment is tested against the
            // dialog's own rectangle.
            const QRect rect(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
            QVERIFY2(dialog->rect().contains(rect), name);
        }
        auto *note = field<QLabel>(dialog, "checkSourcesNote");
        QCOMPARE(
            note->text(),
            QString("各平台的上限以账户后台为准：百度的关键词长度，有的资料写 40 字节，有的写 30 字节。"));
        // heightForWidth gives the height the note's text needs at its current width, so a shorter
        // label would cut off lines.
        QVERIFY(note->height() >= note->heightForWidth(note->width()));
        // The bottom of the note must not reach below the top of the button box.
        QVERIFY(note->mapTo(dialog, QPoint(0, note->height())).y()
                <= dialog->findChild<QDialogButtonBox *>()->mapTo(dialog, QPoint(0, 0)).y());

        // Tab follows the focus chain to the next widget that takes focus by Tab; a spin
        // box's own line edit stands for the box.
        QStringList visited;
        QWidget *widget = field<QWidget>(dialog, order.first());
        // The bound of 200 steps ends a chain that loops without reaching every field; the walk
        // stops once as many names as the order holds have been visited.
        for (int step = 0; step < 200 && visited.size() < order.size();
             ++step, widget = widget->nextInFocusChain()) {
            // Skips widgets that Tab would not stop at: those without TabFocus, those hidden and
            // those disabled.
            if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible() || !widget->isEnabled())
                continue;
            QWidget *named = widget;
            // Climbs to the nearest ancestor named check…, so a spin box's inner line edit counts
            // as the box; a widget with no such ancestor is recorded by its class name and fails
            // the comparison.
            while (named && !named->objectName().startsWith(QStringLiteral("check")))
                named = named->parentWidget();
            const QString name = named ? named->objectName() : widget->metaObject()->className();
            // Collapses consecutive repeats, so a box and its inner line edit count only once.
            if (visited.isEmpty() || visited.constLast() != name)
                visited.append(name);
        }
        QStringList expected;
        for (const char *name : order)
            expected.append(QLatin1String(name));
        QCOMPARE(visited, expected);
        leave(dialog, "cancel");
    });
}

// Creates the QApplication and runs the private slots in order; the moc include supplies the
// Q_OBJECT code for the class declared in this file.
QTEST_MAIN(TestPlatformTab)
#include "tst_PlatformTab.moc"
