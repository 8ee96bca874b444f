#pragma once

#include "core/Joining.h"

#include <QString>
#include <QStringList>

namespace tarvique {

// The phrases of one scheme run: the main keyword joined to every choice of wordsPerPhrase
// keywords in list order, or in every order. What the window and the command-line tool
// both give.
struct RunPhrases {
    QString mainKeyword;
    QStringList keywords; // the non-blank keyword lines
    int wordsPerPhrase = 1;
    JoinMode join = JoinMode::Blank;
    QString custom;
    bool anyOrder = false; // each choice of keywords in every order
};

} // namespace tarvique
