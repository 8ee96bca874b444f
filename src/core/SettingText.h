#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tarvique {

// A value of the settings file as the text it stands for. QSettings reads a value written
// without quotes that holds commas (export/match=phrase,exact) as a list; its items are
// joined back.
inline QString settingText(const QVariant &value)
{
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(u',') : value.toString();
}

} // namespace tarvique
