/*
 * Decides where a scheme run goes from its size alone, checked in order: nothing, uncountable,
 * past the list's room, over the thresholds, else straight to the list.
 */
#include "core/RunPlan.h"

#include "core/PhraseGenerator.h"

namespace tarvique {

namespace {

RunDecision decisionFor(qint64 phrases, qint64 characters, qint64 room, const LargeRunThresholds &thresholds)
{
    // Room is what the list can still take: a limit of 1,000 with 400 held leaves 600, and a run
    // of 600 or more characters can only go to a file.
    if (characters >= room)
        return RunDecision::AskFileOnly;
    if (phrases > thresholds.lines || characters > thresholds.characters)
        return RunDecision::AskListOrFile;
    return RunDecision::ToList;
}

} // namespace

RunPlan planRun(const RunSize &size, const LargeRunThresholds &thresholds, qint64 listCharacterLimit)
{
    if (size.phrases == 0)
        return {};
    // Without a character count, the count named comes from approximateSchemePhraseCount instead.
    if (!size.characters)
        return {.decision = RunDecision::TooLarge,
                .phrases = size.phrases,
                .approximatePhrases =
                    approximateSchemePhraseCount(size.keywords, size.wordsPerPhrase, size.anyOrder)};
    const qint64 room = listCharacterLimit - size.listCharacters;
    return {.decision = decisionFor(size.phrases, *size.characters, room, thresholds),
            .phrases = size.phrases,
            .characters = *size.characters,
            .approximatePhrases = double(size.phrases)};
}

bool skipsViolations(const CheckOptions &options)
{
    return options.checks() && options.onViolation == ViolationAction::Skip;
}

} // namespace tarvique
