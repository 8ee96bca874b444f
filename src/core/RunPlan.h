#pragma once

#include "core/PlatformRules.h"

#include <QtGlobal>

#include <optional>

namespace tarvique {

// The list never holds more characters than this: the text box counts in 32 bits.
inline constexpr qint64 kListCharacterLimit = 1LL << 30;

// Runs of more lines or characters than these ask first whether to go to a file instead.
struct LargeRunThresholds {
    qint64 lines = 1'000'000;
    qint64 characters = 64'000'000;
};

// What a scheme run would add to the list, and what the list holds already.
struct RunSize {
    qint64 keywords = 0;
    int wordsPerPhrase = 1;
    bool anyOrder = false;
    qint64 phrases = 0;
    std::optional<qint64> characters; // nothing when past anything countable
    qint64 listCharacters = 0;
};

enum class RunDecision {
    NothingToRun,  // not one phrase
    TooLarge,      // beyond anything that could be generated: refused
    ToList,        // straight into the list
    AskListOrFile, // large: the list, a file or nothing, as the user chooses
    AskFileOnly,   // past what the list can hold: a file or nothing
};

struct RunPlan {
    RunDecision decision = RunDecision::NothingToRun;
    qint64 phrases = 0;
    qint64 characters = 0;         // 0 when too large to count
    double approximatePhrases = 0; // the count to name when too large
};

// Where a run goes, from its size alone.
RunPlan planRun(const RunSize &size, const LargeRunThresholds &thresholds,
                qint64 listCharacterLimit = kListCharacterLimit);

// A run leaves out the phrases that break the chosen platform's rules when the checks say
// to skip them; the list then numbers the phrases it keeps.
bool skipsViolations(const CheckOptions &options);

} // namespace tarvique
