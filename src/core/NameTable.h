#pragma once

#include <QStringView>

#include <algorithm>
#include <optional>
#include <span>

namespace tarvique {

// One value of an enum with the name the settings file and the command line know it by,
// and the title a list of choices shows (none where the value is never offered).
template <typename E>
struct NamedValue {
    E value;
    const char16_t *name;
    const char16_t *title = nullptr;
};

// The names of an enum's values, each value listed once.
template <typename E>
struct NameTable {
    std::span<const NamedValue<E>> entries;

    std::optional<E> valueOf(QStringView name) const
    {
        const auto found = std::find_if(entries.begin(), entries.end(), [name](const NamedValue<E> &entry) {
            return name == QStringView(entry.name);
        });
        return found == entries.end() ? std::nullopt : std::optional<E>(found->value);
    }

    QStringView nameOf(E value) const { return QStringView(entryOf(value).name); }
    QStringView titleOf(E value) const { return QStringView(entryOf(value).title); }

private:
    const NamedValue<E> &entryOf(E value) const
    {
        return *std::find_if(entries.begin(), entries.end(),
                             [value](const NamedValue<E> &entry) { return entry.value == value; });
    }
};

} // namespace tarvique
