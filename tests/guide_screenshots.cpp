// Draws the pictures of the user guide (docs/用户指南.md): one campaign worked through the real
// window, step by step, driven as the window tests drive it. Not a test: scripts/screenshots.sh
// runs it on an X server of 1280×800 and names the folder in TARVIQUE_SCREENSHOTS.

#include "DialogScript.h"
#include "HttpTestServer.h"
#include "Menus.h"
#include "WindowFixture.h"

#include "MixerWindow.h"
#include "Unit1.h"
#include "core/ExportProfile.h"
#include "core/PlatformRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

using namespace testsupport;
using namespace tarvique;

namespace {

// Room around the windows, so that their frames and shadows are whole.
constexpr int kMargin = 12;
// Time for the window manager's frames and the last repaint after a window shows.
constexpr int kSettleMs = 400;
// Bound for everything that finishes in the background here: ad pages loading, the import, the
// export's status message, the project file and the mixer's run.
constexpr int kPatienceMs = 30000;

// A keyword planner's export, as Excel saves a CSV on a Chinese Windows: GBK, CR LF.
const QString kPlannerCsv = QStringLiteral("关键词,日均搜索量,竞争激烈程度\r\n"
                                           "速递,1200,高\r\n"
                                           "同城配送,860,高\r\n"
                                           "玫瑰,3100,中\r\n"
                                           "生日鲜花,740,中\r\n"
                                           "价格,990,低\r\n"
                                           "网上订购,420,中\r\n"
                                           "情人节99朵红玫瑰花束送女友,90,低\r\n"
                                           "包月套餐,150,低\r\n");

// Cells copied from a spreadsheet: a blank after one keyword, a repeat, full-width digits.
// Beijing's sixteen districts: with five shop words, 80 keywords, whose scheme four is a large run.
const QString kDistricts[] = {
    QStringLiteral("东城"), QStringLiteral("西城"),   QStringLiteral("朝阳"),   QStringLiteral("海淀"),
    QStringLiteral("丰台"), QStringLiteral("石景山"), QStringLiteral("门头沟"), QStringLiteral("房山"),
    QStringLiteral("通州"), QStringLiteral("顺义"),   QStringLiteral("昌平"),   QStringLiteral("大兴"),
    QStringLiteral("怀柔"), QStringLiteral("平谷"),   QStringLiteral("密云"),   QStringLiteral("延庆")};

// The repeat is 玫瑰, already imported from kPlannerCsv. tidyTheKeywords expects the full-width ５２０
// to read 520 afterwards.
const QString kCopiedCells = QStringLiteral("开业花篮 \t95\r\n玫瑰\t3100\r\n５２０礼物\t60\r\n");

// Fills the ad view with one coloured band of white, bold, vertically centred text. The colour and
// the text go into %1 and %2 in one arg call, and the page is returned as UTF-8 bytes for the HTTP
// body.
QByteArray htmlPage(const char *colour, const QString &text)
{
    return QStringLiteral("<html><body style=\"margin:0;background:%1;color:white;font:bold 15px sans-serif;"
                          "display:flex;align-items:center;height:100vh;padding:0 6px\">%2</body></html>")
        .arg(QLatin1String(colour), text)
        .toUtf8();
}

} // namespace

// QtTest runs the private slots in their declared order. Each step leaves the window in the state
// the next step shoots, so reordering slots changes the pictures or breaks the checks.
class GuideScreenshots : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before it builds the application object.
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase();
    // Runs once, after the last slot.
    void cleanupTestCase() { m_window.close(); }

    void theWindow();
    void importAPlannerExport();
    void pasteCellsFromASpreadsheet();
    void tidyTheKeywords();
    void chooseTheJoin();
    void chooseThePlatform();
    void runSchemeTwo();
    void setUpTheBaiduSheet();
    void exportWithTheCheck();
    void exportOnceForGoogle();
    void theOptionsMenu();
    void saveAsAProject();
    void theGeneralTab();
    void askBeforeALargeRun();
    void combineGroupsInTheMixer();

private:
    // Every campaign file is joined onto m_filesFolder, whether that is the temporary folder or
    // TARVIQUE_SCREENSHOTS_FILES.
    QString folder(const QString &name) const { return QDir(m_filesFolder).filePath(name); }
    // Saves what the screen shows of these windows as <name>.png.
    void shoot(const QString &name, const QList<QWidget *> &windows);
    // Opens 选项 on a tab; `change` sets it as the user would, then it is shot and accepted.
    void inOptions(const QString &tab, const QString &name, const std::function<void(QWidget *)> &change);
    // Chooses the entry of a combo box by its data, as picking it does.
    static void chooseData(QWidget *dialog, const char *comboName, const QVariant &data);

    // Folder that receives the PNG files, taken from TARVIQUE_SCREENSHOTS.
    QString m_out;
    // Only the default for m_filesFolder; it is removed with the object.
    QTemporaryDir m_files;
    QString m_filesFolder;
    // Serves the two ad pages locally, so the ad views always show the same content.
    HttpTestServer m_ads;
    // Declared last, so it is destroyed first: before m_ads and m_files.
    WindowFixture m_window;
};

void GuideScreenshots::initTestCase()
{
    prepareApplication();
    m_out = qEnvironmentVariable("TARVIQUE_SCREENSHOTS");
    QVERIFY2(!m_out.isEmpty(), "TARVIQUE_SCREENSHOTS names no folder");
    QVERIFY(QDir().mkpath(m_out));
    // The campaign's files (the keywords' CSV, the export, the project) are kept in
    // TARVIQUE_SCREENSHOTS_FILES when it names a folder, to be looked at afterwards.
    m_filesFolder = qEnvironmentVariable("TARVIQUE_SCREENSHOTS_FILES", m_files.path());
    QVERIFY(QDir().mkpath(m_filesFolder));
    // Removes files left by an earlier run in a kept folder, so that the existence check in
    // saveAsAProject can only pass for this run's project.
    for (const char *made : {"北京鲜花.xlsx", "客户A.tvq"})
        QFile::remove(folder(QString::fromUtf8(made)));
    m_ads.route("/upper.html", {.body = htmlPage("#3a6ea5", QStringLiteral("广告位 · 关键词工具推荐"))});
    m_ads.route("/lower.html", {.body = htmlPage("#c0703a", QStringLiteral("广告位 · 竞价托管服务"))});

    // Only the help link and the two ad addresses are replaced with fixed values.
    Addresses addresses = quietAddresses();
    // The address a release build shows beside the help link.
    addresses.help = QUrl(QStringLiteral("https://tarvique.example/help/"));
    addresses.ad1 = m_ads.url(QStringLiteral("/upper.html"));
    addresses.ad2 = m_ads.url(QStringLiteral("/lower.html"));
    m_window.create(addresses);
    // The spies exist before show(), so loads that finish while the window appears are still
    // counted.
    QSignalSpy upperLoaded(m_window->adweb1, &QWebEngineView::loadFinished);
    QSignalSpy lowerLoaded(m_window->adweb2, &QWebEngineView::loadFinished);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // A load already finished leaves its spy nonempty; otherwise the loop waits up to kPatienceMs
    // for it.
    for (QSignalSpy *loaded : {&upperLoaded, &lowerLoaded})
        QVERIFY(!loaded->isEmpty() || loaded->wait(kPatienceMs));
}

void GuideScreenshots::shoot(const QString &name, const QList<QWidget *> &windows)
{
    QRect area;
    for (QWidget *window : windows) {
        // The exposure wait and kSettleMs run once per window, so a shot of two windows waits at
        // least 800 ms.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(kSettleMs);
        // frameGeometry includes the window manager's frame, and the shot covers the union of all
        // the windows.
        area |= window->frameGeometry();
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    // A window at (0,0) of 640×480 gives (-12,-12) of 664×504, clipped by the 1280×800 screen to
    // (0,0) of 652×492.
    area = area.adjusted(-kMargin, -kMargin, kMargin, kMargin).intersected(screen->geometry());
    // Window id 0 grabs the given area of the whole screen, dialogs included.
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    // For PNG the quality sets the compression level; 0 gives the smallest file.
    QVERIFY2(shot.save(QDir(m_out).filePath(name + QStringLiteral(".png")), "PNG", 0), qPrintable(name));
}

void GuideScreenshots::inOptions(const QString &tab, const QString &name,
                                 const std::function<void(QWidget *)> &change)
{
    // The step is registered before the click that opens 选项; playedOut then tells whether it ran.
    DialogScript script;
    script.then([&](QWidget *dialog) {
        auto *tabs = dialog->findChild<QTabWidget *>();
        QVERIFY(tabs);
        // Picks the tab by its visible text. If no tab matches, the QCOMPARE below fails.
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == tab)
                tabs->setCurrentIndex(i);
        }
        QCOMPARE(tabs->tabText(tabs->currentIndex()), tab);
        change(dialog);
        shoot(name, {m_window.get(), dialog});
        // Accepting is what carries the change to the window, which the callers then check through
        // its options.
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    QTest::mouseClick(m_window->optionsButton, Qt::LeftButton);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
}

void GuideScreenshots::chooseData(QWidget *dialog, const char *comboName, const QVariant &data)
{
    auto *combo = dialog->findChild<QComboBox *>(QLatin1String(comboName));
    QVERIFY(combo);
    const int index = combo->findData(data);
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which a combo box sends only for a user's choice,
    // so it is emitted here to reach handlers connected to it.
    emit combo->activated(index);
}

void GuideScreenshots::theWindow()
{
    // The focus comes first, so that typeText's key events reach Edit1.
    m_window->Edit1->setFocus();
    typeText(m_window->Edit1, QStringLiteral("北京鲜花"));
    shoot(QStringLiteral("01-window"), {m_window.get()});
}

void GuideScreenshots::importAPlannerExport()
{
    const QString csv = folder(QStringLiteral("鲜花关键词.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text is written as GBK bytes, matching kPlannerCsv's description.
    file.write(QStringEncoder("GBK").encode(kPlannerCsv));
    file.close();

    DialogScript script;
    // The first dialog is answered with the CSV's path, and the second must be the column dialog.
    script.then(DialogScript::saveAs(csv));
    script.then([this](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QString("importColumnDialog"));
        shoot(QStringLiteral("02-import-column"), {m_window.get(), dialog});
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    QTest::mouseClick(m_window->importKeywords, Qt::LeftButton);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    // Waits until the CSV's last keyword shows in Memo2.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->Memo2->toPlainText().contains(QStringLiteral("包月套餐")),
                             kPatienceMs);
    shoot(QStringLiteral("03-imported"), {m_window.get()});
}

void GuideScreenshots::pasteCellsFromASpreadsheet()
{
    QApplication::clipboard()->setText(kCopiedCells);
    m_window->Memo2->setFocus();
    // The cursor goes to the end and a Return adds a line, so the pasted rows start on a line of
    // their own.
    m_window->Memo2->moveCursor(QTextCursor::End);
    QTest::keyClick(m_window->Memo2, Qt::Key_Return);
    DialogScript script;
    script.then([this](QWidget *dialog) {
        shoot(QStringLiteral("04-paste-cells"), {m_window.get(), dialog});
        // The paste raises a dialog, which is shot and then answered Yes.
        DialogScript::press(QMessageBox::Yes)(dialog);
    });
    QTest::keyClick(m_window->Memo2, Qt::Key_V, Qt::ControlModifier);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
}

void GuideScreenshots::tidyTheKeywords()
{
    QTest::mouseClick(m_window->tidyKeywords, Qt::LeftButton);
    QVERIFY(m_window->Memo2->toPlainText().contains(QStringLiteral("520礼物")));
    shoot(QStringLiteral("05-tidy"), {m_window.get()});
}

void GuideScreenshots::chooseTheJoin()
{
    inOptions(QStringLiteral("组合"), QStringLiteral("06-options-join"), [](QWidget *dialog) {
        auto *smart = dialog->findChild<QRadioButton *>(QStringLiteral("joinSmart"));
        QVERIFY(smart);
        smart->click();
    });
    // After OK, the window's join mode must be Smart.
    QCOMPARE(m_window->phraseOptions().join, JoinMode::Smart);
}

void GuideScreenshots::chooseThePlatform()
{
    inOptions(QStringLiteral("平台"), QStringLiteral("07-options-platform"),
              [](QWidget *dialog) { chooseData(dialog, "checkPlatform", platformName(Platform::Baidu)); });
    QCOMPARE(m_window->checkOptions().platform, Platform::Baidu);
}

void GuideScreenshots::runSchemeTwo()
{
    QVERIFY(m_window.clickButtons(QStringLiteral("2")));
    shoot(QStringLiteral("08-scheme-two"), {m_window.get()});
}

void GuideScreenshots::setUpTheBaiduSheet()
{
    inOptions(QStringLiteral("导出"), QStringLiteral("09-options-export"), [](QWidget *dialog) {
        chooseText(dialog, "exportFormat", QStringLiteral("百度批量上传表"));
        chooseData(dialog, "matchOne", int(MatchType::Exact));
        dialog->findChild<QLineEdit *>(QStringLiteral("exportBid"))->setText(QStringLiteral("1.5"));
    });
    QCOMPARE(m_window->exportProfile().format, ExportFormat::CnBulk);
}

void GuideScreenshots::exportWithTheCheck()
{
    DialogScript script;
    script.then([this](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QString("checkDialog"));
        shoot(QStringLiteral("10-check"), {m_window.get(), dialog});
        // The check is skipped, and the next dialog is answered with the .xlsx path.
        dialog->findChild<QPushButton *>(QStringLiteral("checkSkip"))->click();
    });
    script.then(DialogScript::saveAs(folder(QStringLiteral("北京鲜花.xlsx"))));
    QVERIFY(m_window.exportWith(script));
    shoot(QStringLiteral("11-exported"), {m_window.get()});
}

void GuideScreenshots::exportOnceForGoogle()
{
    DialogScript script;
    script.then([this](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QString("exportAsDialog"));
        chooseData(dialog, "exportFormat", int(ExportFormat::GoogleEditor));
        for (const char *box : {"matchPhrase", "matchExact"})
            dialog->findChild<QCheckBox *>(QLatin1String(box))->setChecked(true);
        shoot(QStringLiteral("12-export-as"), {m_window.get(), dialog});
        // Escape closes the dialog without exporting; only its picture is taken.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    m_window->exportAs();
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
}

void GuideScreenshots::theOptionsMenu()
{
    // showMenu does not return until the menu closes, so the shot is queued first on a zero timer
    // that runs inside the menu's own event loop.
    QTimer::singleShot(0, this, [this] {
        // Polls until the menu has become the active popup.
        QTRY_VERIFY(QApplication::activePopupWidget());
        QWidget *menu = QApplication::activePopupWidget();
        shoot(QStringLiteral("13-options-menu"), {m_window.get(), menu});
        menu->close();
    });
    m_window->optionsButton->showMenu();
}

void GuideScreenshots::saveAsAProject()
{
    // The export's message goes first, so that the project's name reads on its own.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->sbar->currentMessage().isEmpty(), kPatienceMs);
    auto *menu = m_window->optionsButton->menu();
    DialogScript script;
    script.then(DialogScript::saveAs(folder(QStringLiteral("客户A.tvq"))));
    menuAction(menu, QStringLiteral("项目另存为…"))->trigger();
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    // The file may appear after the dialog has closed, so this waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder(QStringLiteral("客户A.tvq"))), kPatienceMs);
    shoot(QStringLiteral("14-project"), {m_window.get()});
}

void GuideScreenshots::theGeneralTab()
{
    // Nothing is changed; the tab is shot as it stands.
    inOptions(QStringLiteral("常规"), QStringLiteral("15-options-general"), [](QWidget *) {});
}

void GuideScreenshots::askBeforeALargeRun()
{
    // 16 districts × 5 shop words give 80 keywords.
    QStringList keywords;
    for (const QString &district : kDistricts)
        for (const QString &shop : {QStringLiteral("鲜花店"), QStringLiteral("花店"), QStringLiteral("送花"),
                                    QStringLiteral("订花"), QStringLiteral("花卉市场")})
            keywords.append(district + shop);
    m_window->Memo2->setPlainText(keywords.join(u'\n'));
    DialogScript script;
    script.then([this](QWidget *dialog) {
        shoot(QStringLiteral("16-large-run"), {m_window.get(), dialog});
        // The dialog raised by the click on bsSkinButton4 is shot, then dismissed with Escape.
        DialogScript::pressEscape()(dialog);
    });
    QTest::mouseClick(m_window->bsSkinButton4, Qt::LeftButton);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
}

// 多列组合: 地域 × 产品 × 修饰词 (可空) in two orders, phrases with a repeated word and those
// past 20 bytes left out, then into the list.
void GuideScreenshots::combineGroupsInTheMixer()
{
    menuAction(m_window->optionsButton->menu(), QStringLiteral("多列组合…"))->trigger();
    MixerWindow *mixer = m_window->mixer();
    // A fixed position keeps the picture the same on each run.
    mixer->move(60, 30);
    // One click on addGroup; the loop below expects fields numbered 1 to 3.
    QTest::mouseClick(mixer->findChild<QPushButton *>(QStringLiteral("addGroup")), Qt::LeftButton);
    const QStringList groups[] = {{QStringLiteral("地域"), QStringLiteral("北京\n上海")},
                                  {QStringLiteral("产品"), QStringLiteral("鲜花\n鲜花速递\n玫瑰")},
                                  {QStringLiteral("修饰词"), QStringLiteral("同城配送\n鲜花店")}};
    for (int group = 0; group < 3; ++group) {
        const QString number = QString::number(group + 1);
        auto *name = mixer->findChild<QLineEdit *>(u"groupName" + number);
        name->setFocus();
        // selectAll makes the typed name replace whatever the field held.
        name->selectAll();
        typeText(name, groups[group][0]);
        mixer->findChild<QPlainTextEdit *>(u"groupWords" + number)->setPlainText(groups[group][1]);
    }
    // The third group, 修饰词, may be left out of a phrase.
    mixer->findChild<QCheckBox *>(QStringLiteral("groupOptional3"))->setChecked(true);
    auto *patternNames = mixer->findChild<QLineEdit *>(QStringLiteral("patternNames"));
    // Each order is typed into patternNames and added with its own click.
    for (const QString &pattern : {QStringLiteral("地域 产品 修饰词"), QStringLiteral("产品 修饰词 地域")}) {
        patternNames->setText(pattern);
        QTest::mouseClick(mixer->findChild<QPushButton *>(QStringLiteral("addPattern")), Qt::LeftButton);
    }
    // Cleared so that the field shows empty in the picture.
    patternNames->clear();
    mixer->findChild<QCheckBox *>(QStringLiteral("noRepeat"))->setChecked(true);
    mixer->findChild<QSpinBox *>(QStringLiteral("maxBytes"))->setValue(20);
    mixer->showStatus({}); // the main window's last run is not this one's
    shoot(QStringLiteral("17-mixer"), {mixer});
    QTest::mouseClick(mixer->findChild<QPushButton *>(QStringLiteral("mixerToList")), Qt::LeftButton);
    // Waits for the run into the list to finish before the mixer is closed.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRunning(), kPatienceMs);
    mixer->close();
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(GuideScreenshots)
#include "guide_screenshots.moc"
