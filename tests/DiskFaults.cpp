/*
 * Test helpers that cause real disk faults. ScratchDisk mounts a tmpfs of a given size over a
 * temporary directory and can remount it read-only. FileSizeLimit lowers the process's file size
 * limit, and restores the limit and the SIGXFSZ handler when it is destroyed.
 */
#include "DiskFaults.h"

#include <QProcess>

#include <csignal>
#include <unistd.h>

namespace testsupport {

namespace {

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Success needs the program to finish within 10 s with a normal exit and code 0.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

} // namespace

ScratchDisk::ScratchDisk(const QString &size)
{
    // Without root or a usable directory nothing is mounted, and mounted() stays false.
    if (geteuid() != 0 || !m_dir.isValid())
        return;
    m_mounted = run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", m_dir.path()});
}

ScratchDisk::~ScratchDisk()
{
    // A lazy unmount detaches the tmpfs even while files in it are still open.
    if (m_mounted)
        run(QStringLiteral("umount"), {"-l", m_dir.path()});
}

bool ScratchDisk::makeReadOnly()
{
    return run(QStringLiteral("mount"), {"-o", "remount,ro", m_dir.path()});
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    if (getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
        return;
    // Past the limit the system also sends SIGXFSZ, which would end the test program.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = m_previous;
    // Only the soft limit is lowered; the hard limit stays, so it can be raised back on
    // destruction.
    limited.rlim_cur = rlim_t(bytes);
    m_applied = setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_applied)
        setrlimit(RLIMIT_FSIZE, &m_previous);
    // SIG_ERR means the handler was never replaced, as when getrlimit failed.
    if (m_previousHandler != SIG_ERR)
        std::signal(SIGXFSZ, m_previousHandler);
}

} // namespace testsupport
