#pragma once

#include <QElapsedTimer>

#include <cstdio>

// Seconds a piece of work takes.
template <typename F>
double secondsOf(F &&run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e9;
}

// Whether a figure has to reach its target or stay within it.
enum class Goal { AtLeast, AtMost };

// Prints a figure beside its target and whether it meets it, for example
// "export / straight: 3.2x  (target <= 15x)  PASS". The unit follows both numbers.
inline void printTarget(const char *label, double figure, int decimals, const char *unit, Goal goal,
                        double target)
{
    const bool met = goal == Goal::AtLeast ? figure >= target : figure <= target;
    std::printf("%s: %.*f%s  (target %s %g%s)  %s\n", label, decimals, figure, unit,
                goal == Goal::AtLeast ? ">=" : "<=", target, unit, met ? "PASS" : "MISS");
}
