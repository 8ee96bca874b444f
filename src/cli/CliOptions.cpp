/*
 * Turns tarvique-cli's arguments into a filled CliOptions, or into the first usage error, worded
 * in Chinese or English. parseCommandLine registers every option from one table and parses. It
 * answers help and version requests, and with --project it parses again with the project's
 * settings spliced in as "--name=value" arguments. readOptions decides between a scheme run and a
 * combination run by whether --group is given, reads that run's options, then the shared ones:
 * input, join, export profile and platform check. It stops at the first error text. Every reader
 * writes into the same CliOptions and returns an empty string on success, so the order of readers
 * matters: flags and output come before the export profile, and the export profile before the
 * check, because later checks read what earlier readers stored.
 */
#include "cli/CliOptions.h"

#include "cli/CliWording.h"
#include "core/BulkTemplate.h"
#include "core/ExportValues.h"
#include "core/LineList.h"
#include "core/PlatformCheck.h"
#include "core/SettingText.h"

#include <QCommandLineParser>
#include <QStringDecoder>

#include <algorithm>

namespace tarvique {

namespace {

// One entry of the option table: the names the option answers to, short and long, and the
// placeholder its value shows in QCommandLineParser's own help.
struct Option {
    QStringList names;
    const char16_t *valueName; // nullptr for a flag
};

// The one table addOptions registers, used both by the plain parse and by the project's second
// parse, so both see the same options. Readers query an option by any of its names, since
// QCommandLineParser treats all names of one option alike: isSet("o") and isSet("output") agree.
const Option kOptions[] = {
    {{"m", "main"}, u"TEXT"},
    {{"k", "keywords"}, u"FILE"},
    {{"column"}, u"N"},
    {{"input-format"}, u"F"},
    {{"input-encoding"}, u"NAME"},
    {{"w", "words"}, u"SCHEMES"},
    {{"j", "join"}, u"MODE"},
    {{"sep"}, u"TEXT"},
    {{"tidy"}, nullptr},
    {{"any-order"}, nullptr},
    {{"f", "format"}, u"F"},
    {{"e", "encoding"}, u"E"},
    {{"eol"}, u"E"},
    {{"match"}, u"LIST"},
    {{"campaign"}, u"NAME"},
    {{"adgroup"}, u"NAME"},
    {{"per-adgroup"}, u"N"},
    {{"bid"}, u"X"},
    {{"url"}, u"URL"},
    {{"sheet"}, u"P"},
    {{"csv-guard"}, nullptr},
    {{"split"}, u"N"},
    {{"template"}, u"FILE"},
    {{"platform"}, u"P"},
    {{"max-length"}, u"N"},
    {{"max-words"}, u"N"},
    {{"on-violation"}, u"A"},
    {{"numbered"}, nullptr},
    {{"group"}, u"NAME=FILE"},
    {{"optional"}, u"NAME"},
    {{"pattern"}, u"NAMES"},
    {{"only-with"}, u"WORD"},
    {{"without"}, u"WORD"},
    {{"chars"}, u"MIN-MAX"},
    {{"bytes"}, u"MAX"},
    {{"no-repeat"}, nullptr},
    {{"exclude-list"}, u"FILE"},
    {{"adgroup-by"}, u"NAME"},
    {{"count"}, nullptr},
    {{"o", "output"}, u"FILE"},
    {{"project"}, u"FILE"},
    {{"q", "quiet"}, nullptr},
    {{"h", "help"}, nullptr},
    {{"V", "version"}, nullptr},
};

// Registers each table entry with no description: an entry with a value name becomes an option
// that takes a value, every other one a flag.
void addOptions(QCommandLineParser &parser)
{
    // With compacted short options, "-qh" reads as -q -h, and a short option that takes a value
    // takes the rest of the word, so "-m北京" gives -m the value 北京.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    for (const Option &option : kOptions) {
        if (option.valueName)
            parser.addOption(QCommandLineOption(option.names, {}, QString::fromUtf16(option.valueName)));
        else
            parser.addOption(QCommandLineOption(option.names));
    }
}

// Maps a -j name to a join mode, refusing the custom mode as well as any name joinModeNamed does
// not know. JoinMode::Custom is reached only through --sep, which also supplies the separator
// text.
std::optional<JoinMode> cliJoinMode(const QString &name)
{
    const std::optional<JoinMode> mode = joinModeNamed(name);
    if (mode == JoinMode::Custom)
        return std::nullopt; // a separator of one's own comes with --sep
    return mode;
}

// A whole number from min to max, or nothing.
std::optional<qint64> numberIn(const QString &text, qint64 min, qint64 max)
{
    // Both bounds are inclusive: numberIn("0", 0, kMaxSplit) gives 0, numberIn("0", 1, kMaxSplit)
    // gives nothing. Text that is not a whole number, or that does not fit in qint64, gives
    // nothing as well.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value >= min && value <= max ? std::optional<qint64>(value) : std::nullopt;
}

// The usage error for a value outside those accepted, in the chosen language; wanted describes
// what would be accepted. For example, badValue(false, "--eol", "cr", "crlf or lf") gives: bad
// --eol value "cr": give crlf or lf.
QString badValue(bool chinese, const QString &option, const QString &value, const QString &wanted)
{
    return pick(chinese, u"%1 的值“%2”无效：应为 %3", u"bad %1 value \"%2\": give %3")
        .arg(option, value, wanted);
}

// The same message, taking both wordings of what is wanted and choosing one by the language.
QString badValue(bool chinese, const QString &option, const QString &value, QStringView zhWanted,
                 QStringView enWanted)
{
    return badValue(chinese, option, value, pick(chinese, zhWanted, enWanted));
}

// The first value the export cannot write: a bid, an address or a name, or several match
// types for a Chinese sheet.
QString exportValueError(const ExportProfile &profile, bool chinese)
{
    // faultsOf judges the whole profile at once. Several match types for a Chinese sheet is
    // reported before any field's fault.
    const ProfileFaults faults = faultsOf(profile);
    if (faults.severalMatchTypes)
        return severalMatchTypesText(chinese);
    // Fields are reported in this order, so a profile with both a bad bid and a bad URL names only
    // --bid. Each entry pairs the option's name with the value as given, for the message.
    const std::pair<ValueFault, std::pair<const char *, const QString *>> fields[] = {
        {faults.bid, {"--bid", &profile.bid}},
        {faults.url, {"--url", &profile.url}},
        {faults.campaign, {"--campaign", &profile.campaign}},
        {faults.adgroup, {"--adgroup", &profile.adgroup}}};
    for (const auto &[fault, field] : fields) {
        if (fault != ValueFault::None)
            return valueFaultText(fault, profile, QLatin1String(field.first), *field.second, chinese);
    }
    return {};
}

// Whose sheet cn-bulk writes: --sheet; without it the Chinese platform --platform checks
// against, whose sheet that check is about; else Baidu's.
QString readSheet(const QCommandLineParser &parser, ExportProfile &profile, bool chinese)
{
    // Without --sheet, any --platform value that names no bulk platform, or no --platform at all,
    // gives Baidu's sheet. No error is raised here; --platform itself is judged later by
    // readCheckOptions.
    if (!parser.isSet("sheet")) {
        profile.platform =
            bulkPlatformNamed(parser.value("platform").toLower()).value_or(BulkPlatform::Baidu);
        return {};
    }
    // Lowercased first, so "--sheet Baidu" reads as baidu; the error still shows the value as
    // typed.
    const std::optional<BulkPlatform> sheet = bulkPlatformNamed(parser.value("sheet").toLower());
    if (!sheet)
        return badValue(chinese, "--sheet", parser.value("sheet"), u"baidu、360、sogou 或 shenma",
                        u"baidu, 360, sogou or shenma");
    profile.platform = *sheet;
    return {};
}

// The export profile: -f, -e, --eol, --match, the names, --sheet, --split.
QString readExportOptions(const QCommandLineParser &parser, CliOptions &options, bool chinese)
{
    // Steps run in this order because later ones depend on earlier ones: the default encoding
    // follows the format, and the values are judged only after the sheet's platform is in the
    // profile.
    ExportProfile &profile = options.profile;
    if (parser.isSet("f")) {
        const std::optional<ExportFormat> format = exportFormatNamed(parser.value("f").toLower());
        if (!format)
            return badValue(chinese, "-f", parser.value("f"),
                            u"txt、csv、tsv、xlsx、google-editor、msads-bulk 或 cn-bulk",
                            u"txt, csv, tsv, xlsx, google-editor, msads-bulk or cn-bulk");
        profile.format = *format;
    }
    // The encoding default follows the final format, the default format included when -f is
    // absent; an -e given afterwards replaces it.
    profile.encoding = defaultEncodingFor(profile.format);
    if (parser.isSet("e")) {
        const std::optional<TextEncoding> encoding = textEncodingNamed(parser.value("e").toLower());
        if (!encoding)
            return badValue(chinese, "-e", parser.value("e"),
                            u"system、utf-8、utf-8-bom、gb18030、gbk 或 utf-16le-bom",
                            u"system, utf-8, utf-8-bom, gb18030, gbk or utf-16le-bom");
        profile.encoding = *encoding;
    }
    if (parser.isSet("eol")) {
        const std::optional<LineEnd> eol = lineEndNamed(parser.value("eol").toLower());
        if (!eol)
            return badValue(chinese, "--eol", parser.value("eol"), u"crlf 或 lf", u"crlf or lf");
        profile.eol = *eol;
    }
    if (parser.isSet("match")) {
        const std::optional<QList<MatchType>> match = matchTypesNamed(parser.value("match").toLower());
        if (!match)
            return badValue(chinese, "--match", parser.value("match"),
                            u"broad、phrase、exact 中的一个或多个，以逗号分隔",
                            u"one or more of broad,phrase,exact");
        profile.match = *match;
    }
    // Names, bid and address are taken as typed, and are empty when absent; exportValueError
    // judges them further down, once the sheet is known.
    profile.campaign = parser.value("campaign");
    profile.adgroup = parser.value("adgroup");
    profile.bid = parser.value("bid");
    profile.url = parser.value("url");
    if (parser.isSet("per-adgroup")) {
        // --per-adgroup accepts 0, unlike --split, which starts at 1; both share the upper bound
        // kMaxSplit.
        const std::optional<qint64> perAdgroup = numberIn(parser.value("per-adgroup"), 0, kMaxSplit);
        if (!perAdgroup)
            return badValue(chinese, "--per-adgroup", parser.value("per-adgroup"), u"0 或正整数",
                            u"0 or a positive number");
        profile.perAdgroup = *perAdgroup;
    }
    if (QString error = readSheet(parser, profile, chinese); !error.isEmpty())
        return error;
    if (QString error = exportValueError(profile, chinese); !error.isEmpty())
        return error;
    // The template path is stored even when empty. Only giving --template with a format other than
    // cn-bulk is refused.
    options.templateFile = parser.value("template");
    if (parser.isSet("template") && profile.format != ExportFormat::CnBulk)
        return pick(chinese, u"--template 只用于 -f cn-bulk", u"--template goes with -f cn-bulk only");
    // No -o, or "-o -", means standard output. options.output was already read by
    // readCommonOptions before it called this reader, so the test sees the final value.
    const bool toStandardOutput = options.output.isEmpty() || options.output == u"-";
    if (parser.isSet("split")) {
        // --split must lie from 1 to kMaxSplit, and it is refused when output goes to standard
        // output, since it writes several files.
        const std::optional<qint64> split = numberIn(parser.value("split"), 1, kMaxSplit);
        if (!split)
            return badValue(chinese, "--split", parser.value("split"), u"1 到 100000000", u"1 to 100000000");
        if (toStandardOutput)
            return pick(chinese, u"--split 需要 -o 指定输出文件",
                        u"--split needs an output file given with -o");
        profile.split = *split;
    }
    // writesWorkbook is asked about the path "-", so for standard output only the format decides
    // whether a workbook would be written.
    if (toStandardOutput && writesWorkbook(profile.format, QStringLiteral("-")))
        return pick(chinese, u"Excel 工作簿不能写到标准输出，请用 -o 指定文件",
                    u"a workbook cannot go to standard output; give a file with -o");
    profile.csvGuard = parser.isSet("csv-guard");
    if (profile.csvGuard && profile.format != ExportFormat::Csv && profile.format != ExportFormat::Tsv)
        return pick(chinese, u"--csv-guard 只用于 csv 和 tsv 格式",
                    u"--csv-guard goes with the csv and tsv formats only");
    // options.numbered was set by readCommonOptions before this call; --numbered is refused with
    // any format but txt and with any match type.
    if (options.numbered && (profile.format != ExportFormat::Txt || !profile.match.isEmpty()))
        return pick(chinese, u"--numbered 只用于 txt 格式且不设匹配方式",
                    u"--numbered goes with the txt format and no match types only");
    return {};
}

// The platform check: --platform, its limits, --on-violation.
QString readCheckOptions(const QCommandLineParser &parser, CliOptions &options, bool chinese)
{
    // A name platformNamed maps to Platform::None is refused the same as an unknown one, so
    // --platform cannot switch the check off.
    if (parser.isSet("platform")) {
        const std::optional<Platform> platform = platformNamed(parser.value("platform").toLower());
        if (!platform || *platform == Platform::None)
            return badValue(chinese, "--platform", parser.value("platform"),
                            u"google、microsoft、baidu、360、sogou 或 shenma",
                            u"google, microsoft, baidu, 360, sogou or shenma");
        options.platform = *platform;
    }
    const auto checkOptions = {"max-length", "max-words", "on-violation"};
    // Asked to check without a platform: a bulk file is checked against the platform it is for.
    if (options.platform == Platform::None
        && std::any_of(checkOptions.begin(), checkOptions.end(),
                       [&parser](const char *option) { return parser.isSet(option); }))
        options.platform = platformOfFile(options.profile).value_or(Platform::None);
    // The rules start from the platform's defaults; --max-length and --max-words go into separate
    // fields of options and are not written into rules here.
    options.rules = PlatformRules::defaults(options.platform);
    // Platform::None at this point means neither --platform nor the export format gave a platform,
    // so any check option is refused, named with two dashes.
    for (const char *option : checkOptions) {
        if (parser.isSet(option) && options.platform == Platform::None)
            return pick(chinese, u"--%1 需要 --platform", u"--%1 needs --platform")
                .arg(QLatin1String(option));
    }
    // Each limit option, the field its value goes into and its largest accepted value. 0 is
    // accepted, and the error text describes 0 as no limit.
    struct Limit {
        const char *option;
        std::optional<int> *value;
        int largest;
    };
    for (const Limit limit : {Limit{"max-length", &options.maxLength, kMaxLengthLimit},
                              Limit{"max-words", &options.maxWords, kMaxWordsLimit}}) {
        if (!parser.isSet(limit.option))
            continue;
        const std::optional<qint64> value = numberIn(parser.value(limit.option), 0, limit.largest);
        if (!value)
            return badValue(chinese, "--" + QLatin1String(limit.option), parser.value(limit.option),
                            QStringLiteral("0（不限）到 %1 的整数").arg(limit.largest),
                            QStringLiteral("0 (no limit) to %1").arg(limit.largest));
        *limit.value = int(*value);
    }
    // An empty value (the option not given) and "report" both leave onViolation as it was. An
    // unknown action is shown lowercased in the error, not as typed.
    const QString action = parser.value("on-violation").toLower();
    if (action == u"skip")
        options.onViolation = CliOptions::OnViolation::Skip;
    else if (action == u"fail")
        options.onViolation = CliOptions::OnViolation::Fail;
    else if (!action.isEmpty() && action != u"report")
        return badValue(chinese, "--on-violation", action, u"report、skip 或 fail", u"report, skip or fail");
    return {};
}

// --input-format and --input-encoding.
QString readInputFormat(const QCommandLineParser &parser, CliOptions &options, bool chinese)
{
    // The name goes to QStringDecoder as Latin-1 bytes; a name it cannot decode is refused here,
    // before any file is read.
    if (parser.isSet("input-encoding")) {
        options.inputEncoding = parser.value("input-encoding").toLatin1();
        if (!QStringDecoder(options.inputEncoding.constData()).isValid())
            return badValue(chinese, "--input-encoding", parser.value("input-encoding"),
                            u"编码名称，如 gbk、big5、shift_jis、windows-1252、utf-16le",
                            u"an encoding name such as gbk, big5, shift_jis, windows-1252 or utf-16le");
    }
    // The format names are compared as typed, without lowercasing, unlike -f, -e and --eol: only
    // "txt", "csv" and "tsv" are accepted.
    if (!parser.isSet("input-format"))
        return {};
    const QString name = parser.value("input-format");
    if (name == u"txt")
        options.inputFormat = KeywordFormat::Text;
    else if (name == u"csv")
        options.inputFormat = KeywordFormat::Csv;
    else if (name == u"tsv")
        options.inputFormat = KeywordFormat::Tsv;
    else
        return badValue(chinese, "--input-format", name, u"txt、csv 或 tsv", u"txt, csv or tsv");
    return {};
}

// The option as typed: -m or --main.
QString dashed(const QString &name)
{
    // One-letter names take one dash, longer ones two: "m" gives "-m" and "any-order" gives
    // "--any-order".
    return (name.size() == 1 ? u"-" : u"--") + name;
}

// The options that belong to combination runs only; readSchemeOptions refuses each of them when
// --group is absent.
constexpr const char *kGroupOptions[] = {"optional", "pattern",      "only-with", "without",   "chars",
                                         "bytes",    "exclude-list", "no-repeat", "adgroup-by"};

// The error for an option that names a group no --group gave, naming the option with two dashes.
QString unknownGroup(bool chinese, const char *option, const QString &name)
{
    return groupFaultText({GroupFault::UnknownGroup, name}, chinese, "--" + QLatin1String(option));
}

// --group NAME=FILE, each name once, at most six, standard input once.
QString readGroupFiles(const QCommandLineParser &parser, CliOptions &options, bool chinese)
{
    // Names already given, to refuse a duplicate; standardInput records whether a group has
    // already claimed "-".
    QStringList names;
    bool standardInput = false;
    for (const QString &value : parser.values("group")) {
        // Only the first '=' splits, so "a=b=c" names group a with file "b=c". The name and the
        // file must both be non-empty: "=a.txt" (equals at 0), "地域=" (equals last) and "地域" (no
        // equals, -1) are all refused.
        const qsizetype equals = value.indexOf(u'=');
        if (equals <= 0 || equals == value.size() - 1)
            return badValue(chinese, "--group", value, groupValueText(GroupValue::GroupFile, chinese));
        const QString name = value.first(equals);
        const QString file = value.sliced(equals + 1);
        if (names.contains(name))
            return groupFaultText({GroupFault::DuplicateName, name}, chinese);
        // Checked before appending and after the duplicate test, so the group that would be number
        // kMaxGroups + 1 is refused, and a repeated name is reported as a duplicate rather than as
        // one too many.
        if (names.size() == kMaxGroups)
            return groupFaultText({GroupFault::TooManyGroups, name}, chinese);
        // std::exchange sets the flag and returns its old value, so the first group reading "-"
        // passes and the second is refused.
        if (file == u"-" && std::exchange(standardInput, true))
            return groupOptionFaultText(GroupOptionFault::StandardInputTwice, {}, chinese);
        names.append(name);
        options.groupFiles.append({name, file});
    }
    return {};
}

// The patterns, optional groups and ad group names, by the groups' names.
QString readGroupNames(const QCommandLineParser &parser, CliOptions &options, bool chinese)
{
    // The known names come from options.groupFiles, so readGroupFiles must have run first.
    QStringList names;
    for (const CliOptions::GroupFile &group : options.groupFiles)
        names.append(group.name);
    for (const QString &name : parser.values("optional")) {
        if (!names.contains(name))
            return unknownGroup(chinese, "optional", name);
        options.optionalGroups.append(name);
    }
    for (const QString &value : parser.values("pattern")) {
        // A pattern is group names separated by ASCII spaces. Runs of spaces are skipped, so "地域
        // 产品" gives two names and a value of spaces only is refused; a tab does not split.
        const QStringList pattern = value.split(u' ', Qt::SkipEmptyParts);
        if (pattern.isEmpty())
            return badValue(chinese, "--pattern", value, groupValueText(GroupValue::Pattern, chinese));
        for (const QString &name : pattern) {
            if (!names.contains(name))
                return unknownGroup(chinese, "pattern", name);
        }
        options.patterns.append(pattern);
    }
    // Empty when --adgroup-by is absent; readOptions later uses a non-empty value to require a
    // bulk sheet format.
    options.adgroupBy = parser.value("adgroup-by");
    if (parser.isSet("adgroup-by") && !names.contains(options.adgroupBy))
        return unknownGroup(chinese, "adgroup-by", options.adgroupBy);
    return {};
}

// --chars MIN-MAX, --bytes MAX, the words, --no-repeat, --exclude-list.
QString readGroupFilters(const QCommandLineParser &parser, CliOptions &options, bool chinese)
{
    GroupFilters &filters = options.filters;
    if (parser.isSet("chars")) {
        // "--chars 2-10" splits into exactly two numbers. "5" and "1-2-3" give other part counts
        // and are refused, and so does a negative number, since its '-' splits too. The minimum
        // may be 0, the maximum at least 1 and not below the minimum: "10-2" is refused.
        const QStringList range = parser.value("chars").split(u'-');
        const std::optional<qint64> min =
            range.size() == 2 ? numberIn(range[0], 0, kMaxLengthLimit) : std::nullopt;
        const std::optional<qint64> max =
            range.size() == 2 ? numberIn(range[1], 1, kMaxLengthLimit) : std::nullopt;
        if (!min || !max || *min > *max)
            return badValue(chinese, "--chars", parser.value("chars"),
                            groupValueText(GroupValue::CharacterRange, chinese));
        filters.minCharacters = int(*min);
        filters.maxCharacters = int(*max);
    }
    if (parser.isSet("bytes")) {
        // --bytes accepts 1 to kMaxLengthLimit.
        const std::optional<qint64> max = numberIn(parser.value("bytes"), 1, kMaxLengthLimit);
        if (!max)
            return badValue(chinese, "--bytes", parser.value("bytes"),
                            groupValueText(GroupValue::ByteLimit, chinese));
        filters.maxBytes = int(*max);
    }
    // Word lists are taken as given, in any number, none included; they are compared only when
    // phrases are made.
    filters.onlyWith = parser.values("only-with");
    filters.without = parser.values("without");
    filters.noRepeat = parser.isSet("no-repeat");
    options.excludeFile = parser.value("exclude-list");
    return {};
}

// A combination run: --group and what goes with it; scheme runs' -m, -k and -w do not mix.
QString readGroupOptions(const QCommandLineParser &parser, CliOptions &options, bool chinese)
{
    // -m, -k, -w and --any-order belong to scheme runs; the first one found is named in the error,
    // with its dashes as typed.
    for (const char *scheme : {"m", "k", "w", "any-order"}) {
        if (parser.isSet(scheme))
            return groupOptionFaultText(GroupOptionFault::WithSchemeOption, dashed(QLatin1String(scheme)),
                                        chinese);
    }
    if (QString error = readGroupFiles(parser, options, chinese); !error.isEmpty())
        return error;
    if (QString error = readGroupNames(parser, options, chinese); !error.isEmpty())
        return error;
    return readGroupFilters(parser, options, chinese);
}

// Scheme runs: -m, -k and -w.
QString readSchemeOptions(const QCommandLineParser &parser, CliOptions &options, bool chinese)
{
    // The mirror of readGroupOptions' first check: every combination option given without --group
    // is refused, the first one found named.
    for (const char *option : kGroupOptions) {
        if (parser.isSet(option))
            return groupOptionFaultText(GroupOptionFault::WithoutGroup, "--" + QLatin1String(option),
                                        chinese);
    }
    // The test is isSet, so -m "" counts as given and yields an empty main keyword.
    if (!parser.isSet("m"))
        return pick(chinese, u"缺少 -m（主关键词；可为空：-m \"\"）",
                    u"-m is missing (the main keyword; may be empty: -m \"\")");
    // -k may be left out only when a project supplied keywords; withProject sets projectKeywords
    // before readOptions runs.
    if (!parser.isSet("k") && !options.projectKeywords)
        return pick(chinese, u"缺少 -k（副关键词文件，\"-\" 为标准输入）",
                    u"-k is missing (the keyword file, \"-\" for standard input)");
    if (!parser.isSet("w"))
        return pick(chinese, u"缺少 -w（每条短语的副关键词个数：1 到 4）",
                    u"-w is missing (keywords per phrase: 1 to 4)");
    // -m may repeat; each value goes through singleLine and is kept in the order given.
    for (const QString &main : parser.values("m"))
        options.mainKeywords.append(singleLine(main));
    options.keywordFile = parser.value("k");
    // The -w text is parsed by schemesOf; the error shows the value as typed.
    const std::optional<QList<int>> schemes = schemesOf(parser.value("w"));
    if (!schemes)
        return pick(chinese, u"-w 的值“%1”无效：应为 1 到 4，或如 1,3、1-4",
                    u"bad -w value \"%1\": give 1 to 4, or a list like 1,3 or a range like 1-4")
            .arg(parser.value("w"));
    options.schemes = *schemes;
    options.anyOrder = parser.isSet("any-order");
    return {};
}

// What scheme and combination runs share: how files are read, the join, the output.
QString readCommonOptions(const QCommandLineParser &parser, CliOptions &options, bool chinese)
{
    if (parser.isSet("column")) {
        bool ok = false;
        // The column is counted from 1 on the command line and stored from 0: "--column 3" stores
        // 2, and "0" becomes -1 and is refused along with text that is not a number.
        options.column = parser.value("column").toInt(&ok) - 1;
        if (!ok || options.column < 0)
            return pick(chinese, u"--column 的值“%1”无效：应为从 1 起的列号",
                        u"bad --column value \"%1\": give a column number from 1")
                .arg(parser.value("column"));
    }
    if (QString error = readInputFormat(parser, options, chinese); !error.isEmpty())
        return error;
    // These fields are set before readExportOptions, which tests options.numbered and
    // options.output.
    options.tidy = parser.isSet("tidy");
    options.numbered = parser.isSet("numbered");
    options.countOnly = parser.isSet("count");
    options.output = parser.value("o");
    options.quiet = parser.isSet("q");
    // Refused together even when both values are valid, and before either is judged.
    if (parser.isSet("j") && parser.isSet("sep"))
        return pick(chinese, u"--sep 不可与 --join 同用", u"--sep cannot be used together with --join");
    if (parser.isSet("j")) {
        const std::optional<JoinMode> mode = cliJoinMode(parser.value("j").toLower());
        if (!mode)
            return pick(chinese, u"-j 的值“%1”无效：应为 blank、none、smart 或 smart-spaced",
                        u"bad -j value \"%1\": give blank, none, smart or smart-spaced")
                .arg(parser.value("j"));
        options.join = *mode;
    }
    if (parser.isSet("sep")) {
        if (!isValidCustomSeparator(parser.value("sep")))
            return pick(chinese, u"--sep 的值无效：应为 1 到 8 个字符，不含换行和制表符",
                        u"bad --sep value: give 1 to 8 characters, without line breaks or tabs");
        // --sep is the only way to reach JoinMode::Custom, and it always comes with its separator
        // text.
        options.join = JoinMode::Custom;
        options.custom = parser.value("sep");
    }
    // Export options are read before check options, because readCheckOptions may take its platform
    // from the export profile.
    if (QString error = readExportOptions(parser, options, chinese); !error.isEmpty())
        return error;
    return readCheckOptions(parser, options, chinese);
}

// Fills options from a parsed command line; the first thing wrong, or nothing.
QString readOptions(const QCommandLineParser &parser, CliOptions &options, bool chinese)
{
    // The kind of run is decided by --group alone. Its options are read first, so a mix of both
    // kinds is refused before any other value is judged.
    QString runError = parser.isSet("group") ? readGroupOptions(parser, options, chinese)
                                             : readSchemeOptions(parser, options, chinese);
    if (!runError.isEmpty())
        return runError;
    if (QString error = readCommonOptions(parser, options, chinese); !error.isEmpty())
        return error;
    const ExportFormat format = options.profile.format;
    // --adgroup-by is judged last because it needs the final export format: it is refused with any
    // format but google-editor, msads-bulk and cn-bulk.
    if (!options.adgroupBy.isEmpty() && format != ExportFormat::GoogleEditor
        && format != ExportFormat::MsAdsBulk && format != ExportFormat::CnBulk)
        return groupOptionFaultText(GroupOptionFault::AdgroupByWithoutBulkSheet, {}, chinese);
    return {};
}

// QCommandLineParser's own error text is English only: the tool says it in its own words.
QString parseErrorText(const QCommandLineParser &parser, bool chinese)
{
    // Unknown options are reported before any other parse error; only the first is named, given
    // one or two dashes by its length.
    if (!parser.unknownOptionNames().isEmpty())
        return pick(chinese, u"未知选项 %1", u"unknown option %1")
            .arg(dashed(parser.unknownOptionNames().constFirst()));
    // "Missing value after '-m'." names the option between quotes.
    QString text = parser.errorText();
    // The option's name is the text between the first and the last quote. The rewording depends on
    // Qt's English wording; any other message is passed on unchanged, in English.
    const qsizetype from = text.indexOf(u'\'');
    const qsizetype to = text.lastIndexOf(u'\'');
    if (text.startsWith(u"Missing value") && from >= 0 && to > from)
        return pick(chinese, u"%1 缺少值", u"%1 needs a value").arg(text.mid(from + 1, to - from - 1));
    if (text.startsWith(u"Unexpected value") && from >= 0 && to > from)
        return pick(chinese, u"%1 不带值", u"%1 takes no value").arg(text.mid(from + 1, to - from - 1));
    return text;
}

// The options a project's settings stand for, those the command line leaves unset, as
// "--name=value" (a value may start with a dash).
QStringList projectArguments(const Project &project, const QCommandLineParser &given)
{
    // Reads one project setting as text, by its key.
    const auto setting = [&](const char *key) {
        return settingText(project.settings.value(QLatin1String(key)));
    };
    QStringList arguments;
    // A setting becomes an argument only when the setting has text and the user did not give the
    // option. isSet with the long name also catches the short form typed, since both name one
    // option.
    const auto add = [&](const char *option, const QString &value) {
        if (!given.isSet(QLatin1String(option)) && !value.isEmpty())
            arguments.append(u"--" + QLatin1String(option) + u'=' + value);
    };
    // Whenever neither -m nor --group was typed, the project's main keyword is added, even an
    // empty one, so a scheme run from a project needs no -m.
    if (!given.isSet("m") && !given.isSet("group"))
        arguments.append(u"--main=" + singleLine(project.mainKeyword));
    // Settings copied as text under their long option names; readExportOptions judges them later
    // just as if they had been typed.
    const std::pair<const char *, const char *> plain[] = {
        {"format", "export/format"},     {"encoding", "export/encoding"},     {"eol", "export/eol"},
        {"campaign", "export/campaign"}, {"adgroup", "export/adgroup"},       {"bid", "export/bid"},
        {"url", "export/url"},           {"per-adgroup", "export/perAdgroup"}};
    for (const auto &[option, key] : plain)
        add(option, setting(key));
    // Match types are stored as a list; joined with commas they take the form --match reads.
    add("match", project.settings.value(u"export/match"_qs).toStringList().join(u','));
    // One file, standard output included, is what a split of 0 means.
    const QString output = given.value("o");
    // A split is offered only when -o names a real file, so a project's split does not make a run
    // to standard output fail.
    if (setting("export/split") != u"0" && !output.isEmpty() && output != u"-")
        add("split", setting("export/split"));
    // "none" is not offered as --platform; any other text is, except an empty one, which add
    // skips.
    const QString platform = setting("check/platform");
    if (platform != u"none")
        add("platform", platform);
    // Only a skip setting is carried over, and only when a platform comes from the command line or
    // the project.
    if (setting("check/onViolation") == u"skip" && (given.isSet("platform") || !platform.isEmpty()))
        add("on-violation", u"skip"_qs);
    // Join settings are offered only when neither -j nor --sep was typed, so a typed one never
    // clashes with the project's. A custom mode becomes --sep with the stored separator, every
    // other mode --join with its name.
    if (!given.isSet("j") && !given.isSet("sep"))
        add(setting("join/mode") == u"custom" ? "sep" : "join",
            setting("join/mode") == u"custom" ? setting("join/custom") : setting("join/mode"));
    add("sheet", setting("export/platform"));
    // Project flags are added without a value, and only when the setting reads "true".
    if (!given.isSet("tidy") && setting("tidy/beforeRun") == u"true")
        arguments.append(u"--tidy"_qs);
    // --any-order is not offered to a combination run, which refuses it.
    if (!given.isSet("any-order") && !given.isSet("group") && setting("join/anyOrder") == u"true")
        arguments.append(u"--any-order"_qs);
    // The guard is for csv and tsv only, whichever format the run ends up with.
    const QString format = given.isSet("f") ? given.value("f").toLower() : setting("export/format");
    if (!given.isSet("csv-guard") && setting("export/csvGuard") == u"true"
        && (format == u"csv" || format == u"tsv"))
        arguments.append(u"--csv-guard"_qs);
    return arguments;
}

// The command line over the project's settings.
ParsedCommandLine withProject(const QCommandLineParser &given, const QStringList &arguments, bool chinese)
{
    // The result always carries the project's path and reading, so the caller can report a project
    // that could not be read.
    ParsedCommandLine parsed;
    parsed.projectPath = given.value("project");
    parsed.project = readProject(parsed.projectPath);
    // A project that cannot be read returns here with default options and no usage error; the
    // project's fault is what the caller has to report.
    if (parsed.project.fault != ProjectFault::None)
        return parsed;
    const Project &project = *parsed.project.project;
    QCommandLineParser parser;
    addOptions(parser);
    // The program's name stays first, then the project's arguments, then the user's. add skipped
    // every option the user typed, so the two never set the same option; a bad project value is
    // reported as a usage error.
    if (!parser.parse(arguments.first(1) + projectArguments(project, given) + arguments.mid(1))) {
        parsed.usageError = parseErrorText(parser, chinese);
        return parsed;
    }
    // The project's keywords are its box's lines, as the window reads them.
    if (!given.isSet("k") && !given.isSet("group"))
        parsed.options.projectKeywords = keywordsOf(project.keywords);
    parsed.usageError = readOptions(parser, parsed.options, chinese);
    // Replaces the rules readCheckOptions set from the platform's defaults with those the
    // project's settings give for the platform finally chosen.
    parsed.options.rules = platformRulesFrom(project.settings, parsed.options.platform);
    // The sheets' headers from the platforms' templates; --template replaces the one in use.
    for (const BulkPlatform sheet : kBulkPlatforms) {
        const QStringList header = project.settings.value(templateSettingKey(sheet)).toStringList();
        if (templateFaultOf(header) == TemplateFault::None)
            parsed.options.profile.templates[size_t(sheet)] = header;
    }
    return parsed;
}

} // namespace

// The one choice of language for every message; the chosen view is copied into a QString.
QString pick(bool chinese, QStringView zh, QStringView en)
{
    return (chinese ? zh : en).toString();
}

// Parses -w: comma-separated parts, each a number or a range "a-b", with 1 to 4 at both ends and
// spaces around the numbers trimmed. "1,3" gives {1, 3}, "1-4" gives {1, 2, 3, 4}, and "3-1", "5",
// "1-", "-2" and "" give nothing. Duplicates stay: "2,1-2" gives {2, 1, 2}.
std::optional<QList<int>> schemesOf(QStringView text)
{
    const auto scheme = [](QStringView number) -> std::optional<int> {
        bool ok = false;
        const int value = number.trimmed().toInt(&ok);
        return ok && value >= 1 && value <= 4 ? std::optional<int>(value) : std::nullopt;
    };
    QList<int> schemes;
    for (QStringView part : text.split(u',')) {
        const qsizetype dash = part.indexOf(u'-');
        const std::optional<int> from = scheme(dash < 0 ? part : part.first(dash));
        const std::optional<int> to = dash < 0 ? from : scheme(part.sliced(dash + 1));
        if (!from || !to || *from > *to)
            return std::nullopt;
        for (int k = *from; k <= *to; ++k)
            schemes.append(k);
    }
    return schemes;
}

// Order of answers: a parse error, then an extra argument, then help, then version, then a project
// run or a plain one. Help and version win over any error readOptions would find, but not over a
// parse error.
ParsedCommandLine parseCommandLine(const QStringList &arguments, bool chinese)
{
    QCommandLineParser parser;
    addOptions(parser);
    ParsedCommandLine parsed;
    if (!parser.parse(arguments)) {
        parsed.usageError = parseErrorText(parser, chinese);
        return parsed;
    }
    // Only the first extra argument is named.
    if (!parser.positionalArguments().isEmpty()) {
        parsed.usageError = pick(chinese, u"多余的参数：%1", u"unexpected argument: %1")
                                .arg(parser.positionalArguments().constFirst());
        return parsed;
    }
    if (parser.isSet("h")) {
        parsed.request = ParsedCommandLine::Help;
        return parsed;
    }
    if (parser.isSet("V")) {
        parsed.request = ParsedCommandLine::Version;
        return parsed;
    }
    // With --project the whole command line is parsed again inside withProject; this parse only
    // found errors, extra arguments and help or version.
    if (parser.isSet("project"))
        return withProject(parser, arguments, chinese);
    parsed.usageError = readOptions(parser, parsed.options, chinese);
    return parsed;
}

// The help text, fixed for each language. Nothing ties it to kOptions or to the readers' accepted
// values, so it needs changing along with them.
QString helpText(bool chinese)
{
    if (chinese) {
        return QStringLiteral(
            "tarvique-cli -m 主关键词 -k 副关键词文件 -w 方案 [选项]\n"
            "tarvique-cli --group 组名=文件 ... [--pattern \"组名 组名 …\" ...] [选项]\n"
            "\n"
            "示例：\n"
            "  tarvique-cli -m 北京 -k keywords.txt -w 2 -o out.txt\n"
            "  cat kw.txt | tarvique-cli -m 手机 -k - -w 1-4 -j smart > out.txt\n"
            "  tarvique-cli -m 手机 -m 电脑 -k kw.txt -w 3 --count\n"
            "  tarvique-cli -m 手机 -k kw.xlsx -w 3 --platform baidu --on-violation skip -f cn-bulk --split "
            "5000 -o 百度.xlsx\n"
            "  tarvique-cli --group 地域=city.txt --group 产品=p.txt --group 修饰=m.txt --optional 修饰 \\\n"
            "      --pattern \"地域 产品 修饰\" --pattern \"产品 修饰 地域\" --no-repeat -o out.txt\n"
            "\n"
            "  -m, --main TEXT        主关键词，可为空（-m \"\"）；可重复，按给出顺序逐个生成\n"
            "  -k, --keywords FILE    副关键词文件：TXT/CSV/TSV/XLSX，编码自动识别；\"-\" 为标准输入\n"
            "      --column N         取 CSV/TSV/XLSX 的第 N 列（默认：表头为“关键词”的列，否则第 1 列）\n"
            "      --input-format F   txt | csv | tsv：按此格式读取副关键词\n"
            "                         （默认：文件按名称，标准输入按内容）\n"
            "      --input-encoding NAME  无法自动识别编码时副关键词的编码：\n"
            "                         gbk、big5、shift_jis、windows-1252、utf-16le 等\n"
            "  -w, --words SCHEMES    每条短语的副关键词个数：1 到 4，或 1,3、1-4（依次生成）\n"
            "  -j, --join MODE        blank（默认）| none | smart | smart-spaced\n"
            "      --sep TEXT         自定义分隔符（不可与 --join 同用）\n"
            "      --tidy             生成前整理副关键词（同界面的“整理”）\n"
            "      --any-order        副关键词任意顺序：选出的每组副关键词按每种顺序各生成一条\n"
            "                         （-w 2 为 2 倍，-w 3 为 6 倍，-w 4 为 24 倍）\n"
            "  -f, --format F         txt（默认）| csv | tsv | xlsx | google-editor | msads-bulk | cn-bulk\n"
            "  -e, --encoding E       system | utf-8 | utf-8-bom | gb18030 | gbk | utf-16le-bom\n"
            "                         （默认：txt/tsv 为 system，csv 与批量上传表为 utf-8-bom；\n"
            "                         system 在 C/POSIX 区域设置下为 UTF-8）\n"
            "      --eol E            crlf（默认）| lf\n"
            "      --match LIST       broad,phrase,exact 中的一个或多个（cn-bulk 只能一个）\n"
            "      --campaign NAME, --adgroup NAME, --per-adgroup N, --bid X, --url URL\n"
            "                         出价为大于 0 的数，最多两位小数；网址以 http:// 或 https:// 开头；\n"
            "                         名称不含控制字符，不超过平台上限（百度 30 字节）；\n"
            "                         --per-adgroup N：每个单元最多 N 行，单元名为 名称_001、名称_002…，\n"
            "                         同名单元在各 -m、-w 之间接着计数\n"
            "      --sheet P          cn-bulk 写哪个平台的批量上传表：baidu（百度批量上传表）| "
            "360（360批量上传表）\n"
            "                         | sogou（搜狗批量上传表）| shenma（神马批量上传表）\n"
            "                         （默认：--platform 为中文平台时为该平台，否则 baidu）\n"
            "      --template FILE    cn-bulk 按平台给的模板文件（.xlsx/.csv）首行的表头写出，\n"
            "                         按列名填入关键词、匹配方式、计划、单元、出价、网址，其余列留空\n"
            "      --csv-guard        csv/tsv 中以 = + - @、制表符或回车开头的值写作 \"'=…\"，\n"
            "                         表格软件打开时当作文字而非公式\n"
            "      --split N          每个文件最多 N 行（需 -o）；每个短语的每种匹配方式各占一行\n"
            "      --platform P       google | microsoft | baidu | 360 | sogou | shenma\n"
            "      --max-length N, --max-words N    覆盖平台的上限\n"
            "      --on-violation A   report（默认）| skip | fail（需 --platform，或由 -f 的平台决定）\n"
            "      --numbered         输出列表格式“N. 短语”，各次生成连续编号\n"
            "      --count            只输出将生成的短语数，不生成（多列组合有筛选条件时为最多行数）\n"
            "\n"
            "多列组合（不可与 -m、-k、-w 同用）：\n"
            "      --group 组名=文件   一个词组，文件按 -k 的方式读取（\"-\" "
            "为标准输入，只限一组）；可重复，最多 6 组\n"
            "      --optional 组名     该组可空：短语可以不含该组的词\n"
            "      --pattern \"组名 …\" 一种组合顺序；可重复，依次生成（默认：各组按给出顺序）；\n"
            "                         重复的短语只在第一次出现的位置写出\n"
            "      --only-with 词      只保留含有其中至少一个词的短语；可重复\n"
            "      --without 词        去掉含有其中任一个词的短语；可重复\n"
            "                         （按整理规则比较：全角同半角，不分拉丁字母大小写）\n"
            "      --chars 最少-最多    只保留字数在此范围内的短语\n"
            "      --bytes 最多        只保留不超过此字节数的短语（按百度计：非 ASCII 字符计 2 字节）\n"
            "      --no-repeat        去掉重复词：一个词包含另一个词的短语（鲜花 + 鲜花速递）\n"
            "      --exclude-list FILE  "
            "排除已有关键词：去掉与文件中某行相同的短语（整理后比较，不分大小写）\n"
            "      --adgroup-by 组名   批量表中按该组的词命名单元（北京、上海 …），超过 --per-adgroup "
            "时接着编号\n"
            "  -o, --output FILE      输出文件；省略或 \"-\" 为标准输出（只在全部写完后替换）\n"
            "      --project FILE     以项目（.tvq）的主关键词、副关键词和设置为默认值；命令行选项优先；\n"
            "                         不使用项目的关键词列表\n"
            "  -q, --quiet            不显示进度\n"
            "  -h, --help             显示本帮助\n"
            "  -V, --version          显示版本\n"
            "\n"
            "退出码：0 成功；1 读写失败；2 用法错误；3 "
            "数据错误（无法识别的编码、没有的列、无法表示的字符、没有关键词列的模板）；\n"
            "4 平台检查未通过（--on-violation fail）；130 被中断（不留下不完整的输出文件）。\n"
            "检查报告写到标准错误：行号<TAB>关键词<TAB>原因。\n");
    }
    // The English help, which lists the same options and exit codes as the Chinese text above.
    return QStringLiteral(
        "tarvique-cli -m MAIN -k FILE -w N [options]\n"
        "tarvique-cli --group NAME=FILE ... [--pattern \"NAME NAME ...\" ...] [options]\n"
        "\n"
        "Examples:\n"
        "  tarvique-cli -m 北京 -k keywords.txt -w 2 -o out.txt\n"
        "  cat kw.txt | tarvique-cli -m 手机 -k - -w 1-4 -j smart > out.txt\n"
        "  tarvique-cli -m 手机 -m 电脑 -k kw.txt -w 3 --count\n"
        "  tarvique-cli -m 手机 -k kw.xlsx -w 3 --platform baidu --on-violation skip -f cn-bulk --split 5000 "
        "-o baidu.xlsx\n"
        "  tarvique-cli --group 地域=city.txt --group 产品=p.txt --group 修饰=m.txt --optional 修饰 \\\n"
        "      --pattern \"地域 产品 修饰\" --pattern \"产品 修饰 地域\" --no-repeat -o out.txt\n"
        "\n"
        "  -m, --main TEXT        main keyword; may be empty (-m \"\"); repeatable: one run per main "
        "keyword, in order\n"
        "  -k, --keywords FILE    secondary keywords: TXT/CSV/TSV/XLSX, any common encoding; \"-\" = "
        "standard input\n"
        "      --column N         the column of a CSV/TSV/XLSX file (default: the one headed 关键词 or "
        "Keyword, else 1)\n"
        "      --input-format F   txt | csv | tsv: read the keywords so\n"
        "                         (default: a file by its name, standard input by its content)\n"
        "      --input-encoding NAME  the keywords' encoding where it cannot be detected:\n"
        "                         gbk, big5, shift_jis, windows-1252, utf-16le...\n"
        "  -w, --words SCHEMES    1, 2, 3 or 4 (scheme one to four); or a list \"1,3\" or range \"1-4\": "
        "runs in that order\n"
        "  -j, --join MODE        blank (default) | none | smart | smart-spaced\n"
        "      --sep TEXT         custom separator (not together with --join)\n"
        "      --tidy             tidy the keywords first, as the window's 整理 does\n"
        "      --any-order        every order of each chosen set of keywords, one phrase each\n"
        "                         (twice the phrases with -w 2, 6 times with -w 3, 24 times with -w 4)\n"
        "  -f, --format F         txt (default) | csv | tsv | xlsx | google-editor | msads-bulk | cn-bulk\n"
        "  -e, --encoding E       system | utf-8 | utf-8-bom | gb18030 | gbk | utf-16le-bom\n"
        "                         (default: system for txt/tsv, utf-8-bom for csv and the bulk sheets;\n"
        "                         system is UTF-8 under the C or POSIX locale)\n"
        "      --eol E            crlf (default) | lf\n"
        "      --match LIST       one or more of broad,phrase,exact (one only with cn-bulk)\n"
        "      --campaign NAME, --adgroup NAME, --per-adgroup N, --bid X, --url URL\n"
        "                         a bid is a number above 0 with at most two decimals; an address starts\n"
        "                         with http:// or https://; names hold no control characters and keep\n"
        "                         within the platform's limit (Baidu 30 bytes); --per-adgroup N: ad\n"
        "                         groups of at most N rows, named NAME_001, NAME_002..., counted on\n"
        "                         across every -m and -w of the same name\n"
        "      --sheet P          whose sheet cn-bulk writes: baidu | 360 | sogou | shenma\n"
        "                         (default: the Chinese platform of --platform, else baidu)\n"
        "      --template FILE    cn-bulk: head the sheet with the first row of the platform's template\n"
        "                         (.xlsx/.csv), filling keyword, match type, plan, unit, bid and address\n"
        "                         by their names; other columns stay empty\n"
        "      --csv-guard        csv/tsv: write a value starting with = + - @, a tab or CR as \"'=...\",\n"
        "                         which a spreadsheet shows as text instead of running it\n"
        "      --split N          files of at most N rows (needs -o); a row per phrase and match type\n"
        "      --platform P       google | microsoft | baidu | 360 | sogou | shenma\n"
        "      --max-length N, --max-words N    override the platform's limits\n"
        "      --on-violation A   report (default) | skip | fail (with --platform, or the -f format's "
        "platform)\n"
        "      --numbered         write the list's form, \"N. phrase\", numbering from 1 across runs\n"
        "      --count            print the number of phrases and exit without generating (with a\n"
        "                         combination run's filters: the most it makes)\n"
        "\n"
        "Combination runs (not with -m, -k or -w):\n"
        "      --group NAME=FILE  a word group, its file read as -k reads it (\"-\" = standard input, one\n"
        "                         group only); repeatable, up to 6\n"
        "      --optional NAME    a phrase may leave this group out\n"
        "      --pattern \"NAME ...\"  one order of groups; repeatable, run in turn (default: every group "
        "in\n"
        "                         the order given); a phrase made twice is written at its first place only\n"
        "      --only-with WORD   keep the phrases holding at least one of these words; repeatable\n"
        "      --without WORD     drop the phrases holding any of these words; repeatable (compared as\n"
        "                         tidied: full width = half width, Latin case ignored)\n"
        "      --chars MIN-MAX    keep the phrases of MIN to MAX characters\n"
        "      --bytes MAX        keep the phrases of at most MAX bytes as Baidu counts (non-ASCII: 2)\n"
        "      --no-repeat        drop a phrase in which one word contains another (鲜花 + 鲜花速递)\n"
        "      --exclude-list FILE  drop the phrases equal to a line of FILE (tidied, Latin case ignored)\n"
        "      --adgroup-by NAME  bulk sheets: name each ad group by the word of this group (北京, 上海 "
        "...),\n"
        "                         numbered on past --per-adgroup\n"
        "  -o, --output FILE      output file; none or \"-\" = standard output (replaced only on success)\n"
        "      --project FILE     take the main keyword, keywords and settings of a project (.tvq) as\n"
        "                         defaults; options given here win; the project's list is not used\n"
        "  -q, --quiet            no progress\n"
        "  -h, --help             show this help\n"
        "  -V, --version          show the version\n"
        "\n"
        "Exit codes: 0 success; 1 input or output failure; 2 usage error; 3 data error (undecodable\n"
        "input, a column no row has, a character the encoding cannot hold, a template without a keyword\n"
        "column); 4 check failed (--on-violation fail);\n"
        "130 interrupted (no partial output file left). The check's report goes to standard error:\n"
        "line<TAB>phrase<TAB>reason.\n");
}

} // namespace tarvique
