#pragma once

#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>

namespace testsupport {

// A small tmpfs of its own, so a full or read-only disk can be made for real. Only root
// can mount one; for anyone else mounted() is false.
class ScratchDisk
{
public:
    explicit ScratchDisk(const QString &size);
    ~ScratchDisk();
    ScratchDisk(const ScratchDisk &) = delete;
    ScratchDisk &operator=(const ScratchDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString path(const QString &name = {}) const
    {
        return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    }
    bool makeReadOnly();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// While it lives, no file of this process grows past the limit, for root too: a write
// that would pass it takes the bytes up to the limit, and the next one fails with "File
// too large", the way a disk fills up, without a disk of its own.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool applied() const { return m_applied; }

private:
    struct rlimit m_previous = {};
    void (*m_previousHandler)(int) = SIG_ERR;
    bool m_applied = false;
};

} // namespace testsupport
