#pragma once

#include "core/ExportProfile.h"
#include "core/PlatformRules.h"

#include <optional>

namespace tarvique {

// What is wrong with one value of an export profile; the window and the tool word it.
enum class ValueFault {
    None,
    NotPositiveDecimal, // a bid: digits, at most two decimals, above zero
    OutOfRange,         // a bid beyond the platform's range
    NotWebAddress,      // an address: absolute http:// or https:// with a host
    ControlCharacter,   // a name holding U+0000-001F or U+007F (a line break, a tab...)
    TooLong,            // a name beyond the platform's limit
};

// A platform's bid range, in cents; no largest where the platform names none.
struct BidRange {
    qint64 smallest = 1;
    std::optional<qint64> largest;
};

// A platform's limit on campaign and ad group names; 0 means none.
struct NameLimits {
    int campaign = 0;
    int adgroup = 0;
    LengthUnit unit = LengthUnit::Characters;
};

BidRange bidRangeOf(const ExportProfile &profile);
NameLimits nameLimitsOf(const ExportProfile &profile);

// The faults of the profile's values, one per field. The bid, the address and the names are
// checked whatever the format; the limits are those of the sheet the format writes.
struct ProfileFaults {
    ValueFault bid = ValueFault::None;
    ValueFault url = ValueFault::None;
    ValueFault campaign = ValueFault::None;
    ValueFault adgroup = ValueFault::None;
    // The Chinese platforms take one match type per keyword per unit.
    bool severalMatchTypes = false;

    bool any() const;
};

ValueFault bidFault(const QString &bid, const BidRange &range);
ValueFault urlFault(const QString &url);
ValueFault nameFault(const QString &name, int limit, LengthUnit unit);
ProfileFaults faultsOf(const ExportProfile &profile);

// Whether the sheet takes only one match type per keyword and unit.
bool takesOneMatchType(ExportFormat format);

} // namespace tarvique
