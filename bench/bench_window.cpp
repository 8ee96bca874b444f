// Speed of the window: scheme four for 40 keywords (91,390 lines) from click to drawn,
// against appending the lines one by one; and exporting 1,000,000 list lines to a file,
// against the engine writing the same bytes straight to a file.
#include "AppSetup.h"
#include "Export.h"
#include "LineList.h"
#include "PhraseGenerator.h"
#include "Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace tarvique;

namespace {

QStringList keywords(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("词%1").arg(i));
    return words;
}

template <typename F>
double secondsOf(F &&run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e9;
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

// The list filled as the original did it: every phrase appended as a line of its own.
double lineByLine(TForm1 &window)
{
    return secondsOf([&] {
        const QStringList words = keywordsOf(window.Memo2->toPlainText());
        PhraseGenerator phrases(window.Edit1->text(), words, 4, 1, {false, QStringLiteral("\n")});
        for (const QString &phrase : phrases.buildAll().split(u'\n'))
            window.Memo1->appendPlainText(QString::number(window.listLineCount() + 1)
                                          + QStringLiteral(". ") + phrase);
        drawNow(window);
    });
}

void benchScheme()
{
    TForm1 window(quietAddresses());
    prepare(window, 40);
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        window.bsSkinButton5->click();
        QApplication::processEvents();
        best = std::min(best, secondsOf([&] {
            window.bsSkinButton4->click();
            drawNow(window);
        }));
    }
    const qint64 lines = window.listLineCount();
    TForm1 original(quietAddresses());
    prepare(original, 40);
    const double appended = lineByLine(original);
    const bool same = original.Memo1->toPlainText() == window.Memo1->toPlainText();
    std::printf("scheme four, 40 keywords: %lld lines\n", (long long)lines);
    std::printf("click to drawn          %8.3f s  (target <= 0.35 s)\n", best);
    std::printf("line by line            %8.3f s  (same list: %s)\n", appended, same ? "yes" : "NO");
    std::printf("speed-up: %.0fx  (target >= 40x)\n\n", appended / best);
}

void benchExport()
{
    TForm1 window(quietAddresses());
    prepare(window, 73);
    window.bsSkinButton4->click();
    const qint64 lines = window.listLineCount();
    QTemporaryDir dir;
    const QByteArray encoding = systemEncodingName();

    double exported = 1e9;
    double straight = 1e9;
    for (int round = 0; round < 3; ++round) {
        exported = std::min(exported, secondsOf([&] {
            const QString text = exportTextOf(window.Memo1->toPlainText());
            saveExportFile(dir.filePath("export.txt"), text, encoding);
        }));
        straight = std::min(straight, secondsOf([&] {
            QFile file(dir.filePath("straight.txt"));
            file.open(QIODevice::WriteOnly);
            TextWriter writer(file, encoding);
            PhraseGenerator phrases(window.Edit1->text(), keywordsOf(window.Memo2->toPlainText()), 4, 1,
                                    {false, QStringLiteral("\r\n")});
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
    const bool same = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
    std::printf("export of %lld list lines (%s)\n", (long long)lines, encoding.constData());
    std::printf("export from the list    %8.3f s\n", exported);
    std::printf("engine straight to file %8.3f s  (same bytes: %s)\n", straight, same ? "yes" : "NO");
    std::printf("export / straight: %.1fx  (target <= 15x)\n", exported / straight);
}

} // namespace

int main(int argc, char *argv[])
{
    prepareProcess();
    QApplication app(argc, argv);
    prepareApplication(app);
    benchScheme();
    benchExport();
    return 0;
}
