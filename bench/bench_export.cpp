// Writing 1,000,000 phrases ("手机 价格0000000" ...) held in memory through the export's
// writer, file committed:
// - to an Excel workbook, against Python's xlsxwriter module writing the same rows in its
//   constant-memory mode (reference_xlsxwriter.py; bash bench/setup.sh installs it);
// - to CSV, against writing the same bytes record by record through one buffered stdio loop;
// and 1,000,000 list lines exported to a workbook through the window, in the background:
// click to written, and the event loop's longest stall meanwhile (a 10 ms timer's longest
// gap: the save dialog, reading the list, the writing and its compression).
// Usage: bench_export [DIR]; the files go to a temporary folder in DIR (default: the system's).
// The window is drawn off screen unless QT_QPA_PLATFORM says otherwise.
#include "AppSetup.h"
#include "Timing.h"
#include "Unit1.h"
#include "core/ExportWriter.h"
#include "core/Settings.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace tarvique;

namespace {

constexpr int kPhrases = 1'000'000;
constexpr int kRounds = 3;

QStringList benchPhrases()
{
    QStringList phrases;
    phrases.reserve(kPhrases);
    for (int i = 0; i < kPhrases; ++i)
        phrases.append(QStringLiteral("手机 价格%1").arg(i, 7, 10, QLatin1Char('0')));
    return phrases;
}

ExportProfile profileOf(ExportFormat format)
{
    ExportProfile profile;
    profile.format = format;
    profile.encoding = defaultEncodingFor(format);
    return profile;
}

// The best of a few rounds: the least disturbed by the rest of the machine.
template <typename F>
double bestSecondsOf(F &&run)
{
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round)
        best = std::min(best, secondsOf(run));
    return best;
}

double exportSeconds(const QStringList &phrases, ExportFormat format, const QString &path)
{
    return bestSecondsOf([&] {
        ExportWriter writer(path, profileOf(format), QStringLiteral("手机"), phrases.size());
        bool written = writer.begin();
        qint64 line = 0;
        for (const QString &phrase : phrases)
            written = written && writer.writePhrase(phrase, ++line);
        if (!written || !writer.finish())
            std::printf("export to %s failed\n", qPrintable(path));
    });
}

// Nothing when Python or its module is missing. Debian's own interpreter: apt installs the
// module for it, whatever python3 comes first on the PATH.
std::optional<double> pythonSeconds(const QString &path)
{
    const QStringList arguments = {QStringLiteral(BENCH_DIR "/reference_xlsxwriter.py"), path,
                                   QString::number(kPhrases)};
    bool ran = true;
    const double seconds = bestSecondsOf([&] {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), arguments);
        ran = ran && python.waitForFinished(-1) && python.exitStatus() == QProcess::NormalExit
              && python.exitCode() == 0;
    });
    return ran ? std::optional(seconds) : std::nullopt;
}

// The records of a CSV file written again one by one through a buffered FILE, and closed.
double bufferedLoopSeconds(const QByteArray &bytes, const QString &path)
{
    QList<QByteArrayView> records;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype end = bytes.indexOf('\n', at) + 1;
        records.append(QByteArrayView(bytes).sliced(at, end - at));
        at = end;
    }
    return bestSecondsOf([&] {
        FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
        for (QByteArrayView record : records)
            std::fwrite(record.data(), 1, size_t(record.size()), file);
        std::fclose(file);
    });
}

// The longest gap between the ticks of a 10 ms timer: how long the window could not draw.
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

Addresses quietAddresses()
{
    Addresses addresses = Addresses::fromBuild();
    addresses.updateBase = QStringLiteral("http://127.0.0.1:9/");
    addresses.ad1 = addresses.ad2 = QUrl(QStringLiteral("about:blank"));
    return addresses;
}

// Types the path into the save dialog once it is open, as a user would, and saves.
void answerSaveDialog(QObject *context, const QString &path)
{
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog *>(dialog)->accept();
        poll->deleteLater();
    });
    poll->start(5);
}

// The list of the window holds the phrases, numbered; 导出 writes them to a workbook.
void windowWorkbookExport(const QStringList &phrases, const QString &path)
{
    TForm1 window(quietAddresses());
    window.show();
    ExportProfile workbook;
    workbook.format = ExportFormat::Xlsx;
    window.setExportProfile(workbook);
    QString list;
    for (qsizetype i = 0; i < phrases.size(); ++i)
        list += QString::number(i + 1) + QStringLiteral(". ") + phrases[i] + u'\n';
    window.Memo1->setPlainText(list);
    // The window settles first: its list drawn, its line count shown.
    QEventLoop settle;
    QTimer::singleShot(2000, &settle, &QEventLoop::quit);
    settle.exec();

    QEventLoop loop;
    QObject::connect(&window, &TForm1::runEnded, &loop, &QEventLoop::quit);
    answerSaveDialog(&window, path);
    double stall = 0;
    const double seconds = secondsOf([&] {
        Heartbeat heartbeat;
        window.btnExport->click();
        if (window.isRunning())
            loop.exec();
        stall = heartbeat.longest();
    });
    std::printf("%-40s %7.3f s  %6.1f MB  (%s)\n", "xlsx through the window, in the background", seconds,
                QFileInfo(path).size() / 1e6, qPrintable(window.sbar->currentMessage()));
    printTarget("longest event-loop stall while exporting", stall * 1000, 0, " ms", Goal::AtMost, 100);
}

} // namespace

int main(int argc, char *argv[])
{
    // The window's settings file is one of its own; its ad panes stay blank.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareProcess();
    QApplication application(argc, argv);
    prepareApplication(application);
    SettingsFile().setRestoresSession(false);
    const QStringList arguments = application.arguments();
    QTemporaryDir dir(arguments.size() > 1 ? arguments[1] + QStringLiteral("/bench_export-XXXXXX")
                                           : QDir::tempPath() + QStringLiteral("/bench_export-XXXXXX"));
    const QStringList phrases = benchPhrases();

    const double workbook = exportSeconds(phrases, ExportFormat::Xlsx, dir.filePath("tarvique.xlsx"));
    std::printf("%-40s %7.3f s  %6.1f MB\n", "xlsx, Tarvique", workbook,
                QFileInfo(dir.filePath("tarvique.xlsx")).size() / 1e6);
    const std::optional<double> python = pythonSeconds(dir.filePath("python.xlsx"));
    if (python) {
        std::printf("%-40s %7.3f s  %6.1f MB\n", "xlsx, Python xlsxwriter (constant memory)", *python,
                    QFileInfo(dir.filePath("python.xlsx")).size() / 1e6);
        printTarget("xlsx: Python time / Tarvique time", *python / workbook, 1, "x", Goal::AtLeast, 5);
    } else {
        std::printf("xlsx: Python's xlsxwriter did not run (bash bench/setup.sh installs it)  MISS\n");
    }

    const QString csvPath = dir.filePath("tarvique.csv");
    const double csv = exportSeconds(phrases, ExportFormat::Csv, csvPath);
    QFile written(csvPath);
    written.open(QIODevice::ReadOnly);
    const QByteArray bytes = written.readAll();
    const double loop = bufferedLoopSeconds(bytes, dir.filePath("loop.csv"));
    std::printf("%-40s %7.3f s  %6.1f MB\n", "csv, Tarvique", csv, bytes.size() / 1e6);
    std::printf("%-40s %7.3f s\n", "csv bytes, one buffered write loop", loop);
    printTarget("csv: Tarvique speed / write loop speed", 100 * loop / csv, 0, "%", Goal::AtLeast, 50);

    windowWorkbookExport(phrases, dir.filePath("window.xlsx"));
    return 0;
}
