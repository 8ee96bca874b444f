#include "core/ExportValues.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace tarvique {

namespace {

bool hasControlCharacter(QStringView text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// "12", "0.5", "1.25": the bid in cents, or nothing for anything else.
std::optional<qint64> centsOf(const QString &bid)
{
    static const QRegularExpression decimal(QStringLiteral("\\A([0-9]{1,9})(?:\\.([0-9]{1,2}))?\\z"));
    const QRegularExpressionMatch match = decimal.match(bid);
    if (!match.hasMatch())
        return std::nullopt;
    const QString fraction = match.captured(2).leftJustified(2, u'0');
    return match.captured(1).toLongLong() * 100 + fraction.toLongLong();
}

} // namespace

BidRange bidRangeOf(const ExportProfile &profile)
{
    switch (profile.format) {
    case ExportFormat::CnBulk:
        // Yuan, 0.01 to 999.99: the range Baidu's console takes for a keyword bid (no
        // retrieved document states it); the other Chinese platforms are given the same.
        return {1, 99'999};
    case ExportFormat::MsAdsBulk:
        // The range depends on the account's currency; 0.01 to 1,000 is the keyword range in
        // US dollars (learn.microsoft.com/advertising/guides/currencies).
        return {1, 100'000};
    case ExportFormat::Txt:
    case ExportFormat::Csv:
    case ExportFormat::Tsv:
    case ExportFormat::Xlsx:
    case ExportFormat::GoogleEditor:
        break;
    }
    // Google Ads names no largest bid; the smallest is one hundredth of the currency.
    return {1, std::nullopt};
}

NameLimits nameLimitsOf(const ExportProfile &profile)
{
    switch (profile.format) {
    case ExportFormat::CnBulk:
        // Baidu: campaign and unit names 30 bytes, a Chinese character counting 2
        // (marinsoftware.helpjuice.com/other-publishers/counting-bytes-and-characters-in-baidu).
        // No limit was found for 360, Sogou and Shenma.
        if (profile.platform == BulkPlatform::Baidu)
            return {30, 30, LengthUnit::Bytes};
        return {};
    case ExportFormat::MsAdsBulk:
        // Campaign 128 characters, ad group 256 (MicrosoftDocs/Advertising-docs,
        // guides/entity-hierarchy-limits.md).
        return {128, 256, LengthUnit::Characters};
    case ExportFormat::GoogleEditor:
        // 255 characters (developers.google.com/google-ads/api/docs/best-practices/system-limits).
        return {255, 255, LengthUnit::Characters};
    case ExportFormat::Txt:
    case ExportFormat::Csv:
    case ExportFormat::Tsv:
    case ExportFormat::Xlsx:
        break;
    }
    return {}; // the names are not written
}

bool ProfileFaults::any() const
{
    return bid != ValueFault::None || url != ValueFault::None || campaign != ValueFault::None
           || adgroup != ValueFault::None || severalMatchTypes;
}

ValueFault bidFault(const QString &bid, const BidRange &range)
{
    if (bid.isEmpty())
        return ValueFault::None;
    const std::optional<qint64> cents = centsOf(bid);
    if (!cents || *cents == 0)
        return ValueFault::NotPositiveDecimal;
    if (*cents < range.smallest || (range.largest && *cents > *range.largest))
        return ValueFault::OutOfRange;
    return ValueFault::None;
}

ValueFault urlFault(const QString &url)
{
    if (url.isEmpty())
        return ValueFault::None;
    const QUrl address(url, QUrl::StrictMode);
    const bool web = address.scheme() == u"http" || address.scheme() == u"https";
    return address.isValid() && web && !address.host().isEmpty() ? ValueFault::None
                                                                 : ValueFault::NotWebAddress;
}

ValueFault nameFault(const QString &name, int limit, LengthUnit unit)
{
    if (hasControlCharacter(name))
        return ValueFault::ControlCharacter;
    if (limit > 0 && platformLength(name, unit) > limit)
        return ValueFault::TooLong;
    return ValueFault::None;
}

bool takesOneMatchType(ExportFormat format)
{
    return format == ExportFormat::CnBulk;
}

ProfileFaults faultsOf(const ExportProfile &profile)
{
    const NameLimits limits = nameLimitsOf(profile);
    ProfileFaults faults;
    faults.bid = bidFault(profile.bid, bidRangeOf(profile));
    faults.url = urlFault(profile.url);
    faults.campaign = nameFault(profile.campaign, limits.campaign, limits.unit);
    faults.adgroup = nameFault(profile.adgroup, limits.adgroup, limits.unit);
    faults.severalMatchTypes = takesOneMatchType(profile.format) && profile.match.size() > 1;
    return faults;
}

} // namespace tarvique
