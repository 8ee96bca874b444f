#pragma once

#include "core/ExportProfile.h"
#include "core/GroupRun.h"
#include "core/Joining.h"
#include "core/KeywordImport.h"
#include "core/PlatformRules.h"
#include "core/ProjectFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvique {

// A text in the command-line tool's language: Chinese when the user's locale is Chinese,
// English otherwise.
QString pick(bool chinese, QStringView zh, QStringView en);

// What a command line asks of tarvique-cli.
struct CliOptions {
    QStringList mainKeywords; // one run per main keyword, in order
    QString keywordFile;      // "-" is standard input
    // A project's keywords, taken when no file is given.
    std::optional<QStringList> projectKeywords;
    int column = -1; // of a table, from 0; -1 as the import chooses
    // txt, csv or tsv whatever the name says; unset, by the name (a file) or the content
    // (standard input).
    std::optional<KeywordFormat> inputFormat;
    // The keywords' text encoding when it cannot be detected ("gbk", "big5", "shift_jis",
    // "windows-1252"...); empty: detected.
    QByteArray inputEncoding;
    QList<int> schemes; // words per phrase, one run each, in order
    JoinMode join = JoinMode::Blank;
    QString custom; // the separator of JoinMode::Custom
    bool tidy = false;
    bool anyOrder = false; // each choice of keywords in every order
    ExportProfile profile; // format, encoding, line end, match types, names, split
    // cn-bulk: the template whose header the sheet in use (profile.platform) takes; empty:
    // the platform's default header.
    QString templateFile;
    Platform platform = Platform::None;
    PlatformRules rules;          // the platform's, as a project changed them
    std::optional<int> maxLength; // over the platform's own
    std::optional<int> maxWords;
    enum class OnViolation { Report, Skip, Fail };
    OnViolation onViolation = OnViolation::Report;
    bool numbered = false;
    // A combination run instead of scheme runs: --group NAME=FILE ...
    struct GroupFile {
        QString name;
        QString file; // "-" is standard input
    };
    QList<GroupFile> groupFiles;
    QStringList optionalGroups;
    QList<QStringList> patterns; // none: every group in the order given
    GroupFilters filters;        // all but the exclude list, which is read from excludeFile
    QString excludeFile;
    QString adgroupBy; // the group whose word names each ad group
    bool countOnly = false;
    QString output; // empty or "-" is standard output
    bool quiet = false;
};

struct ParsedCommandLine {
    enum Request { Run, Help, Version };
    Request request = Run;
    CliOptions options;
    QString usageError; // set when the command line cannot be run
    // The --project that could not be read, and why.
    QString projectPath;
    ProjectReading project;
};

ParsedCommandLine parseCommandLine(const QStringList &arguments, bool chinese);

// The help, examples first.
QString helpText(bool chinese);

// "1", "1,3" or "1-4": the schemes in the order given; nothing for anything else.
std::optional<QList<int>> schemesOf(QStringView text);

} // namespace tarvique
