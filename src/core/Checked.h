#pragma once

#include <QtGlobal>

#include <optional>

namespace tarvique {

// A count or size computed from input: every sum and product is checked, and once one
// overflows the result stays "not representable" instead of wrapping around.
class Checked
{
public:
    Checked() = default;
    Checked(qint64 value)
        : m_value(value)
    {
    }

    static Checked overflow() { return Checked(std::nullopt); }

    bool fits() const { return m_value.has_value(); }
    std::optional<qint64> value() const { return m_value; }

    friend Checked operator+(Checked a, Checked b)
    {
        qint64 sum;
        if (!a.fits() || !b.fits() || __builtin_add_overflow(*a.m_value, *b.m_value, &sum))
            return overflow();
        return sum;
    }
    friend Checked operator-(Checked a, Checked b)
    {
        qint64 difference;
        if (!a.fits() || !b.fits() || __builtin_sub_overflow(*a.m_value, *b.m_value, &difference))
            return overflow();
        return difference;
    }
    friend Checked operator*(Checked a, Checked b)
    {
        qint64 product;
        if (!a.fits() || !b.fits() || __builtin_mul_overflow(*a.m_value, *b.m_value, &product))
            return overflow();
        return product;
    }

private:
    explicit Checked(std::optional<qint64> value)
        : m_value(value)
    {
    }

    std::optional<qint64> m_value;
};

} // namespace tarvique
