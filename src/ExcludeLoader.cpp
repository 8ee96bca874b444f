#include "ExcludeLoader.h"

#include <QThread>

using namespace tarvique;

ExcludeLoader::ExcludeLoader(QObject *parent)
    : QObject(parent)
{
}

ExcludeLoader::~ExcludeLoader()
{
    for (QThread *thread : findChildren<QThread *>(Qt::FindDirectChildrenOnly))
        thread->wait();
}

void ExcludeLoader::read(const QString &path)
{
    const quint64 readNumber = ++m_reads;
    m_reading = true;
    auto reading = std::make_shared<ExcludeReading>();
    QThread *thread = QThread::create([path, reading] { *reading = readExcludeFile(path); });
    thread->setParent(this);
    connect(thread, &QThread::finished, this, [this, thread, reading, readNumber] {
        thread->deleteLater();
        finish(*reading, readNumber);
    });
    thread->start();
}

void ExcludeLoader::forget()
{
    ++m_reads;
    m_reading = false;
}

void ExcludeLoader::finish(const ExcludeReading &reading, quint64 readNumber)
{
    if (readNumber != m_reads)
        return;
    m_reading = false;
    if (reading.list)
        emit listRead(reading.list);
    else
        emit readFailed(reading.failure);
}
