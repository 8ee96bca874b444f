/*
 * Drives the main window through WindowFixture, which opens a fresh window in init and closes it
 * in cleanup, so every test and every data row starts from the same untouched window. The tests
 * check the window's fixed geometry and titles, its box fonts, the mirrored scroll bars, the order
 * of pane creation, the tab order, the text boxes' context menus, the help link and the status
 * bar's line count. Each data-driven test pairs a _data function that adds rows with a body that
 * reads them through QFETCH. The helpers in the anonymous namespace paint text into images and
 * compare rows of pixels, so the font and clipping checks rest on what is actually drawn rather
 * than on font metrics. Modal dialogs are answered by a DialogScript that is set up before the
 * call that opens them.
 */
#include "DialogScript.h"
#include "Menus.h"
#include "Prompts.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

using namespace testsupport;

namespace {

// The text as the font draws it, on a fixed baseline.
QImage drawn(const QFont &font, const QString &text)
{
    // A 24-row canvas with the baseline at y = 18 leaves 18 rows for the ascent and 6 for the
    // descent. Text wider than 240 pixels is cut off the same way in both images being compared,
    // so the comparison still holds.
    QImage image(240, 24, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(2, 18), text);
    return image;
}

// Only the pixel size is copied from like, so two families can be drawn at exactly the size the
// widget uses. Weight, style and the other properties stay at the family's defaults.
QFont sized(const QString &family, const QFont &like)
{
    QFont font(family);
    font.setPixelSize(like.pixelSize());
    return font;
}

// The first and last rows where two pictures of the same size differ.
QPair<int, int> differingRows(const QImage &one, const QImage &other)
{
    // -1 means no row differs, and callers test for it. Both images must be the same size, because
    // other is read at the coordinates of one.
    int first = -1;
    int last = -1;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            if (one.pixel(x, y) != other.pixel(x, y)) {
                if (first < 0)
                    first = y;
                last = y;
                // A row counts once, at its first differing pixel. Rows 10 to 17 differing gives
                // {10, 17}.
                break;
            }
        }
    }
    return {first, last};
}

// How many rows of pixels the text's ink takes as the font draws it with room to spare.
int inkHeight(const QFont &font, const QString &text)
{
    // 50 rows above the baseline and 30 below leave enough room that no ink is cut off. This gives
    // the reference that the line edit's drawing is checked against.
    QImage blank(400, 80, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // QImage is implicitly shared, so painting on the copy detaches it and blank stays white.
    QImage written = blank;
    QPainter painter(&written);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(4, 50), text);
    // Ending the painter flushes the drawing before the pixels are compared.
    painter.end();
    const auto [first, last] = differingRows(written, blank);
    // For example, ink from row 38 to row 54 gives 54 - 38 + 1 = 17. No ink at all gives 0.
    return first < 0 ? 0 : last - first + 1;
}

// The same, as the line edit shows it.
int inkHeightIn(QLineEdit *edit, const QString &text)
{
    // Grabbing the empty edit first means the frame and background are identical in both grabs, so
    // only the rows holding glyphs differ.
    edit->clear();
    const QImage blank = edit->grab().toImage();
    edit->setText(text);
    // Putting the cursor at 0 scrolls the edit back to the start of the text, so the drawn part
    // begins with the first character.
    edit->setCursorPosition(0);
    const auto [first, last] = differingRows(edit->grab().toImage(), blank);
    // The edit's own clipping shows up here: glyphs cut at the top or bottom give fewer rows than
    // inkHeight.
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

// The window itself: where everything stands, the keyboard order, the text boxes' menu,
// the status bar.
class TestWindow : public QObject
{
    Q_OBJECT

public:
    // Runs before the QApplication is constructed, so whatever prepareProcess sets up is in place
    // before Qt starts. Setup that needs the application object waits for initTestCase.
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    // If the window fails to open, the current row fails before its body runs.
    void init() { QVERIFY(m_window.open()); }
    void cleanup() { m_window.close(); }

    void windowHasItsFixedPlaceSizeAndTitle();
    void titlesReachTheWindowSystemAsTheyAre_data();
    void titlesReachTheWindowSystemAsTheyAre();
    void boxFontsHaveAFourteenPixelCell();
    void typedTextIsDrawnWholeInTheMainKeywordBox_data();
    void typedTextIsDrawnWholeInTheMainKeywordBox();
    void scrollBarsStandOverTheBoxesAndStartDisabled_data();
    void scrollBarsStandOverTheBoxesAndStartDisabled();
    void scrollBarsMirrorAndScrollTheirBoxes_data();
    void scrollBarsMirrorAndScrollTheirBoxes();
    void windowIsOnScreenBeforeThePanesAreCreated();
    void helpLinkFitsItsLabel_data();
    void helpLinkFitsItsLabel();
    void controlsStandWhereTheLayoutPutsThem_data();
    void controlsStandWhereTheLayoutPutsThem();
    void tabOrderFollowsTheGroups();
    void editMenuOffersItsItemsAndTheyWork_data();
    void editMenuOffersItsItemsAndTheyWork();
    void helpLinkLooksLikeALinkAndOpensTheHelpPage();
    void statusBarCountsTheListLines();
    void chineseIsDrawnWithSimplifiedChineseGlyphs_data();
    void chineseIsDrawnWithSimplifiedChineseGlyphs();

private:
    WindowFixture m_window;
};

void TestWindow::windowHasItsFixedPlaceSizeAndTitle()
{
    // The global Form1 must be the very window the fixture opened.
    QCOMPARE(Form1, m_window.get());
    QCOMPARE(m_window->pos(), QPoint(190, 127));
    QCOMPARE(m_window->size(), QSize(607, 468));
    // Minimum and maximum equal to the size, together with the missing maximize button, keep the
    // window from being resized in any way.
    QCOMPARE(m_window->minimumSize(), QSize(607, 468));
    QCOMPARE(m_window->maximumSize(), QSize(607, 468));
    QVERIFY(!(m_window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m_window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(m_window->windowTitle(), QString("Tarvique（Pellomar）专版 v2014"));
    QVERIFY(!m_window->windowIcon().pixmap(32).isNull());
    QVERIFY(!m_window->sbar->isSizeGripEnabled());
}

// Columns: which window to show, the button that closes it, and the title the window system must
// report. The main window row leaves the answer empty because no dialog is involved. The update
// question expects a title of a single space.
void TestWindow::titlesReachTheWindowSystemAsTheyAre_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("title");
    QTest::newRow("main window") << "main window"
                                 << ""
                                 << "Tarvique（Pellomar）专版 v2014";
    QTest::newRow("overwrite question") << "overwrite question"
                                        << "cancel"
                                        << "Confirm";
    QTest::newRow("update question") << "update question"
                                     << "no"
                                     << " ";
    QTest::newRow("the program's own box") << "nothing to export"
                                           << "ok"
                                           << "Tarvique";
}

void TestWindow::titlesReachTheWindowSystemAsTheyAre()
{
    QFETCH(QString, window);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    // windowSystemTitle reads the title from an X server, so other platforms skip every row.
    if (!onX11())
        QSKIP("the titles are read from an X server");

    if (window == "main window") {
        QCOMPARE(windowSystemTitle(m_window.get()), title);
        return;
    }
    QString seen;
    DialogScript script;
    // The step runs while the dialog is up. It reads the dialog's title, then presses the named
    // answer, which closes the dialog so the blocking call below can return.
    script.then([&seen, answer](QWidget *dialog) {
        seen = windowSystemTitle(dialog);
        DialogScript::answerNamed(answer)(dialog);
    });
    // Each branch opens a modal dialog and blocks until the script answers it. The script must
    // therefore be set up before these calls.
    if (window == "overwrite question")
        tarvique::confirmOverwrite(m_window.get(), "/tmp/list.txt");
    else if (window == "update question")
        AskForUpdate();
    else
        tarvique::showNothingToExport(m_window.get());
    // playedOut proves the dialog really appeared and the step ran. Without it, seen could stay
    // empty and the comparison would test nothing.
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(seen, title);
}

void TestWindow::boxFontsHaveAFourteenPixelCell()
{
    for (QWidget *box : std::initializer_list<QWidget *>{m_window->Edit1, m_window->Memo1, m_window->Memo2}) {
        const QFontMetrics metrics(box->font());
        // The cell is ascent plus descent, 14 pixels for each of the three boxes.
        QCOMPARE(metrics.ascent() + metrics.descent(), 14);
        // QList::startsWith checks the first entry, so Arial must be the font's first family, not
        // merely one of them.
        QVERIFY(box->font().families().startsWith("Arial"));
    }
}

void TestWindow::typedTextIsDrawnWholeInTheMainKeywordBox_data()
{
    QTest::addColumn<QString>("text");
    // Descenders test clipping at the bottom, capitals at the top, and Chinese glyphs take nearly
    // the whole cell.
    QTest::newRow("Latin descenders") << "gjpqy";
    QTest::newRow("capitals and descenders") << "Agjpqy";
    QTest::newRow("Chinese") << "手机价格";
    QTest::newRow("Chinese and Latin") << "手机 qy 价格";
}

void TestWindow::typedTextIsDrawnWholeInTheMainKeywordBox()
{
    QFETCH(QString, text);
    // Moving focus away keeps a blinking text cursor out of both grabs, where it would otherwise
    // count as ink.
    m_window->Memo2->setFocus(); // no cursor in the box
    const int drawn = inkHeightIn(m_window->Edit1, text);
    QVERIFY(drawn > 0);
    // The edit must draw as many rows of ink as the same font drawn with room to spare, so nothing
    // is clipped.
    QCOMPARE(drawn, inkHeight(m_window->Edit1->font(), text));
}

void TestWindow::scrollBarsStandOverTheBoxesAndStartDisabled_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    // vsb1 at x 160 to 178 overlaps the right edge of Memo2, which spans x 8 to 176 over the same
    // rows. vbs2 likewise covers the right edge of Memo1.
    QTest::newRow("secondary keywords") << "vsb1"
                                        << "bsSkinGroupBox1" << QRect(160, 80, 19, 345);
    QTest::newRow("keyword list") << "vbs2"
                                  << "bsSkinGroupBox3" << QRect(232, 32, 19, 393);
}

void TestWindow::scrollBarsStandOverTheBoxesAndStartDisabled()
{
    QFETCH(QString, bar);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    auto *scrollBar = m_window->findChild<QScrollBar *>(bar);
    QVERIFY(scrollBar);
    QCOMPARE(scrollBar->parentWidget()->objectName(), parent);
    QCOMPARE(scrollBar->geometry(), geometry);
    QCOMPARE(scrollBar->orientation(), Qt::Vertical);
    QVERIFY(scrollBar->isVisible());
    // childAt at the bar's centre returning the bar shows that it is drawn above the box it
    // overlaps.
    QCOMPARE(scrollBar->parentWidget()->childAt(geometry.center()), scrollBar);
    QVERIFY(!scrollBar->isEnabled());
    // An empty box gives a range of 0 to 0, which matches the disabled state.
    QCOMPARE(scrollBar->minimum(), 0);
    QCOMPARE(scrollBar->maximum(), 0);
}

void TestWindow::scrollBarsMirrorAndScrollTheirBoxes_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("box");
    QTest::newRow("secondary keywords") << "vsb1"
                                        << "Memo2";
    QTest::newRow("keyword list") << "vbs2"
                                  << "Memo1";
}

void TestWindow::scrollBarsMirrorAndScrollTheirBoxes()
{
    QFETCH(QString, bar);
    QFETCH(QString, box);
    auto *scrollBar = m_window->findChild<QScrollBar *>(bar);
    auto *edit = m_window->findChild<QPlainTextEdit *>(box);
    QVERIFY(scrollBar && edit);
    // The box's own vertical bar is the one the window's bar must mirror, in both directions.
    QScrollBar *own = edit->verticalScrollBar();

    QStringList lines;
    // 100 short lines are more than either box can show, so a scroll range must appear.
    for (int i = 1; i <= 100; ++i)
        lines.append(QString::number(i));
    edit->setPlainText(lines.join(u'\n'));
    // Processing events lets the box lay out the new text and the mirror pick up the new range
    // before it is read.
    QApplication::processEvents();
    QVERIFY(scrollBar->isEnabled());
    QVERIFY(scrollBar->maximum() > 0);
    QCOMPARE(scrollBar->maximum(), own->maximum());
    QCOMPARE(scrollBar->pageStep(), own->pageStep());

    // Moving the cursor to the end scrolls the box to the bottom, and the mirrored bar must
    // follow.
    edit->moveCursor(QTextCursor::End);
    QVERIFY(own->value() > 0);
    QCOMPARE(scrollBar->value(), own->value());

    // x = 9 is the middle of the 19-pixel bar. A third of the way down lies above the handle,
    // which sits at the bottom, so the click pages up.
    QTest::mouseClick(scrollBar, Qt::LeftButton, {}, QPoint(9, scrollBar->height() / 3));
    QVERIFY(scrollBar->value() < scrollBar->maximum());
    QCOMPARE(own->value(), scrollBar->value());
    // A plain text edit scrolls by lines, and none of these lines wraps, so a value of N puts
    // block N, the line "N+1", at the top.
    QCOMPARE(edit->cursorForPosition(QPoint(0, 0)).blockNumber(), scrollBar->value());

    // Clearing the box must bring the mirror back to its disabled state with a range of 0.
    edit->clear();
    QApplication::processEvents();
    QVERIFY(!scrollBar->isEnabled());
    QCOMPARE(scrollBar->maximum(), 0);
}

void TestWindow::windowIsOnScreenBeforeThePanesAreCreated()
{
    // create builds the window without showing it, unlike open, so the test controls when show
    // happens.
    TForm1 *window = m_window.create();
    bool onScreen = false;
    // The slot captures, at the moment the panes are reported created, whether the native window
    // is already exposed.
    connect(window, &TForm1::adPanesCreated, this,
            [&] { onScreen = window->windowHandle() && window->windowHandle()->isExposed(); });
    QSignalSpy created(window, &TForm1::adPanesCreated);
    // Events that were pending before show must not create the panes.
    QApplication::processEvents();
    window->show();
    // The panes are not created inside show itself. They come later, from the event loop.
    QVERIFY(created.isEmpty());
    // A page, made by a pane itself as it is shown, would start the web engine already.
    QCOMPARE(window->findChildren<QWebEnginePage *>().size(), 0);
    // wait runs the event loop for up to 30 seconds until the signal arrives.
    QVERIFY(created.wait(30'000));
    QVERIFY(onScreen);
}

void TestWindow::helpLinkFitsItsLabel_data()
{
    // Columns: the help address given to the window, and whether the label shows that address
    // whole or shortened.
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<bool>("whole");
    QTest::newRow("short address") << QUrl("http://127.0.0.1:9/help/") << true;
    QTest::newRow("the default address") << QUrl("https://tarvique.example/help/") << false;
    QTest::newRow("long address") << QUrl(
        "https://help.tarvique.example/manual/2014/keyword-phrases/index.html?from=status-bar")
                                  << false;
}

void TestWindow::helpLinkFitsItsLabel()
{
    QFETCH(QUrl, address);
    QFETCH(bool, whole);
    // Only the help address differs from the quiet addresses the other tests use.
    tarvique::Addresses addresses = quietAddresses();
    addresses.help = address;
    QVERIFY(m_window.open(addresses));
    LinkLabel *link = m_window->bsSkinLinkLabel1;
    QCOMPARE(link->geometry(), QRect(360, 4, 241, 17));

    const QString text = link->text();
    // The text must fit within the label's contents width, whichever address is used.
    QVERIFY2(link->fontMetrics().horizontalAdvance(text) <= link->contentsRect().width(), qPrintable(text));
    QVERIFY(text.startsWith("【点击查看帮助】"));
    QVERIFY(text.endsWith(" "));
    // The text is whole exactly when it is the prefix, the full address and a trailing space.
    QCOMPARE(text == "【点击查看帮助】" + address.toString() + " ", whole);
    if (!whole) {
        // mid(8) skips the eight characters of the bracketed prefix, and chopped(1) drops the
        // trailing space.
        const QString shown = text.mid(8).chopped(1);
        // The shortened address must keep a head and a tail around a single ellipsis. The head
        // must begin the address and the tail must end it, so the cut is in the middle.
        const qsizetype cut = shown.indexOf(u'…');
        QVERIFY2(cut > 0, qPrintable(text));
        QVERIFY(address.toString().startsWith(shown.left(cut)));
        QVERIFY(address.toString().endsWith(shown.mid(cut + 1)));
    }
    // The tooltip always carries the full address, shortened or not.
    QCOMPARE(link->toolTip(), address.toString());

    // The recorder collects in opened the addresses the click asks to open. The list must hold
    // exactly one, the address that was set.
    BrowserRecorder browser;
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(browser.opened, QList<QUrl>{address});
}

void TestWindow::controlsStandWhereTheLayoutPutsThem_data()
{
    // Columns: object name, parent's object name, geometry in the parent's coordinates, and the
    // text shown, which is a group box title, a button's text or a label's text, and empty for
    // every other kind of widget.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    QTest::newRow("inputs") << "bsSkinGroupBox1"
                            << "Form1" << QRect(8, 8, 185, 433) << "功能";
    QTest::newRow("main label") << "bsSkinStdLabel1"
                                << "bsSkinGroupBox1" << QRect(8, 24, 48, 13) << "主关键词";
    QTest::newRow("main keyword") << "Edit1"
                                  << "bsSkinGroupBox1" << QRect(8, 40, 161, 18) << "";
    QTest::newRow("secondary label") << "bsSkinStdLabel2"
                                     << "bsSkinGroupBox1" << QRect(8, 64, 96, 13) << "副关键词（0）";
    QTest::newRow("join mode") << "joinMode"
                               << "bsSkinGroupBox1" << QRect(96, 21, 81, 18) << "";
    QTest::newRow("import") << "importKeywords"
                            << "bsSkinGroupBox1" << QRect(105, 62, 34, 17) << "导入";
    QTest::newRow("tidy") << "tidyKeywords"
                          << "bsSkinGroupBox1" << QRect(143, 62, 34, 17) << "整理";
    QTest::newRow("secondary box") << "Memo2"
                                   << "bsSkinGroupBox1" << QRect(8, 80, 169, 345) << "";
    QTest::newRow("commands") << "bsSkinGroupBox2"
                              << "Form1" << QRect(200, 136, 137, 225) << "执行方案";
    QTest::newRow("scheme one") << "bsSkinButton1"
                                << "bsSkinGroupBox2" << QRect(32, 32, 75, 25) << "执行方案一";
    QTest::newRow("scheme two") << "bsSkinButton2"
                                << "bsSkinGroupBox2" << QRect(32, 64, 75, 25) << "执行方案二";
    QTest::newRow("scheme three") << "bsSkinButton3"
                                  << "bsSkinGroupBox2" << QRect(32, 96, 75, 25) << "执行方案三";
    QTest::newRow("scheme four") << "bsSkinButton4"
                                 << "bsSkinGroupBox2" << QRect(32, 128, 75, 25) << "执行方案四";
    QTest::newRow("clear") << "bsSkinButton5"
                           << "bsSkinGroupBox2" << QRect(32, 160, 75, 25) << "清除";
    QTest::newRow("export") << "btnExport"
                            << "bsSkinGroupBox2" << QRect(32, 192, 75, 25) << "导出";
    QTest::newRow("results") << "bsSkinGroupBox3"
                             << "Form1" << QRect(344, 8, 257, 433) << "关键词列表";
    QTest::newRow("options") << "optionsButton"
                             << "bsSkinGroupBox3" << QRect(177, 9, 72, 21) << "选项";
    QTest::newRow("keyword list") << "Memo1"
                                  << "bsSkinGroupBox3" << QRect(8, 32, 241, 393) << "";
    QTest::newRow("upper ad") << "adweb1"
                              << "Form1" << QRect(200, 8, 136, 121) << "";
    QTest::newRow("lower ad") << "adweb2"
                              << "Form1" << QRect(200, 368, 136, 78) << "";
    QTest::newRow("status bar") << "sbar"
                                << "Form1" << QRect(0, 447, 607, 21) << "";
    // The expected link text holds the default test help address whole, with the trailing space.
    QTest::newRow("help link") << "bsSkinLinkLabel1"
                               << "sbar" << QRect(360, 4, 241, 17)
                               << "【点击查看帮助】http://127.0.0.1:9/help/ ";
}

void TestWindow::controlsStandWhereTheLayoutPutsThem()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    auto *widget = m_window->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(widget->isVisible());
    QString shown;
    // The casts are tried in this order. A widget that is none of the three leaves shown empty, so
    // its row must expect empty text.
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        shown = box->title();
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        shown = button->text();
    else if (auto *label = qobject_cast<QLabel *>(widget))
        shown = label->text();
    QCOMPARE(shown, text);
}

void TestWindow::tabOrderFollowsTheGroups()
{
    // Tab runs through the input group, then the command buttons, then the list and the options,
    // and ends with the two ad panes.
    const QStringList expected{"Edit1",         "Memo2",         "joinMode",      "importKeywords",
                               "tidyKeywords",  "bsSkinButton1", "bsSkinButton2", "bsSkinButton3",
                               "bsSkinButton4", "bsSkinButton5", "btnExport",     "Memo1",
                               "optionsButton", "adweb1",        "adweb2"};
    // What Tab goes through: shown controls that take focus from the keyboard. A web pane
    // takes it through the page it shows.
    const auto tabStop = [](QWidget *widget) {
        // Hidden widgets and widgets that take no Tab focus are not stops, and get an empty name.
        if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
            return QString();
        const bool inPane = qobject_cast<QWebEngineView *>(widget->parentWidget());
        // A child of a web view is named after its pane, so every stop inside a pane counts as the
        // pane.
        return inPane ? widget->parentWidget()->objectName() : widget->objectName();
    };
    QStringList chain;
    QWidget *widget = m_window->Edit1;
    do {
        const QString name = tabStop(widget);
        // Consecutive stops with the same name are merged, so a pane with several focusable
        // children appears once.
        if (!name.isEmpty() && (chain.isEmpty() || chain.constLast() != name))
            chain.append(name);
        widget = widget->nextInFocusChain();
    } while (widget != m_window->Edit1);
    QCOMPARE(chain, expected);
}

void TestWindow::editMenuOffersItsItemsAndTheyWork_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("commands"); // the box's own, after the editing items
    QTest::newRow("secondary keywords") << "Memo2" << QStringList{"从文件导入…", "整理副关键词"};
    QTest::newRow("keyword list") << "Memo1" << QStringList{"列表去重"};
}

void TestWindow::editMenuOffersItsItemsAndTheyWork()
{
    QFETCH(QString, box);
    QFETCH(QStringList, commands);
    auto *edit = m_window->findChild<QPlainTextEdit *>(box);
    QVERIFY(edit);
    // Opens the box's context menu at (20, 20) in the viewport, runs the action on it, and returns
    // whether that worked. The menu is opened afresh for every check, so the enabled states are
    // always current.
    const auto inMenu = [edit](const std::function<void(QMenu *)> &action) {
        return withContextMenu(edit->viewport(), QPoint(20, 20), action);
    };
    const auto choose = [&](const QString &item) {
        return inMenu([&](QMenu *menu) { menuAction(menu, item)->trigger(); });
    };
    // The editing items that can be chosen; the box's own commands always can.
    const auto offered = [&] {
        QStringList items;
        inMenu([&](QMenu *menu) { items = enabledItems(menu); });
        for (const QString &command : commands) {
            // A missing command turns the result into a marker list that names it, so the
            // comparison fails and shows what was not offered.
            if (!items.removeOne(command))
                return QStringList{"<" + command + " not offered>"};
        }
        return items;
    };
    // An empty clipboard keeps paste disabled, so an empty box starts with no editing item
    // enabled.
    QApplication::clipboard()->clear();
    QStringList layout;
    QVERIFY(inMenu([&](QMenu *menu) { layout = menuLayout(menu); }));
    QCOMPARE(layout,
             (QStringList{"撤销", "|", "剪切", "复制", "粘贴", "删除", "|", "全部选择", "|"} + commands));
    QCOMPARE(offered(), QStringList{});

    typeText(edit, "价格");
    // Typed text enables undo and select all. Without a selection, cut, copy and delete stay
    // disabled.
    QCOMPARE(offered(), (QStringList{"撤销", "全部选择"}));
    QVERIFY(choose("全部选择"));
    QCOMPARE(edit->textCursor().selectedText(), QString("价格"));
    QCOMPARE(offered(), (QStringList{"撤销", "剪切", "复制", "删除", "全部选择"}));
    QVERIFY(choose("复制"));
    QCOMPARE(QApplication::clipboard()->text(), QString("价格"));
    QVERIFY(choose("删除"));
    QVERIFY(edit->toPlainText().isEmpty());
    // Undoing the delete brings the text back and leaves the cursor after it.
    QVERIFY(choose("撤销"));
    QCOMPARE(edit->toPlainText(), QString("价格"));
    QVERIFY(offered().contains("粘贴"));
    QVERIFY(choose("粘贴"));
    // Pasting at that cursor appends the copied text, which doubles it.
    QCOMPARE(edit->toPlainText(), QString("价格价格"));
    QVERIFY(choose("全部选择"));
    QVERIFY(choose("剪切"));
    QVERIFY(edit->toPlainText().isEmpty());
    // Cut empties the box and puts the whole doubled text on the clipboard.
    QCOMPARE(QApplication::clipboard()->text(), QString("价格价格"));
}

void TestWindow::helpLinkLooksLikeALinkAndOpensTheHelpPage()
{
    BrowserRecorder browser;
    LinkLabel *link = m_window->bsSkinLinkLabel1;
    QVERIFY(link->font().underline());
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    const QColor resting = link->palette().color(QPalette::WindowText);
    // The resting colour must differ from blue, so the hover check below shows a real change.
    QVERIFY(resting != QColor(Qt::blue));

    // A synthetic enter event makes the label turn blue, and the leave event must restore the
    // exact resting colour.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(link, &enter);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    QCOMPARE(link->palette().color(QPalette::WindowText), resting);

    QTest::mouseClick(link, Qt::LeftButton);
    // Without set addresses, the link opens the default test help address.
    QCOMPARE(browser.opened, QList<QUrl>{QUrl("http://127.0.0.1:9/help/")});
}

void TestWindow::statusBarCountsTheListLines()
{
    auto *count = m_window->findChild<QLabel *>("lineCount");
    QVERIFY(count && count->isVisible());
    QCOMPARE(count->text(), QString("共 0 行"));
    // "a\nb\n" counts as 2 lines: an empty line after the last line break is not counted.
    typeText(m_window->Memo1, "a\nb\n");
    QCOMPARE(count->text(), QString("共 2 行"));
    QTest::keyClick(m_window->Memo1, Qt::Key_Backspace);
    // Two backspaces remove the final line break and the "b", leaving "a\n", which counts 1.
    QTest::keyClick(m_window->Memo1, Qt::Key_Backspace);
    QCOMPARE(count->text(), QString("共 1 行"));
    typeText(m_window->Edit1, "a");
    typeText(m_window->Memo2, "x\ny\nz");
    // The count also follows changes made by the window's own commands, not only typing: after
    // this command the list holds 4 lines, and after "C" none.
    QVERIFY(m_window.clickButtons("2"));
    QCOMPARE(count->text(), QString("共 4 行"));
    QVERIFY(m_window.clickButtons("C"));
    QCOMPARE(count->text(), QString("共 0 行"));
}

// 宋体 is not installed here: Qt must not fall back on a font that draws Chinese with
// Japanese glyph shapes.
void TestWindow::chineseIsDrawnWithSimplifiedChineseGlyphs_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("text");
    QTest::newRow("labels") << "bsSkinStdLabel1"
                            << "主关键词";
    QTest::newRow("text boxes") << "Memo1"
                                << "导出关键词列表";
}

void TestWindow::chineseIsDrawnWithSimplifiedChineseGlyphs()
{
    QFETCH(QString, widget);
    QFETCH(QString, text);
    const QFont font = m_window->findChild<QWidget *>(widget)->font();
    // The widget's text is drawn at its pixel size in the Japanese and the Simplified Chinese
    // family, for comparison with the widget's own font.
    const QImage japanese = drawn(sized("Noto Serif CJK JP", font), text);
    const QImage simplified = drawn(sized("Noto Serif CJK SC", font), text);
    // Both families must be installed and must draw this text differently, or the final check
    // could not tell the glyph shapes apart.
    QVERIFY2(simplified != japanese, "the two glyph shapes can be told apart");
    // The widget's font must draw pixel for pixel like the Simplified Chinese family.
    QVERIFY(drawn(font, text) == simplified);
}

QTEST_MAIN(TestWindow)
#include "tst_Window.moc"
