// Speed of the window: scheme four for 40 keywords (91,390 lines) from click to drawn,
// against inserting the same lines into a bare document; exporting 1,000,000 list lines
// to a file, against the engine writing the same bytes straight to a file; a
// 1,000,000-line run: the event loop's longest stall, its time against a one-shot insert,
// memory per line; the longest stall with very long lines, while a cancelled run is taken
// back, and while 列表去重 rewrites a million-line list; undo and redo of a 916,895-line
// run, of 清除 and of 列表去重; importing a 1,000,000-line file; the longest stall while the
// session of a 916,895-line list is saved, and the next start bringing it back; 查找 in a
// 916,895-line list; a 1,000,000-line combination run into the list against a scheme run of
// as many lines.
#include "AppSetup.h"
#include "BoxHistory.h"
#include "ExportFile.h"
#include "FindBar.h"
#include "ListSink.h"
#include "ProjectFlow.h"
#include "RunController.h"
#include "SessionKeeper.h"
#include "TextBox.h"
#include "Timing.h"
#include "Unit1.h"
#include "core/Export.h"
#include "core/GroupRun.h"
#include "core/KeywordImport.h"
#include "core/LineList.h"
#include "core/PhraseGenerator.h"
#include "core/ProjectFile.h"
#include "core/Session.h"
#include "core/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <malloc.h>

using namespace tarvique;

namespace {

QStringList keywords(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("词%1").arg(i));
    return words;
}

// Clicks a scheme button and returns once its run has ended.
void runScheme(TForm1 &window, QPushButton *button)
{
    QEventLoop loop;
    QObject::connect(&window, &TForm1::runEnded, &loop, &QEventLoop::quit);
    button->click();
    if (window.isRunning())
        loop.exec();
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    statm.open(QIODevice::ReadOnly);
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

void drawNow(TForm1 &window)
{
    window.Memo1->viewport()->repaint();
    QApplication::processEvents();
}

Addresses quietAddresses()
{
    Addresses addresses = Addresses::fromBuild();
    addresses.updateBase = QStringLiteral("http://127.0.0.1:9/");
    addresses.ad1 = addresses.ad2 = QUrl(QStringLiteral("about:blank"));
    return addresses;
}

void prepare(TForm1 &window, int keywordCount)
{
    window.show();
    window.Edit1->setText(QStringLiteral("手机"));
    window.Memo2->setPlainText(keywords(keywordCount).join(u'\n'));
    QApplication::processEvents();
}

// The least any QPlainTextEdit list has to do to show these lines, for a floor: one insert
// of the whole text into a bare document with undo off and the list's font, carrying the
// plain-text layout a QPlainTextEdit gives its document (which notes every new block), then
// the layout and drawing of the lines that fit in the list's viewport. Building the text
// is left out (done beforehand), and so is the text box's own upkeep: scroll bars, signals
// and the line count.
class BareDocument
{
public:
    explicit BareDocument(const QPlainTextEdit &list)
        : m_viewport(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied)
    {
        m_document.setUndoRedoEnabled(false);
        m_document.setDefaultFont(list.font());
        m_document.setDocumentLayout(new QPlainTextDocumentLayout(&m_document));
    }

    void insertAndDraw(const QString &text)
    {
        QTextCursor(&m_document).insertText(text);
        drawTopLines();
    }

    QString text() const { return m_document.toPlainText(); }

private:
    // As the text box's paint event does with the blocks it shows.
    void drawTopLines()
    {
        m_viewport.fill(Qt::white);
        QPainter painter(&m_viewport);
        qreal top = 0;
        for (QTextBlock block = m_document.begin(); block.isValid() && top < m_viewport.height();
             block = block.next()) {
            const qreal height =
                m_document.documentLayout()->blockBoundingRect(block).height(); // lays it out
            block.layout()->draw(&painter, QPointF(0, top));
            top += height;
        }
    }

    QTextDocument m_document;
    QImage m_viewport;
};

// The list filled as a literal port of the original does it: every phrase appended as
// a line of its own, to a text box with its default word wrap.
double literalPort(TForm1 &window)
{
    QPlainTextEdit box(&window);
    box.setGeometry(window.Memo1->geometry());
    box.setFont(window.Memo1->font());
    box.show();
    const QStringList words = keywordsOf(window.Memo2->toPlainText());
    PhraseGenerator phrases(window.Edit1->text(), words, 4, 1,
                            {.numbered = false, .separator = QStringLiteral("\n")});
    const QStringList lines = phrases.buildAll().split(u'\n');
    return secondsOf([&] {
        for (const QString &phrase : lines) {
            const qint64 count = box.document()->blockCount() - (box.document()->isEmpty() ? 1 : 0);
            box.appendPlainText(QString::number(count + 1) + QStringLiteral(". ") + phrase);
        }
        box.viewport()->repaint();
        QApplication::processEvents();
    });
}

void benchScheme()
{
    TForm1 window(quietAddresses());
    prepare(window, 40);
    const QString text =
        PhraseGenerator(window.Edit1->text(), keywordsOf(window.Memo2->toPlainText()), 4).buildAll();
    // The two take turns, so both see the same machine; the best round of each counts.
    double clickToDrawn = 1e9;
    double floor = 1e9;
    bool sameText = true;
    for (int round = 0; round < 5; ++round) {
        window.bsSkinButton5->click();
        QApplication::processEvents();
        clickToDrawn = std::min(clickToDrawn, secondsOf([&] {
                                    runScheme(window, window.bsSkinButton4);
                                    drawNow(window);
                                }));
        BareDocument bare(*window.Memo1);
        floor = std::min(floor, secondsOf([&] { bare.insertAndDraw(text); }));
        sameText = sameText && bare.text() == window.Memo1->toPlainText();
    }
    const qint64 lines = window.listLineCount();
    const double appended = literalPort(window);
    std::printf("scheme four, 40 keywords: %lld lines\n", (long long)lines);
    std::printf("click to drawn              %8.3f s\n", clickToDrawn);
    std::printf("bare document insert        %8.3f s  (same text: %s)\n", floor, sameText ? "yes" : "NO");
    std::printf("context: line-by-line port  %8.3f s\n", appended);
    printTarget("click to drawn", clickToDrawn, 3, " s", Goal::AtMost, 0.35);
    printTarget("click to drawn / bare document insert", clickToDrawn / floor, 2, "x", Goal::AtMost, 1.6);
    std::printf("\n");
}

void benchExport()
{
    TForm1 window(quietAddresses());
    prepare(window, 73);
    window.setLargeRunThreshold(2'000'000);
    runScheme(window, window.bsSkinButton4);
    const qint64 lines = window.listLineCount();
    QTemporaryDir dir;
    const QByteArray encoding = systemEncodingName();

    double exported = 1e9;
    double straight = 1e9;
    for (int round = 0; round < 3; ++round) {
        exported = std::min(exported, secondsOf([&] {
                                testsupport::saveExportFile(dir.filePath("export.txt"),
                                                            window.Memo1->toPlainText(), encoding);
                            }));
        straight = std::min(straight, secondsOf([&] {
                                QFile file(dir.filePath("straight.txt"));
                                file.open(QIODevice::WriteOnly);
                                TextWriter writer(file, encoding);
                                PhraseGenerator phrases(
                                    window.Edit1->text(), keywordsOf(window.Memo2->toPlainText()), 4, 1,
                                    {.numbered = false, .separator = QStringLiteral("\r\n")});
                                QString chunk;
                                while (!phrases.atEnd()) {
                                    chunk.clear();
                                    phrases.appendTo(chunk, 20000);
                                    writer.write(chunk);
                                }
                                writer.write(u"\r\n");
                            }));
    }
    QFile a(dir.filePath("export.txt"));
    QFile b(dir.filePath("straight.txt"));
    const bool same =
        a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
    std::printf("export of %lld list lines (%s)\n", (long long)lines, encoding.constData());
    std::printf("export from the list    %8.3f s\n", exported);
    std::printf("engine straight to file %8.3f s  (same bytes: %s)\n", straight, same ? "yes" : "NO");
    printTarget("export / straight", exported / straight, 1, "x", Goal::AtMost, 15);
    std::printf("\n");
}

// The longest gap between the ticks of a 10 ms heartbeat while a run goes on.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_longest = std::max(m_longest, m_sinceLast.nsecsElapsed() / 1e9);
            m_sinceLast.restart();
        });
        m_sinceLast.start();
        m_timer.start();
    }
    double longest() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    double m_longest = 0;
};

// The application timing every event it hands out, so that a bench can name what stalled
// the window: the longest event since the last reset, with its type and receiver. Events sent
// while another is handled count as part of that one.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    static TimedApplication &instance()
    {
        return *static_cast<TimedApplication *>(QCoreApplication::instance());
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        const QString name = nameOf(receiver, event->type());
        QElapsedTimer clock;
        clock.start();
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (seconds > m_longest) {
            m_longest = seconds;
            m_longestName = name;
        }
        return handled;
    }

    void resetLongest()
    {
        m_longest = 0;
        m_longestName.clear();
    }
    QString longestEvent() const
    {
        return QStringLiteral("%1 s, %2").arg(m_longest, 0, 'f', 3).arg(m_longestName);
    }

private:
    // "Paint to qt_scrollarea_viewport of Memo1"
    static QString nameOf(QObject *receiver, QEvent::Type type)
    {
        QString name = QStringLiteral("%1 to %2")
                           .arg(QLatin1String(QMetaEnum::fromType<QEvent::Type>().valueToKey(type)),
                                receiver->objectName());
        if (receiver->objectName().isEmpty())
            name += QLatin1String(receiver->metaObject()->className());
        if (receiver->parent() && !receiver->parent()->objectName().isEmpty())
            name += QStringLiteral(" of ") + receiver->parent()->objectName();
        return name;
    }

    int m_depth = 0;
    double m_longest = 0;
    QString m_longestName;
};

// Scheme four on 40 keywords into the list, click to drawn: unchecked, and with every phrase
// checked against 24 bytes (Baidu's way of counting) to be left out, which the longest just
// keep, so both lists are the same: the check must not slow a run down.
void benchSkippingRun()
{
    TForm1 window(quietAddresses());
    prepare(window, 40);
    CheckOptions skipping;
    skipping.platform = Platform::Baidu;
    skipping.onViolation = ViolationAction::Skip;
    PlatformRules baidu = skipping.rulesFor(Platform::Baidu);
    baidu.maxLength = 24;
    skipping.setRules(baidu);
    double whole = 1e9;
    double skipped = 1e9;
    qint64 kept = 0;
    for (int round = 0; round < 5; ++round) {
        for (bool skips : {false, true}) {
            window.setCheckOptions(skips ? skipping : CheckOptions());
            window.bsSkinButton5->click();
            QApplication::processEvents();
            double &best = skips ? skipped : whole;
            best = std::min(best, secondsOf([&] {
                                runScheme(window, window.bsSkinButton4);
                                drawNow(window);
                            }));
            if (skips)
                kept = window.listLineCount();
        }
    }
    window.setCheckOptions(CheckOptions());
    std::printf("scheme four, 40 keywords (91,390 phrases) into the list: unchecked %.3f s; "
                "each checked to be left out over 24 bytes (%lld kept) %.3f s\n",
                whole, (long long)kept, skipped);
    printTarget("run checking each phrase / unchecked run", skipped / whole, 2, "x", Goal::AtMost, 1.2);
    std::printf("\n");
}

void benchMillionLineRun()
{
    // Scheme four on 73 keywords: 1,088,430 lines.
    TForm1 window(quietAddresses());
    prepare(window, 73);
    window.setLargeRunThreshold(2'000'000);
    const qint64 before = residentBytes();
    double chunked = 0;
    double stall = 0;
    {
        Heartbeat heartbeat;
        chunked = secondsOf([&] {
            runScheme(window, window.bsSkinButton4);
            drawNow(window);
        });
        stall = heartbeat.longest();
    }
    const qint64 lines = window.listLineCount();
    const double perLine = double(residentBytes() - before) / double(lines);

    TForm1 oneShot(quietAddresses());
    prepare(oneShot, 73);
    const double once = secondsOf([&] {
        QString text =
            PhraseGenerator(oneShot.Edit1->text(), keywordsOf(oneShot.Memo2->toPlainText()), 4).buildAll();
        oneShot.Memo1->document()->setUndoRedoEnabled(false);
        QTextCursor(oneShot.Memo1->document()).insertText(text);
        drawNow(oneShot);
    });
    std::printf("run of %lld lines into the list\n", (long long)lines);
    std::printf("chunked run             %8.3f s\n", chunked);
    std::printf("one-shot insert         %8.3f s\n", once);
    printTarget("longest event-loop stall", stall, 3, " s", Goal::AtMost, 0.15);
    printTarget("chunked / one-shot", chunked / once, 2, "x", Goal::AtMost, 1.2);
    printTarget("memory per list line", perLine, 0, " bytes", Goal::AtMost, 600);
    const PhraseGenerator phrases(window.Edit1->text(), keywordsOf(window.Memo2->toPlainText()), 4);
    std::printf("  the large-run question's estimate: %.0f bytes\n",
                double(ListSink::bytesNeeded(phrases).value_or(0)) / double(phrases.total()));
    std::printf("\n");
}

// The longest stall while a scheme runs on these keywords into the list, with the click's own
// handler timed apart from the steps of the run and the drawing after it.
double stallOfRun(const QStringList &words, QPushButton *TForm1::*button, qint64 *lines)
{
    TForm1 window(quietAddresses());
    window.setLargeRunThreshold(1LL << 40, 1LL << 40);
    window.Edit1->setText(QStringLiteral("手机"));
    window.Memo2->setPlainText(words.join(u'\n'));
    // The web panes are set up after the window's first paint, a stall of about a second of
    // their own: the run starts once they are there.
    QEventLoop panes;
    QObject::connect(&window, &TForm1::adPanesCreated, &panes, &QEventLoop::quit);
    QTimer::singleShot(30'000, &panes, &QEventLoop::quit);
    window.show();
    panes.exec();
    QApplication::processEvents();
    TimedApplication::instance().resetLongest();
    Heartbeat heartbeat;
    QEventLoop loop;
    QObject::connect(&window, &TForm1::runEnded, &loop, &QEventLoop::quit);
    const double click = secondsOf([&] { (window.*button)->click(); });
    if (window.isRunning())
        loop.exec();
    // The list drawn after the run is a stall too.
    const double drawing = secondsOf([&] { drawNow(window); });
    *lines = window.listLineCount();
    std::printf(
        "  the click itself %.3f s, longest during the run %.3f s, drawing the list after it %.3f s\n", click,
        heartbeat.longest(), drawing);
    std::printf("  the longest event, click to list drawn after the run: %s\n",
                qPrintable(TimedApplication::instance().longestEvent()));
    return std::max(heartbeat.longest(), drawing);
}

// Lines of any length: every stall stays short whatever the lines are like.
void benchLongLines()
{
    QStringList longOnes;
    for (int i = 0; i < 1000; ++i)
        longOnes.append(QString(100'000, QChar(u'a' + i % 26)));
    QStringList oneLongAmongMany = keywords(100'000);
    oneLongAmongMany[50'000] = QString(100'000, u'长');

    qint64 lines = 0;
    const qint64 before = residentBytes();
    const qint64 allocatedBefore = qint64(mallinfo2().uordblks + mallinfo2().hblkhd);
    const double longStall = stallOfRun(longOnes, &TForm1::bsSkinButton1, &lines);
    std::printf("scheme one on 1,000 keywords of 100,000 characters: %lld lines\n", (long long)lines);
    printTarget("longest event-loop stall", longStall, 3, " s", Goal::AtMost, 0.15);
    const double mixedStall = stallOfRun(oneLongAmongMany, &TForm1::bsSkinButton1, &lines);
    std::printf("scheme one on 100,000 keywords, one of them 100,000 characters: %lld lines\n",
                (long long)lines);
    printTarget("longest event-loop stall", mixedStall, 3, " s", Goal::AtMost, 0.15);
    std::printf("memory held after both (windows closed): %.0f MB", double(residentBytes() - before) / 1e6);
    // What of it the allocator keeps only because it was freed, not given back.
    const qint64 inUse = qint64(mallinfo2().uordblks + mallinfo2().hblkhd);
    malloc_trim(0);
    std::printf(", of it in use %.0f MB; %.0f MB once the allocator gives back what is free\n\n",
                double(inUse - allocatedBefore) / 1e6, double(residentBytes() - before) / 1e6);
}

// Taking a long run back when it is cancelled: piece by piece as well.
void benchCancel()
{
    TForm1 window(quietAddresses());
    prepare(window, 80); // scheme four: 1,581,580 lines
    window.setLargeRunThreshold(1LL << 40, 1LL << 40);
    QEventLoop loop;
    QObject::connect(&window, &TForm1::runEnded, &loop, &QEventLoop::quit);
    auto *progress = window.findChild<QProgressBar *>(QStringLiteral("runProgress"));
    QObject::connect(progress, &QProgressBar::valueChanged, &window, [&] {
        if (window.listLineCount() >= 500'000 && window.isRunning())
            window.findChild<QPushButton *>(QStringLiteral("cancelRun"))->click();
    });
    window.bsSkinButton4->click();
    double stall = 0;
    const double seconds = secondsOf([&] {
        Heartbeat heartbeat;
        loop.exec();
        stall = heartbeat.longest();
    });
    std::printf("a run cancelled after 500,000 lines, until the list is as it was: %.3f s\n", seconds);
    printTarget("longest event-loop stall", stall, 3, " s", Goal::AtMost, 0.15);
    std::printf("\n");
}

// 列表去重 on a list of about a million lines, half of them repeated.
void benchListDedup()
{
    TForm1 window(quietAddresses());
    prepare(window, 60); // scheme four twice: 2 x 487,635 lines
    window.setLargeRunThreshold(1LL << 40, 1LL << 40);
    runScheme(window, window.bsSkinButton4);
    runScheme(window, window.bsSkinButton4);
    const qint64 lines = window.listLineCount();
    QEventLoop loop;
    QObject::connect(&window, &TForm1::runEnded, &loop, &QEventLoop::quit);
    double stall = 0;
    const double seconds = secondsOf([&] {
        Heartbeat heartbeat;
        window.dedupList();
        if (window.isRunning())
            loop.exec();
        stall = heartbeat.longest();
    });
    std::printf("列表去重 on %lld lines, leaving %lld: %.3f s\n", (long long)lines,
                (long long)window.listLineCount(), seconds);
    printTarget("longest event-loop stall", stall, 3, " s", Goal::AtMost, 0.15);
    std::printf("\n");
}

// Undo and redo of the commands that change a long list as a whole: a run of 916,895 lines
// into the empty list, 清除 of it, 列表去重 of a list with repeats, and for comparison a run
// onto a list that already has a line (its lines are cut off and put back).
void benchUndo()
{
    TForm1 window(quietAddresses());
    prepare(window, 70); // scheme four: 916,895 lines
    window.setLargeRunThreshold(1LL << 40, 1LL << 40);
    const auto timed = [&](const char *label, void (TextBox::*step)(), double target) {
        const double seconds = secondsOf([&] {
            (window.Memo1->*step)();
            drawNow(window);
        });
        std::printf("  %-34s %lld lines after\n", label, (long long)window.listLineCount());
        printTarget("    time", seconds, 3, " s", Goal::AtMost, target);
    };
    runScheme(window, window.bsSkinButton4);
    drawNow(window);
    std::printf("a run of %lld lines into the empty list\n", (long long)window.listLineCount());
    timed("undo of the run", &TextBox::undoStep, 0.3);
    const qint64 before = residentBytes();
    timed("redo of the run", &TextBox::redoStep, 0.3);
    std::printf("  memory the list took to be shown again: %.0f MB\n",
                double(residentBytes() - before) / 1e6);
    timed("undo of the run, again", &TextBox::undoStep, 0.3);
    timed("redo of the run, again", &TextBox::redoStep, 0.3);
    const double clearing = secondsOf([&] {
        window.Button3Click();
        drawNow(window);
    });
    std::printf("清除 of it: %.3f s\n", clearing);
    timed("undo of 清除", &TextBox::undoStep, 0.3);
    timed("redo of 清除", &TextBox::redoStep, 0.3);
    timed("undo of 清除, again", &TextBox::undoStep, 0.3);

    runScheme(window, window.bsSkinButton4);
    window.dedupList();
    QEventLoop loop;
    QObject::connect(&window, &TForm1::runEnded, &loop, &QEventLoop::quit);
    if (window.isRunning())
        loop.exec();
    drawNow(window);
    std::printf("列表去重 of the run twice over\n");
    timed("undo of 列表去重", &TextBox::undoStep, 0.3);
    timed("redo of 列表去重", &TextBox::redoStep, 0.3);

    TForm1 onto(quietAddresses());
    prepare(onto, 70);
    onto.setLargeRunThreshold(1LL << 40, 1LL << 40);
    onto.Memo1->setPlainText(QStringLiteral("手写"));
    runScheme(onto, onto.bsSkinButton4);
    drawNow(onto);
    const double undoOnto = secondsOf([&] {
        onto.Memo1->undoStep();
        drawNow(onto);
    });
    const double redoOnto = secondsOf([&] {
        onto.Memo1->redoStep();
        drawNow(onto);
    });
    std::printf("the same run onto a list of one line: undo %.3f s, redo %.3f s (%lld lines)\n\n", undoOnto,
                redoOnto, (long long)onto.listLineCount());
}

// 查找 in the list of scheme four on 70 keywords (916,895 lines). From Ctrl+F the bar copies
// the list in pieces while the user types: the time that takes and its longest stall; then the
// time until the one hit on the list's last line is selected, from its first line (the longest
// way to a first hit), once copied and right after Ctrl+F (when the rest is copied at once);
// and the longest stall while the hits of a text on every line are counted.
void benchFind()
{
    TForm1 window(quietAddresses());
    prepare(window, 70);
    window.setLargeRunThreshold(1LL << 40, 1LL << 40);
    runScheme(window, window.bsSkinButton4);
    drawNow(window);
    auto *bar = window.findChild<FindBar *>(QStringLiteral("Memo1Find"));
    auto *text = bar->findChild<QLineEdit *>(QStringLiteral("findText"));
    const QString far = QStringLiteral("词66 词67 词68 词69");
    QEventLoop loop;
    QObject::connect(bar, &FindBar::counted, &loop, &QEventLoop::quit);
    window.Memo1->moveCursor(QTextCursor::Start);
    double copyStall = 0;
    const double copying = secondsOf([&] {
        Heartbeat heartbeat;
        bar->open();
        loop.exec();
        copyStall = heartbeat.longest();
    });
    text->setText(far);
    const double firstHit = secondsOf([&] {
        bar->findNext();
        drawNow(window);
    });
    const int hitLine = window.Memo1->textCursor().blockNumber() + 1;
    // Closed, the bar lets its copy go; opened again, it has none yet.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(text, &escape);
    window.Memo1->moveCursor(QTextCursor::Start);
    bar->open();
    text->setText(far);
    const double uncopiedHit = secondsOf([&] {
        bar->findNext();
        drawNow(window);
    });
    // The bar takes a selected hit as its text when opened.
    window.Memo1->moveCursor(QTextCursor::Start);
    text->setText(QStringLiteral("手机"));
    double stall = 0;
    const double counting = secondsOf([&] {
        Heartbeat heartbeat;
        bar->open();
        loop.exec();
        stall = heartbeat.longest();
    });
    std::printf("查找 in %lld lines: the hit on line %d selected from the first line\n",
                (long long)window.listLineCount(), hitLine);
    std::printf("copying the list after Ctrl+F: %.3f s\n", copying);
    printTarget("longest event-loop stall while copying", copyStall, 3, " s", Goal::AtMost, 0.05);
    printTarget("first hit", firstHit, 3, " s", Goal::AtMost, 0.1);
    std::printf("first hit right after Ctrl+F, the list copied at once: %.3f s\n", uncopiedHit);
    std::printf("counting a text on every line: %.3f s, %s\n", counting, qPrintable(bar->countText()));
    printTarget("longest event-loop stall while counting", stall, 3, " s", Goal::AtMost, 0.05);
    std::printf("\n");
}

// A combination run into the list the way a scheme run goes there: numbered lines appended
// to a new document in pieces, one undo step.
class GroupListSink : public SchemeRun::Sink
{
public:
    GroupListSink(TextBox *list, const GroupRun &run)
        : m_phrases(run)
    {
        list->history().replaceDocument(list->history().newDocument());
        m_document = list->document();
        m_document->setUndoRedoEnabled(false);
    }

    qint64 total() const override { return m_phrases.total(); }
    qint64 produced() const override { return m_phrases.produced(); }
    std::optional<qint64> takeNext(qint64 maxCharacters) override
    {
        m_chunk.resize(0);
        m_phrases.appendTo(m_chunk, maxCharacters, u"\n", 1);
        QTextCursor cursor(m_document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(m_chunk);
        return m_chunk.size();
    }
    bool finish() override
    {
        m_document->setUndoRedoEnabled(true);
        return true;
    }
    bool takeBack(qint64) override { return true; }
    QString errorString() const override { return {}; }

private:
    GroupPhrases m_phrases;
    QTextDocument *m_document = nullptr;
    QString m_chunk;
};

QStringList numberedWords(const QString &stem, int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(stem + QString::number(i + 10).right(2));
    return words;
}

// Seconds from start to end of a run through the window's run controller, and the list's
// lines after it.
double secondsOfListRun(TextBox *list, std::unique_ptr<SchemeRun::Sink> sink, qint64 *lines)
{
    RunController runs;
    QEventLoop loop;
    QObject::connect(&runs, &RunController::ended, &loop, &QEventLoop::quit);
    const double seconds = secondsOf([&] {
        runs.start(std::move(sink));
        loop.exec();
        list->viewport()->repaint();
    });
    *lines = list->document()->blockCount();
    return seconds;
}

// Three groups of 100 words (1,000,000 lines) against scheme three on 183 keywords of as many
// characters (1,004,731 lines), both into an empty list, by time per line; best of three,
// alternated.
void benchGroupRun()
{
    const GroupRun groups{.groups = {{u"地域"_qs, numberedWords(u"城市"_qs, 100), false},
                                     {u"产品"_qs, numberedWords(u"鲜花"_qs, 100), false},
                                     {u"修饰"_qs, numberedWords(u"速递"_qs, 100), false}},
                          .patterns = {},
                          .join = JoinMode::Blank,
                          .custom = {},
                          .filters = {}};
    const QStringList schemeWords = numberedWords(u"关键"_qs, 183);
    double groupBest = 1e9;
    double schemeBest = 1e9;
    qint64 groupLines = 0;
    qint64 schemeLines = 0;
    for (int round = 0; round < 3; ++round) {
        {
            TForm1 window(quietAddresses());
            window.show();
            QApplication::processEvents();
            const double seconds = secondsOfListRun(
                window.Memo1, std::make_unique<GroupListSink>(window.Memo1, groups), &groupLines);
            groupBest = std::min(groupBest, seconds / double(groupLines));
        }
        {
            TForm1 window(quietAddresses());
            window.show();
            QApplication::processEvents();
            PhraseGenerator phrases(QString(), schemeWords, 3);
            const double seconds = secondsOfListRun(
                window.Memo1, std::make_unique<ListSink>(window.Memo1, std::move(phrases)), &schemeLines);
            schemeBest = std::min(schemeBest, seconds / double(schemeLines));
        }
    }
    std::printf("combination run of %lld lines into the list: %.0f ns a line\n", (long long)groupLines,
                groupBest * 1e9);
    std::printf("scheme run of %lld lines into the list:      %.0f ns a line\n", (long long)schemeLines,
                schemeBest * 1e9);
    printTarget("combination run / scheme run into the list, per line", groupBest / schemeBest, 2, "x",
                Goal::AtMost, 1.5);
    std::printf("\n");
}

} // namespace

// A 1,000,000-line UTF-8 file imported into the empty keyword box (tidied, as by default):
// reading it in the core, then the whole import from the window until the box is drawn.
void benchImport()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keywords.txt"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray lines;
    for (int i = 0; i < 1'000'000; ++i)
        lines += QStringLiteral("关键词%1\r\n").arg(i).toUtf8();
    file.write(lines);
    file.close();

    qsizetype read = 0;
    const double reading = secondsOf([&] { read = readKeywordFile(path).keywords.size(); });
    TForm1 window(quietAddresses());
    window.show();
    QEventLoop loop;
    QObject::connect(&window, &TForm1::runEnded, &loop, &QEventLoop::quit);
    double stall = 0;
    const double importing = secondsOf([&] {
        Heartbeat heartbeat;
        window.importFiles({path});
        if (window.isRunning())
            loop.exec();
        drawNow(window);
        stall = heartbeat.longest();
    });
    std::printf("import of %lld lines (%.1f MB of UTF-8)\n", (long long)read, lines.size() / 1e6);
    std::printf("reading the file        %8.3f s\n", reading);
    printTarget("import into the box", importing, 3, " s", Goal::AtMost, 2);
    printTarget("longest event-loop stall", stall, 3, " s", Goal::AtMost, 0.15);
}

// The list of scheme four on 70 keywords (916,895 lines) saved as the window keeps it for the
// next start: the event loop's longest stall from the run's end until the files are
// written; then the next start bringing it back, until the window is drawn.
// Opening and saving a project whose list holds 916,895 lines (scheme four on 70 keywords)
// through the window: time until the boxes show it or the file is whole, and the longest
// stall meanwhile; and the floor any QPlainTextEdit list has, its bare document taking the
// same list (measured in the same run, the machine being shared).
void benchProject()
{
    TForm1 window(quietAddresses());
    prepare(window, 70);
    window.setLargeRunThreshold(2'000'000);
    runScheme(window, window.bsSkinButton4);
    Project project;
    project.name = QStringLiteral("客户A");
    project.mainKeyword = window.Edit1->text();
    project.keywords = window.Memo2->toPlainText();
    project.list = window.Memo1->toPlainText();
    const qint64 lines = window.listLineCount();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("客户A.tvq"));
    writeProject(project, path);
    double floor = 0;
    {
        BareDocument bare(*window.Memo1);
        floor = secondsOf([&] { bare.insertAndDraw(project.list); });
    }
    project = {};
    window.Memo1->clearAsStep();
    drawNow(window);
    double opening = 0;
    double openStall = 0;
    {
        Heartbeat heartbeat;
        QEventLoop loop;
        QObject::connect(&window, &TForm1::runEnded, &loop, &QEventLoop::quit);
        opening = secondsOf([&] {
            window.projects()->open(path);
            if (window.isRunning())
                loop.exec();
            drawNow(window);
        });
        openStall = heartbeat.longest();
    }
    const bool whole = window.listLineCount() == lines;
    double saving = 0;
    double saveStall = 0;
    {
        Heartbeat heartbeat;
        saving = secondsOf([&] { window.projects()->save(); });
        saveStall = heartbeat.longest();
    }
    std::printf("a project of %lld lines (%.1f MB file)%s\n", (long long)lines,
                double(QFileInfo(path).size()) / 1e6, whole ? "" : ", NOT opened whole");
    printTarget("open, until the list is drawn", opening, 3, " s", Goal::AtMost, 2.0);
    std::printf("bare document insert of the list %8.3f s\n", floor);
    printTarget("open / bare document insert", opening / floor, 2, "x", Goal::AtMost, 1.6);
    printTarget("longest event-loop stall while opening", openStall, 3, " s", Goal::AtMost, 0.1);
    printTarget("save, until the file is whole", saving, 3, " s", Goal::AtMost, 2.0);
    printTarget("longest event-loop stall while saving", saveStall, 3, " s", Goal::AtMost, 0.1);
    std::printf("\n");
}

void benchSessionSave()
{
    QDir(defaultSessionFolder()).removeRecursively();
    SettingsFile().setRestoresSession(true);
    qint64 lines = 0;
    double stall = 0;
    double untilSaved = 0;
    {
        TForm1 window(quietAddresses());
        prepare(window, 70);
        window.setLargeRunThreshold(2'000'000);
        runScheme(window, window.bsSkinButton4);
        drawNow(window);
        lines = window.listLineCount();
        QElapsedTimer sinceRun;
        sinceRun.start();
        // The run's own aftermath (its sink let go of) comes first, a second before the save.
        QEventLoop settling;
        QTimer::singleShot(1000, &settling, &QEventLoop::quit);
        settling.exec();
        QEventLoop loop;
        QObject::connect(window.session(), &SessionKeeper::saved, &loop, &QEventLoop::quit);
        Heartbeat heartbeat;
        loop.exec();
        stall = heartbeat.longest();
        untilSaved = sinceRun.nsecsElapsed() / 1e9;
    }
    const qint64 bytes = QFileInfo(defaultSessionFolder() + u'/' + sessionFileName(SessionPart::List)).size();
    QElapsedTimer starting;
    starting.start();
    auto restarted = std::make_unique<TForm1>(quietAddresses());
    restarted->show();
    drawNow(*restarted);
    const double restoring = starting.nsecsElapsed() / 1e9;
    const bool same = restarted->listLineCount() == lines;
    restarted.reset();
    SettingsFile().setRestoresSession(false);
    std::printf("session of a %lld-line list (%.1f MB file), saved %.3f s after the run's end "
                "(3 s of it the pause before a save)\n",
                (long long)lines, bytes / 1e6, untilSaved);
    printTarget("longest event-loop stall while saving", stall, 3, " s", Goal::AtMost, 0.05);
    std::printf("next start with it, until drawn: %.3f s (same lines: %s)\n\n", restoring,
                same ? "yes" : "NO");
}

int main(int argc, char *argv[])
{
    // The windows read and write their settings file and keep their boxes; keep the user's
    // own out of it. Only the session's part keeps the boxes: the others measure runs into
    // windows that start empty.
    QTemporaryDir config;
    QTemporaryDir data;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    prepareProcess();
    TimedApplication app(argc, argv);
    prepareApplication(app);
    SettingsFile().setRestoresSession(false);
    // Each part by name (bench_window long-lines cancel), or all of them.
    const std::pair<const char *, void (*)()> parts[] = {
        {"scheme", benchScheme},        {"skip", benchSkippingRun},
        {"export", benchExport},        {"million", benchMillionLineRun},
        {"long-lines", benchLongLines}, {"cancel", benchCancel},
        {"dedup", benchListDedup},      {"undo", benchUndo},
        {"import", benchImport},        {"session", benchSessionSave},
        {"project", benchProject},      {"find", benchFind},
        {"groups", benchGroupRun}};
    const QStringList chosen = app.arguments().mid(1);
    for (const auto &[name, run] : parts) {
        if (chosen.isEmpty() || chosen.contains(QLatin1String(name)))
            run();
    }
    return 0;
}
