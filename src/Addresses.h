#pragma once

#include <QUrl>

namespace tarvique {

// Every web address the program uses. The build sets them; tests hand their own.
struct Addresses {
    QUrl help;
    QString updateBase; // the update page's name is appended directly, without a separator
    QUrl download;
    QUrl ad1;
    QUrl ad1Click;
    QUrl ad2;
    QUrl ad2Click;

    static Addresses fromBuild();
};

} // namespace tarvique
