#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace testsupport {

// A small tmpfs of its own, so a full or read-only disk can be made for real.
class ScratchDisk
{
public:
    explicit ScratchDisk(const QString &size)
    {
        if (geteuid() != 0 || !m_dir.isValid())
            return;
        m_mounted = run({"-t", "tmpfs", "-o", "size=" + size, "tmpfs", m_dir.path()});
    }
    ~ScratchDisk()
    {
        if (m_mounted)
            run({"-l", m_dir.path()}, QStringLiteral("umount"));
    }
    bool mounted() const { return m_mounted; }
    QString path(const QString &name = {}) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }
    bool makeReadOnly() { return run({"-o", "remount,ro", m_dir.path()}); }

private:
    static bool run(const QStringList &arguments, const QString &program = QStringLiteral("mount"))
    {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace testsupport
