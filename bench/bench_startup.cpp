// Start-up of the program: from starting the process to its window mapped on the X server,
// against a bare Qt window with one text box; and the proportional set size of the
// program's whole process tree 5 s after its start, in all and per kind of process (the
// program, the web engine's zygote, renderer, GPU or utility processes). Run it on an X server, e.g.
// xvfb-run -a build-tests/bench/bench_startup.
#include "Timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

constexpr int kRounds = 5;
constexpr int kSettleMs = 5000;

// The X server as a watcher of top-level windows being mapped.
class MapWatcher
{
public:
    MapWatcher()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_pidAtom = atom("_NET_WM_PID");
        xcb_flush(m_connection);
    }
    ~MapWatcher() { xcb_disconnect(m_connection); }
    MapWatcher(const MapWatcher &) = delete;
    MapWatcher &operator=(const MapWatcher &) = delete;

    bool connected() const { return m_root != 0; }

    // Waits until a top-level window of that process is mapped; false after the patience.
    bool waitForWindowOf(qint64 pid, int patienceMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < patienceMs) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(m_connection),
                                                                             &std::free);
            if (!event) {
                QThread::usleep(200);
                continue;
            }
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            const auto *mapped = reinterpret_cast<xcb_map_notify_event_t *>(event.get());
            if (!mapped->override_redirect && pidOf(mapped->window) == pid)
                return true;
        }
        return false;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, false, qstrlen(name), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    qint64 pidOf(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, false, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
            &std::free);
        if (!reply || xcb_get_property_value_length(reply.get()) != 4)
            return -1;
        return *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
};

// Every process below this one, and itself.
QList<qint64> processTree(qint64 top)
{
    QHash<qint64, qint64> parentOf;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (name) state ppid ...: the name may hold blanks, so count from its end.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        parentOf.insert(pid, fields.value(1).toLongLong());
    }
    QList<qint64> tree{top};
    for (qsizetype i = 0; i < tree.size(); ++i)
        for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it)
            if (it.value() == tree[i])
                tree.append(it.key());
    return tree;
}

QByteArray typeArgumentOf(qint64 pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &argument : cmdline.readAll().split('\0'))
        if (argument.startsWith("--type="))
            return argument.mid(7);
    return {};
}

qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

// What a process of the tree does: the program itself, or the web engine's process type
// from its command line. A renderer forked by a zygote keeps the zygote's command line.
QString roleOf(qint64 pid, qint64 top)
{
    if (pid == top)
        return QStringLiteral("main");
    const QByteArray type = typeArgumentOf(pid);
    if (type == "zygote" && typeArgumentOf(parentOf(pid)) == "zygote")
        return QStringLiteral("renderer");
    return type.isEmpty() ? QStringLiteral("other") : QString::fromUtf8(type);
}

// Proportional set size of a process, in bytes.
qint64 proportionalSetSize(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : rollup.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

struct Start {
    double secondsToWindow = 0;
    qint64 treeBytes = 0;
    int processes = 0;
    QMap<QString, qint64> bytesByRole; // processes of the same role summed
};

std::optional<Start> startOnce(MapWatcher &watcher, const QString &program)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer sinceStart;
    sinceStart.start();
    process.start(program, {});
    if (!process.waitForStarted() || !watcher.waitForWindowOf(process.processId(), 60'000))
        return std::nullopt;
    Start start;
    start.secondsToWindow = sinceStart.nsecsElapsed() / 1e9;
    QThread::msleep(std::max<qint64>(0, kSettleMs - sinceStart.elapsed()));
    const QList<qint64> tree = processTree(process.processId());
    for (qint64 pid : tree) {
        const qint64 bytes = proportionalSetSize(pid);
        start.treeBytes += bytes;
        start.bytesByRole[roleOf(pid, process.processId())] += bytes;
    }
    start.processes = int(tree.size());
    process.terminate();
    if (!process.waitForFinished(10'000))
        process.kill();
    process.waitForFinished();
    return start;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    MapWatcher watcher;
    if (!watcher.connected()) {
        std::fputs("bench_startup: no X server (run it under xvfb-run -a)\n", stderr);
        return 1;
    }
    QList<double> program;
    QList<double> bare;
    QList<double> programBytes;
    QList<double> bareBytes;
    QMap<QString, QList<double>> bytesByRole;
    int processes = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::optional<Start> ours = startOnce(watcher, QStringLiteral(TARVIQUE_PROGRAM));
        const std::optional<Start> yardstick = startOnce(watcher, QStringLiteral(BARE_WINDOW_PROGRAM));
        if (!ours || !yardstick) {
            std::fputs("bench_startup: a window never appeared\n", stderr);
            return 1;
        }
        program.append(ours->secondsToWindow);
        bare.append(yardstick->secondsToWindow);
        programBytes.append(double(ours->treeBytes));
        bareBytes.append(double(yardstick->treeBytes));
        processes = ours->processes;
        for (auto it = ours->bytesByRole.cbegin(); it != ours->bytesByRole.cend(); ++it)
            bytesByRole[it.key()].append(double(it.value()));
    }
    std::printf("start to window mapped, median of %d: program %.0f ms, bare Qt window %.0f ms\n", kRounds,
                median(program) * 1000, median(bare) * 1000);
    printTarget("start-up / bare window", median(program) / median(bare), 2, "x", Goal::AtMost, 1.5);
    std::printf("process tree after %d s: program %d processes, bare Qt window %.1f MB\n", kSettleMs / 1000,
                processes, median(bareBytes) / 1e6);
    for (auto it = bytesByRole.cbegin(); it != bytesByRole.cend(); ++it)
        std::printf("  %-12s %6.1f MB  (median of the rounds it ran in)\n", qPrintable(it.key()),
                    median(it.value()) / 1e6);
    printTarget("program's proportional set size", median(programBytes) / 1e6, 1, " MB", Goal::AtMost, 110);
    return 0;
}
