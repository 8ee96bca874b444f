#pragma once

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>

#include <memory>

// Reading, tidying and counting a large input take a moment: the work runs on a thread of
// its own while the window goes on drawing under a busy cursor; input waits until it is done.
template <typename Work>
auto offTheMainThread(Work work)
{
    decltype(work()) result;
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&] { result = work(); }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    QGuiApplication::restoreOverrideCursor();
    return result;
}
