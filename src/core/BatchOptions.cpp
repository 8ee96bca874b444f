/*
 * Turns the tool's command line into BatchOptions or one usage message, and supplies the help
 * text. parseCommandLine registers the kOptions table on a QCommandLineParser, rejects parser
 * errors and stray positional arguments, and answers -h or -V before any other option is checked.
 * readOptions then checks the required -m, -k and -w and each optional value in a fixed order, and
 * stops at the first fault. schemesOf and isBatchEncoding validate the values of -w and -e, and
 * pick chooses the Chinese or English wording throughout.
 */
#include "core/BatchOptions.h"

#include "core/LineList.h"

#include <QCommandLineParser>

namespace tarvique {

namespace {

// The only names -e accepts. isBatchEncoding compares them case-insensitively, and readOptions
// stores the value lower-cased, so "GBK" is kept as "gbk".
constexpr QStringView kEncodings[] = {u"system", u"utf-8", u"gb18030", u"gbk"};

// One command-line option with its aliases. Callers of isSet and value use the first name listed,
// and QCommandLineParser matches it to any alias.
struct Option {
    QStringList names;
    const char16_t *valueName; // nullptr for a flag
};

// The whole option set. Adding an option here only makes it parse; readOptions must also read it,
// and both help texts must list it.
const Option kOptions[] = {
    {{"m", "main"}, u"TEXT"},  {{"k", "keywords"}, u"FILE"}, {{"column"}, u"N"}, {{"w", "words"}, u"SPEC"},
    {{"j", "join"}, u"MODE"},  {{"sep"}, u"TEXT"},           {{"tidy"}, nullptr},
    {{"e", "encoding"}, u"E"}, {{"numbered"}, nullptr},      {{"count"}, nullptr},
    {{"o", "output"}, u"FILE"}, {{"q", "quiet"}, nullptr},    {{"h", "help"}, nullptr},
    {{"V", "version"}, nullptr},
};

void addOptions(QCommandLineParser &parser)
{
    // A single-dash word is read as short options run together, so -qV means -q -V. A word that
    // starts with a value-taking short option keeps the rest as that option's value, so "-main"
    // reads as -m with the value "ain".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // The description is left empty because helpText is written by hand and the parser's own help
    // is never shown.
    for (const Option &option : kOptions) {
        if (option.valueName)
            parser.addOption(QCommandLineOption(option.names, {}, QString::fromUtf16(option.valueName)));
        else
            parser.addOption(QCommandLineOption(option.names));
    }
}

// Whatever name joinModeNamed maps to the custom join is refused here, so it gets the same message
// as an unknown name. The custom join is reached only through --sep.
std::optional<JoinMode> batchJoinMode(const QString &name)
{
    const std::optional<JoinMode> mode = joinModeNamed(name);
    if (mode == JoinMode::Custom)
        return std::nullopt; // a separator of one's own comes with --sep
    return mode;
}

// Fills options from a parsed command line; the first thing wrong, or nothing.
QString readOptions(const QCommandLineParser &parser, BatchOptions &options, bool chinese)
{
    // The required options are checked in this order, and only the first one missing is named. -m
    // counts as given even when its value is empty.
    if (!parser.isSet("m"))
        return pick(chinese, u"缺少 -m（主关键词；可为空：-m \"\"）", u"-m is missing (the main keyword; may be empty: -m \"\")");
    if (!parser.isSet("k"))
        return pick(chinese, u"缺少 -k（副关键词文件，\"-\" 为标准输入）", u"-k is missing (the keyword file, \"-\" for standard input)");
    if (!parser.isSet("w"))
        return pick(chinese, u"缺少 -w（每条短语的副关键词个数：1 到 4）", u"-w is missing (keywords per phrase: 1 to 4)");
    // Every -m given becomes its own run, in the order given.
    for (const QString &main : parser.values("m"))
        options.mainKeywords.append(singleLine(main));
    options.keywordFile = parser.value("k");
    if (parser.isSet("column")) {
        bool ok = false;
        // Converts the column number from 1-based to 0-based: --column 3 becomes 2. "0" becomes -1
        // and is refused, and text that is not a number fails toInt.
        options.column = parser.value("column").toInt(&ok) - 1;
        if (!ok || options.column < 0)
            return pick(chinese, u"--column 的值“%1”无效：应为从 1 起的列号", u"bad --column value \"%1\": give a column number from 1")
                .arg(parser.value("column"));
    }
    // If -w is given more than once, value returns the last one.
    const std::optional<QList<int>> schemes = schemesOf(parser.value("w"));
    if (!schemes)
        return pick(chinese, u"-w 的值“%1”无效：应为 1 到 4，或如 1,3、1-4", u"bad -w value \"%1\": give 1 to 4, or a list like 1,3 or a range like 1-4")
            .arg(parser.value("w"));
    options.schemes = *schemes;
    // Giving both is refused before either value is looked at.
    if (parser.isSet("j") && parser.isSet("sep"))
        return pick(chinese, u"--sep 不可与 --join 同用", u"--sep cannot be used together with --join");
    if (parser.isSet("j")) {
        const std::optional<JoinMode> mode = batchJoinMode(parser.value("j"));
        if (!mode)
            return pick(chinese, u"-j 的值“%1”无效：应为 blank、none、smart 或 smart-spaced",
                        u"bad -j value \"%1\": give blank, none, smart or smart-spaced")
                .arg(parser.value("j"));
        options.join = *mode;
    }
    // A valid --sep switches the join to the custom mode and carries the separator text with it.
    if (parser.isSet("sep")) {
        if (!isValidCustomSeparator(parser.value("sep")))
            return pick(chinese, u"--sep 的值无效：应为 1 到 8 个字符，不含换行和制表符",
                        u"bad --sep value: give 1 to 8 characters, without line breaks or tabs");
        options.join = JoinMode::Custom;
        options.custom = parser.value("sep");
    }
    if (parser.isSet("e")) {
        if (!isBatchEncoding(parser.value("e")))
            return pick(chinese, u"-e 的值“%1”无效：应为 system、utf-8、gb18030 或 gbk",
                        u"bad -e value \"%1\": give system, utf-8, gb18030 or gbk")
                .arg(parser.value("e"));
        options.encoding = parser.value("e").toLower();
    }
    options.tidy = parser.isSet("tidy");
    options.numbered = parser.isSet("numbered");
    options.countOnly = parser.isSet("count");
    // Stays empty when -o is absent. The run treats an empty value and "-" alike as standard
    // output.
    options.output = parser.value("o");
    options.quiet = parser.isSet("q");
    // An empty string means no fault. parseCommandLine stores the result as usageError, and
    // runCommandLine tests it for emptiness.
    return {};
}

} // namespace

QString pick(bool chinese, QStringView zh, QStringView en)
{
    return (chinese ? zh : en).toString();
}

// Splits the value at commas. Each part is either one scheme or a range "from-to", with every
// value from 1 to 4 and surrounding spaces trimmed. Order and repeats are kept: "1,3-4" gives
// [1,3,4], "4,1" gives [4,1] and "2,2" gives [2,2]. "3-1", "1-2-3", "-2" and an empty value all
// give nothing.
std::optional<QList<int>> schemesOf(QStringView spec)
{
    const auto scheme = [](QStringView text) -> std::optional<int> {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        return ok && value >= 1 && value <= 4 ? std::optional<int>(value) : std::nullopt;
    };
    QList<int> schemes;
    for (QStringView part : spec.split(u',')) {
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

bool isBatchEncoding(QStringView name)
{
    return std::any_of(std::begin(kEncodings), std::end(kEncodings),
                       [name](QStringView known) { return name.compare(known, Qt::CaseInsensitive) == 0; });
}

ParsedCommandLine parseCommandLine(const QStringList &arguments, bool chinese)
{
    QCommandLineParser parser;
    addOptions(parser);
    ParsedCommandLine parsed;
    // On a parser error, such as an unknown option or a value missing after -k, the parser's own
    // text becomes the usage error.
    if (!parser.parse(arguments)) {
        parsed.usageError = parser.errorText();
        return parsed;
    }
    // Only the first stray argument is named, as in "unexpected argument: out.txt".
    if (!parser.positionalArguments().isEmpty()) {
        parsed.usageError = pick(chinese, u"多余的参数：%1", u"unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return parsed;
    }
    // -h and -V are honoured only once the parse has succeeded with no stray arguments. They win
    // over missing or bad options, and -h wins over -V.
    if (parser.isSet("h")) {
        parsed.request = ParsedCommandLine::Help;
        return parsed;
    }
    if (parser.isSet("V")) {
        parsed.request = ParsedCommandLine::Version;
        return parsed;
    }
    parsed.usageError = readOptions(parser, parsed.options, chinese);
    return parsed;
}

QString helpText(bool chinese)
{
    // The two texts list the same options and exit codes and must change together, and together
    // with kOptions.
    if (chinese) {
        return QStringLiteral(
            "tarvique-cli -m 主关键词 -k 副关键词文件 -w 方案 [选项]\n"
            "\n"
            "示例：\n"
            "  tarvique-cli -m 北京 -k keywords.txt -w 2 -o out.txt\n"
            "  cat kw.txt | tarvique-cli -m 手机 -k - -w 1-4 -j smart > out.txt\n"
            "  tarvique-cli -m 手机 -m 电脑 -k kw.txt -w 3 --count\n"
            "\n"
            "  -m, --main TEXT        主关键词，可为空（-m \"\"）；可重复，按给出顺序逐个生成\n"
            "  -k, --keywords FILE    副关键词文件：TXT/CSV/TSV/XLSX，编码自动识别；\"-\" 为标准输入\n"
            "      --column N         取 CSV/TSV/XLSX 的第 N 列（默认：表头为“关键词”的列，否则第 1 列）\n"
            "  -w, --words SPEC       每条短语的副关键词个数：1 到 4，或 1,3、1-4（依次生成）\n"
            "  -j, --join MODE        blank（默认）| none | smart | smart-spaced\n"
            "      --sep TEXT         自定义分隔符（不可与 --join 同用）\n"
            "      --tidy             生成前整理副关键词（同界面的“整理”）\n"
            "  -e, --encoding E       system（默认）| utf-8 | gb18030 | gbk\n"
            "      --numbered         输出列表格式“N. 短语”，各次生成连续编号\n"
            "      --count            只输出将生成的短语数，不生成\n"
            "  -o, --output FILE      输出文件；省略或 \"-\" 为标准输出（只在全部写完后替换）\n"
            "  -q, --quiet            不显示进度\n"
            "  -h, --help             显示本帮助\n"
            "  -V, --version          显示版本\n"
            "\n"
            "退出码：0 成功；1 读写失败；2 用法错误；3 数据错误（无法识别的编码、无法表示的字符）；\n"
            "130 被中断（不留下不完整的输出文件）。\n");
    }
    return QStringLiteral(
        "tarvique-cli -m MAIN -k FILE -w N [options]\n"
        "\n"
        "Examples:\n"
        "  tarvique-cli -m 北京 -k keywords.txt -w 2 -o out.txt\n"
        "  cat kw.txt | tarvique-cli -m 手机 -k - -w 1-4 -j smart > out.txt\n"
        "  tarvique-cli -m 手机 -m 电脑 -k kw.txt -w 3 --count\n"
        "\n"
        "  -m, --main TEXT        main keyword; may be empty (-m \"\"); repeatable: one run per main keyword, in order\n"
        "  -k, --keywords FILE    secondary keywords: TXT/CSV/TSV/XLSX, any common encoding; \"-\" = standard input\n"
        "      --column N         the column of a CSV/TSV/XLSX file (default: the one headed 关键词 or Keyword, else 1)\n"
        "  -w, --words SPEC       1, 2, 3 or 4 (scheme one to four); or a list \"1,3\" or range \"1-4\": runs in that order\n"
        "  -j, --join MODE        blank (default) | none | smart | smart-spaced\n"
        "      --sep TEXT         custom separator (not together with --join)\n"
        "      --tidy             tidy the keywords first, as the window's 整理 does\n"
        "  -e, --encoding E       system (default) | utf-8 | gb18030 | gbk\n"
        "      --numbered         write the list's form, \"N. phrase\", numbering from 1 across runs\n"
        "      --count            print the number of phrases and exit without generating\n"
        "  -o, --output FILE      output file; none or \"-\" = standard output (replaced only on success)\n"
        "  -q, --quiet            no progress\n"
        "  -h, --help             show this help\n"
        "  -V, --version          show the version\n"
        "\n"
        "Exit codes: 0 success; 1 input or output failure; 2 usage error; 3 data error (undecodable\n"
        "input, a character the encoding cannot hold); 130 interrupted (no partial output file left).\n");
}

} // namespace tarvique
