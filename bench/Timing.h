#pragma once

#include <QElapsedTimer>

// Seconds a piece of work takes.
template <typename F>
double secondsOf(F &&run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e9;
}
